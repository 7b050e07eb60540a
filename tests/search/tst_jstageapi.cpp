// The WebAPI road into the search list: reading the API's answers, turning entries into rows in
// each title language, and whole runs against a local server on the fake clock (paging, spacing,
// ERR_001, ERR_003, broken answers, HTTP errors, a server's wait, a stop, the folder prompt).
#include "net/DownloadNetwork.h"
#include "search/SearchList.h"
#include "search/webapi/JStageApiFeed.h"
#include "search/webapi/JStageApiRows.h"
#include "search/webapi/JStageApiSearch.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

// Registers HttpResponse with the meta-type system, so that answerKinds_data can use a
// QList<HttpResponse> column and answerKinds can QFETCH it.
Q_DECLARE_METATYPE(peldora::test::HttpResponse)

namespace {

// Reads a file from the jstage folder under PELDORA_FIXTURES. If the file cannot be opened it
// returns an empty array, which ReadJStageApiAnswer refuses as not well formed (see the "empty"
// row), so the test fails instead of crashing.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(PELDORA_FIXTURES "/jstage/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The prefix of every article link in the generated feeds and the fixture; expected PDF keys and
// tags are built from it.
const QString kSite = QStringLiteral("https://www.jstage.jst.go.jp/article/");

// An answer of `count` generated entries numbered from `first`, of `total` hits.
QByteArray GeneratedFeed(int first, int count, qint64 total, const QString& status = QStringLiteral("0"),
                         const QString& message = {}) {
    // The root declares the Atom default namespace plus the prism and opensearch prefixes that
    // each entry's volume and the hit total are written in.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<feed xmlns=\"http://www.w3.org/2005/Atom\" "
                     "xmlns:prism=\"http://prismstandard.org/namespaces/basic/2.0/\" "
                     "xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\">\n";
    // .arg(status, message) fills %1 and %2, then .arg(total) fills %3. For example,
    // GeneratedFeed(1, 3, 3) gives status 0, an empty message and a total of 3.
    xml += QStringLiteral("<result><status>%1</status><message>%2</message></result>\n"
                          "<opensearch:totalResults>%3</opensearch:totalResults>\n")
               .arg(status, message)
               .arg(total)
               .toUtf8();
    // In entry i, %1 is i in both titles, both links and the volume, and %2 is kSite. For i = 2345
    // the Japanese link is kSite + "g/2345/_article/-char/ja/", which pagesOneRequestAtATime
    // expects to become the key kSite + "g/2345/_pdf/-char/ja".
    for (int i = first; i < first + count; ++i)
        xml += QStringLiteral(
                   "<entry><article_title><en><![CDATA[Article %1]]></en><ja><![CDATA[論文 %1]]></ja>"
                   "</article_title><article_link><en>%2g/%1/_article</en>"
                   "<ja>%2g/%1/_article/-char/ja/</ja></article_link>"
                   "<author><en><name>Taro YAMADA</name></en><ja><name>山田 太郎</name></ja></author>"
                   "<material_title><en>J. Gen.</en></material_title>"
                   "<prism:volume>%1</prism:volume><pubyear>2020</pubyear></entry>\n")
                   .arg(i)
                   .arg(kSite)
                   .toUtf8();
    return xml + "</feed>\n";
}

// An answer with no entries and a total of 0; only the status code and the message vary, as
// ERR_001 and ERR_003 do.
QByteArray ErrorFeed(const QString& code, const QString& message) {
    return GeneratedFeed(0, 0, 0, code, message);
}

// The default maximum of 1000 is one full page, so queryReachesTheApiAsTyped sees count=1000 in
// its single request.
JStageApiQuery Keyword(const QString& word, int max = 1000) {
    JStageApiQuery q;
    q.keyword = word;
    q.maxCount = max;
    return q;
}

// One run's world: a fake clock and pump that let the local server talk, the downloads'
// network, a search list, and the API pointed at the server.
struct Rig {
    // Provides the fake clock, the pump and ctx(), whose state and network the search reads.
    TestContext tc;
    TestHttpServer server;
    DownloadNetwork network;
    SearchList list;
    // Holds one fake-clock time per request, in arrival order. Its size after each append is also
    // the 1-based request number handed to answer.
    QList<double> requestTimes; // on the fake clock
    // Each test sets this before any run; it is called for every request with that request and its
    // 1-based number.
    std::function<HttpResponse(const HttpRequest&, int)> answer;

