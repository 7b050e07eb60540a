// "加入本页到列表" through the real WebEngine browser on pages that strain it: an ordinary result
// page of 2,000 entries, and pages whose script nests 1,000 and 1,500 entries one inside the
// other (the second ends the browser's renderer). Each run loads the page afresh and times the
// click until the rows are in the list or the message is shown; median and spread of the runs.
#include "context/SettingsStore.h"
#include "platform/Browser.h"
#include "platform/qt/Resources.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "search/ResultPageMarkup.h"
#include "support/BrowserWaits.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"
#include "Figure.h"
#include "RunStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

// Five runs per case, so Summarise's median is the third of the five sorted times.
constexpr int kRuns = 5;
// Each wait for a page gets up to one minute; when one runs out, main prints which page failed and
// returns 1 before any further figure is printed.
constexpr int kLoadTimeoutMs = 60000;

// One measured page: the label used in the printed lines and figures, and the path it is routed
// under on the local server.
struct Case {
    const char* name;
    QString path;
};

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();

    TestHttpServer server;
    // The three page bodies are built once, before the server starts, and the routes below capture
    // them by reference, so every run of a case is served the same bytes.
    const QByteArray ordinary = GeneratedResultPage(2000);
    const QByteArray nested1000 = NestedResultPage(1000);
    const QByteArray nested1500 = NestedResultPage(1500);
    server.route(QStringLiteral("/ordinary-2000.html"), [&](const HttpRequest&) { return HttpResponse::Html(ordinary); });
    server.route(QStringLiteral("/nested-1000.html"), [&](const HttpRequest&) { return HttpResponse::Html(nested1000); });
    server.route(QStringLiteral("/nested-1500.html"), [&](const HttpRequest&) { return HttpResponse::Html(nested1500); });
    // The blank page is the window's first page and the page it returns to after every timed
    // click.
    server.route(QStringLiteral("/blank.html"), [](const HttpRequest&) { return HttpResponse::Html("<html></html>"); });
    if (!server.start()) {
        std::printf("the local site did not start\n");
        return 1;
    }

    TestContext tc{true};
    const QString blank = server.url(QStringLiteral("/blank.html"));
    // Stored as the last page before the window is built, so window->load() below opens the blank
    // page, which is the address OpenAndWait is waiting for.
    tc.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, blank);
    QPointer<SearchWindow> window = new SearchWindow(tc.ctx());
    // A no-op, so no folder question can stop a click in the middle of a run.
    window->askSaveFolder = [] {};
    if (!OpenAndWait(window->browser(), blank, [&] { window->load(); }, kLoadTimeoutMs)) {
        std::printf("the window did not load\n");
        return 1;
    }

    const Case cases[] = {{"ordinary page, 2,000 entries", QStringLiteral("/ordinary-2000.html")},
                          {"nested page, 1,000 entries", QStringLiteral("/nested-1000.html")},
                          {"nested page, 1,500 entries", QStringLiteral("/nested-1500.html")}};
    // Becomes 1 if the last run of any case took 5 s or more; the other cases are still measured
    // and printed.
    int code = 0;
    for (const Case& c : cases) {
        std::vector<double> ms;
        // rows keeps only the last run's list size, while messages adds up the messages shown over
        // all runs.
        int rows = 0, messages = 0;
        for (int run = 0; run < kRuns; ++run) {
            window->searchList().clear();
            // Messages are cleared each run, so the sum below counts each run's messages once; the
            // single queued answer No replies to the first message a run raises.
            tc.dialogs.messages.clear();
            tc.dialogs.messageAnswers = {MessageAnswer::No};
            const QString address = server.url(c.path);
            if (!OpenAndWait(window->browser(), address, [&] { window->browser().navigate(address); },
                             kLoadTimeoutMs)) {
                std::printf("%s: the page did not load\n", c.name);
                return 1;
            }
            QElapsedTimer t;
            t.start();
            // The timer stops when click() returns, so a run counts only the work done before the
            // click returns.
            window->command(9)->click();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            rows = window->searchList().size();
            messages += int(tc.dialogs.messages.size());
            // Back to a page with a live renderer for the next run.
            if (!OpenAndWait(window->browser(), blank, [&] { window->browser().navigate(blank); },
                             kLoadTimeoutMs)) {
                std::printf("%s: the blank page did not load afterwards\n", c.name);
                return 1;
            }
        }
        const RunStats s = Summarise(ms);
        // The label says "message" if any run showed one, e.g. 0 messages over 5 runs gives "click
        // to rows"; the OVER flag looks at the slowest run.
        std::printf("%s, %d runs, click to %s: median %.0f ms (%.0f..%.0f ms)%s\n", c.name, kRuns,
                    messages > 0 ? "message" : "rows", s.median, s.min, s.max,
                    s.max < 5000 ? "" : "  OVER 5 s");
        std::printf("    last run: %d rows, %d messages over all runs\n", rows, messages);
        // snprintf cuts a longer label to 159 characters and the ending null.
        char name[160];
        std::snprintf(name, sizeof name, "%s, click to %s, median", c.name,
                      messages > 0 ? "message" : "rows");
        PrintFigure(name, s.median, "ms", "<", 5000);
        std::fflush(stdout);
        // Only the last run decides the exit code; a slow earlier run is only flagged in the
        // printed line.
        if (ms.back() >= 5000) code = 1;
    }
    // Closed and then deleted through data(), so the window is gone before the server and context
    // are destroyed at the end of main.
    window->close();
    delete window.data();
    return code;
}
