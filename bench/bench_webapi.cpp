// The WebAPI road's own share of a 20,000-hit search (the API's share is its one answer a second):
// (a) reading 20 answers of 1,000 entries each and adding them to the search list while its
// view shows it; (b) the whole run against a local server, the one-second spacing between
// requests passed on the fake clock, so what is timed is our side: requests, reading, adding.
// With "--picture file.png" the search window is shown holding the contents fixture page and a
// list filled by a run, with the WebAPI window over it, and saved as a picture (run under
// xvfb-run).
#include "context/SettingsStore.h"
#include "net/DownloadNetwork.h"
#include "platform/qt/Resources.h"
#include "search/SearchList.h"
#include "search/ui/JStageApiWindow.h"
#include "search/ui/SearchWindow.h"
#include "search/webapi/JStageApiFeed.h"
#include "search/webapi/JStageApiRows.h"
#include "support/BrowserWaits.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"
#include "Figure.h"
#include "RunStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

// 20 answers of 1,000 entries give the 20,000 rows both benches check for.
constexpr int kPerAnswer = 1000;
constexpr int kAnswers = 20;
constexpr int kParseRuns = 7;
constexpr int kRunRuns = 5;

// Converts nanoseconds to milliseconds, keeping sub-millisecond precision.
double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// An answer as the API writes it: both languages, several authors each, values in CDATA and
// indented, every field the manual lists.
QByteArray Answer(int start, int count, int total) {
    // start is the 1-based index of the first entry, and total goes into totalResults. Entries are
    // numbered start to start + count − 1.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<feed xmlns=\"http://www.w3.org/2005/Atom\" "
                     "xmlns:prism=\"http://prismstandard.org/namespaces/basic/2.0/\" "
                     "xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\" xml:lang=\"ja\">\n"
                     "  <result>\n    <status>0</status>\n    <message />\n  </result>\n"
                     "  <title>Article Search Result</title>\n  <servicecd>3</servicecd>\n";
    xml += QStringLiteral("  <opensearch:totalResults>%1</opensearch:totalResults>\n"
                          "  <opensearch:startIndex>%2</opensearch:startIndex>\n"
                          "  <opensearch:itemsPerPage>%3</opensearch:itemsPerPage>\n")
               .arg(total).arg(start).arg(count).toUtf8();
    // The year and volume are 1980 + i % 40, so entry 41 gets 1981 and the years repeat every 40
    // entries.
    for (int i = start; i < start + count; ++i) {
        const QString link = QStringLiteral("https://www.jstage.jst.go.jp/article/jsnaj/%1/164/%1_164_%2/_article")
                                 .arg(1980 + i % 40).arg(i);
        xml += QStringLiteral(
                   "  <entry>\n    <title><![CDATA[Ship Motion in Oblique Waves, part %1]]></title>\n"
                   "    <link href=\"%2/-char/ja/\" />\n"
                   "    <article_title>\n      <en><![CDATA[Ship Motion in Oblique Waves, part %1]]></en>\n"
                   "      <ja><![CDATA[斜め波中の船体運動 第%1報]]></ja>\n    </article_title>\n"
                   "    <article_link>\n      <en>%2</en>\n      <ja>%2/-char/ja/</ja>\n    </article_link>\n"
                   "    <author>\n      <en>\n        <name>K. Kimura</name>\n        <name>H. Nasu</name>\n"
                   "        <name>Taikan OKI</name>\n      </en>\n      <ja>\n        <name>木村 和夫</name>\n"
                   "        <name>那須 一</name>\n        <name>沖 大幹</name>\n      </ja>\n    </author>\n"
                   "    <cdjournal>jsnaj</cdjournal>\n"
                   "    <material_title>\n      <en><![CDATA[Journal of the Society of Naval Architects of Japan]]></en>\n"
                   "      <ja><![CDATA[日本造船学会論文集]]></ja>\n    </material_title>\n"
                   "    <prism:issn>0514-8499</prism:issn>\n    <prism:eIssn>1884-2070</prism:eIssn>\n"
                   "    <prism:volume>%3</prism:volume>\n    <prism:number>164</prism:number>\n"
                   "    <prism:startingPage>1</prism:startingPage>\n    <prism:endingPage>7</prism:endingPage>\n"
                   "    <pubyear>%3</pubyear>\n    <joi>JST.JSTAGE/jsnaj/%1</joi>\n"
                   "    <prism:doi>10.2534/jjasnaoe1968.%3.164_%1</prism:doi>\n"
                   "    <systemcode>1</systemcode>\n    <systemname>J-STAGE</systemname>\n"
                   "    <id>%2/-char/ja/</id>\n    <updated>2017-01-15T00:00:00.000+09:00</updated>\n"
                   "  </entry>\n")
                   .arg(i)
                   .arg(link)
                   .arg(1980 + i % 40)
                   .toUtf8();
    }
    return xml + "</feed>\n";
}

