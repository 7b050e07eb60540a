/*
 * Assembles the download window from its menu bar, control panel, list view and four-panel status
 * bar, and wires the list model, login panel, scheduler and transfers to them. The constructor
 * builds the widgets and connects the model's signals to the row count and to a coalesced
 * statistics update. It then connects login and downloading, and load restores the settings and
 * placement and starts the supervisor timer. Handlers that pump events hold a Work guard, which
 * counts nesting in m_workDepth; a close asked for while that count is above zero is put off until
 * the outermost guard ends. closeEvent confirms and stops the downloads, and only an accepted
 * close saves the placement and thread index.
 */
#include "download/ui/DownloadWindow.h"
#include "context/AppContext.h"
#include "context/MainWindowSwitch.h"
#include "context/SettingsStore.h"
#include "context/ui/FirstStartPlacement.h"
#include "context/WindowPlacement.h"
#include "common/Maker.h"
#include "platform/ShellHelpers.h"
#include "common/ui/WindowHelpers.h"
#include "download/commands/DownloadListEvents.h"
#include "download/schedule/DownloadSettings.h"
#include "download/ui/DownloadListView.h"
#include "download/ui/DownloadPanel.h"
#include "download/login/ui/LoginPanel.h"
#include "download/ui/RunStatusPanel.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/qt/Resources.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace peldora {


// The session is bound in the initializer list, so it exists before the constructor body connects
// its signals and calls keepList.
DownloadWindow::DownloadWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_session(*new DownloadSession(ctx, this)) {
    setObjectName(kWindowName);
    // An accepted close deletes the window. That is why the handlers below that pump events either
    // hold a Work guard or check a QPointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    // Order matters here. The menu bar and panel must exist before the layout uses them, and
    // connectLogin creates m_loginPanel before connectDownloading reads its auto-login box. load
    // runs after every handler is connected, because it starts the supervisor timer.
    buildMenus();
    m_panel = new DownloadPanel(this);
    buildListView();
    buildStatusBar();
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    // The stored placement decides the size, even below what the panel would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_panel);
    auto* countRow = new QHBoxLayout;
    countRow->addStretch();
    countRow->addWidget(m_label1);
    layout->addLayout(countRow);
    layout->addWidget(m_listView, 1);
    layout->addWidget(m_statusBar);

    // The count label follows every insertion, removal and reset.
    connect(&list(), &QAbstractItemModel::rowsInserted, this, &DownloadWindow::showRowCount);
    connect(&list(), &QAbstractItemModel::rowsRemoved, this, &DownloadWindow::showRowCount);
    connect(&list(), &QAbstractItemModel::modelReset, this, &DownloadWindow::showRowCount);
    // The statistics follow the list as soon as events run, not only at the next second.
    connect(&list(), &QAbstractItemModel::rowsInserted, this, &DownloadWindow::scheduleStatistics);
    connect(&list(), &QAbstractItemModel::rowsRemoved, this, &DownloadWindow::scheduleStatistics);
    connect(&list(), &QAbstractItemModel::dataChanged, this, &DownloadWindow::scheduleStatistics);
    connect(&list(), &QAbstractItemModel::modelReset, this, &DownloadWindow::scheduleStatistics);
    connectLogin();
    connectDownloading();
    load();
    m_session.keepList();
}

void DownloadWindow::connectLogin() {
    m_loginPanel = new LoginPanel(m_ctx, state().loginRefreshTimer(), m_listView, this);
    LoginPanel* panel = m_loginPanel;
    connect(m_panel, &DownloadPanel::loginRequested, this, [this] {
        const int row = focusedRow();
        // With no current row the login opens with an empty address; otherwise it uses the address
        // 选择url picks for that row's key.
        m_loginPanel->open(row >= 0 ? 选择url(list().key(row)) : QString());
    });
    // The button is enabled only now, when its click has a handler.
    m_panel->loginButton()->setEnabled(true);
    connect(panel, &LoginPanel::titleForStatus, this,
            [this](const QString& title) { setPanelText(3, title); });
    // The login pumps events for seconds: the window stays until it has ended.
    connect(panel->command2(), &QPushButton::clicked, this, [this] {
        Work work(*this);
        m_loginPanel->browse();
    });
    connect(panel->command5(), &QPushButton::clicked, this, [this] {
        Work work(*this);
        m_loginPanel->testLogin();
    });
    // A download that turned out to be a web page logs in again, once the transfer's own
    // handler has returned (the login waits, and must not run inside a handler that is
    // ending a transfer).
    const auto autoLogin = [this] {
        Work work(*this);
        m_loginPanel->autoLogin();
    };
    connect(&transfers().single(), &SingleTransfer::webPageReceived, this, autoLogin,
            Qt::QueuedConnection);
    connect(&transfers().parallel(), &ParallelDownloads::webPageReceived, this, autoLogin,
            Qt::QueuedConnection);
}

