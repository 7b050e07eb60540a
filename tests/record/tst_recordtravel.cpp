// The record travels with its row: search list sort, hand-over, the download list's sort,
// shuffle and batch replacement of addresses; and the naming choice built from it.
#include "download/list/DownloadList.h"
#include "download/commands/DownloadListCommands.h"
#include "download/list/DownloadListRecords.h"
#include "record/RecordExport.h"
#include "handover/Handover.h"
#include "search/SearchList.h"
#include "support/TestContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// Builds a record that differs in every field for each index, so a row that picked up another
// row's record fails the comparison. For example, i = 2 gives author "AuthorC FAMILYC", year
// "2002", DOI "10.1000/2" and journal "J 2".
ArticleRecord RecordOf(int i) {
    ArticleRecord r;
    r.authors = {QStringLiteral("Author%1 FAMILY%1").arg(QChar(u'A' + i))};
    r.year = QString::number(2000 + i);
    r.doi = QStringLiteral("10.1000/%1").arg(i);
    r.journal = QStringLiteral("J %1").arg(i);
    return r;
}

// Each row's record is the one its key was harvested with.
void CheckDownloadRows(const DownloadList& list, const QHash<QString, ArticleRecord>& byKey,
                       const QString& from = {}, const QString& to = {}) {
    // Looks up each row by its current key in the map built when the rows were added, so the check
    // holds whatever order the rows are in.
    for (int r = 0; r < list.count(); ++r) {
        QString original = list.key(r);
        if (!from.isEmpty()) original.replace(to, from);
        // The failure message names the row's current key, so a mismatch shows which row carries
        // the wrong record.
        QVERIFY2(list.record(r) == byKey.value(original), qPrintable(list.key(r)));
    }
}

} // namespace

class RecordTravelTest : public QObject {
    Q_OBJECT
private slots:
    void recordsFollowTheirRows();
    void exportCitesThePageNotTheFile();
    void namingChoice_data();
    void namingChoice();
};

void RecordTravelTest::recordsFollowTheirRows() {
    TestContext t;
    t.ctx().state.saveFolder = QStringLiteral("/dl/");
    SearchList search;
    QHash<QString, ArticleRecord> byKey, handedOver;
    // Titles use (i * 7) % 12. Since 7 and 12 share no factor, the titles are a reordering of
    // 0..11, for example i = 1 gives "Title 7" and i = 2 gives "Title 2". Sorting by title
    // therefore moves the rows away from their key order.
    for (int i = 0; i < 12; ++i) {
        const QString key = QStringLiteral("https://h/a/%1/_pdf").arg(i);
        const QString title = QStringLiteral("Title %1").arg((i * 7) % 12);
        byKey.insert(key, RecordOf(i));
        search.加入LV1(title, key, QStringLiteral("https://h/r"), "pdf", QString(), "ss-en", RecordOf(i));
        // The download row's record also carries the title the page showed.
        handedOver.insert(key, RecordOf(i));
        handedOver[key].title = title;
    }
    // After a descending title sort, every search row must still hold the record that was added
    // with its key.
    search.sortByColumn(SearchList::TitleColumn, Qt::DescendingOrder);
    for (const SearchListRow& row : search.rows()) QVERIFY(row.record == byKey.value(row.key));

    DownloadList downloads;
    DownloadListSink sink;
    // The sink passes each handed-over row, record included, straight into the download list and
    // returns AddRow's result.
    sink.addRow = [&](const HandedOverRow& row) {
        return downloads.AddRow(row.key, row.name, row.type, row.folder, row.tag, row.record);
    };
    Handover handover(t.ctx(), search, {}, sink);
    // All twelve search rows are handed over. The download records must equal the original ones
    // plus the title the search page showed.
    handover.AnalyseSearchRows(HandoverSelection::All);
    QCOMPARE(downloads.count(), 12);
    CheckDownloadRows(downloads, handedOver);

    // The records are checked after a name sort, after a shuffle, and after an address
    // replacement, in that order, on the same list.
    downloads.ToggleSortByColumn(ColName);
    CheckDownloadRows(downloads, handedOver);
    // The shuffle's random source is fixed. Each draw adds 7 to seed and takes it modulo n, so
    // with seed 5 and n = 12 the first draw is 12 % 12 = 0.
    int seed = 5;
    QVERIFY(downloads.PermuteRows(ShuffleOrder(downloads.count(), [&](int n) { return (seed += 7) % n; })));
    CheckDownloadRows(downloads, handedOver);
    // Row keys are rewritten to the mirror host while the records stay unchanged. The check below
    // maps each key back to its original host before comparing.
    ReplaceInAddresses(downloads, QStringLiteral("https://h/"), QStringLiteral("https://mirror/"), false);
    QVERIFY(downloads.key(0).startsWith(QStringLiteral("https://mirror/")));
    CheckDownloadRows(downloads, handedOver, QStringLiteral("https://h/"), QStringLiteral("https://mirror/"));
    // The name cell's tooltip shows the record.
    const QString tip = downloads.data(downloads.index(0, ColName), Qt::ToolTipRole).toString();
    QVERIFY(tip.contains(downloads.record(0).doi) && tip.contains(downloads.record(0).journal));
}

