// Completing records from article pages: the meta tag reader on pages with and without each
// tag, and the command's run against a local server (cookies of the downloads' session, one
// request at a time, paced, "wait" answers honoured, failures counted).
#include "net/DownloadNetwork.h"
#include "record/ArticleMeta.h"
#include "record/RecordCompletion.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"
#include "support/TestProxy.h"

#include <QFile>
#include <QNetworkCookie>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(PELDORA_FIXTURES "/jstage/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Both sets of tags, with entities, line breaks and letter cases; only unprefixed twins.
const QByteArray kFullPage = Fixture("article-citation.html");

const QByteArray kTwinsPage = Fixture("article-twins.html");

QStringList Fields(const ArticleRecord& r) {
    return {r.title, r.authors.join(u'|'), r.journal, r.volume, r.issue, r.firstPage, r.lastPage,
            r.year, r.date, r.doi, r.pdfAddress, r.keywords.join(u'|'), r.abstract, r.language,
            r.articlePage};
}

} // namespace

class RecordCompletionTest : public QObject {
    Q_OBJECT
private slots:
    void metaTags_data();
    void metaTags();
    void completesSelectedRowsOneAtATime();
    void waitAnswersAndFailures();
    void redirectedPages();
    void longWaitsAreLeftForLater();
    void eventsFlowWhileAPageIsRead();
    void pagesGoThroughTheProxy();

private:
    QString m_page = QStringLiteral("https://www.jstage.jst.go.jp/article/x/_article/-char/en");
};

void RecordCompletionTest::metaTags_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("fields");
    const QString page = m_page;
    QTest::newRow("citation set") << kFullPage
        << QStringList{"CO<sub>2</sub> & \"rice\"", "Taikan OKI|山田 太郎|Study Group",
                       "Journal of Disaster Research", "14", "", "451", "460", "2019",
                       "2019/04/01", "10.20965/jdr.2019.p0451", "https://example.org/a/_pdf",
                       "flood|risk 😀", "Line one line two > three", "en", page};
    QTest::newRow("unprefixed twins") << kTwinsPage
        << QStringList{"Twin title", "鈴木 一郎|Taro YAMADA", "地盤工学ジャーナル", "5", "1", "10",
                       "20", "2010", "2010/03/31", "10.3208/jgs.5.10", "/x/_pdf", "液状化", "要旨",
                       "ja", page};
    QTest::newRow("no tags") << QByteArray("<html><head><title>t</title></head></html>")
        << QStringList{"", "", "", "", "", "", "", "", "", "", "", "", "", "", page};
    QTest::newRow("broken markup") << QByteArray("<meta name=\"citation_title\" content=\"cut <meta")
        << QStringList{"cut <meta", "", "", "", "", "", "", "", "", "", "", "", "", "", page};
    QTest::newRow("named references") << QByteArray(
        "<meta name=citation_title content=\"Caf&eacute; &alpha;-helix&hellip; &copy;&nbsp;&Omega; &unknown; x&lt;y\">"
        "<meta name=citation_author content=\"Ren&eacute;e &Aring;STR&Ouml;M\">")
        << QStringList{"Café α-helix… ©\u00a0Ω &unknown; x<y", "Renée ÅSTRÖM", "", "", "", "", "", "", "", "",
                       "", "", "", "", page};
    // References the parser does not decode stay the text they are; a numeric one lacking its
    // ";" still counts; a reference cut by the end of the page is read as far as it goes.
    QTest::newRow("references read as text") << QByteArray(
        "<meta name=citation_title content=\"a &eacute b &amp; &amp;amp; &unknown; &Eacute; &EACUTE; &1x; "
        "&foo-bar; &#233b &#x41 R&D &#x26;\"><meta name=citation_author content=\"x &#233")
        << QStringList{"a &eacute b & &amp; &unknown; É &EACUTE; &1x; &foo-bar; éb A R&D &", "x é", "", "",
                       "", "", "", "", "", "", "", "", "", "", page};
    // "&#;" and "&#x;" name no character: they stay text rather than ending the value there.
    QTest::newRow("numeric references without digits") << QByteArray(
        "<meta name=citation_title content=\"a &#x; b &#; c &#xg; d\"><meta name=citation_author content=\"x &hel")
        << QStringList{"a &#x; b &#; c &#xg; d", "x &hel", "", "", "", "", "", "", "", "", "", "", "", "",
                       page};
    // A reference dropped from a value takes nothing of the markup with it: "<&#30;meta" is text,
    // not a tag. A DEL the page holds is no "&", whatever follows it, and text like any other
    // character (a page opening with an end tag after text still reads).
    QTest::newRow("references beside markup") << QByteArray(
        "\x7f\x7f</p><&#30;meta name=citation_title content=hidden><meta name=citation_title content=shown>"
        "<meta name=citation_author content=\"x\x7f" "amp;y &#127;&amp; z\">")
        << QStringList{"shown", "xamp;y & z", "", "", "", "", "", "", "", "", "", "", "", "", page};
    QTest::newRow("meta in a comment or a script") << QByteArray(
        "<!-- <meta name=citation_title content=old> --><script>var s = '<meta name=\"citation_doi\" "
        "content=\"10.1/fake\">';</script><meta name=citation_title content=new>")
        << QStringList{"new", "", "", "", "", "", "", "", "", "", "", "", "", "", page};
}