    Rig() {
        tc.pump.realWaitMs = 5;
        tc.pump.maxIdleStep = 0.25;
        // The search is given the download network through the context, so a server's Retry-After
        // wait goes through that network's pacer (see serverWaitAndStop).
        tc.ctx().network = &network;
        // Off by default, so runs never call askSaveFolder; only folderPromptBeforeTheFirstRows
        // turns it on.
        tc.ctx().state.promptSaveFolder = 0;
        // The time is recorded before the answer is built, so the spacing checks measure when
        // requests arrived, not how long answering took.
        server.route(QStringLiteral("/searchapi/do"), [this](const HttpRequest& request) {
            requestTimes << tc.clock.elapsedSeconds();
            return answer(request, int(requestTimes.size()));
        });
        // Points the API at the local server through PELDORA_JSTAGE_API. If the server does not
        // start, the variable is not set.
        if (server.start())
            qputenv("PELDORA_JSTAGE_API", server.url(QStringLiteral("/searchapi/do")).toUtf8());
    }
    // A given search lets a test connect to its signals or stop it mid-run; otherwise a search
    // that lives only for this call is used.
    ApiRunResult run(const JStageApiQuery& query, JStageApiSearch* search = nullptr) {
        JStageApiSearch own(tc.ctx(), list);
        return (search ? *search : own).run(query);
    }
    // Gives the start parameter of each received request, in order; a three-page run gives {1,
    // 1001, 2001}.
    QList<int> starts() const {
        QList<int> out;
        for (const HttpRequest& r : server.requests())
            out << r.query.queryItemValue(QStringLiteral("start")).toInt();
        return out;
    }
};

// Sends the body with the Atom content type and the given HTTP status; answerKinds uses 500 this
// way.
HttpResponse Atom(const QByteArray& body, int status = 200) {
    HttpResponse r = HttpResponse::Data(body, "application/atom+xml; charset=UTF-8");
    r.status = status;
    return r;
}

} // namespace

class JStageApiTest : public QObject {
    Q_OBJECT
private slots:
    void readsAnAnswer();
    void refusesBrokenAnswers_data();
    void refusesBrokenAnswers();
    void pdfAddresses_data();
    void pdfAddresses();
    void rowsInEachTitleLanguage_data();
    void rowsInEachTitleLanguage();
    void queryReachesTheApiAsTyped();
    void pagesOneRequestAtATime();
    void answerKinds_data();
    void answerKinds();
    void failedPageKeepsEarlierRows();
    void serverWaitAndStop();
    void folderPromptBeforeTheFirstRows();
};