void DownloadWindow::connectDownloading() {
    // Both ticks run inside the window's work: a method-1 tick pumps events until its file has
    // ended, and the window must not go while it does.
    connect(state().supervisorTimer(), &QTimer::timeout, this, [this] {
        Work work(*this);
        // A function set in supervisorTick replaces the scheduler's own tick; when it is empty,
        // the scheduler ticks as usual.
        if (supervisorTick)
            supervisorTick();
        else
            scheduler().supervisorTick();
    });
    connect(state().schedulerTimer(), &QTimer::timeout, this, [this] {
        Work work(*this);
        scheduler().schedulerTick();
    });

    connect(&scheduler(), &DownloadScheduler::downloadingChanged, m_panel,
            &DownloadPanel::showDownloading);
    connect(&scheduler(), &DownloadScheduler::startEntryEnabledChanged, this,
            [this](bool on) { command(QStringLiteral("menu下载全部"))->setEnabled(on); });
    connect(&scheduler(), &DownloadScheduler::locateRow, this,
            [this](int row) { m_listView->scrollTo(list().index(row, 0)); });
    connect(&scheduler(), &DownloadScheduler::statisticsChanged, this,
            [this](const QString& line) { setPanelText(4, line); });
    connect(&scheduler(), &DownloadScheduler::autoOptionsCleared, m_panel,
            &DownloadPanel::clearAutoOptions);
    connect(&scheduler(), &DownloadScheduler::threadCountReset, m_panel,
            &DownloadPanel::resetThreadCount);
    connect(&scheduler(), &DownloadScheduler::downloadMethodChanged, this,
            [this](int method) { m_panel->showMethod(DownloadMethod(method)); });
    // The file of the moment shows in panel 2, the single transfer's connection in panel 3.
    const auto panel = [this](int n) { return [this, n](const QString& text) { setPanelText(n, text); }; };
    connect(&m_session, &DownloadSession::downloadStarted, this, panel(2));
    connect(&m_session, &DownloadSession::downloadFinished, this, panel(2));
    connect(&m_session, &DownloadSession::connectionStateChanged, this, panel(3));

    // The panel's options, read by the scheduler and the transfers at every tick and file.
    const auto options = [this] {
        scheduler().options = m_panel->schedulerOptions();
        // The transfer options start from the single transfer's current ones, so fields not set
        // here keep their values; only the sound cues and auto-login are replaced.
        TransferOptions t = transfers().single().options();
        t.soundCues = scheduler().options.soundCues;
        t.autoLogin = m_loginPanel->autoLoginBox()->isChecked();
        transfers().setOptions(t);
    };
    // A change in either the panel's options or the login panel's auto-login box rebuilds both
    // option sets.
    connect(m_panel, &DownloadPanel::autoOptionsChanged, this, options);
    connect(m_loginPanel->autoLoginBox(), &QCheckBox::toggled, this, options);
    // These three choices go straight into the program state, where the downloads read them.
    connect(m_panel, &DownloadPanel::policyChosen, this,
            [this](SameNamePolicy policy) { state().sameNamePolicy = policy; });
    connect(m_panel, &DownloadPanel::threadCountChosen, this,
            [this](int threads) { state().threadCount = threads; });
    connect(m_panel, &DownloadPanel::pauseChosen, this,
            [this](int seconds) { state().pauseSeconds = seconds; });

    connect(m_panel, &DownloadPanel::startRequested, &scheduler(),
            &DownloadScheduler::startDownloading);
    connect(m_panel, &DownloadPanel::stopRequested, &scheduler(),
            &DownloadScheduler::stopDownloading);
    connect(m_panel, &DownloadPanel::switchMethodRequested, &scheduler(),
            &DownloadScheduler::switchDownloadMethod);
}

