// The search window on real Qt WebEngine pages: a small J-STAGE-like site served from
// tests/fixtures/jstage on 127.0.0.1, harvested through the window's own buttons.
#include "context/SettingsStore.h"
#include "platform/Browser.h"
#include "platform/qt/WebEngineBrowser.h"
#include "search/AddAllPages.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "search/ResultPageMarkup.h"
#include "support/BrowserWaits.h"
#include "support/ui/UiTest.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <csignal>
#include "search/PageFailure.h"

using namespace peldora;
using namespace peldora::test;

namespace {

// The folder that the window's askSaveFolder hook sets in place of a dialog. Every added row must
// carry it.
const QString kFolder = QStringLiteral("/data/papers/");

// Returns an empty array when the fixture cannot be opened.
QByteArray FixtureFile(const QString& name) {
    QFile f(QStringLiteral(PELDORA_FIXTURES "/jstage/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A complete entry, then one buried under thousands of nested elements (too deep for the
// browser to render its text).
constexpr int kDepth = 2500;
// With depth 2500, the second entry sits inside 5000 nested elements (a div and a span per level),
// while the first entry is flat. The heavy-page test expects only one row from this page.
QByteArray DeepPage(int depth) {
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<div><span>";
        close += "</span></div>";
    }
    return "<!DOCTYPE html><html><body><div id=\"search-resultslist-wrap\"><ul><li>"
           "<div class=\"searchlist-title\">Shallow Entry</div>"
           "<div class=\"lft\"><a href=\"/article/shallow/_pdf\">Download PDF</a></div></li><li>" +
           open +
           "<div class=\"searchlist-title\">Deep Entry</div>"
           "<div class=\"lft\"><a href=\"/article/deep/_pdf\">Download PDF</a></div>" +
           close + "</li></ul></div></body></html>";
}

// The site: the fixture pages, the second result page optionally slow, and documents that are
// not result pages.
struct Site {
    // Serves the fixture folder. The routes below add generated and non-result documents.
    TestHttpServer server;
    // Read as each request for the second result page arrives, so only requests after a change are
    // slowed. A test that sets it must put it back to 0.
    int page2DelayMs = 0;

    Site() {
        server.serveDirectory(QStringLiteral(PELDORA_FIXTURES "/jstage"));
        // Answers with the fixture page's own bytes, plus whatever delay is set at that moment.
        server.route(QStringLiteral("/result-ja-2.html"), [this](const HttpRequest&) {
            HttpResponse r = HttpResponse::Html(FixtureFile(QStringLiteral("result-ja-2.html")));
            r.delayMs = page2DelayMs;
            return r;
        });
        // A minimal PDF body served as application/pdf, which the window must not read as a result
        // page.
        server.route(QStringLiteral("/doc.pdf"), [](const HttpRequest&) {
            return HttpResponse::Data("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n",
                                      "application/pdf");
        });
        server.route(QStringLiteral("/picture.png"), [](const HttpRequest&) {
            return HttpResponse::Data(QByteArray::fromBase64(
                                          "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                                          "QVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="),
                                      "image/png");
        });
        // The body holds the result list's wrapper markup but is served as plain text, so the
        // markup alone must not make it a result page.
        server.route(QStringLiteral("/text.txt"), [](const HttpRequest&) {
            return HttpResponse::Data("<div id=\"search-resultslist-wrap\"></div>", "text/plain");
        });
        // Sends a head and 4096 spaces, then stalls with connection-close framing, so the load
        // never finishes. The test checks that the browser stays busy.
        server.route(QStringLiteral("/never-ends.html"), [](const HttpRequest&) {
            HttpResponse r = HttpResponse::Html("<!DOCTYPE html><html><head><title>slow</title>"
                                                + QByteArray(4096, ' '));
            r.framing = HttpResponse::Framing::Close;
            r.stallAfter = 2000;
            return r;
        });
        server.route(QStringLiteral("/many.html"),
                     [](const HttpRequest&) { return HttpResponse::Html(GeneratedResultPage(5000)); });
        // A single entry whose title is 100000 'T' characters, which must arrive whole.
        server.route(QStringLiteral("/long-title.html"), [](const HttpRequest&) {
            return HttpResponse::Html(GeneratedResultPage(1, QString(100000, QLatin1Char('T'))));
        });
        server.route(QStringLiteral("/deep.html"),
                     [](const HttpRequest&) { return HttpResponse::Html(DeepPage(kDepth)); });
        // The 1000-level page is expected to be read, while the 1500-level one ends its renderer
        // (see the data rows of pageThatStopsAnsweringEndsTheRead).
        server.route(QStringLiteral("/nested-1000.html"),
                     [](const HttpRequest&) { return HttpResponse::Html(NestedResultPage(1000)); });
        server.route(QStringLiteral("/nested-1500.html"),
                     [](const HttpRequest&) { return HttpResponse::Html(NestedResultPage(1500)); });
        // A result page whose script, once asked, never gives the browser back.
        server.route(QStringLiteral("/hangs.html"), [](const HttpRequest&) {
            // The listener runs in the capture phase, so any click loops forever. The timer starts
            // its loop after 1500 ms, which the hang case's 2000 ms wait outlasts.
            return HttpResponse::Html(GeneratedResultPage(3).replace(
                "</body>", "<script>document.addEventListener('click', () => { for (;;) {} }, true);"
                           "setTimeout(() => { for (;;) {} }, 1500);</script></body>"));
        });
        // The start result is not checked here; initTestCase checks the port instead.
        server.start();
    }
    QString url(const QString& path) const { return server.url(path); }
};

// The path comes from the row's key, and rows compare through operator== below.
struct Row {
    QString title;
    QString path; // the PDF address without the site's origin
};

// A loaded search window on the real browser and the real clock, opened at `start`.
struct Window {
    TestContext tc{true};
    QPointer<SearchWindow> window;
    // Counts calls to askSaveFolder; the first add must ask exactly once.
    int folderAsked = 0;

    explicit Window(const QString& start) {
        // Written before the window is built so its load opens `start`. Delay index 0 shows as "0"
        // in combo(2), so a run moves between pages without a pause.
        tc.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, start);
        tc.settings.WriteSetting(keys::kSearchWindow, keys::kDelayIndex, 0);
        window = new SearchWindow(tc.ctx());
        // Replaces the folder dialog by setting the shared save folder, so adding rows never
        // blocks on a dialog.
        window->askSaveFolder = [this] {
            ++folderAsked;
            tc.ctx().state.saveFolder = kFolder;
        };
        // The window's own load() starts the navigation, and OpenAndWait returns once the start
        // page is complete.
        OpenAndWait(window->browser(), start, [this] { window->load(); });
    }
    // QPointer gives null once the window is gone, and deleting null does nothing.
    ~Window() { delete window.data(); }
    Browser& browser() { return window->browser(); }
    SearchList& list() { return window->searchList(); }
    bool open(const QString& address) {
        return OpenAndWait(browser(), address, [&] { browser().navigate(address); });
    }
    // Strips the server origin from each key so the expectations hold on any port. Keys from
    // another origin are kept whole.
    QList<Row> rows(const QString& origin) const {
        QList<Row> out;
        for (const SearchListRow& r : window->searchList().rows()) {
            QString path = r.key;
            if (path.startsWith(origin)) path = path.mid(origin.size());
            out.append({r.title, path});
        }
        return out;
    }
};

// These two let QCOMPARE compare lists of Row and print any rows that differ.
bool operator==(const Row& a, const Row& b) { return a.title == b.title && a.path == b.path; }
char* toString(const Row& r) { return QTest::toString(r.title + QStringLiteral(" -> ") + r.path); }

// Four entries in page order. The a5 address keeps its whole query string.
const QList<Row> kPage1Rows = {
    {QStringLiteral("Thermal Properties of Rice Straw Composites"),
     QStringLiteral("/article/a1/_pdf/-char/en")},
    {QStringLiteral("Seismic Response of Wooden Houses"),
     QStringLiteral("/article/a5/_pdf/-char/en?x=1&y=2&z=3")},
    {QStringLiteral("Urban Heat Islands in Osaka"), QStringLiteral("/article/a6/_pdf/-char/en")},
    {QStringLiteral("Coastal Sediment Transport"), QStringLiteral("/article/a7/_pdf/-char/en")},
};
const QList<Row> kPage2Rows = {
    {QStringLiteral("日本語論文のタイトル例"), QStringLiteral("/article/b1/_pdf/-char/ja")},
    {QStringLiteral("Genome Analysis of Japanese Cedar"),
     QStringLiteral("/article/b2/_pdf/-char/ja")},
};
// The three pages hold 4 + 2 + 1 = 7 rows, the counter value an add-all run must end with.
const QList<Row> kPage3Rows = {
    {QStringLiteral("Nanoparticle Toxicity in Fish"), QStringLiteral("/article/c1/_pdf/-char/en")},
};

} // namespace

// Required to use QList<Row> as a test data column.
Q_DECLARE_METATYPE(QList<Row>)

class SearchWebEngineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void addThisPageReadsEveryCompleteEntry_data();
    void addThisPageReadsEveryCompleteEntry();
    void addAllWalksEveryPageAndEnds();
    void stopDuringWaitEndsRunAndCloseIsRefused();
    void newWindowRequestsStayInTheBrowser();
    void documentsWithoutEntriesAddNothing_data();
    void documentsWithoutEntriesAddNothing();
    void heavyPagesAreRead_data();
    void heavyPagesAreRead();
    void pageScriptsCannotStopTheWindow_data();
    void pageScriptsCannotStopTheWindow();
    void pageThatStopsAnsweringEndsTheRead_data();
    void pageThatStopsAnsweringEndsTheRead();

private:
    // Built once for all tests; each test opens its own window on it.
    std::unique_ptr<Site> m_site;
    // url("/") without its final slash, so stripping it leaves paths that start with "/".
    QString origin() const { return m_site->url(QStringLiteral("/")).chopped(1); }
};

void SearchWebEngineTest::initTestCase() {
    m_site = std::make_unique<Site>();
    // A zero port means the server did not start, which the Site constructor does not report.
    QVERIFY(m_site->server.port() != 0);
}

void SearchWebEngineTest::addThisPageReadsEveryCompleteEntry_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QList<Row>>("expected");
    QTest::newRow("English") << QStringLiteral("/result-en-1.html") << kPage1Rows;
    // The last entry reuses page 1's first PDF address under another title. In a fresh window it
    // is still added.
    QTest::newRow("Japanese, with a duplicate of another page")
        << QStringLiteral("/result-ja-2.html")
        << (kPage2Rows + QList<Row>{{QStringLiteral("Thermal Properties of Rice Straw Composites "
                                                    "(again)"),
                                     QStringLiteral("/article/a1/_pdf/-char/en")}});
}