void JStageApiTest::readsAnAnswer() {
    // The fixture holds three entries: the first in both languages, the second English only, the
    // third Japanese only.
    const JStageApiAnswer a = ReadJStageApiAnswer(Fixture("webapi-three-entries.xml"));
    QVERIFY2(a.wellFormed, qPrintable(a.error));
    QVERIFY(a.succeeded());
    QCOMPARE(a.total, 3);
    QCOMPARE(a.entries.size(), 3u);
    const JStageApiEntry& both = a.entries[0];
    QCOMPARE(both.titleEn, QStringLiteral("Ship Motion in Oblique Waves"));
    QCOMPARE(both.titleJa, QStringLiteral("斜め波中の船体運動"));
    QCOMPARE(both.linkJa, kSite + QStringLiteral("jsnaj/1988/164/1988_164_1/_article/-char/ja/"));
    // Each language's list as it is, a role mark dropped; never paired by position.
    QCOMPARE(both.authorsEn, (QStringList{"K. Kimura", "H. Nasu"}));
    QCOMPARE(both.authorsJa, (QStringList{"木村 和夫", "那須 一", "佐藤 花子"}));
    QCOMPARE(both.journalJa, QStringLiteral("日本造船学会論文集"));
    // Volume, number, pages, year and DOI are all kept as strings, compared in one list.
    QCOMPARE((QStringList{both.volume, both.number, both.firstPage, both.lastPage, both.year, both.doi}),
             (QStringList{"1988", "164", "1", "7", "1988", "10.2534/jjasnaoe1968.1988.164_1"}));
    // Inline markup of a title dropped, a "<" of its text kept.
    QCOMPARE(a.entries[1].titleEn, QStringLiteral("CO2 uptake of Oryza sativa when p < 0.05"));
    // An entry without Japanese text gets an empty title and link, not the English ones.
    QVERIFY(a.entries[1].titleJa.isEmpty() && a.entries[1].linkJa.isEmpty());
    QVERIFY(a.entries[2].titleEn.isEmpty());
    // A page such as "I_1" stays as the text it was, not forced into a number.
    QCOMPARE(a.entries[2].firstPage, QStringLiteral("I_1"));
    // Markup written as elements rather than inside CDATA: its text is part of the title.
    const JStageApiAnswer marked = ReadJStageApiAnswer(
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><article_title><en>CO<sub>2</sub> and "
        "<i>rice</i> &amp; p &lt; 0.05</en></article_title></entry></feed>");
    // Element markup is flattened to its text, and &amp; and &lt; are decoded to "&" and "<".
    QCOMPARE(marked.entries.at(0).titleEn, QStringLiteral("CO2 and rice & p < 0.05"));
    // Format and C1 control characters, which XML allows, never reach a record.
    const JStageApiAnswer controls = ReadJStageApiAnswer(
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><author><en><name>Taro&#x202E;YAMADA&#xFEFF;"
        "</name><name>Ken&#x85;ITO</name></en></author><material_title><en>J&#x2028;Gen.</en>"
        "</material_title></entry></feed>");
    // U+202E and U+FEFF vanish with no trace, while U+0085 between the two parts of the second
    // name becomes a single space.
    QCOMPARE(controls.entries.at(0).authorsEn, (QStringList{"TaroYAMADA", "Ken ITO"}));
    // U+2028 inside the journal name likewise becomes a space.
    QCOMPARE(controls.entries.at(0).journalEn, QStringLiteral("J Gen."));
}

void JStageApiTest::refusesBrokenAnswers_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A complete three-entry answer, cut up by the rows below.
    const QByteArray whole = GeneratedFeed(1, 3, 3);
    // Two complete entries remain but the feed never closes; the whole answer is still refused and
    // neither entry is kept.
    QTest::newRow("cut off after two entries") << whole.left(whole.lastIndexOf("<entry>"));
    // The cut falls 20 bytes before the first </entry>, inside that entry's markup.
    QTest::newRow("cut inside the first") << whole.left(whole.indexOf("</entry>") - 20);
    QTest::newRow("an HTML page") << QByteArray("<!DOCTYPE html><html><body>Maintenance</body></html>");
    // Well-formed XML, but its root is rss rather than an Atom feed, so it is refused.
    QTest::newRow("another XML document") << QByteArray("<?xml version=\"1.0\"?><rss><entry/></rss>");
    QTest::newRow("empty") << QByteArray();
    // An entity of a document type is never expanded (a few lines could ask for gigabytes).
    QTest::newRow("entity of a document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE feed [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><article_title><en>&b;</en>"
                      "</article_title></entry></feed>");
}

// Every row must come out not well formed and not succeeded, with no entries and a non-empty error
// text.
void JStageApiTest::refusesBrokenAnswers() {
    QFETCH(QByteArray, bytes);
    const JStageApiAnswer a = ReadJStageApiAnswer(bytes);
    QVERIFY(!a.wellFormed);
    QVERIFY(!a.succeeded());
    QVERIFY(a.entries.empty()); // nothing of a broken answer is used
    QVERIFY(!a.error.isEmpty());
}

// The last whole "_article" segment becomes "_pdf", one trailing slash goes, a -char suffix stays,
// and padding is trimmed; for example, a + "_article/-char/ja/" gives a + "_pdf/-char/ja".
// Anything else gives an empty address.
void JStageApiTest::pdfAddresses_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("pdf");
    const QString a = kSite + QStringLiteral("x/5/2/5_10/");
    QTest::newRow("english, bare") << a + "_article" << a + "_pdf";
    QTest::newRow("japanese, trailing slash") << a + "_article/-char/ja/" << a + "_pdf/-char/ja";
    QTest::newRow("english suffix") << a + "_article/-char/en" << a + "_pdf/-char/en";
    QTest::newRow("padded") << "\n  " + a + "_article/-char/ja/\n" << a + "_pdf/-char/ja";
    // Only the last "_article" is replaced; the one earlier in the path stays.
    QTest::newRow("the last _article") << kSite + "_article/x/_article" << kSite + "_article/x/_pdf";
    // "_articles" is not a whole segment, so there is no address.
    QTest::newRow("not a segment") << a + "_articles" << "";
    QTest::newRow("no article page") << a + "_html/-char/ja" << "";
    QTest::newRow("not http") << "file:///x/_article" << "";
    QTest::newRow("empty") << "" << "";
}