// Each run uses a fresh list shown in a 1000×400 table view, so adding also pays for the view's
// updates. Reading time is summed separately inside the total.
bool BenchReadAndAdd(const std::vector<QByteArray>& answers) {
    std::vector<double> runs, readOnly;
    for (int run = 0; run < kParseRuns; ++run) {
        SearchList list;
        QTableView view;
        view.setModel(&list);
        view.resize(1000, 400);
        view.show();
        QElapsedTimer t;
        t.start();
        double reading = 0;
        for (const QByteArray& bytes : answers) {
            QElapsedTimer r;
            r.start();
            const JStageApiAnswer answer = ReadJStageApiAnswer(bytes);
            reading += Ms(r);
            AddApiEntries(list, answer.entries, QString());
        }
        runs.push_back(Ms(t));
        readOnly.push_back(reading);
        view.setModel(nullptr);
        // The three-author check on the last row confirms that each entry's three names survived
        // reading and adding.
        if (list.size() != kAnswers * kPerAnswer || list.row(list.size() - 1).record.authors.size() != 3) {
            std::printf("read and add: %d rows\n", list.size());
            return false;
        }
    }
    const RunStats s = Summarise(runs), r = Summarise(readOnly);
    std::printf("(a) read %d answers of %d entries and add them to the shown list, %d runs: median %.1f ms, "
                "min %.1f ms, max %.1f ms (of which reading: median %.1f ms)\n",
                kAnswers, kPerAnswer, kParseRuns, s.median, s.min, s.max, r.median);
    // The median is compared against a 1000 ms target, and the max − min spread is reported as its
    // own figure.
    PrintFigure("WebAPI 20,000 entries read and added (median)", s.median, "ms", "<", 1000);
    PrintFigure("WebAPI 20,000 entries read and added (spread)", s.max - s.min, "ms");
    return true;
}

// Each run builds a new context, network, server and list, so no state is carried from one run
// into the next.
bool BenchRun(const std::vector<QByteArray>& answers) {
    std::vector<double> runs;
    double apiSeconds = 0;
    for (int run = 0; run < kRunRuns; ++run) {
        TestContext tc;
        tc.pump.realWaitMs = 2;
        tc.pump.maxIdleStep = 1.0;
        tc.ctx().state.promptSaveFolder = 0;
        DownloadNetwork network;
        tc.ctx().network = &network;
        TestHttpServer server;
        // Maps the requested start to an answer: (start − 1) / 1000, so start 1001 gets answer 1.
        // A start outside 1..20000 makes at() throw.
        server.route(QStringLiteral("/searchapi/do"), [&](const HttpRequest& r) {
            const int start = r.query.queryItemValue(QStringLiteral("start")).toInt();
            return HttpResponse::Data(answers.at(size_t((start - 1) / kPerAnswer)), "application/atom+xml");
        });
        if (!server.start()) return false;
        // The variable points the search at the local server, and it is set before the search
        // object is built.
        qputenv("PELDORA_JSTAGE_API", server.url(QStringLiteral("/searchapi/do")).toUtf8());
        SearchList list;
        JStageApiSearch search(tc.ctx(), list);
        JStageApiQuery query;
        query.keyword = QStringLiteral("ship");
        query.maxCount = kAnswers * kPerAnswer;
        // The fake clock's advance over the run is the API's spacing. Only the last run's value is
        // kept for the report.
        const double fakeStart = tc.clock.elapsedSeconds();
        QElapsedTimer t;
        t.start();
        const ApiRunResult result = search.run(query);
        runs.push_back(Ms(t));
        apiSeconds = tc.clock.elapsedSeconds() - fakeStart;
        // A run counts only if it ended Done with all 20,000 rows after exactly 20 requests, one
        // per answer.
        if (result.end != ApiRunEnd::Done || list.size() != kAnswers * kPerAnswer ||
            server.requests().size() != kAnswers) {
            std::printf("run: %d rows, %lld requests\n", list.size(), qlonglong(server.requests().size()));
            return false;
        }
    }
    const RunStats s = Summarise(runs);
    std::printf("(b) whole run, %d answers from a local server, spacing on the fake clock (%.0f s of the "
                "API's time), %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
                kAnswers, apiSeconds, kRunRuns, s.median, s.min, s.max);
    PrintFigure("WebAPI run of 20,000 entries, our side (median)", s.median, "ms");
    PrintFigure("WebAPI run of 20,000 entries, the API's spacing", apiSeconds, "s");
    return true;
}