void RecordCompletionTest::metaTags() {
    QFETCH(QByteArray, html);
    QFETCH(QStringList, fields);
    QCOMPARE(Fields(ReadArticleMeta(html, m_page)), fields);
}

void RecordCompletionTest::completesSelectedRowsOneAtATime() {
    TestContext tc(true);
    TestHttpServer server;
    QByteArrayList cookies;
    const auto page = [&](const QByteArray& html) {
        return [&, html](const HttpRequest& request) {
            cookies << request.cookie("sid");
            return HttpResponse::Html(html);
        };
    };
    server.route(QStringLiteral("/a"), page(kFullPage));
    server.route(QStringLiteral("/b"), page(kTwinsPage));
    server.route(QStringLiteral("/none"), page("<html></html>"));
    QVERIFY(server.start());
    DownloadNetwork network;
    network.cookieJar()->addBrowserCookie([&] {
        QNetworkCookie c("sid", "session-1");
        c.setDomain(QStringLiteral("127.0.0.1"));
        c.setPath(QStringLiteral("/"));
        return c;
    }());
    tc.ctx().network = &network;

    ArticleRecord lineA;
    lineA.articlePage = server.url(QStringLiteral("/a"));
    lineA.authors = {QStringLiteral("T. OKI")};
    lineA.freeAccess = true;
    ArticleRecord lineB;
    lineB.articlePage = server.url(QStringLiteral("/b"));
    ArticleRecord lineNone;
    lineNone.articlePage = server.url(QStringLiteral("/none"));
    const QList<CompletionJob> jobs{{"ka", lineA}, {"kb", lineB}, {"kn", lineNone}, {"k0", {}}};

    // The pacer is asked before each request; the next request starts only after the
    // previous answer arrived (the server has seen exactly that many requests).
    QStringList started;
    PagePacing pacing;
    pacing.startsFrom = [](const QString&) { return 0.0; };
    pacing.requestStarted = [&](const QString& host, double) {
        QCOMPARE(server.requests().size(), started.size());
        started << host;
    };
    QHash<QString, ArticleRecord> applied;
    const CompletionSummary s = CompleteRecords(
        tc.ctx(), jobs, [&](const QString& key, const ArticleRecord& r) { applied.insert(key, r); },
        pacing);
    QCOMPARE(s.completed, 2);
    QCOMPARE(s.failed, 1); // the page without meta tags
    QCOMPARE(s.withoutPage, 1);
    QCOMPARE(started.size(), 3);
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(cookies, (QByteArrayList{"session-1", "session-1", "session-1"}));
    QCOMPARE(applied.keys().size(), 2);
    // The page's values win; what the page lacks stays from the result line.
    QCOMPARE(applied.value("ka").authors.size(), 3);
    QVERIFY(applied.value("ka").freeAccess);
    QCOMPARE(applied.value("kb").title, QStringLiteral("Twin title"));
    QCOMPARE(tc.dialogs.messageTexts().last(), QStringLiteral("已补全 2 项，失败 1 项，无文章页 1 项"));

    // Nothing selected: a message, no request.
    CompleteRecords(tc.ctx(), {}, {}, pacing);
    QCOMPARE(tc.dialogs.messageTexts().last(), kNothingSelectedMessage);
    QCOMPARE(server.requests().size(), 3);
}