void JStageApiTest::pdfAddresses() {
    QFETCH(QString, link);
    QFETCH(QString, pdf);
    QCOMPARE(PdfAddressFromArticleLink(link), pdf);
}

// In the fixture the first entry is bilingual, the second English only and the third Japanese
// only. The filter picks which of these become rows and which language's title and first author
// each row shows.
void JStageApiTest::rowsInEachTitleLanguage_data() {
    QTest::addColumn<int>("language"); // Combo3's index
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("authors"); // first author of each row
    // With 全部, the English-only entry falls back to its English title and English first author.
    QTest::newRow("全部: Japanese where there is one")
        << 0 << QStringList{"斜め波中の船体運動", "CO2 uptake of Oryza sativa when p < 0.05", "河川の洪水と氾濫"}
        << QStringList{"木村 和夫", "Taikan OKI", "山田 太郎"};
    QTest::newRow("英文: English titles only")
        << 1 << QStringList{"Ship Motion in Oblique Waves", "CO2 uptake of Oryza sativa when p < 0.05"}
        << QStringList{"K. Kimura", "Taikan OKI"};
    QTest::newRow("日文: Japanese titles only")
        << 2 << QStringList{"斜め波中の船体運動", "河川の洪水と氾濫"} << QStringList{"木村 和夫", "山田 太郎"};
}

void JStageApiTest::rowsInEachTitleLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, authors);
    const JStageApiAnswer a = ReadJStageApiAnswer(Fixture("webapi-three-entries.xml"));
    SearchList list;
    list.setLanguageFilter(language);
    // AddApiEntries returns the number of rows it added, which here equals every title the filter
    // lets through.
    QCOMPARE(AddApiEntries(list, a.entries, QStringLiteral("/dl/")), titles.size());
    QStringList gotTitles, gotAuthors;
    for (const SearchListRow& r : list.rows()) {
        gotTitles << r.title;
        gotAuthors << r.record.authors.value(0);
        QCOMPARE(r.type, QStringLiteral("pdf"));
        QCOMPARE(r.saveFolder, QStringLiteral("/dl/"));
        // Each row's tag doubles as the record's article page.
        QCOMPARE(r.record.articlePage, r.tag);
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotAuthors, authors);
    // One address per article whatever the title language: from the Japanese link.
    const SearchListRow& ship = list.row(0);
    // The key comes from the Japanese link even under the English filter, so the same article gets
    // the same key whatever the language.
    QCOMPARE(ship.key, kSite + QStringLiteral("jsnaj/1988/164/1988_164_1/_pdf/-char/ja"));
    const bool english = language == 1;
    // The tag and journal follow the chosen language: English only under filter 1, Japanese for
    // the bilingual entry otherwise.
    QCOMPARE(ship.tag, english ? a.entries[0].linkEn : a.entries[0].linkJa);
    QCOMPARE(ship.record.journal, english ? a.entries[0].journalEn : a.entries[0].journalJa);
    QCOMPARE((QStringList{ship.record.volume, ship.record.issue, ship.record.firstPage,
                          ship.record.lastPage, ship.record.year, ship.record.doi}),
             (QStringList{"1988", "164", "1", "7", "1988", "10.2534/jjasnaoe1968.1988.164_1"}));
    // Under filter 2, row 1 is the third entry, so the "0" check only applies to the other two
    // filters.
    if (language != 2) QCOMPARE(list.row(1).record.issue, QString()); // number "0": none
    // The same answer again adds nothing: the list's duplicate rule by PDF address.
    QCOMPARE(AddApiEntries(list, a.entries, QString()), 0);
    // Switches the filter: 0 becomes 1, while 1 and 2 become 0. Under filter 0 the second harvest
    // sees the bilingual entry in English, yet row 0 keeps its first title because its PDF key is
    // already listed.
    list.setLanguageFilter(1 - std::min(language, 1));
    AddApiEntries(list, a.entries, QString());
    QCOMPARE(list.row(0).title, titles.first()); // the first harvest's row stays as it was
}