QList<int> DownloadWindow::selectedRows() const {
    QList<int> rows;
    // selectedRows gives one index per fully selected row, in an order that follows how the
    // selection was made. Sorting makes it ascending, so 7, 2, 3 becomes 2, 3, 7.
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DownloadWindow::buildListView() {
    m_listView = MakeDownloadListView(list(), this);
    // The view's own sorting is off, so a header click hands the column to 列表排序, which orders the
    // list itself.
    connect(m_listView->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { 列表排序(list(), state(), m_ctx.dialogs, column); });
    // A single click shows the text 单击下载项 returns for that row in status panel 2, which
    // panelClicked can then open.
    connect(m_listView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { setPanelText(2, 单击下载项(list(), index.row())); });
    // A double-click acts on the focused row, also when it lands on the empty area below the
    // rows (the view reports no double-click there).
    m_listView->viewport()->installEventFilter(this);
    connect(m_listView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (beforeListMenu) beforeListMenu();
        // The request's point is in viewport coordinates, so it is mapped from the viewport, not
        // from the view.
        m_listMenu->popup(m_listView->viewport()->mapToGlobal(at));
    });
}

void DownloadWindow::buildStatusBar() {
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    // Spare width goes to panels 2, 3 and 4 in the ratio 3:1:2; panel 1 keeps its natural width.
    const int stretch[4] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        // The window filters each panel's mouse releases, which is what makes the panels clickable
        // through panelClicked.
        m_panels[i]->installEventFilter(this);
        m_statusBar->addWidget(m_panels[i], stretch[i]);
    }
    m_panels[0]->setText(kMakerName);
    // Panel 1 shows the maker's name, and clicking it opens the maker's site.
    m_panels[0]->setCursor(Qt::PointingHandCursor);
    m_runPanel = new RunStatusPanel(m_ctx, list(), scheduler(), m_statusBar);
}

void DownloadWindow::load() {
    setWindowTitle(kCaption + u'-' + SettingsStore::kApplication);
    setWindowIcon(ProgramIcon());

    state().lastFinishTime = m_ctx.clock.elapsedSeconds();
    list().Clear();

    LoadDownloadSettings(m_ctx);
    m_panel->load(m_ctx.settings, m_ctx.state.downloadMethod);
    // The state is copied from the panel explicitly because setting a list to the index it already
    // has emits no signal. The handlers connected above are therefore not sure to have run.
    state().threadCount = m_panel->threadCount();
    state().sameNamePolicy = m_panel->selectedPolicy();
    state().pauseSeconds = m_panel->pauseSeconds();

    restorePlacement();

    showRowCount();
    UpdateStatistics();
    // Started only after the settings, list and status are in place, since its ticks run the
    // scheduler's supervision.
    state().supervisorTimer()->start();
}

void DownloadWindow::scheduleStatistics() {
    // Any number of model signals in one pass of the event loop lead to one update. The first sets
    // the flag and queues the update, and the rest return here. Example: fifty dataChanged signals
    // while a batch of rows changes give a single StatisticsLine call.
    if (m_statisticsPending) return;
    m_statisticsPending = true;
    QTimer::singleShot(0, this, [this] {
        m_statisticsPending = false;
        UpdateStatistics();
    });
}

void DownloadWindow::UpdateStatistics() {
    setPanelText(4, list().StatisticsLine());
}

