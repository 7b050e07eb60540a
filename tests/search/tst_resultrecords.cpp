// The citation record of each result entry, read by the real browser in the same walk as the
// title and PDF address, on result pages in both interface languages and on a journal issue's
// contents page.
#include "platform/qt/WebEngineBrowser.h"
#include "search/ResultPageReader.h"
#include "search/SearchList.h"
#include "support/TestHttpServer.h"
#include "support/ui/UiTest.h"

#include <QSignalSpy>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// title, authors ("; "), journal, year, volume, issue, first page, last page, date, DOI,
// article page (without the origin), free access
QStringList Fields(const SearchListRow& row, const QString& origin) {
    const ArticleRecord& r = row.record;
    QString page = r.articlePage;
    if (page.startsWith(origin)) page = page.mid(origin.size());
    return {row.title, r.authors.join(QStringLiteral("; ")), r.journal, r.year, r.volume,
            r.issue, r.firstPage, r.lastPage, r.date, r.doi, page,
            r.freeAccess ? QStringLiteral("free") : QString()};
}

} // namespace

class ResultRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesCarryTheirRecords_data();
    void entriesCarryTheirRecords();

private:
    TestHttpServer m_server;
};

void ResultRecordsTest::initTestCase() {
    m_server.serveDirectory(QStringLiteral(PELDORA_FIXTURES "/jstage"));
    QVERIFY(m_server.start());
}

void ResultRecordsTest::entriesCarryTheirRecords_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("english") << "/records-en.html"
        << QList<QStringList>{
               {"Flood Risk in Tokyo", "Taikan OKI; Hanako SATO; Jean DE LA FONTAINE",
                "Journal of Disaster Research", "2019", "14", "3", "451", "460", "2019/04/01",
                "10.20965/jdr.2019.p0451", "/article/jdr/14/3/14_451/_article/-char/en", "free"},
               {"CO2 & H2O in Oryza sativa <L.>", "", "Proc. of JSCE", "2015", "E98.D", "",
                "e123", "", "2015", "", "/article/jscej/76/2/76_1/_article/-char/en", ""},
               {"Linked Authors", "Mary Ann SMITH; Study Group of JSCE", "Trans. J.", "2001", "3",
                "3,4", "", "", "", "10.1234/tj.3.7", "/article/tj/3/3,4/3_7/_article/-char/en", ""},
               {"Plain Entry", "", "", "", "", "", "", "", "", "", "", ""}};
    QTest::newRow("japanese") << "/records-ja.html"
        << QList<QStringList>{
               {"河川の洪水&氾濫", "山田 太郎; 佐藤　花子", "土木学会論文集B1(水工学)", "2020",
                "76", "2", "I_1", "I_6", "2020/11/05", "10.2208/jscejhe.76.2_I_1",
                "/article/jscejhe/76/2/76_I_1/_article/-char/ja", "free"},
               {"地盤の液状化", "鈴木 一郎; Taro YAMADA", "地盤工学ジャーナル", "2010", "5", "1",
                "10", "20", "", "", "/article/jsce/5/1/5_10/_article/-char/ja", ""}};
    // The journal from the page's heading, never from another line of the entry; the file's
    // size beside the PDF link; role marks out of the authors.
    const QString journal = QStringLiteral("Journal of the Society of Naval Architects of Japan");
    QTest::newRow("contents page") << "/contents-en.html"
        << QList<QStringList>{
               {"Cover", "", journal, "1988", "79", "", "Cover1", "", "1988/09/25", "",
                "/article/jsnaj/1988/164/1988_164_cover1/_article/-char/en", ""},
               {"Ship Motion in Oblique Waves", "K. Kimura; H. Nasu", journal, "1988", "79", "",
                "1", "7", "1988/09/25", "10.2534/jjasnaoe1968.1988.164_1",
                "/article/jsnaj/1988/164/1988_164_1/_article/-char/en", "free"},
               {"Thermal response of CFRP panels when p < 0.05", "Satoshi Kato; Taikan OKI; Ken Saito",
                journal, "1988", "79", "", "8", "15", "1988/09/25", "",
                "/article/jsnaj/1988/164/1988_164_8/_article/-char/en", ""}};
}

void ResultRecordsTest::entriesCarryTheirRecords() {
    QFETCH(QString, page);
    QFETCH(QList<QStringList>, rows);
    WebEngineBrowser browser;
    QSignalSpy done(&browser, &Browser::documentComplete);
    browser.navigate(m_server.url(page));
    QVERIFY(done.wait(20000));
    SearchList list;
    QCOMPARE(ReadResultPage(browser, list, QString()), rows.size());
    const QString origin = m_server.url(QString());
    QCOMPARE(list.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) QCOMPARE(Fields(list.row(i), origin), rows.at(i));
    // The entry without any of the blocks carries an empty record.
    if (page == QStringLiteral("/records-en.html")) QVERIFY(list.row(3).record.isEmpty());
}

PELDORA_UI_TEST_MAIN(ResultRecordsTest)
#include "tst_resultrecords.moc"
