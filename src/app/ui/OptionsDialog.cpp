/*
 * Builds the modal options dialog, fills its controls from the stored options and, on 确定, hands
 * the controls' values to ApplyOptions. The constructor lays out the controls and calls load()
 * last, and values() reads them back into an OptionValues. onOk() also describes the download
 * window when it still exists, so ApplyOptions can learn whether it is busy and change its
 * download method. The dialog accepts only when ApplyOptions reports success; 关闭 rejects without
 * storing. ShowOptionsDialog runs it on the stack and returns when it closes.
 */
#include "app/ui/OptionsDialog.h"
#include "context/AppContext.h"
#include "context/SettingsStore.h"
#include "common/ui/Controls.h"
#include "download/ui/DownloadWindow.h"
#include "platform/qt/Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace peldora {

namespace {

// Hint text in a mid grey, set through the palette's WindowText role of this label only.
QLabel* GreyLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = MakeControl<QLabel>(parent, name, text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    label->setPalette(p);
    return label;
}

// On screen, in this order: "默认", "IE10", "IE9", "IE8", "IE7", "IE11".
constexpr int kIeOrder[6] = {10, 3, 2, 1, 0, 4};

} // namespace

OptionsDialog::OptionsDialog(AppContext& ctx, DownloadWindow* downloadWindow, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_downloadWindow(downloadWindow) {
    setObjectName(QStringLiteral("fOption"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);

    layout->addWidget(MakeControl<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("下载方式：")));
    m_option1 = MakeControl<QRadioButton>(
        this, QStringLiteral("Option1"), QStringLiteral("下载方式一 (支持HTTP，单线程，代理服务器下载)"));
    m_option2 = MakeControl<QRadioButton>(this, QStringLiteral("Option2"),
                                          QStringLiteral("下载方式二 (支持HTTP，多线程下载)"));
    auto* methods = new QButtonGroup(this);
    methods->addButton(m_option1);
    methods->addButton(m_option2);
    // Method one is checked here, so one of the two stays checked even when load() finds neither
    // stored method.
    m_option1->setChecked(true);
    layout->addWidget(m_option1);

    auto* proxy = new QGridLayout;
    // The 24-pixel left margin indents the proxy fields beneath the first method's button.
    proxy->setContentsMargins(24, 0, 0, 0);
    m_check1 = MakeControl<QCheckBox>(this, QStringLiteral("Check1"), QStringLiteral("下载使用代理服务器"));
    m_text6 = MakeControl<QLineEdit>(this, QStringLiteral("Text6"));
    m_text8 = MakeControl<QLineEdit>(this, QStringLiteral("Text8"));
    m_text8->setMaximumWidth(80);
    // The proxy check box spans all three columns of row 0; rows 1 and 2 each hold a label, a
    // field and a grey example.
    proxy->addWidget(m_check1, 0, 0, 1, 3);
    proxy->addWidget(MakeControl<QLabel>(this, QStringLiteral("Label14"), QStringLiteral("地址：")), 1, 0);
    proxy->addWidget(m_text6, 1, 1);
    proxy->addWidget(GreyLabel(this, QStringLiteral("Label6"),
                               QStringLiteral("(如：proxy.example.com 或者 192.168.1.1)")),
                     1, 2);
    proxy->addWidget(MakeControl<QLabel>(this, QStringLiteral("Label15"), QStringLiteral("端口：")), 2, 0);
    proxy->addWidget(m_text8, 2, 1, Qt::AlignLeft);
    proxy->addWidget(GreyLabel(this, QStringLiteral("Label10"), QStringLiteral("(如：3128 或者 80 等等)")),
                     2, 2);
    layout->addLayout(proxy);
    layout->addWidget(m_option2);

    // The size box between its label and the unit.
    auto* label2 = MakeControl<QLabel>(this, QStringLiteral("Label2"), QStringLiteral("下载文件大小不超过："));
    // "10" is only the starting text; load() replaces it with the stored size.
    m_text1 = MakeControl<QLineEdit>(this, QStringLiteral("Text1"), QStringLiteral("10"));
    m_text1->setFixedWidth(56);
    m_text1->setAlignment(Qt::AlignRight);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(label2);
    sizeRow->addWidget(m_text1);
    sizeRow->addWidget(new QLabel(QStringLiteral("MB"), this));
    sizeRow->addStretch();
    layout->addSpacing(6);
    layout->addLayout(sizeRow);
    m_check2 = MakeControl<QCheckBox>(this, QStringLiteral("Check2"),
                                      QStringLiteral("提取网页信息时，提示下载保存路径"));
    layout->addWidget(m_check2);
    m_keepLists = MakeControl<QCheckBox>(this, QStringLiteral("CheckKeepLists"),
                                         QStringLiteral("关闭后保留列表"));
    layout->addWidget(m_keepLists);
    auto* namingRow = new QHBoxLayout;
    namingRow->addWidget(new QLabel(QStringLiteral("新加入项的文件命名："), this));
    m_naming = MakeControl<QComboBox>(this, QStringLiteral("ComboNaming"));
    m_naming->addItems({QStringLiteral("标题"), QStringLiteral("第一作者_年份_标题")});
    m_naming->setToolTip(QStringLiteral("缺少作者或年份时仍以标题命名"));
    namingRow->addWidget(m_naming);
    namingRow->addStretch();
    layout->addLayout(namingRow);

    auto* frame = MakeControl<QGroupBox>(this, QStringLiteral("Frame1"),
                                         QStringLiteral("设置本软件内嵌浏览器模拟版本号"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* ieRow = new QHBoxLayout;
    auto* ieGroup = new QButtonGroup(frame);
    // Buttons are made in kIeOrder, so screen order differs from index order; each button is
    // stored at its own index, and slots whose index is not listed stay null.
    for (int index : kIeOrder) {
        // Only the button whose index equals kDefaultEmulationIndex is captioned 默认; every other
        // one takes EmulationLabel's text.
        const QString caption = index == kDefaultEmulationIndex ? QStringLiteral("默认") : EmulationLabel(index);
        m_optionIE[index] =
            MakeControl<QRadioButton>(frame, QStringLiteral("OptionIE_%1").arg(index), caption);
        ieGroup->addButton(m_optionIE[index]);
        ieRow->addWidget(m_optionIE[index]);
    }
    // Checked in advance, so a stored index that has no button still leaves the default checked.
    m_optionIE[kDefaultEmulationIndex]->setChecked(true);
    ieRow->addStretch();
    frameLayout->addLayout(ieRow);
    frameLayout->addWidget(MakeControl<QLabel>(frame, QStringLiteral("Label9"),
                                               QStringLiteral("(修改IE版本以后，需要重启软件才能生效！)")));
    layout->addWidget(frame);

    m_command1 = MakeControl<QPushButton>(this, QStringLiteral("Command1"), QStringLiteral("确定"));
    m_command2 = MakeControl<QPushButton>(this, QStringLiteral("Command2"), QStringLiteral("关闭"));
    m_command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command2);
    layout->addLayout(buttons);

    connect(m_command1, &QPushButton::clicked, this, &OptionsDialog::onOk);
    connect(m_command2, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because load() writes into every control made above.
    load();
}

QRadioButton* OptionsDialog::optionIE(int index) const {
    // Null outside 0 to 10, and also for in-range indexes that got no button, so callers test the
    // result.
    return index >= 0 && index <= 10 ? m_optionIE[index] : nullptr;
}

void OptionsDialog::load() {
    setWindowTitle(QStringLiteral("设置-") + SettingsStore::kApplication);
    setWindowIcon(ProgramIcon());
    const OptionValues v = LoadOptions(m_ctx.state);
    m_check1->setChecked(v.proxyEnabled);
    m_text6->setText(v.proxyAddress);
    m_text8->setText(v.proxyPort);
    // Only these two methods check a button; any other stored method keeps method one checked.
    if (m_ctx.state.downloadMethod == DownloadMethod::Single) m_option1->setChecked(true);
    if (m_ctx.state.downloadMethod == DownloadMethod::Parallel) m_option2->setChecked(true);
    m_check2->setChecked(v.promptSaveFolder);
    m_keepLists->setChecked(v.keepLists);
    // Index 1 is the author-year-title naming, index 0 the title alone.
    m_naming->setCurrentIndex(v.nameByRecord ? 1 : 0);
    m_text1->setText(v.maxFileSize);
    // A stored index without a button leaves the default checked.
    if (QRadioButton* ie = optionIE(v.emulationIndex)) ie->setChecked(true);
}

OptionValues OptionsDialog::values() const {
    OptionValues v;
    // 2 for the second method, 1 otherwise.
    v.method = m_option2->isChecked() ? 2 : 1;
    v.proxyEnabled = m_check1->isChecked();
    v.proxyAddress = m_text6->text();
    v.proxyPort = m_text8->text();
    v.promptSaveFolder = m_check2->isChecked();
    v.keepLists = m_keepLists->isChecked();
    v.nameByRecord = m_naming->currentIndex() == 1;
    v.maxFileSize = m_text1->text();
    v.emulationIndex = kDefaultEmulationIndex;
    // Only indexes 0 to 4 are scanned, and the default index stays when none of them is checked;
    // with the button at index 2 checked, emulationIndex becomes 2.
    for (int i = 0; i <= 4; ++i)
        if (m_optionIE[i]->isChecked()) v.emulationIndex = i;
    return v;
}

void OptionsDialog::onOk() {
    LoadedDownloadWindow window;
    // m_downloadWindow is a QPointer, so a download window destroyed while the dialog was open
    // reads null and is reported as not loaded.
    if (DownloadWindow* w = m_downloadWindow) {
        window.loaded = true;
        // Whether the window's busy guard holds at the moment 确定 is pressed.
        window.busy = w->state().BusyGuardHolds();
        // The window's downloads take the new method; the window follows them.
        window.methodChosen = [w](DownloadMethod method) {
            w->scheduler().setDownloadMethod(method);
        };
    }
    // On a false result the dialog stays open with its controls as they were.
    if (ApplyOptions(m_ctx, values(), window)) accept();
}

void ShowOptionsDialog(AppContext& ctx, DownloadWindow* downloadWindow, QWidget* owner) {
    // On the stack: exec() blocks in a local event loop, and the dialog is destroyed when this
    // function returns.
    OptionsDialog dialog(ctx, downloadWindow, owner);
    dialog.exec();
}

} // namespace peldora