QString DownloadWindow::panelText(int panel) const {
    // Panels are numbered 1 to 4. For any other number, panelText gives an empty text and
    // setPanelText does nothing.
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

void DownloadWindow::setPanelText(int panel, const QString& text) {
    if (panel >= 1 && panel <= 4) m_panels[panel - 1]->setText(text);
}

int DownloadWindow::focusedRow() const {
    const QModelIndex current = m_listView->currentIndex();
    // Gives -1 when the view has no current index; callers pass that on to the list commands.
    return current.isValid() ? current.row() : -1;
}

QComboBox* DownloadWindow::threadCountList() const {
    return m_panel->threadCountList();
}

QComboBox* DownloadWindow::pauseList() const {
    return m_panel->pauseList();
}

QComboBox* DownloadWindow::redownloadPolicyList() const {
    return m_panel->redownloadPolicyList();
}

QRadioButton* DownloadWindow::policyOption(SameNamePolicy policy) const {
    return m_panel->policyOption(policy);
}

QLabel* DownloadWindow::methodLabel() const {
    return m_panel->methodLabel();
}

// Work is a scope guard: each live guard adds one to m_workDepth, so nested work, such as a tick
// that runs a login, counts twice.
DownloadWindow::Work::Work(DownloadWindow& window) : m_window(&window) { ++window.m_workDepth; }

DownloadWindow::Work::~Work() {
    // Only the last guard to end acts, and only if a close was put off. Example: a tick holds
    // depth 1 and the login inside it depth 2 when the user closes. The login's guard brings the
    // depth to 1 and returns, and the tick's guard brings it to 0 and queues the close. A window
    // that is already deleted is skipped through the QPointer.
    if (!m_window || --m_window->m_workDepth > 0 || !m_window->m_closePending) return;
    // Carried out from the event loop, after the handler that did the work has returned.
    m_window->m_closePending = false;
    // The queued call uses the window as context, so it is dropped if the window is deleted first.
    // closeEvent then runs again, skips the question because m_closeConfirmed is set, and finds no
    // work.
    QTimer::singleShot(0, m_window.data(), &QWidget::close);
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
    if (!m_closeConfirmed) {
        // The download choices are saved before asking, so they are kept even when the user keeps
        // the window open.
        SaveDownloadChoices(m_ctx, m_panel->selectedPolicy());
        if (m_session.downloadCountsAsRunning() &&
            m_ctx.dialogs.messageBox(kForceCloseQuestion, MessageIcon::Question,
                                     MessageButtons::YesNo) != MessageAnswer::Yes) {
            // After a refusal m_closeConfirmed stays false, so the next close asks again.
            event->ignore();
            return;
        }
        m_closeConfirmed = true;
        // The downloads are stopped only on the first, confirmed pass; a close carried out later
        // goes straight to the work check.
        stopForClose();
    }
    if (working()) {
        m_closePending = true;
        event->ignore();
        return;
    }
    // The placement, thread index and kept list are handled only for a close that is actually
    // accepted.
    savePlacement();
    SaveThreadIndex(m_ctx.settings, m_panel->threadIndex());
    m_session.closeKeptList();
    event->accept();
}

void DownloadWindow::stopForClose() {
    m_session.stopForClose();
    QPointer<DownloadWindow> self(this);
    m_ctx.pump.processEvents();
    // The second round runs only if the window still exists, since the first round may already
    // have closed and deleted it.
    if (self) m_ctx.pump.processEvents();
}

bool DownloadWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listView->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press before it has already moved the focus to a row under the mouse.
        双击下载项(list(), focusedRow(), m_ctx.shell, m_ctx.dialogs);
        // Returning true keeps the view from also handling the double-click.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i)
            if (watched == m_panels[i]) panelClicked(i + 1);
    }
    // Releases on the panels are passed on after panelClicked, so the labels still receive them.
    return QWidget::eventFilter(watched, event);
}

void DownloadWindow::panelClicked(int panel) {
    if (panel == 1) OpenInSystemBrowser(m_ctx.shell, kMakerSite1, false);
    // Panel 2 holds the current file's text; clicking it opens that text in the browser when it is
    // not empty.
    if (panel == 2 && !panelText(2).isEmpty()) OpenInSystemBrowser(m_ctx.shell, panelText(2), true);
}

QString DownloadWindow::screenDescription() const {
    // Falls back to the primary screen, and to an empty size when there is none; both sizes are
    // given in twips.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize size = s ? s->geometry().size() : QSize();
    return ScreenDescription(long(size.width()) * kTwipsPerPixel,
                             long(size.height()) * kTwipsPerPixel);
}

void DownloadWindow::restorePlacement() {
    const WindowGeometry g =
        RestoreWindowPlacement(m_ctx.settings, kWindowName, screenDescription());
    if (!g.stored || g.maximized) {
        // Never placed before: centred at a share of the screen. Maximized: that is also the
        // size it comes back to, and where nothing maximizes windows it is what the user sees.
        PlaceAtFirstStart(this, layout()->minimumSize());
        // The centred placement above is what the window returns to when it is no longer
        // maximized.
        if (g.stored) setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // The stored twips are divided by kTwipsPerPixel to get the pixel geometry.
    setGeometry(int(g.left / kTwipsPerPixel), int(g.top / kTwipsPerPixel),
                int(g.width / kTwipsPerPixel), int(g.height / kTwipsPerPixel));
}

void DownloadWindow::savePlacement() {
    WindowGeometry g;
    // When the window is maximized, the rectangle stored is the maximized one; restorePlacement
    // does not use it and centres the window instead.
    g.maximized = isMaximized();
    const QRect r = geometry();
    g.top = long(r.y()) * kTwipsPerPixel;
    g.left = long(r.x()) * kTwipsPerPixel;
    g.width = long(r.width()) * kTwipsPerPixel;
    g.height = long(r.height()) * kTwipsPerPixel;
    SaveWindowPlacement(m_ctx.settings, kWindowName, g, screenDescription());
}

void DownloadWindow::showRowCount() {
    m_label1->setText(list().RowCountText());
}

} // namespace peldora
