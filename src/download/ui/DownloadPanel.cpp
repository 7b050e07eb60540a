/*
 * Builds the controls above the download list and turns the user's changes into signals, which the
 * window connects to the scheduler and the program state. The constructor creates the widgets,
 * wires each control to its signal and lays them out in two rows. load then fills the pause list,
 * restores the thread index and same-name choice from the settings, and shows the method. Later
 * the window pushes the downloads' state back through showMethod, showDownloading,
 * resetThreadCount and clearAutoOptions, and reads the current choices through the getters.
 */
#include "download/ui/DownloadPanel.h"
#include "common/ui/Controls.h"
#include "common/ui/WindowHelpers.h"
#include "download/schedule/DownloadSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace peldora {

namespace {
// Option1 to Option3 stand for these policies in this order; the captions, the emitted policy,
// selectedPolicy and policyOption all rely on it.
const SameNamePolicy kPolicyOrder[3] = {SameNamePolicy::Skip, SameNamePolicy::Overwrite,
                                        SameNamePolicy::Rename};
} // namespace

DownloadPanel::DownloadPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PicDownPanel"));
    const auto button = [this](const QString& name, const QString& caption) {
        return MakeControl<QPushButton>(this, name, caption);
    };
    const auto check = [this](const QString& name, const QString& caption) {
        return MakeControl<QCheckBox>(this, name, caption);
    };
    const auto combo = [this](const QString& name) { return MakeControl<QComboBox>(this, name); };

    m_command4 = button(QStringLiteral("Command4"), QStringLiteral("开始下载"));
    m_command31 = button(QStringLiteral("Command31"), QStringLiteral("停止下载"));
    m_command26 = button(QStringLiteral("Command26"), QStringLiteral("切换"));
    m_command26->setToolTip(QStringLiteral("更改下载方式"));
    m_command1 = button(QStringLiteral("Command1"), QStringLiteral("网页登录"));
    // Off until the window connects the login page; a button that does nothing must not look
    // as if it would.
    m_command1->setEnabled(false);
    m_label7 = new QLabel(this);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_shape1 = new QFrame(this);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    // The style sheet draws Shape1 as a small round light; it stays hidden until showDownloading
    // turns it on.
    m_shape1->setFixedSize(12, 12);
    m_shape1->setStyleSheet(QStringLiteral(
        "background-color: #2fbf4a; border: 1px solid #1b7a2d; border-radius: 6px;"));
    m_shape1->hide();

    m_combo1 = combo(QStringLiteral("Combo1"));
    // The items are the texts "1" to "6", so threadCount is the index plus one: index 0 gives 1,
    // index 5 gives 6.
    for (int i = 1; i <= 6; ++i) m_combo1->addItem(QString::number(i));
    // Combo2 stays empty until load fills it with the seconds.
    m_combo2 = combo(QStringLiteral("Combo2"));
    m_combo4 = combo(QStringLiteral("Combo4"));
    m_combo4->addItems({QStringLiteral("出错项"), QStringLiteral("文件类型为HTM和HTML项"),
                        QStringLiteral("出错项和文件类型为HTM和HTML项")});

    m_check4 = check(QStringLiteral("Check4"), QStringLiteral("当有待下载项时，自动启动下载"));
    m_check5 = check(QStringLiteral("Check5"),
                     QStringLiteral("有5个以上下载出错或者网页文件，就停止下载"));
    m_check3 = check(QStringLiteral("Check3"), QStringLiteral("自动重新下载："));
    m_check6 = check(QStringLiteral("Check6"), QStringLiteral("声音提示"));

    auto* policies = new QButtonGroup(this);
    // The button group keeps the three exclusive. A change of choice toggles two buttons, one off
    // and one on. Only the one turned on emits, so each choice is reported once.
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(SameNamePolicyCaption(kPolicyOrder[i]), this);
        m_options[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        policies->addButton(m_options[i]);
        connect(m_options[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) emit policyChosen(kPolicyOrder[i]);
        });
    }
    // Texts go through toInt, so a text that is not a number is reported as 0. The empty text
    // while a list is being cleared is one such case.
    connect(m_combo1, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { emit threadCountChosen(text.toInt()); });
    connect(m_combo2, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { emit pauseChosen(text.toInt()); });
    // The four check boxes and the re-download list all raise the same argument-free signal; the
    // receiver reads the whole set back through schedulerOptions.
    for (QCheckBox* box : {m_check3, m_check4, m_check5, m_check6})
        connect(box, &QCheckBox::toggled, this, &DownloadPanel::autoOptionsChanged);
    connect(m_combo4, &QComboBox::currentIndexChanged, this, &DownloadPanel::autoOptionsChanged);
    connect(m_command4, &QPushButton::clicked, this, &DownloadPanel::startRequested);
    connect(m_command31, &QPushButton::clicked, this, &DownloadPanel::stopRequested);
    connect(m_command26, &QPushButton::clicked, this, &DownloadPanel::switchMethodRequested);
    connect(m_command1, &QPushButton::clicked, this, &DownloadPanel::loginRequested);

    auto* top = new QHBoxLayout;
    top->addWidget(m_command4);
    top->addWidget(m_command31);
    top->addWidget(m_shape1);
    top->addSpacing(12);
    top->addWidget(m_label7);
    top->addWidget(m_command26);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("线程数："), this));
    top->addWidget(m_combo1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("两个文件下载间隔："), this));
    top->addWidget(m_combo2);
    top->addWidget(new QLabel(QStringLiteral("秒"), this));
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("同名文件："), this));
    for (QRadioButton* option : m_options) top->addWidget(option);
    top->addStretch();
    top->addWidget(m_command1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_check4);
    bottom->addWidget(m_check5);
    bottom->addWidget(m_check3);
    bottom->addWidget(m_combo4);
    bottom->addWidget(m_check6);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