void SearchWebEngineTest::addThisPageReadsEveryCompleteEntry() {
    QFETCH(QString, page);
    QFETCH(QList<Row>, expected);
    Window w(m_site->url(page));
    QVERIFY(w.browser().currentUrl().endsWith(page));

    // command(9) adds the page on show. The read happens inside the click, so rows can be checked
    // right after it.
    w.window->command(9)->click();
    QCOMPARE(w.rows(origin()), expected);
    QCOMPARE(w.folderAsked, 1);
    // Each row records the page it came from as its tag, and carries the type and marker given to
    // every harvested row.
    for (const SearchListRow& r : w.list().rows()) {
        QCOMPARE(r.tag, m_site->url(page));
        QCOMPARE(r.type, QStringLiteral("pdf"));
        QCOMPARE(r.saveFolder, kFolder);
        QCOMPARE(r.marker, QStringLiteral("ss-en"));
    }
    QCOMPARE(w.window->label(1)->text(), QString::number(expected.size()));

    // The same page again adds nothing.
    w.window->command(9)->click();
    // The repeat is matched by address and dropped without a message.
    QCOMPARE(w.list().size(), expected.size());
    QVERIFY(w.tc.dialogs.messages.isEmpty());
}

void SearchWebEngineTest::addAllWalksEveryPageAndEnds() {
    Window w(m_site->url(QStringLiteral("/result-en-1.html")));
    // Clears the log of the load done by the constructor, so the counts below cover only the run.
    m_site->server.clearRequests();
    QCOMPARE(w.window->combo(2)->currentText(), QStringLiteral("0"));

    // The run happens inside the click and ends by itself on the last page.
    w.window->command(4)->click();
    QCOMPARE(w.rows(origin()), kPage1Rows + kPage2Rows + kPage3Rows);
    QVERIFY(w.browser().currentUrl().endsWith(QStringLiteral("/result-3.html")));
    // Each following page is fetched once: the run neither reloads a page nor goes past the last
    // one.
    QCOMPARE(m_site->server.requestCount(QStringLiteral("/result-ja-2.html")), 1);
    QCOMPARE(m_site->server.requestCount(QStringLiteral("/result-3.html")), 1);
    // Idle state is restored: the button label is back, the browser panel is enabled, the flag is
    // off and the counter shows 7.
    QCOMPARE(w.window->command(4)->text(), QStringLiteral("加入全部到列表"));
    QVERIFY(w.window->picPanWeb()->isEnabled());
    QVERIFY(!w.window->addAllRunning());
    QCOMPARE(w.window->label(1)->text(), QStringLiteral("7"));
}

