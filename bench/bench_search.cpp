// The search list's two hot paths: offering 10,000 distinct articles to a fresh list, and
// reading a 100-entry result page from the real WebEngine browser into the list through the
// button "加入本页到列表" (timed from the click to the rows, the page already loaded). With a
// number of seconds as the first argument the search window is then shown holding a result page
// of the local test site and the rows harvested from all its pages, for a look or a capture.
#include "Figure.h"
#include "context/SettingsStore.h"
#include "platform/Browser.h"
#include "platform/qt/Resources.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "search/ResultPageMarkup.h"
#include "support/BrowserWaits.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"
#include "RunStats.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

constexpr int kArticles = 10000;
constexpr int kListRuns = 7;
constexpr int kPageEntries = 100;
constexpr int kPageRuns = 15;
constexpr int kLoadTimeoutMs = 30000;

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// (a) 加入LV1 on a fresh list, 10,000 distinct keys per run.
bool BenchOffering() {
    QStringList titles, pdfs, pages;
    for (int i = 0; i < kArticles; ++i) {
        titles << QStringLiteral("Thermal Properties of Rice Straw Composites, Part %1").arg(i);
        pdfs << QStringLiteral("https://www.jstage.jst.go.jp/article/jsme%1/%2/_pdf/-char/en")
                    .arg(i % 97)
                    .arg(i);
        pages << QStringLiteral("https://www.jstage.jst.go.jp/result/global/-char/en?page=%1")
                     .arg(i / 20 + 1);
    }
    const QString type = QStringLiteral("pdf");
    const QString folder = QStringLiteral("/home/user/papers/");
    const QString marker = QStringLiteral("ss-en");

    std::vector<double> runs;
    for (int run = 0; run < kListRuns; ++run) {
        SearchList list;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kArticles; ++i)
            list.加入LV1(titles.at(i), pdfs.at(i), pages.at(i), type, folder, marker);
        runs.push_back(Ms(t));
        if (list.size() != kArticles) {
            std::printf("offering: %d rows instead of %d\n", list.size(), kArticles);
            return false;
        }
    }
    const RunStats s = Summarise(runs);
    std::printf("(a) 加入LV1, %d distinct articles on a fresh list, %d runs: "
                "median %.2f ms, min %.2f ms, max %.2f ms (target < 50 ms)\n",
                kArticles, kListRuns, s.median, s.min, s.max);
    PrintFigure("加入LV1 of a fresh list, median", s.median, "ms", "<", 50);
    std::fflush(stdout);
    return true;
}

// (b) "加入本页到列表" on a loaded 100-entry page, the list cleared between runs.
bool BenchAddThisPage(SearchWindow& window) {
    std::vector<double> runs;
    for (int run = 0; run < kPageRuns; ++run) {
        QElapsedTimer t;
        t.start();
        window.command(9)->click();
        runs.push_back(Ms(t));
        const SearchList& list = window.searchList();
        const bool right =
            list.size() == kPageEntries &&
            list.row(0).title == QStringLiteral("Generated Article 0") &&
            list.row(kPageEntries - 1)
                .key.endsWith(QStringLiteral("/article/g%1/_pdf").arg(kPageEntries - 1));
        const int rows = list.size();
        window.searchList().clear();
        if (!right) {
            std::printf("add this page: %d rows, not the %d entries of the page\n", rows,
                        kPageEntries);
            return false;
        }
    }
    const double first = runs.front();
    const RunStats s = Summarise(runs);
    std::printf("(b) 加入本页到列表, %d-entry page to rows, %d runs: median %.2f ms, "
                "min %.2f ms, max %.2f ms, first %.2f ms (target < 100 ms)\n",
                kPageEntries, kPageRuns, s.median, s.min, s.max, first);
    PrintFigure("加入本页到列表 of a result page, median", s.median, "ms", "<", 100);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();
    const int holdSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;

    if (!BenchOffering()) return 1;

    TestHttpServer server;
    server.serveDirectory(QStringLiteral(PELDORA_FIXTURES "/jstage"));
    const QByteArray page = GeneratedResultPage(kPageEntries);
    server.route(QStringLiteral("/bench-100.html"),
                 [page](const HttpRequest&) { return HttpResponse::Html(page); });
    if (!server.start()) {
        std::printf("the local site did not start\n");
        return 1;
    }
    const QString benchPage = server.url(QStringLiteral("/bench-100.html"));

    TestContext tc{true};
    tc.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, benchPage);
    tc.ctx().state.saveFolder = QStringLiteral("/home/user/papers/");
    QPointer<SearchWindow> window = new SearchWindow(tc.ctx());
    window->askSaveFolder = [] {};
    const auto finish = [&window](int code) {
        if (window) {
            window->close();
            delete window.data();
        }
        return code;
    };

    QElapsedTimer loadTime;
    loadTime.start();
    if (!OpenAndWait(window->browser(), benchPage, [&window] { window->load(); }, kLoadTimeoutMs)) {
        std::printf("the %d-entry page did not load\n", kPageEntries);
        return finish(1);
    }
    std::printf("    (window and page loaded in %lld ms, not counted)\n", loadTime.elapsed());
    std::fflush(stdout);
    if (!BenchAddThisPage(*window)) return finish(1);

    if (holdSeconds <= 0) return finish(0);

    // The picture: every fixture result page harvested, the first one shown again.
    window->resize(1280, 860);
    window->move(20, 20);
    const QString firstPage = server.url(QStringLiteral("/result-en-1.html"));
    const auto openFirst = [&window, &firstPage] { window->browser().navigate(firstPage); };
    if (!OpenAndWait(window->browser(), firstPage, openFirst, kLoadTimeoutMs)) {
        std::printf("the fixture result page did not load\n");
        return finish(1);
    }
    window->combo(2)->setCurrentIndex(0);
    window->command(4)->click(); // walks the three pages and returns on the last
    const int harvested = window->searchList().size();
    if (!OpenAndWait(window->browser(), firstPage, openFirst, kLoadTimeoutMs)) {
        std::printf("the fixture result page did not load again\n");
        return finish(1);
    }
    std::printf("holding the search window for %d s (%d rows from the fixture pages)\n",
                holdSeconds, harvested);
    std::fflush(stdout);
    QTimer::singleShot(holdSeconds * 1000, &app, [] { QCoreApplication::quit(); });
    app.exec();
    return finish(0);
}