void JStageApiTest::queryReachesTheApiAsTyped() {
    Rig rig;
    // An ERR_001 answer ends the run after one request, so exactly one query is inspected.
    rig.answer = [](const HttpRequest&, int) { return Atom(ErrorFeed("ERR_001", "no hits")); };
    JStageApiQuery q;
    // The spaces, "+", "&" and CJK text check trimming and encoding on the way out.
    q.keyword = QStringLiteral(" C++ & 船体 ");
    q.author = QStringLiteral("Kimura");
    q.issn = QStringLiteral("05148499");
    q.yearFrom = QStringLiteral("1980");
    QCOMPARE(rig.run(q).end, ApiRunEnd::NoHits);
    QCOMPARE(rig.server.requests().size(), 1);
    const QUrlQuery sent = rig.server.requests().first().query;
    // Every request carries service=3.
    QCOMPARE(sent.queryItemValue("service"), QStringLiteral("3"));
    QCOMPARE(sent.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("C++ & 船体"));
    QCOMPARE(sent.queryItemValue("author"), QStringLiteral("Kimura"));
    // Eight ISSN digits are sent hyphenated after the fourth.
    QCOMPARE(sent.queryItemValue("issn"), QStringLiteral("0514-8499"));
    QCOMPARE(sent.queryItemValue("pubyearfrom"), QStringLiteral("1980"));
    QCOMPARE(sent.queryItemValue("start"), QStringLiteral("1"));
    QCOMPARE(sent.queryItemValue("count"), QStringLiteral("1000"));
    // Empty fields, such as title and end year, are left out rather than sent blank.
    QVERIFY(!sent.hasQueryItem("article") && !sent.hasQueryItem("pubyearto"));
    // The raw request target must hold no bare "+", which a server would read as a space.
    QVERIFY(!rig.server.requests().first().target.contains('+')); // a "+" is sent encoded

    // A query with a problem is not sent.
    for (const JStageApiQuery& bad : {JStageApiQuery{}, [] {
             JStageApiQuery y = Keyword("x");
             y.yearTo = QStringLiteral("88");
             return y;
         }()}) {
        // An empty query and a two-digit year both report a problem; running them sends nothing,
        // so the count stays at 1.
        QVERIFY(!bad.problem().isEmpty());
        rig.run(bad);
    }
    QCOMPARE(rig.server.requests().size(), 1);
}

void JStageApiTest::pagesOneRequestAtATime() {
    // 2,345 hits in three answers: start 1, 1001, 2001, each request a second or more after
    // the one before, every row added, and the status saying how it ended.
    Rig rig;
    // Answers whatever page is asked for, capped by the total. At start 2001 this gives min(1000,
    // 345) = 345 entries.
    rig.answer = [](const HttpRequest& r, int) {
        const int start = r.query.queryItemValue("start").toInt();
        const int count = r.query.queryItemValue("count").toInt();
        return Atom(GeneratedFeed(start, std::min(count, 2345 - start + 1), 2345));
    };
    JStageApiSearch search(rig.tc.ctx(), rig.list);
    QStringList statuses;
    connect(&search, &JStageApiSearch::statusChanged, this, [&](const QString& s) { statuses << s; });
    // A maximum of 5000 is above the total, so the 2345 hits end the paging.
    const ApiRunResult r = rig.run(Keyword("ship", 5000), &search);
    QCOMPARE(r.end, ApiRunEnd::Done);
    QCOMPARE(rig.starts(), (QList<int>{1, 1001, 2001}));
    QCOMPARE(rig.requestTimes.size(), 3);
    // Requests are spaced at least one fake-clock second apart.
    for (int i = 1; i < rig.requestTimes.size(); ++i)
        QVERIFY2(rig.requestTimes[i] - rig.requestTimes[i - 1] >= 1.0,
                 qPrintable(QString::number(rig.requestTimes[i] - rig.requestTimes[i - 1])));
    QCOMPARE(rig.list.size(), 2345);
    QCOMPARE(rig.list.row(2344).key, kSite + QStringLiteral("g/2345/_pdf/-char/ja"));
    // A progress status is emitted after the first page.
    QVERIFY(statuses.contains(QStringLiteral("已取得 1000 / 共 2345 条")));
    QCOMPARE(statuses.last(), QStringLiteral("检索完成：已取得 2345 / 共 2345 条，加入列表 2345 条"));

    // The most asked for is fetched and no more.
    Rig capped;
    capped.answer = rig.answer;
    // With a maximum of 1500 the second request asks for 1500 − 1000 = 500, and the run stops
    // there.
    QCOMPARE(capped.run(Keyword("ship", 1500)).fetched, 1500);
    QCOMPARE(capped.starts(), (QList<int>{1, 1001}));
    QCOMPARE(capped.server.requests().last().query.queryItemValue("count"), QStringLiteral("500"));
}