void SearchWebEngineTest::stopDuringWaitEndsRunAndCloseIsRefused() {
    Window w(m_site->url(QStringLiteral("/result-en-1.html")));
    // Longer than the 3000 ms limit checked below, so finishing in time shows the stop did not
    // wait for the page.
    m_site->page2DelayMs = 4000; // the second page is still on its way when stop is pressed
    bool runningSeen = false;
    // Starts true so the check fails if the timer never fires; runningSeen starts false for the
    // same reason.
    bool closedWhileRunning = true;
    // Both timers fire during the click below, because the run keeps events flowing while it
    // waits. At 300 ms the run is waiting for page 2.
    QTimer::singleShot(300, w.window, [&] {
        runningSeen = w.window->addAllRunning() && !w.window->picPanWeb()->isEnabled() &&
                      w.window->command(4)->text() == QStringLiteral("停止加入全部");
        w.window->close();
        closedWhileRunning = !w.window->isVisible();
    });
    // A second click on the same button is the stop.
    QTimer::singleShot(600, w.window, [&] { w.window->command(4)->click(); });
    QElapsedTimer took;
    took.start();
    w.window->command(4)->click();
    // Put back so that later tests get page 2 without a delay.
    m_site->page2DelayMs = 0;

    QVERIFY(runningSeen);
    QVERIFY(!closedWhileRunning);
    // The refused close shows exactly one message.
    QCOMPARE(w.tc.dialogs.messageTexts(), QStringList{QStringLiteral("正在工作，停止以后才能关闭！")});
    QVERIFY2(took.elapsed() < 3000, "the stop ends the run without waiting for the page");
    // The page shown when the stop came was the first one.
    QCOMPARE(w.rows(origin()), kPage1Rows);
    QCOMPARE(w.window->command(4)->text(), QStringLiteral("加入全部到列表"));
    QVERIFY(w.window->picPanWeb()->isEnabled());

    // Idle again: now the window closes.
    w.window->close();
    QVERIFY(!w.window->isVisible());
}