void RecordTravelTest::exportCitesThePageNotTheFile() {
    // A title with a character no file name holds: the file is saved without it, while the
    // record keeps the title as the page showed it and links the file by its exact path.
    QTemporaryDir dir;
    TestContext t;
    t.ctx().state.saveFolder = dir.path() + u'/';
    SearchList search;
    // The '<' in this title cannot appear in a file name, so the saved name leaves it out while
    // the record keeps it.
    const QString title = QStringLiteral("Thermal response of CFRP panels when p < 0.05");
    search.加入LV1(title, QStringLiteral("https://h/a/1/_pdf"), QString(), "pdf", QString(), "ss-en");
    DownloadList downloads;
    DownloadListSink sink;
    sink.addRow = [&](const HandedOverRow& row) {
        return downloads.AddRow(row.key, row.name, row.type, row.folder, row.tag, row.record);
    };
    Handover(t.ctx(), search, {}, sink).加入下载列表(0);
    // Only the '<' is removed and both spaces around it remain, so the name reads "p  0.05" with
    // two spaces.
    const QString file = dir.path() + QStringLiteral("/Thermal response of CFRP panels when p  0.05.pdf");
    QCOMPARE(downloads.RowFilePath(0), file);
    // An empty file is created at the expected path before the records are exported.
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.close();
    // The RIS lines must carry the title exactly as the page showed it (TI) and the file's full
    // path (L1).
    const QStringList ris = RisLines(DownloadListRecords(downloads));
    QVERIFY2(ris.contains(QStringLiteral("TI  - ") + title), qPrintable(ris.join(u'|')));
    QVERIFY2(ris.contains(QStringLiteral("L1  - ") + file), qPrintable(ris.join(u'|')));
}

void RecordTravelTest::namingChoice_data() {
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    // Expected names from the record: the first author's family name with only its first letter
    // capitalised, then the year and the title. "B. TWO" plays no part.
    QTest::newRow("romanised") << QStringList{"Taikan OKI", "B. TWO"} << "2019" << "Flood Risk"
                               << "Oki_2019_Flood Risk";
    QTest::newRow("mixed case") << QStringList{"K. Kimura"} << "1988" << "Ship" << "Kimura_1988_Ship";
    // A Japanese author keeps only the part before the space.
    QTest::newRow("japanese") << QStringList{"山田 太郎"} << "2020" << "河川の洪水" << "山田_2020_河川の洪水";
    QTest::newRow("literal author") << QStringList{"Study Group"} << "2001" << "T" << "Study Group_2001_T";
    // When the year or the author list is missing, the name falls back to the bare title.
    QTest::newRow("no year: title") << QStringList{"Taikan OKI"} << "" << "Flood Risk" << "Flood Risk";
    QTest::newRow("no author: title") << QStringList{} << "2019" << "Flood Risk" << "Flood Risk";
    // The same cleaning as every name: no separators, no characters a file name cannot hold.
    QTest::newRow("hostile author") << QStringList{"../a/b:c*d"} << "2019" << "X?Y"
                                    << "abcd_2019_XY";
}

void RecordTravelTest::namingChoice() {
    QFETCH(QStringList, authors);
    QFETCH(QString, year);
    QFETCH(QString, title);
    QFETCH(QString, name);
    TestContext t;
    t.ctx().state.saveFolder = QStringLiteral("/dl/");
    // Turns on naming by record. The sink below only collects the handed-over rows, so
    // added.last() is the name chosen by the most recent hand-over.
    t.ctx().state.nameByRecord = true;
    SearchList search;
    ArticleRecord r;
    r.authors = authors;
    r.year = year;
    search.加入LV1(title, QStringLiteral("https://h/x/orig.pdf"), QString(), "pdf", QString(), "ss-en", r);
    QList<HandedOverRow> added;
    DownloadListSink sink;
    sink.addRow = [&](const HandedOverRow& row) {
        added << row;
        return true;
    };
    Handover handover(t.ctx(), search, {}, sink);
    handover.加入下载列表(0);
    QCOMPARE(added.last().name, name);
    // The server's file name still wins when it is chosen.
    t.ctx().state.useOriginalName = true;
    handover.加入下载列表(0);
    QCOMPARE(added.last().name, QStringLiteral("orig"));
}

PELDORA_TEST_MAIN(RecordTravelTest)
#include "tst_recordtravel.moc"