void RecordCompletionTest::waitAnswersAndFailures() {
    // Without the shared pacer the run keeps its own pause between requests to a host, and a
    // 429 with Retry-After is asked again after the wait.
    TestContext tc(true);
    TestHttpServer server;
    int busyAnswers = 1;
    server.route(QStringLiteral("/busy"), [&](const HttpRequest&) {
        if (busyAnswers-- > 0) {
            HttpResponse r = HttpResponse::Html("slow down", 429);
            r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
            return r;
        }
        return HttpResponse::Html(kTwinsPage);
    });
    server.route(QStringLiteral("/gone"), [](const HttpRequest&) { return HttpResponse::NotFound(); });
    QVERIFY(server.start());
    ArticleRecord busy, gone;
    busy.articlePage = server.url(QStringLiteral("/busy"));
    gone.articlePage = server.url(QStringLiteral("/gone"));
    QElapsedTimer timer;
    timer.start();
    const CompletionSummary s = CompleteRecords(tc.ctx(), {{"b", busy}, {"g", gone}}, {});
    QCOMPARE(s.completed, 1);
    QCOMPARE(s.failed, 1);
    QCOMPARE(server.requests().size(), 3);
    // 1 s asked by the server, then the pause between requests to the host.
    QVERIFY2(timer.elapsed() >= 1900, qPrintable(QString::number(timer.elapsed())));
}

void RecordCompletionTest::redirectedPages() {
    // An article page that moved to another host is read there, and the session cookie of the
    // first host stays with it; a redirect to a file address is not followed.
    TestContext tc(true);
    TestHttpServer server;
    QByteArrayList cookiesElsewhere;
    server.route(QStringLiteral("/b"), [&](const HttpRequest& request) {
        if (request.header("host").startsWith("localhost")) cookiesElsewhere << request.header("cookie");
        return HttpResponse::Html(kTwinsPage);
    });
    QVERIFY(server.start());
    const QByteArray elsewhere = server.url(QStringLiteral("/b")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")).toUtf8();
    server.route(QStringLiteral("/moved"), [&](const HttpRequest&) { return HttpResponse::Redirect(elsewhere); });
    server.route(QStringLiteral("/tofile"), [](const HttpRequest&) { return HttpResponse::Redirect("file:///etc/passwd"); });
    DownloadNetwork network;
    QNetworkCookie sid("sid", "session-1");
    sid.setPath(QStringLiteral("/"));
    network.cookieJar()->setCookiesFromUrl({sid}, QUrl(server.url(QStringLiteral("/"))));
    tc.ctx().network = &network;

    ArticleRecord moved, toFile;
    moved.articlePage = server.url(QStringLiteral("/moved"));
    toFile.articlePage = server.url(QStringLiteral("/tofile"));
    QHash<QString, ArticleRecord> applied;
    PagePacing pacing;
    pacing.startsFrom = [](const QString&) { return 0.0; };
    const CompletionSummary s = CompleteRecords(
        tc.ctx(), {{"m", moved}, {"f", toFile}},
        [&](const QString& key, const ArticleRecord& r) { applied.insert(key, r); }, pacing);
    QCOMPARE(s.completed, 1);
    QCOMPARE(s.failed, 1);
    QCOMPARE(applied.value("m").title, QStringLiteral("Twin title"));
    QCOMPARE(cookiesElsewhere, QByteArrayList{QByteArray()});
}

void RecordCompletionTest::longWaitsAreLeftForLater() {
    // On the fake clock: a server that asks for an hour is not waited for. Its rows are left for
    // later, each saying so, and the other host's page is read at once.
    TestContext tc;
    tc.pump.realWaitMs = 20;
    TestHttpServer server;
    const auto busy = [](const HttpRequest&) {
        HttpResponse r = HttpResponse::Html("slow down", 429);
        r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3599")));
        return r;
    };
    server.route(QStringLiteral("/busy1"), busy);
    server.route(QStringLiteral("/busy2"), busy);
    server.route(QStringLiteral("/b"), [](const HttpRequest&) { return HttpResponse::Html(kTwinsPage); });
    QVERIFY(server.start());
    ArticleRecord busy1, busy2, other;
    busy1.articlePage = server.url(QStringLiteral("/busy1"));
    busy2.articlePage = server.url(QStringLiteral("/busy2"));
    other.articlePage = server.url(QStringLiteral("/b")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));

    QHash<QString, QString> notes;
    QHash<QString, ArticleRecord> applied;
    CompletionHooks hooks([&](const QString& key, const ArticleRecord& r) { applied.insert(key, r); });
    hooks.note = [&](const QString& key, const QString& note) { notes.insert(key, note); };
    const double started = tc.clock.elapsedSeconds();
    // A run that sat out the hour would be stopped after the minute, and fail below.
    hooks.started = [&](RecordCompletion& run) {
        tc.pump.onPump = [&, guarded = QPointer<RecordCompletion>(&run)] {
            if (guarded && tc.clock.elapsedSeconds() - started > RecordCompletion::kLongestWaitSeconds)
                guarded->requestStop();
        };
    };
    const CompletionSummary s =
        CompleteRecords(tc.ctx(), {{"busy1", busy1}, {"busy2", busy2}, {"other", other}}, hooks);
    tc.pump.onPump = {};
    QVERIFY2(tc.clock.elapsedSeconds() - started < RecordCompletion::kLongestWaitSeconds,
             qPrintable(QString::number(tc.clock.elapsedSeconds() - started)));
    QCOMPARE(s.postponed, 2);
    QCOMPARE(s.completed, 1);
    QCOMPARE(server.requests().size(), 2); // the held host's second page is not asked for
    QCOMPARE(notes.value("busy1"), QStringLiteral("该网站需等待 59:59，文献信息留待稍后补全"));
    QCOMPARE(notes.value("busy2"), notes.value("busy1"));
    QCOMPARE(notes.value("other"), QString());
    QCOMPARE(applied.value("other").title, QStringLiteral("Twin title"));
    QCOMPARE(tc.dialogs.messageTexts().last(),
             QStringLiteral("已补全 1 项，失败 0 项，无文章页 0 项，留待稍后 2 项"));
}

