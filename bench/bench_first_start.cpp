// The main windows as on a first start (no placement stored) on the screen the program is given:
// harvests the local fixture site's three result pages into the search window's list, gives the
// rows to a new download window, and prints how many rows each list shows without scrolling.
// Given two file names, saves a picture of the screen with each window; given a third, a picture
// of the save-location dialog over the search window.
// Usage: xvfb-run -a -s "-screen 0 1600x1000x24" bench_first_start [search.png download.png
//        [save-location.png]]
#include "Figure.h"
#include "context/SettingsStore.h"
#include "context/ui/SaveLocationDialog.h"
#include "download/list/DownloadList.h"
#include "download/ui/DownloadWindow.h"
#include "platform/Browser.h"
#include "platform/qt/Resources.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "support/BrowserWaits.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

using namespace peldora;
using namespace peldora::test;

namespace {

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Rows the list shows without scrolling when it has enough of them.
int RowsThatFit(QAbstractItemView* view) {
    const int row = view->sizeHintForRow(0);
    return row > 0 ? view->viewport()->height() / row : 0;
}

// The row targets hold for a screen of 1600x1000 or more; smaller screens only report.
void PrintRows(const char* name, int rows, int target) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen.width() >= 1600 && screen.height() >= 1000)
        PrintFigure(name, rows, "rows", ">=", target);
    else
        PrintFigure(name, rows, "rows");
}

bool SaveScreen(const QString& path) {
    if (path.isEmpty()) return true;
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s %s\n", saved ? "picture saved:" : "could not save", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();
    QGuiApplication::setWindowIcon(ProgramIcon());
    const QString searchPicture = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString downloadPicture = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString dialogPicture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("screen %dx%d\n", screen.width(), screen.height());

    TestHttpServer server;
    server.serveDirectory(QStringLiteral(PELDORA_FIXTURES "/jstage"));
    if (!server.start()) {
        std::printf("the local site did not start\n");
        return 1;
    }
    const QString firstPage = server.url(QStringLiteral("/result-en-1.html"));
    TestContext tc{true};
    tc.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, firstPage);
    tc.ctx().state.saveFolder = QStringLiteral("/home/user/papers/");

    QPointer<SearchWindow> search = new SearchWindow(tc.ctx());
    search->askSaveFolder = [] {};
    if (!OpenAndWait(search->browser(), firstPage, [&search] { search->load(); }, 30000)) {
        std::printf("the fixture result page did not load\n");
        return 1;
    }
    search->combo(2)->setCurrentIndex(0);
    search->command(4)->click(); // every result page, back on the last one
    const auto openFirst = [&search, &firstPage] { search->browser().navigate(firstPage); };
    if (!OpenAndWait(search->browser(), firstPage, openFirst, 30000)) {
        std::printf("the fixture result page did not load again\n");
        return 1;
    }
    Settle(1500);
    PrintRows("search list rows shown at first start", RowsThatFit(search->listView1()), 10);
    if (!SaveScreen(searchPicture)) return 1;
    if (!dialogPicture.isEmpty()) {
        QPointer<SaveLocationDialog> dialog = new SaveLocationDialog(tc.ctx(), search);
        dialog->show();
        Settle(500);
        const bool saved = dialog->grab().save(dialogPicture);
        std::printf("%s %s\n", saved ? "picture saved:" : "could not save", qPrintable(dialogPicture));
        if (dialog) dialog->close();
        Settle(100);
        if (!saved) return 1;
    }

    // The download window, as the hand-over fills it: one row per harvested article, and more so
    // the list is longer than the window.
    QPointer<DownloadWindow> download = new DownloadWindow(tc.ctx());
    const QList<SearchListRow> rows = search->searchList().rows();
    for (int round = 0; round < 4; ++round)
        for (const SearchListRow& r : rows)
            download->list().AddRow(r.key + (round ? QStringLiteral("?copy=%1").arg(round) : QString()),
                             round ? r.title + QStringLiteral(" (%1)").arg(round + 1) : r.title,
                             r.type, tc.ctx().state.saveFolder, r.tag);
    search->close();
    delete search.data();
    download->show();
    Settle(800);
    PrintRows("download list rows shown at first start", RowsThatFit(download->listView()), 20);
    const bool saved = SaveScreen(downloadPicture);
    download->state().supervisorTimer()->stop();
    download->close();
    delete download.data();
    return saved ? 0 : 1;
}