void JStageApiTest::answerKinds_data() {
    // Answers are served one per request in order, and the last one repeats once the list runs
    // out.
    QTest::addColumn<QList<HttpResponse>>("answers");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("status");
    const HttpResponse ok = Atom(GeneratedFeed(1, 3, 3));
    const HttpResponse busy = Atom(ErrorFeed("ERR_003", "too many requests"));
    QByteArray cut = GeneratedFeed(1, 3, 3);
    // The cut lands 30 bytes into the third entry.
    cut.truncate(cut.lastIndexOf("<entry>") + 30);
    QTest::newRow("no hits") << QList<HttpResponse>{Atom(ErrorFeed("ERR_001", "no data"))}
                             << int(ApiRunEnd::NoHits) << 0 << "没有找到符合条件的文章（ERR_001）";
    QTest::newRow("busy, then an answer") << QList<HttpResponse>{busy, ok} << int(ApiRunEnd::Done) << 3
                                          << "检索完成：已取得 3 / 共 3 条，加入列表 3 条";
    // Four ERR_003 answers mean the first request plus three retries, after which the run gives up
    // as Busy.
    QTest::newRow("busy every time") << QList<HttpResponse>{busy, busy, busy, busy}
                                     << int(ApiRunEnd::Busy) << 0
                                     << "J-STAGE同时请求过多（ERR_003），重试 3 次后仍未成功";
    QTest::newRow("another error code") << QList<HttpResponse>{Atom(ErrorFeed("ERR_012", "parameter required"))}
                                        << int(ApiRunEnd::ApiError) << 0
                                        << "检索出错（ERR_012）：parameter required";
    QTest::newRow("truncated XML") << QList<HttpResponse>{Atom(cut)} << int(ApiRunEnd::BadAnswer) << 0
                                   << "检索出错：服务器的回答不是完整的Atom数据";
    QTest::newRow("HTTP 500") << QList<HttpResponse>{Atom("<html>error</html>", 500)}
                              << int(ApiRunEnd::HttpError) << 0 << "检索出错：服务器回答 HTTP 500";
}

void JStageApiTest::answerKinds() {
    QFETCH(QList<HttpResponse>, answers);
    QFETCH(int, end);
    QFETCH(int, rows);
    QFETCH(QString, status);
    Rig rig;
    // For request n beyond the list, min(n, size) − 1 picks the last answer again.
    rig.answer = [&](const HttpRequest&, int n) { return answers.at(std::min(n, int(answers.size())) - 1); };
    JStageApiSearch search(rig.tc.ctx(), rig.list);
    QString last;
    connect(&search, &JStageApiSearch::statusChanged, this, [&](const QString& s) { last = s; });
    const ApiRunResult r = rig.run(Keyword("ship"), &search);
    QCOMPARE(int(r.end), end);
    QCOMPARE(rig.list.size(), rows);
    // The run makes exactly as many requests as there are answers; for example, busy every time
    // makes four and no fifth.
    QCOMPARE(rig.requestTimes.size(), answers.size());
    // Only a prefix is compared, because the status text may go on past it.
    QVERIFY2(last.startsWith(status), qPrintable(last));
    // ERR_003 is asked again no sooner than ten seconds later.
    for (int i = 1; i < rig.requestTimes.size(); ++i)
        QVERIFY(rig.requestTimes[i] - rig.requestTimes[i - 1] >= 10.0);
    // The run must leave running() false on every kind of end.
    QVERIFY(!search.running()); // a new run can start
}