void RecordCompletionTest::eventsFlowWhileAPageIsRead() {
    // An 8 MiB page of "&" in one meta value takes the parser a good while; the window's events
    // (a 20 ms timer here) keep coming meanwhile, and the value read is capped.
    TestContext tc(true);
    TestHttpServer server;
    const QByteArray hostile =
        "<meta name=citation_title content=\"" + QByteArray(RecordCompletion::kMaxPageBytes - 64, '&') + "\">";
    server.route(QStringLiteral("/h"), [&](const HttpRequest&) { return HttpResponse::Html(hostile); });
    QVERIFY(server.start());
    ArticleRecord page;
    page.articlePage = server.url(QStringLiteral("/h"));
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestGap = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(20);
    QHash<QString, ArticleRecord> applied;
    PagePacing pacing;
    pacing.startsFrom = [](const QString&) { return 0.0; };
    const CompletionSummary s = CompleteRecords(
        tc.ctx(), {{"h", page}},
        [&](const QString& key, const ArticleRecord& r) {
            // The page has just been read: the time since the last tick counts too.
            longestGap = std::max(longestGap, clock.elapsed() - last);
            applied.insert(key, r);
        },
        pacing);
    QCOMPARE(s.completed, 1);
    QCOMPARE(applied.value("h").title, QString(kMaxMetaValueChars, u'&'));
    QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("events waited %1 ms").arg(longestGap)));
}

void RecordCompletionTest::pagesGoThroughTheProxy() {
    // The proxy of the settings holds for page reads from the first one, with no download run
    // before; with the proxy off they go straight to the server.
    if (!TestProxy::Available()) QSKIP("tinyproxy is not installed");
    TestProxy proxy;
    QVERIFY(proxy.start());
    TestContext tc(true);
    TestHttpServer server;
    server.route(QStringLiteral("/proxied"), [](const HttpRequest&) { return HttpResponse::Html(kFullPage); });
    server.route(QStringLiteral("/direct"), [](const HttpRequest&) { return HttpResponse::Html(kTwinsPage); });
    QVERIFY(server.start());
    DownloadNetwork network;
    tc.ctx().network = &network;
    const auto complete = [&](const QString& path) {
        ArticleRecord r;
        r.articlePage = server.url(path);
        return CompleteRecords(tc.ctx(), {{path, r}}, [](const QString&, const ArticleRecord&) {}).completed;
    };
    tc.ctx().state.proxyEnabled = 1;
    tc.ctx().state.proxyAddress = QStringLiteral("127.0.0.1");
    tc.ctx().state.proxyPort = QString::number(proxy.port());
    QCOMPARE(complete(QStringLiteral("/proxied")), 1);
    QTRY_VERIFY2(proxy.log().contains("/proxied"), proxy.log().constData());
    tc.ctx().state.proxyEnabled = 0;
    QCOMPARE(complete(QStringLiteral("/direct")), 1);
    QVERIFY(!proxy.log().contains("/direct"));
}

PELDORA_TEST_MAIN(RecordCompletionTest)
#include "tst_recordcompletion.moc"