int Picture(const QString& path) {
    TestHttpServer server;
    server.serveDirectory(QStringLiteral(PELDORA_FIXTURES "/jstage"));
    // This server claims 2345 results. Starts 1 and 1001 each get 1000 entries, and start 2001
    // gets 345.
    server.route(QStringLiteral("/searchapi/do"), [](const HttpRequest& r) {
        const int start = r.query.queryItemValue(QStringLiteral("start")).toInt();
        return HttpResponse::Data(Answer(start, std::min(kPerAnswer, 2345 - start + 1), 2345),
                                  "application/atom+xml");
    });
    if (!server.start()) return 1;
    qputenv("PELDORA_JSTAGE_API", server.url(QStringLiteral("/searchapi/do")).toUtf8());
    const QString page = server.url(QStringLiteral("/contents-en.html"));
    TestContext tc{true};
    tc.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, page);
    QPointer<SearchWindow> window = new SearchWindow(tc.ctx());
    window->askSaveFolder = [] {};
    if (!OpenAndWait(window->browser(), page, [&window] { window->load(); }, 60000)) return 1;
    window->resize(1280, 760);
    window->move(0, 0);
    // Fills the list from the loaded page through the same command 9 that the search bench times,
    // before the WebAPI window opens over it.
    window->command(9)->click();
    JStageApiWindow* api = window->openApiWindow();
    api->field(0)->setText(QStringLiteral("ship motion"));
    api->field(5)->setText(QStringLiteral("1980"));
    // The maximum of 3000 is above the 2345 results the server offers.
    api->maxCount()->setValue(3000);
    api->move(640, 190);
    int code = 1;
    // Clicks search 300 ms after the event loop starts, then grabs a 1280×800 region from the
    // screen origin 1200 ms later. code is captured by reference, which holds because exec()
    // returns before this scope ends.
    QTimer::singleShot(300, qApp, [&] {
        api->searchButton()->click();
        QTimer::singleShot(1200, qApp, [&] {
            const QPixmap shot = window->screen()->grabWindow(0, 0, 0, 1280, 800);
            code = shot.save(path) ? 0 : 1;
            std::printf("picture saved: %s (%s)\n", qPrintable(path), qPrintable(api->statusLabel()->text()));
            qApp->quit();
        });
    });
    qApp->exec();
    delete window.data();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();
    // "--picture" takes effect only when an argument follows it, and it replaces the benches
    // entirely.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--picture"))
            return Picture(QString::fromLocal8Bit(argv[i + 1]));
    // The answers are built once and shared by both benches, so building them is not timed.
    std::vector<QByteArray> answers;
    for (int a = 0; a < kAnswers; ++a)
        answers.push_back(Answer(a * kPerAnswer + 1, kPerAnswer, kAnswers * kPerAnswer));
    std::printf("answers: %d of %.1f MB each\n", kAnswers, double(answers.front().size()) / 1e6);
    // The && skips the whole run when reading and adding fail.
    return BenchReadAndAdd(answers) && BenchRun(answers) ? 0 : 1;
}
