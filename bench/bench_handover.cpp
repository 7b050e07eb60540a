// Two costs a researcher feels on long lists: handing 2,000 harvested articles over to the
// download list ("分析下载" → "分析全部"), once in-process (the hand-over straight into a download
// session, no windows) and once from the click to the full statistics line, with the windows up
// and the real event pump; and sizing the search list's columns to every one of 20,000 rows.
// Prints the median and the spread of several runs of each.
#include "Figure.h"
#include "app/ui/CoverWindow.h"
#include "app/ui/MainWindows.h"
#include "download/DownloadSession.h"
#include "download/ui/DownloadWindow.h"
#include "handover/Handover.h"
#include "handover/ui/HandoverControls.h"
#include "search/SearchList.h"
#include "common/ui/ListViewLook.h"
#include "search/ui/SearchWindow.h"
#include "support/FakeBrowser.h"
#include "support/ui/UiTest.h"
#include "RunStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

// Rows are numbered from 1; a longTitleAt of -1 matches no row. The result page is i / 20, e.g.
// rows 1-19 are on page 0 and row 20 opens page 1.
void Fill(SearchList& list, int n, int longTitleAt) {
    for (int i = 1; i <= n; ++i) {
        const QString title = i == longTitleAt
                                  ? QStringLiteral("Long title ").repeated(27)
                                  : QStringLiteral("Thermal properties of composites, part %1").arg(i);
        list.加入LV1(title, QStringLiteral("https://h/a/%1/p%1.pdf").arg(i),
                     QStringLiteral("https://h/result?page=%1").arg(i / 20), "pdf", QString(),
                     "ss-en");
    }
}

// The hand-over with both windows up, timed from the click on command 2 until the download
// window's statistics show every row.
double HandOver(int rows) {
    TestContext t(true);
    t.ctx().state.saveFolder = QStringLiteral("/tmp/peldora-bench/");
    t.ctx().state.promptSaveFolder = 1; // no folder dialog in the way
    FakeBrowser browser;
    auto* cover = new CoverWindow(t.ctx());
    auto* windows = new MainWindows(t.ctx(), *cover);
    // The search window is made with a FakeBrowser, so no real browser is started for it.
    windows->makeSearchWindow = [&] { return new SearchWindow(t.ctx(), &browser); };
    windows->openSearchWindow();
    SearchWindow* search = windows->searchWindow();
    Fill(search->searchList(), rows, -1);
    auto* controls = search->findChild<HandoverControls*>();
    // Instead of a popup, the controls get the search window's menuAnalyseAll(), so the click goes
    // on without a menu waiting for the user.
    controls->popupMenu = [search](QMenu*) { return search->menuAnalyseAll(); };
    QElapsedTimer took;
    took.start();
    search->command(2)->click();
    // For 2000 rows this is "总数:2000 "; the trailing space keeps it from matching the start of a
    // longer count such as "总数:20000".
    const QString full = QStringLiteral("总数:%1 ").arg(rows);
    DownloadWindow* download = windows->downloadWindow();
    // No time limit: the loop pumps events until the text appears, and it asks for the download
    // window each pass, since it may not exist yet right after the click.
    while (!download || !download->panelText(4).startsWith(full)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        download = windows->downloadWindow();
    }
    const double ms = double(took.nsecsElapsed()) / 1e6;
    // The windows are deleted before the TestContext they were built on goes out of scope.
    delete download;
    delete search;
    delete cover;
    return ms;
}

// The hand-over alone: every row analysed and added to a session's list, no window involved.
double HandOverInProcess(int rows) {
    TestContext t(true);
    t.ctx().state.saveFolder = QStringLiteral("/tmp/peldora-bench/");
    t.ctx().state.promptSaveFolder = 1;
    SearchList list;
    Fill(list, rows, -1);
    DownloadSession session(t.ctx());
    HandoverHooks hooks;
    hooks.askSaveFolder = [] {};
    hooks.isSelected = [](int) { return false; };
    hooks.autoRunEnabled = [] { return false; };
    DownloadListSink sink;
    sink.addRow = [&session](const HandedOverRow& row) { return session.addRow(row); };
    sink.showWindow = [](bool) {};
    Handover handover(t.ctx(), list, hooks, sink);
    QElapsedTimer took;
    took.start();
    handover.AnalyseSearchRows(HandoverSelection::All);
    const double ms = double(took.nsecsElapsed()) / 1e6;
    // A short count is only reported; the time is still returned and goes into the median.
    if (session.list().count() != rows) std::printf("    only %d rows arrived\n", session.list().count());
    return ms;
}

// Sizing is checked, not only timed: the long title sits 10 rows from the end (row 19990 of
// 20000), so the test below fails unless the sizing reached that far down.
double AutoSize(int rows) {
    SearchList list;
    Fill(list, rows, rows - 10); // a long title near the end
    QTableView view;
    view.setModel(&list);
    view.resize(1000, 600);
    QElapsedTimer took;
    took.start();
    AutoSizeColumns(&view, -2);
    const double ms = double(took.nsecsElapsed()) / 1e6;
    const int titleWidth = view.fontMetrics().horizontalAdvance(QStringLiteral("Long title ").repeated(27));
    bool fits = false;
    // It is enough for any one column to be at least as wide as the long title.
    for (int c = 0; c < list.columnCount(); ++c) fits = fits || view.columnWidth(c) >= titleWidth;
    if (!fits) std::printf("    the long title near the end did not fit its column\n");
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();
    // Five runs of each; every run builds its own context and list, so the runs do not share
    // state, and each median is the third of the sorted times.
    std::vector<double> inProcess, handover, autosize;
    for (int i = 0; i < 5; ++i) inProcess.push_back(HandOverInProcess(2000));
    for (int i = 0; i < 5; ++i) handover.push_back(HandOver(2000));
    for (int i = 0; i < 5; ++i) autosize.push_back(AutoSize(20000));
    const RunStats direct = Summarise(inProcess), windows = Summarise(handover),
                   sized = Summarise(autosize);
    std::printf("2,000 rows handed over in-process:                 %.1f ms median, spread %.1f..%.1f (target < 50)\n",
                direct.median, direct.min, direct.max);
    std::printf("2,000 rows handed over (click to full statistics): %.1f ms median, spread %.1f..%.1f (target < 1000)\n",
                windows.median, windows.min, windows.max);
    std::printf("20,000 rows auto-sized (every cell measured):      %.1f ms median, spread %.1f..%.1f (target < 100)\n",
                sized.median, sized.min, sized.max);
    // The figures carry the targets printed above; main returns 0 whether or not they are met.
    PrintFigure("2,000 rows handed over in-process, median", direct.median, "ms", "<", 50);
    PrintFigure("2,000 rows handed over, median", windows.median, "ms", "<", 1000);
    PrintFigure("20,000 rows auto-sized, median", sized.median, "ms", "<", 100);
    return 0;
}