void SearchWebEngineTest::newWindowRequestsStayInTheBrowser() {
    Window w(m_site->url(QStringLiteral("/new-window.html")));
    // Counted once the window exists, so a page that opened a new top-level window would raise the
    // count.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    const DomSnapshot doc = w.browser().document({});
    QVERIFY(doc.isHtml);

    // Each element is clicked on a freshly reopened page and must lead to its landing address in
    // this same browser.
    for (const auto& [id, landing] :
         {std::pair{QStringLiteral("blank-link"), QStringLiteral("/result-3.html")},
          std::pair{QStringLiteral("open-button"), QStringLiteral("/result-ja-2.html")}}) {
        QVERIFY(w.open(m_site->url(QStringLiteral("/new-window.html"))));
        const DomSnapshot page = w.browser().document({});
        // Created before the click so that a fast load is not missed.
        QSignalSpy loaded(&w.browser(), &Browser::documentComplete);
        QVERIFY(w.browser().click(page.getElementById(id)));
        QVERIFY2(loaded.wait(20000), qPrintable(id));
        QVERIFY2(w.browser().currentUrl().endsWith(landing), qPrintable(w.browser().currentUrl()));
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
        // The landing address must also be found by 查找Combo1.
        QVERIFY(w.window->查找Combo1(m_site->url(landing)));
    }
}

void SearchWebEngineTest::documentsWithoutEntriesAddNothing_data() {
    QTest::addColumn<QString>("address");
    // `completes` is false only for the stalling page, where the test starts the load and leaves
    // it running.
    QTest::addColumn<bool>("completes");
    QTest::newRow("PDF") << m_site->url(QStringLiteral("/doc.pdf")) << true;
    QTest::newRow("image") << m_site->url(QStringLiteral("/picture.png")) << true;
    QTest::newRow("plain text") << m_site->url(QStringLiteral("/text.txt")) << true;
    QTest::newRow("about:blank") << QStringLiteral("about:blank") << true;
    QTest::newRow("404") << m_site->url(QStringLiteral("/missing.html")) << true;
    QTest::newRow("never finishes") << m_site->url(QStringLiteral("/never-ends.html")) << false;
}

