/*
 * Builds the save-location dialog's controls and leaves its logic to a SaveLocationForm. The form
 * is loaded in the constructor and shown into the controls. Browse and OK first copy the controls
 * back into the form, then call it, and afterwards show the form's folder text again. Cancel, the
 * title bar's close and the modal run in ShowSaveLocationDialog all end the dialog, which deletes
 * itself on close.
 */
#include "context/ui/SaveLocationDialog.h"
#include "common/DefaultFolders.h"
#include "common/Maker.h"
#include "common/ui/WindowHelpers.h"
#include "platform/qt/Resources.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace peldora {

namespace {
// Sets an object name such as "Combo1" and returns the same widget, so a control is created and
// named in one expression.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

SaveLocationDialog::SaveLocationDialog(AppContext& ctx, QWidget* owner)
    : QDialog(owner), m_form(ctx) {
    setObjectName(QStringLiteral("fSeleFileSavePath"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("选择下载保存路径－") + kMakerName);
    setWindowIcon(ProgramIcon());
    // Adds stay-on-top to the existing flags and removes the context help button.
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);

    auto* label1 = Named(new QLabel(QStringLiteral("保存到文件夹："), this), "Label1");
    m_combo1 = Named(new QComboBox(this), "Combo1");
    m_combo1->setEditable(true);
    // The list is the history; typing a folder must not add to it before OK.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    // This text shows only until showForm replaces it with the form's folder text at the end of
    // the constructor.
    m_combo1->setEditText(FallbackRootFolder());
    m_combo1->setMinimumWidth(360);
    m_command1 = Named(new QPushButton(QStringLiteral("..."), this), "Command1");
    // With autoDefault off, Enter does not press this button while it has focus; the cancel button
    // is set the same way.
    m_command1->setAutoDefault(false);
    auto* label3 = Named(new QLabel(QStringLiteral("保存文件名为："), this), "Label3");
    m_option1 = Named(new QRadioButton(QStringLiteral("原文件名"), this), "Option1");
    m_option2 = Named(new QRadioButton(QStringLiteral("文章标题名称"), this), "Option2");
    // The title choice is the default until showForm applies the form's state.
    m_option2->setChecked(true);
    m_command2 = Named(new QPushButton(QStringLiteral("确定"), this), "Command2");
    m_command3 = Named(new QPushButton(QStringLiteral("取消"), this), "Command3");
    m_command3->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_combo1, 0, 1);
    grid->addWidget(m_command1, 0, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(m_option1);
    options->addWidget(m_option2);
    options->addStretch();
    grid->addWidget(label3, 1, 0);
    grid->addLayout(options, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_command1, &QPushButton::clicked, this, &SaveLocationDialog::onBrowse);
    connect(m_command2, &QPushButton::clicked, this, &SaveLocationDialog::onOk);
    connect(m_command3, &QPushButton::clicked, this, &SaveLocationDialog::onCancel);

    m_form.load();
    showForm();
}

void SaveLocationDialog::showForm() {
    if (m_form.originalName)
        m_option1->setChecked(true);
    else
        m_option2->setChecked(true);
    // Adding items to an empty combo makes the first item current and shows its text, so
    // folderText is set after the history to take its place.
    m_combo1->clear();
    m_combo1->addItems(m_form.history);
    FitComboDropWidth(m_combo1);
    m_combo1->setEditText(m_form.folderText);
}

void SaveLocationDialog::readControls() {
    m_form.folderText = m_combo1->currentText();
    m_form.originalName = m_option1->isChecked();
}

void SaveLocationDialog::onBrowse() {
    // The form's browse may change folderText, and the combo then shows whatever the form holds.
    readControls();
    m_form.browse();
    m_combo1->setEditText(m_form.folderText);
}

void SaveLocationDialog::onOk() {
    readControls();
    const bool done = m_form.accept();
    // When the form refuses, the dialog stays open and shows the form's current folder text.
    if (!done) {
        m_combo1->setEditText(m_form.folderText);
        return;
    }
    accept();
}

void SaveLocationDialog::onCancel() {
    m_form.cancel();
    reject();
}

void SaveLocationDialog::closeEvent(QCloseEvent* event) {
    // The title bar's close is a cancel: the state still says cancelled from the load.
    m_form.cancel();
    QDialog::closeEvent(event);
}

void ShowSaveLocationDialog(AppContext& ctx, QWidget* owner) {
    // The QPointer turns null when WA_DeleteOnClose deletes the dialog, so the check after exec
    // never touches a freed object.
    QPointer<SaveLocationDialog> dialog = new SaveLocationDialog(ctx, owner);
    // ApplicationModal blocks input to every other window, not just the owner.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
    // Deleted on close; one still open here (exec ended by other means) goes too.
    if (dialog) dialog->deleteLater();
}

} // namespace peldora
