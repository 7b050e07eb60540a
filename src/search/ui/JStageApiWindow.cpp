/*
 * A non-modal dialog that builds a WebAPI query from seven text fields and a count, then runs it
 * through its JStageApiSearch member, which puts found rows into the search list. startSearch
 * checks the query, locks the inputs and calls run(), which returns only when the run ends;
 * because events flow meanwhile, the window may be gone by then. A close asked for during a run is
 * refused, the run is asked to stop, and the close is carried out after run() returns. The
 * search's status text and rowsAdded signal pass straight through to the label and to the window's
 * own signal.
 */
#include "search/ui/JStageApiWindow.h"
#include "common/ui/Controls.h"
#include "context/AppContext.h"
#include "context/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/qt/Resources.h"
#include "search/SearchList.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace peldora {

namespace {

// The credit the platform asks every user of its API to show, linked to its site.
const QString kCredit = QStringLiteral("Powered by J-STAGE");
const QString kJStageSite = QStringLiteral("https://www.jstage.jst.go.jp/");

} // namespace

const QString JStageApiWindow::kCaption =
    QStringLiteral("J-STAGE WebAPI检索-") + SettingsStore::kApplication;

JStageApiWindow::JStageApiWindow(AppContext& ctx, SearchList& list, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_search(ctx, list) {
    setObjectName(QStringLiteral("fJStageApi"));
    setWindowTitle(kCaption);
    setWindowIcon(ProgramIcon());
    setModal(false);
    // Forwards to the public hook when it is called, not when it is built, so a hook set after
    // construction is still used; unset, nothing is asked.
    m_search.askSaveFolder = [this] {
        if (askSaveFolder) askSaveFolder();
    };

    auto* form = new QFormLayout;
    // labels, names, m_fields and the values array in query() share one index: 4 is the ISSN
    // field, 5 and 6 are the years.
    const QString labels[7] = {QStringLiteral("关键词："), QStringLiteral("标题："),
                               QStringLiteral("作者："),   QStringLiteral("期刊名："),
                               QStringLiteral("ISSN："),  QStringLiteral("起始年："),
                               QStringLiteral("截止年：")};
    const QString names[7] = {QStringLiteral("TextKeyword"), QStringLiteral("TextArticle"),
                              QStringLiteral("TextAuthor"),  QStringLiteral("TextMaterial"),
                              QStringLiteral("TextIssn"),    QStringLiteral("TextYearFrom"),
                              QStringLiteral("TextYearTo")};
    for (int i = 0; i < 7; ++i) {
        m_fields[i] = MakeControl<QLineEdit>(this, names[i]);
        form->addRow(labels[i], m_fields[i]);
    }
    m_fields[4]->setPlaceholderText(QStringLiteral("0000-0000"));
    for (QLineEdit* year : {m_fields[5], m_fields[6]}) {
        year->setPlaceholderText(QStringLiteral("YYYY"));
        // A year field takes at most four characters.
        year->setMaxLength(4);
    }
    m_max = MakeControl<QSpinBox>(this, QStringLiteral("SpinMaxCount"));
    // QSpinBox clamps setValue to its range, so if kMaxCountLimit is below 1000 the start value is
    // the limit.
    m_max->setRange(1, JStageApiQuery::kMaxCountLimit);
    m_max->setValue(1000);
    form->addRow(QStringLiteral("最多条数："), m_max);

    m_start = MakeControl<QPushButton>(this, QStringLiteral("CommandSearch"), QStringLiteral("检索"));
    m_stop = MakeControl<QPushButton>(this, QStringLiteral("CommandStop"), QStringLiteral("停止"));
    m_close = MakeControl<QPushButton>(this, QStringLiteral("CommandClose"), QStringLiteral("关闭"));
    // Enter in any field presses the search button.
    m_start->setDefault(true);
    m_stop->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_close);

    m_status = MakeControl<QLabel>(this, QStringLiteral("LabelStatus"), QString());
    m_status->setWordWrap(true);
    m_status->setMinimumWidth(360);
    auto* credit = MakeControl<QLabel>(
        this, QStringLiteral("LabelCredit"),
        QStringLiteral("<a href=\"%1\">%2</a>").arg(kJStageSite, kCredit));
    // The link only fires linkActivated; it is opened through the program's shell, not by the
    // label itself.
    credit->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(credit, &QLabel::linkActivated, this,
            [this](const QString& address) { m_ctx.shell.openAddress(address); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    layout->addWidget(credit, 0, Qt::AlignRight);

    connect(m_start, &QPushButton::clicked, this, &JStageApiWindow::startSearch);
    // Only asks the run to stop; it ends after the answer on its way, and then startSearch unlocks
    // the inputs.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_search.requestStop(); });
    // Goes through closeEvent, so during a run this too becomes a pending close.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_search, &JStageApiSearch::statusChanged, m_status, &QLabel::setText);
    connect(&m_search, &JStageApiSearch::rowsAdded, this, &JStageApiWindow::rowsAdded);
}

// Values are trimmed, so a field holding only spaces counts as empty.
JStageApiQuery JStageApiWindow::query() const {
    JStageApiQuery q;
    QString* values[7] = {&q.keyword, &q.article, &q.author, &q.material,
                          &q.issn,    &q.yearFrom, &q.yearTo};
    for (int i = 0; i < 7; ++i) *values[i] = m_fields[i]->text().trimmed();
    q.maxCount = m_max->value();
    return q;
}

void JStageApiWindow::startSearch() {
    // startSearch is public, so this stops a second run from starting inside a running one, even
    // though the button is disabled then.
    if (m_search.running()) return;
    const JStageApiQuery q = query();
    // A non-empty problem refuses the query: the status line shows it and no run starts.
    if (const QString problem = q.problem(); !problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    // run() keeps events flowing; if the window is deleted meanwhile, self turns null and nothing
    // of it is touched afterwards.
    QPointer<JStageApiWindow> self(this);
    showRunning(true);
    m_search.run(q);
    if (!self) return;
    showRunning(false);
    if (m_closePending) {
        m_closePending = false;
        // Deferred to the event loop so the close happens after startSearch has returned.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void JStageApiWindow::showRunning(bool running) {
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    // Read-only rather than disabled, so the text can still be selected and copied during a run.
    for (QLineEdit* f : m_fields) f->setReadOnly(running);
    m_max->setReadOnly(running);
    emit runningChanged(running);
}

// With no run going, the close goes ahead at once.
void JStageApiWindow::closeEvent(QCloseEvent* event) {
    if (m_search.running()) {
        // The run ends after the answer on its way; the window closes then.
        m_search.requestStop();
        m_closePending = true;
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace peldora