void SearchWebEngineTest::documentsWithoutEntriesAddNothing() {
    QFETCH(QString, address);
    QFETCH(bool, completes);
    Window w(m_site->url(QStringLiteral("/new-window.html")));
    if (completes) {
        QVERIFY(w.open(address));
    } else {
        QSignalSpy started(&w.browser(), &Browser::loadStarted);
        w.browser().navigate(address);
        // Waits for the load to start, then 500 ms more, and confirms it is still busy, so both
        // commands run on an unfinished page.
        QVERIFY(started.wait(20000));
        QTest::qWait(500);
        QVERIFY(w.browser().busy());
    }
    // Both commands must do nothing: no rows, no message and no run left going.
    w.window->command(9)->click();
    w.window->command(4)->click();
    QCOMPARE(w.list().size(), 0);
    QCOMPARE(w.window->label(1)->text(), QStringLiteral("0"));
    QVERIFY(w.tc.dialogs.messages.isEmpty());
    QVERIFY(!w.window->addAllRunning());
    // Drops the stalled connection so it does not carry over into the next data row.
    m_site->server.closeAllConnections();
}

void SearchWebEngineTest::heavyPagesAreRead_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("titleLength");
    // A titleLength of 0 skips the title length check.
    QTest::newRow("5,000 entries") << QStringLiteral("/many.html") << 5000 << 0;
    QTest::newRow("100,000-character title") << QStringLiteral("/long-title.html") << 1 << 100000;
    // Only the shallow entry is expected; the deep one yields no row.
    QTest::newRow("deeply nested") << QStringLiteral("/deep.html") << 1 << 0;
}

void SearchWebEngineTest::heavyPagesAreRead() {
    QFETCH(QString, page);
    QFETCH(int, rows);
    QFETCH(int, titleLength);
    Window w(m_site->url(page));
    w.window->command(9)->click();
    QCOMPARE(w.list().size(), rows);
    if (titleLength > 0) QCOMPARE(w.list().row(0).title.size(), titleLength);
    QCOMPARE(w.window->label(1)->text(), QString::number(rows));
}

void SearchWebEngineTest::pageScriptsCannotStopTheWindow_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("script prompts shown") << false;
    QTest::newRow("script prompts suppressed") << true;
}

void SearchWebEngineTest::pageScriptsCannotStopTheWindow() {
    QFETCH(bool, silent);
    Window w(m_site->url(QStringLiteral("/new-window.html")));
    // check2 controls script prompts: when set, none reach the dialogs; when clear, each one is
    // passed to the test dialogs.
    w.window->check2()->setChecked(silent);
    QVERIFY(w.open(m_site->url(QStringLiteral("/hostile-scripts.html"))));
    // Waits up to 10 s for both messages when prompts are shown. The short wait after it gives any
    // further prompt time to arrive, so the exact lists below would catch it.
    QTRY_VERIFY_WITH_TIMEOUT(silent || w.tc.dialogs.messages.size() == 2, 10000);
    QTest::qWait(200);

    if (silent) {
        QVERIFY(w.tc.dialogs.messages.isEmpty());
        QVERIFY(w.tc.dialogs.inputPrompts.isEmpty());
    } else {
        QCOMPARE(w.tc.dialogs.messageTexts(),
                 (QStringList{QStringLiteral("first alert"), QStringLiteral("leave?")}));
        QCOMPARE(w.tc.dialogs.inputPrompts, QStringList{QStringLiteral("name?")});
    }
    // window.close() was ignored: the page and the window are still there.
    QVERIFY(w.window);
    // The page is still on show and, once its scripts have run, still yields its one entry.
    QVERIFY(w.browser().currentUrl().endsWith(QStringLiteral("/hostile-scripts.html")));
    w.window->command(9)->click();
    QCOMPARE(w.rows(origin()),
             (QList<Row>{{QStringLiteral("Survives Its Scripts"), QStringLiteral("/article/h1/_pdf")}}));
}