void DownloadPanel::load(const SettingsStore& settings, DownloadMethod method) {
    // The re-download list goes back to its first entry on every load, and its drop-down is
    // widened to fit its texts.
    m_combo4->setCurrentIndex(0);
    FitComboDropWidth(m_combo4);
    m_label7->setText(QStringLiteral("下载方式：%1").arg(int(method)));

    m_combo1->setCurrentIndex(0);
    // With the single method the list stays on "1" and disabled. Otherwise the stored index is
    // applied when ReadThreadIndex gives one that is not negative.
    const bool single = method == DownloadMethod::Single;
    m_combo1->setEnabled(!single);
    if (!single) {
        const int index = ReadThreadIndex(settings);
        if (index >= 0) m_combo1->setCurrentIndex(index);
    }
    // Checking one option unchecks the others through the group, and its toggled handler then
    // emits policyChosen.
    policyOption(ReadSameNamePolicy(settings))->setChecked(true);

    // The list is cleared first so a repeated load does not add the seconds twice; the 601 entries
    // cover 0 to 600.
    m_combo2->clear();
    QStringList seconds;
    seconds.reserve(601);
    for (int i = 0; i <= 600; ++i) seconds << QString::number(i);
    m_combo2->addItems(seconds);
    // Index 0 is the text "0", so every load starts with no pause between files.
    m_combo2->setCurrentIndex(0);
}

void DownloadPanel::showMethod(DownloadMethod method) {
    m_label7->setText(QStringLiteral("下载方式：%1").arg(int(method)));
    // Only the parallel method enables the list here, and switching to it puts the list back to
    // "1". Any other method disables the list and leaves the current index as it is.
    const bool parallel = method == DownloadMethod::Parallel;
    m_combo1->setEnabled(parallel);
    if (parallel) m_combo1->setCurrentIndex(0);
}

void DownloadPanel::resetThreadCount() {
    m_combo1->setCurrentIndex(0);
}

void DownloadPanel::showDownloading(bool on) {
    m_shape1->setVisible(on);
}

// Unchecking emits toggled, and so autoOptionsChanged, for each box that was checked.
void DownloadPanel::clearAutoOptions() {
    m_check4->setChecked(false);
    m_check3->setChecked(false);
}

// redownloadChoice is the position of the chosen entry in m_combo4, in the order the constructor
// added them.
SchedulerOptions DownloadPanel::schedulerOptions() const {
    SchedulerOptions o;
    o.autoStart = m_check4->isChecked();
    o.autoRedownload = m_check3->isChecked();
    o.redownloadChoice = m_combo4->currentIndex();
    o.errorStop = m_check5->isChecked();
    o.soundCues = m_check6->isChecked();
    return o;
}

// Any state other than the first or second option checked, including none checked, counts as
// Rename.
SameNamePolicy DownloadPanel::selectedPolicy() const {
    if (m_options[0]->isChecked()) return SameNamePolicy::Skip;
    if (m_options[1]->isChecked()) return SameNamePolicy::Overwrite;
    return SameNamePolicy::Rename;
}

int DownloadPanel::threadCount() const {
    // Read from the shown text, so index 2 ("3") gives 3.
    return m_combo1->currentText().toInt();
}

int DownloadPanel::pauseSeconds() const {
    return m_combo2->currentText().toInt();
}

int DownloadPanel::threadIndex() const {
    return m_combo1->currentIndex();
}

// Rename, and any value the switch does not name, give the third option, so the caller always gets
// a button.
QRadioButton* DownloadPanel::policyOption(SameNamePolicy policy) const {
    switch (policy) {
    case SameNamePolicy::Skip:
        return m_options[0];
    case SameNamePolicy::Overwrite:
        return m_options[1];
    case SameNamePolicy::Rename:
        break;
    }
    return m_options[2];
}

} // namespace peldora