void JStageApiTest::failedPageKeepsEarlierRows() {
    // The second answer breaks off: the first answer's rows stay, nothing of the second is added.
    Rig rig;
    rig.answer = [](const HttpRequest& r, int n) {
        // Each answer claims 1000 entries from its start out of 1500 hits. The second answer would
        // not be complete anyway.
        QByteArray feed = GeneratedFeed(r.query.queryItemValue("start").toInt(), 1000, 1500);
        // The second answer is cut in half, so it fails as a whole.
        if (n == 2) feed.truncate(feed.size() / 2);
        return Atom(feed);
    };
    const ApiRunResult r = rig.run(Keyword("ship", 5000));
    QCOMPARE(r.end, ApiRunEnd::BadAnswer);
    QCOMPARE(rig.list.size(), 1000);
    QCOMPARE(r.added, 1000);
    // The end text tells how many rows were already added before the failure.
    QVERIFY(JStageApiSearch::EndText(r).contains(QStringLiteral("此前已加入列表 1000 条")));
}

void JStageApiTest::serverWaitAndStop() {
    // A 429 with Retry-After is waited out through the downloads' pacer, then asked again; a
    // stop during an answer ends the run once that answer's rows are in.
    Rig rig;
    JStageApiSearch search(rig.tc.ctx(), rig.list);
    rig.answer = [&](const HttpRequest& r, int n) {
        // The first request gets a 429 with Retry-After: 5.
        if (n == 1) {
            HttpResponse wait = HttpResponse::Html("slow down", 429);
            wait.setHeader("Retry-After", "5");
            return wait;
        }
        // The stop is asked for while the second answer is being served. That answer's 1000 rows
        // still go in, and no third request follows.
        search.requestStop();
        return Atom(GeneratedFeed(r.query.queryItemValue("start").toInt(), 1000, 5000));
    };
    const ApiRunResult r = rig.run(Keyword("ship", 5000), &search);
    QCOMPARE(r.end, ApiRunEnd::Stopped);
    QCOMPARE(rig.requestTimes.size(), 2);
    // The server's five-second wait is kept on the fake clock.
    QVERIFY(rig.requestTimes[1] - rig.requestTimes[0] >= 5);
    QCOMPARE(rig.list.size(), 1000);
    QCOMPARE(JStageApiSearch::EndText(r), QStringLiteral("已停止：已取得 1000 / 共 5000 条，加入列表 1000 条"));
}

void JStageApiTest::folderPromptBeforeTheFirstRows() {
    // With the folder asked at harvest time, the dialog comes once, before the first rows, and
    // the rows carry the folder; a search without hits asks nothing.
    Rig rig;
    // The folder is asked for at harvest time, with /old/ as the current folder.
    rig.tc.ctx().state.promptSaveFolder = 1;
    rig.tc.ctx().state.saveFolder = QStringLiteral("/old/");
    JStageApiSearch search(rig.tc.ctx(), rig.list);
    int asked = 0;
    // Checks that the list is still empty when the prompt comes, then picks a new folder.
    search.askSaveFolder = [&] {
        ++asked;
        QCOMPARE(rig.list.size(), 0);
        rig.tc.ctx().state.saveFolder = QStringLiteral("/papers/");
    };
    rig.answer = [](const HttpRequest& r, int) {
        return Atom(GeneratedFeed(r.query.queryItemValue("start").toInt(), 1000, 2000));
    };
    // Two pages of 1000 entries, yet the prompt comes once only.
    rig.run(Keyword("ship", 2000), &search);
    QCOMPARE(asked, 1);
    // The last row of the second page carries the folder picked in the prompt, not /old/.
    QCOMPARE(rig.list.row(1999).saveFolder, QStringLiteral("/papers/"));
    // A search with no hits must not prompt, so the count stays at 1.
    rig.answer = [](const HttpRequest&, int) { return Atom(ErrorFeed("ERR_001", "")); };
    rig.run(Keyword("nothing"), &search);
    QCOMPARE(asked, 1);
}

PELDORA_TEST_MAIN(JStageApiTest)
#include "tst_jstageapi.moc"