void SearchWebEngineTest::pageThatStopsAnsweringEndsTheRead_data() {
    QTest::addColumn<QString>("page");
    // "read": as the page comes; "hang": once its script has taken the page; "kill": once its
    // renderer has been ended from outside.
    QTest::addColumn<QString>("how");
    // Whether both commands are expected to fail on that page.
    QTest::addColumn<bool>("fails");
    QTest::newRow("1,000 nested entries: read") << QStringLiteral("/nested-1000.html") << "read" << false;
    QTest::newRow("1,500 nested entries: the renderer ends")
        << QStringLiteral("/nested-1500.html") << "read" << true;
    QTest::newRow("script that never returns") << QStringLiteral("/hangs.html") << "hang" << true;
    QTest::newRow("renderer killed") << QStringLiteral("/result-en-1.html") << "kill" << true;
}

// A page too deep for the renderer, one whose script never returns, and a renderer that dies:
// "加入本页到列表" and "加入全部到列表" end within the limit with our message, the window is never
// left working, and after the offered reload the page reads again.
void SearchWebEngineTest::pageThatStopsAnsweringEndsTheRead() {
    QFETCH(QString, page);
    QFETCH(QString, how);
    QFETCH(bool, fails);
    Window w(m_site->url(page));
    // The kill case needs the renderer's process id, which only the WebEngine browser exposes.
    auto* web = dynamic_cast<WebEngineBrowser*>(&w.browser());
    QVERIFY(web);
    if (how == u"kill") {
        QSignalSpy ended(web, &Browser::rendererEnded);
        // Ends the renderer from outside, then waits for the browser to report it before any
        // command runs.
        QVERIFY(::kill(pid_t(web->page()->renderProcessPid()), SIGKILL) == 0);
        QVERIFY(ended.wait(10000));
    } else if (how == u"hang") {
        QTest::qWait(2000); // its script has taken the page
    }

    const QStringList failed{kPageNotReadMessage};
    for (int command : {9, 4}) {
        w.tc.dialogs.messages.clear();
        // No declines the reload offered with the failure, so command 4 next meets the same
        // failing page.
        w.tc.dialogs.messageAnswers = {MessageAnswer::No};
        QElapsedTimer clock;
        clock.start();
        w.window->command(command)->click();
        const qint64 ms = clock.elapsed();
        // Whether the read failed or not, the click returns with no run going and the add-all
        // button reset.
        QVERIFY(!w.window->addAllRunning());
        QCOMPARE(w.window->command(4)->text(), QStringLiteral("加入全部到列表"));
        if (!fails) {
            // The renderer copes: the page is read, and in good time.
            QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
            QVERIFY(w.tc.dialogs.messages.isEmpty());
            QVERIFY(!w.browser().lastCallFailed());
            continue;
        }
        // A failed call must end within the browser's call limit plus one second.
        QVERIFY2(ms < (Browser::kCallLimitSeconds + 1) * 1000, qPrintable(QString::number(ms)));
        // Command 9 shows the page-not-read message and command 4 the add-all-stopped one, each
        // with Yes and No buttons.
        QCOMPARE(w.tc.dialogs.messageTexts(),
                 QStringList{command == 9 ? kPageNotReadMessage : kAddAllStoppedMessage});
        QCOMPARE(w.tc.dialogs.messages.first().buttons, MessageButtons::YesNo);
        QVERIFY(w.browser().lastCallFailed());
    }
    if (!fails) return;

    // "Yes" reloads the page; a page that answers is read again.
    if (how != u"kill") m_site->server.route(page, [](const HttpRequest&) {
        return HttpResponse::Html(GeneratedResultPage(2));
    });
    w.tc.dialogs.messages.clear();
    // Yes takes the offered reload, and the spy, created before the click, catches its completion.
    w.tc.dialogs.messageAnswers = {MessageAnswer::Yes};
    QSignalSpy loaded(&w.browser(), &Browser::documentComplete);
    w.window->command(9)->click();
    QVERIFY(loaded.wait(20000));
    w.tc.dialogs.messages.clear();
    const int before = w.list().size();
    // Reading again must add rows without a failed call.
    w.window->command(9)->click();
    QVERIFY(w.tc.dialogs.messages.isEmpty());
    QVERIFY(!w.browser().lastCallFailed());
    QVERIFY(w.list().size() > before);
    // The window closes as always.
    QVERIFY(w.window->close());
}

PELDORA_UI_TEST_MAIN(SearchWebEngineTest)
#include "tst_searchwebengine.moc"
