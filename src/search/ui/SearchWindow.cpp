// The search window: the embedded browser above, the search list with its harvesting buttons
// below. This file holds what the window does: its load, the browser's wiring and the visit
// history, the harvesting commands, and its close. The controls and their placement are in
// SearchWindowLayout.cpp, the menus and their commands in SearchWindowMenus.cpp, the record
// commands in SearchRecordCommands.cpp.
#include "search/ui/SearchWindow.h"
#include "search/ui/JStageApiWindow.h"
#include "common/Maker.h"
#include "common/Text.h"
#include "common/ui/ListViewLook.h"
#include "common/ui/WindowHelpers.h"
#include "context/AppContext.h"
#include "context/SettingsStore.h"
#include "context/ui/FirstStartPlacement.h"
#include "context/ui/SaveLocationDialog.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/qt/Resources.h"
#include "platform/qt/WebEngineBrowser.h"
#include "search/AddAllPages.h"
#include "search/PageFailure.h"
#include "search/ResultPageReader.h"
#include "search/SearchList.h"
#include "search/SearchListCommands.h"
#include "search/SearchListFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QWebEngineView>

namespace peldora {

namespace {

const QString kCaption = QStringLiteral("J-STAGE数据检索分析");
const QString kBusyClosing = QStringLiteral("正在工作，停止以后才能关闭！");

bool StartsWithHttps(const QString& address) {
    return address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace

const QString SearchWindow::kAddAllCaption = QStringLiteral("加入全部到列表");
const QString SearchWindow::kStopAddAllCaption = QStringLiteral("停止加入全部");

SearchWindow::SearchWindow(AppContext& ctx, Browser* browser, QWidget* browserView, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_browser(browser), m_list(new SearchList) {
    setObjectName(QStringLiteral("fWebSearch"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption + QStringLiteral("-") + SettingsStore::kApplication);
    setWindowIcon(ProgramIcon());
    // Without a given browser the window makes its own as a child and shows that browser's view; a
    // given browser is left to the caller.
    if (!m_browser) {
        auto* web = new WebEngineBrowser(this);
        web->setDialogs(&ctx.dialogs);
        m_browser = web;
        browserView = web->view();
    }
    // harvest() takes *m_browser, so this must follow the browser choice above.
    m_addAll.reset(new AddAllPages(ctx, harvest()));
    // The delay is read from Combo2 each time the run asks, so a change during a run applies to
    // later pages.
    m_addAll->delayText = [this] { return m_combos[2]->currentText(); };
    connect(m_addAll.get(), &AddAllPages::runningChanged, this, &SearchWindow::showRunning);
    // Calls whatever askSaveFolder holds at that moment: the default set below or a replacement
    // set later.
    m_addAll->askSaveFolder = [this] {
        if (askSaveFolder) askSaveFolder();
    };
    connect(m_addAll.get(), &AddAllPages::columnsToFit, this,
            [this] { AutoSizeColumns(m_listView, -2); });
    askSaveFolder = [this] { ShowSaveLocationDialog(m_ctx, this); };
    // The widgets must exist before connectControls and buildMenus use them, and the browser is
    // wired last.
    buildControls(browserView);
    connectControls();
    buildMenus();
    connectBrowser();
    resize(1000, 700);
}

// The model is owned by m_list, which is destroyed with the window's members after this body; the
// view is detached from it first.
SearchWindow::~SearchWindow() {
    // The list view goes with the window's children; the model it shows must outlive it.
    if (m_listView) m_listView->setModel(nullptr);
}

void SearchWindow::connectControls() {
    // Command3 opens the typed address, trimmed; an empty one is ignored.
    connect(m_commands[3], &QPushButton::clicked, this, [this] {
        const QString a = TrimSpaces(m_combos[1]->currentText());
        if (!a.isEmpty()) m_browser->navigate(a);
    });
    connect(m_commands[1], &QPushButton::clicked, this, [this] { m_combos[1]->clear(); });
    connect(m_commands[9], &QPushButton::clicked, this, &SearchWindow::addThisPage);
    // An add-all run may keep events flowing until it ends; if the window survives, a close asked
    // for meanwhile is carried out.
    connect(m_commands[4], &QPushButton::clicked, this, [this] {
        QPointer<SearchWindow> self(this);
        m_addAll->command4Clicked();
        if (self) closeIfPending();
    });
    connect(m_commands[5], &QPushButton::clicked, this, [this] {
        if (stopAnalysis) stopAnalysis();
    });
    connect(m_check2, &QCheckBox::toggled, this, [this](bool on) { m_browser->setSilent(on); });
    connect(m_combos[3], &QComboBox::currentIndexChanged, this,
            [this](int index) { m_list->setLanguageFilter(index); });
    // The click point is in viewport coordinates and is mapped to global ones for the pop-up.
    connect(m_listView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        listMenu()->popup(m_listView->viewport()->mapToGlobal(at));
    });
    connect(m_commands[7], &QPushButton::clicked, this, [this] { 导出数据(*m_list, m_ctx.dialogs); });
    // analysing is true only when the hook is set and says rows are being handed over; unset, it
    // is false.
    connect(m_listView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool analysing = analysisStop && !analysisStop();
        SortOnHeaderClick(*m_list, m_sort, column, addAllRunning(), analysing, m_ctx.dialogs);
    });
}

void SearchWindow::connectBrowser() {
    connect(m_browser, &Browser::statusTextChanged, this,
            [this](const QString& text) { m_panels[2]->setText(text); });
    // An empty address makes 记录url use the current page.
    connect(m_browser, &Browser::titleChanged, this, [this] { 记录url(QString()); });
    // The status bar is hidden on maker addresses and shown on any other.
    connect(m_browser, &Browser::beforeNavigate, this, [this](const QString& address, bool) {
        statusBar()->setVisible(!IsMakerAddress(address));
        记录url(address);
    });
    connect(m_browser, &Browser::documentComplete, this, [this] {
        // The add-all run learns of the page first, so it can read it and go on; then the page
        // goes into the history.
        m_addAll->documentComplete();
        记录url(QString());
    });
}

void SearchWindow::load() {
    // The menu "加入" stays hidden; its entries are reached through Command2's pop-up.
    m_menuAdd->menuAction()->setVisible(false);
    // Unset, the setting reads 1, and 1 makes addThisPage ask for the save folder.
    m_ctx.state.promptSaveFolder =
        m_ctx.settings.ReadSetting(keys::kSettings, keys::kPromptFolder, 1).toInt();
    m_combos[1]->clear();
    m_combos[2]->clear();
    // Delays 0 to 60, 61 entries, with index 10 as default; a stored index is used only if it
    // parses and lies in 0..60, so a stored 75 leaves 10.
    for (int i = 0; i <= 60; ++i) m_combos[2]->addItem(QString::number(i));
    m_combos[2]->setCurrentIndex(10);
    bool ok = false;
    const int stored =
        m_ctx.settings.ReadSetting(keys::kSearchWindow, keys::kDelayIndex, 10).toInt(&ok);
    if (ok && stored >= 0 && stored < m_combos[2]->count()) m_combos[2]->setCurrentIndex(stored);
    m_check2->setChecked(false);
    m_combos[3]->setCurrentIndex(0);
    // The kept list is attached only on the first load; the counter then shows the restored rows.
    if (!m_keptList) {
        m_keptList = KeepSearchList(m_ctx, *m_list);
        refreshCounter();
    }

    // The window keeps no placement: it opens at its first-start size every time.
    PlaceAtFirstStart(this, QSize(firstStartWidth(), 0));
    show();
    QPointer<SearchWindow> self(this);
    // The window deletes itself on close, so every pumped pass may destroy it; self is checked
    // after each.
    m_ctx.pump.processEvents();
    if (!self) return;
    m_browser->navigate(QStringLiteral("about:blank"));
    m_ctx.pump.processEvents();
    if (!self) return;

    const QString last =
        TrimSpaces(m_ctx.settings.ReadSetting(keys::kSearchWindow, keys::kLastPage, QString()));
    // With no last page the English start page opens; otherwise silent mode is set from the
    // address first.
    if (last.isEmpty()) {
        openEnglishStart();
    } else {
        setSilentFor(last);
        m_browser->navigate(last);
    }
    m_panels[3]->setText(m_ctx.state.browserEmulation);
}

bool SearchWindow::addAllRunning() const {
    // addAllStop() is false only while a run is active.
    return !m_addAll->addAllStop();
}

void SearchWindow::setSilentFor(const QString& address) {
    m_check2->setChecked(!StartsWithHttps(address));
}

bool SearchWindow::查找Combo1(const QString& address) const {
    // Compared in lower case, so two addresses that differ only in case count as one.
    const QString wanted = address.toLower();
    for (int i = 0; i < m_combos[1]->count(); ++i)
        if (m_combos[1]->itemText(i).toLower() == wanted) return true;
    return false;
}

void SearchWindow::记录url(const QString& address) {
    QString a = address;
    if (a.isEmpty()) a = TrimSpaces(m_browser->currentUrl());
    // about:blank, addresses already listed and maker addresses are not recorded.
    if (a.isEmpty() || EqualsNoCase(a, QStringLiteral("about:blank"))) return;
    if (查找Combo1(a) || IsMakerAddress(a)) return;
    // Adding the first item to an empty combo makes it current and replaces the edit text, so the
    // typed text is saved and put back.
    const QString typed = m_combos[1]->currentText();
    m_combos[1]->addItem(a);
    FitComboDropWidth(m_combos[1]);
    m_combos[1]->setCurrentText(typed);
}

void SearchWindow::refreshCounter() {
    m_labels[1]->setText(m_list->counterText());
}

PageHarvest SearchWindow::harvest() {
    return PageHarvest{*m_browser, *m_list, [this] { refreshCounter(); }};
}

void SearchWindow::addThisPage() {
    // Asks only when the setting is 1 and a dialog hook is set.
    if (m_ctx.state.promptSaveFolder == 1 && askSaveFolder) askSaveFolder();
    // Reading the page waits for the page's answer with events flowing; a close asked for
    // meanwhile is carried out afterwards.
    QPointer<SearchWindow> self(this);
    // While m_reading is above zero, workStillRunning holds back a close; if the window is
    // destroyed during the read, nothing of it is touched afterwards.
    ++m_reading;
    AddCurrentPage(harvest(), HarvestFolder(m_ctx.state));
    if (!self) return;
    --m_reading;
    AutoSizeColumns(m_listView, -2);
    // OfferReload may show a dialog with events flowing, so self is checked again.
    if (m_browser->lastCallFailed()) {
        OfferReload(*m_browser, m_ctx.dialogs, kPageNotReadMessage);
        if (!self) return;
    }
    closeIfPending();
}

bool SearchWindow::workStillRunning() const {
    // True while a page is read, an add-all run works, a hand-over run goes on or the WebAPI
    // window searches.
    return m_reading > 0 || m_addAll->running() || (analysisRunning && analysisRunning()) ||
           apiSearchRunning();
}

bool SearchWindow::apiSearchRunning() const {
    return m_apiWindow && m_apiWindow->running();
}

void SearchWindow::closeIfPending() {
    // The close is deferred to the event loop so it happens after the handler that called this has
    // returned.
    if (!m_closePending || workStillRunning()) return;
    m_closePending = false;
    QTimer::singleShot(0, this, &QWidget::close);
}

void SearchWindow::showRunning(bool running) {
    // While a run goes on, Command4 turns red and becomes the stop button, and the browser pane is
    // disabled.
    m_commands[4]->setText(running ? kStopAddAllCaption : kAddAllCaption);
    m_commands[4]->setStyleSheet(running ? QStringLiteral("background-color: rgb(255, 0, 0);")
                                         : QString());
    m_picPanWeb->setEnabled(!running);
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    // Active work refuses the close with a message; work only stopping defers it to
    // closeIfPending.
    const bool analysing = analysisStop && !analysisStop();
    if (addAllRunning() || analysing || apiSearchRunning()) {
        event->ignore();
        m_ctx.dialogs.messageBox(kBusyClosing, MessageIcon::Critical);
        return;
    }
    // A page being read, or a run that was asked to stop and has not yet ended, still uses the
    // window: the close is carried out once they are done.
    if (workStillRunning()) {
        event->ignore();
        m_closePending = true;
        return;
    }
    // The delay choice and the last page are saved only on an accepted close; an empty address
    // leaves the stored page unchanged.
    m_ctx.settings.WriteSetting(keys::kSearchWindow, keys::kDelayIndex,
                                m_combos[2]->currentIndex());
    const QString address = m_browser->currentUrl();
    if (!address.isEmpty())
        m_ctx.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, address);
    m_timer1->stop();
    // The kept list is closed here, while the list still exists.
    if (m_keptList) m_keptList->close();
    event->accept();
}

} // namespace peldora
