// A download list kept by an earlier version of the program opens with every row as it was:
// tests/fixtures/lists/download-list-v1.json was written by that version through its own kept
// list, with rows in every status and every kind of progress cell.
#include "common/KeptListStore.h"
#include "download/list/DownloadListFile.h"
#include "support/TestContext.h"

#include <QFile>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

const QString kFolder = QStringLiteral("/home/researcher/12345/");

QByteArray Fixture() {
    QFile f(QStringLiteral(PELDORA_FIXTURES "/lists/download-list-v1.json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a row shows, cell by cell from the name to the folder, then its key, tag and status.
struct Shown {
    QStringList cells;
    QString key;
    QString tag;
    RowStatus status;
};

Shown ShownRow(const DownloadList& list, int r) {
    Shown s;
    for (int c = 0; c < list.columnCount(); ++c)
        s.cells << list.data(list.index(r, c)).toString();
    s.key = list.key(r);
    s.tag = list.tag(r);
    s.status = list.status(r);
    return s;
}

const QString kPage1 = QStringLiteral("https://www.j.example/result?page=1");

// The rows as the file holds them; `restarted` clears the progress of rows that were
// downloading, which wait again after a restart.
std::vector<Shown> Expected(bool restarted) {
    const auto cells = [](const QString& name, const QString& type, const QString& size,
                          const QString& received, const QString& percent,
                          const QString& folder = kFolder) {
        return QStringList{name, type, size, received, percent, folder, QString()};
    };
    std::vector<Shown> rows = {
        {cells("波の伝播 (1)", "pdf", "", "", ""), "https://www.j.example/article/a/1/_pdf", kPage1,
         RowStatus::Waiting},
        {cells("Second article", "pdf", "20000", "5000", "25%", kFolder + "sub/"),
         "https://www.j.example/article/a/2/_pdf|https://mirror.example/2.pdf", kPage1,
         RowStatus::Downloading},
        {cells("Third", "pdf", "123456", "123456", "100%"), "https://www.j.example/article/a/3/_pdf",
         "https://www.j.example/result?page=2", RowStatus::Completed},
        {cells("Fourth", "pdf", "下载失败", "0", ""), "https://www.j.example/article/a/4/_pdf", "",
         RowStatus::Failed},
        {cells("Fifth", "", "", "", "无法创建文件夹"), "https://www.j.example/article/a/5/_pdf", "",
         RowStatus::Failed},
        {cells("Sixth", "pdf", "服务器要求等待 1:30", "", ""), "https://slow.example/6.pdf",
         "https://slow.example/", RowStatus::Waiting},
        {cells("Seventh", "pdf", "4096", "4096", "已存在，跳过"),
         "https://www.j.example/article/a/7/_pdf", "", RowStatus::Completed},
        {cells("Eighth", "pdf", "52428800", "0", "大文件，跳过"),
         "https://www.j.example/article/a/8/_pdf", "", RowStatus::Completed},
        {cells("Ninth", "pdf", "等待重新下载", "", ""), "https://www.j.example/article/a/9/_pdf", "",
         RowStatus::Waiting},
        {cells("Tenth", "htm", "800", "800", "100%"), "https://www.j.example/article/a/10/_pdf",
         "https://www.j.example/result?page=3", RowStatus::Completed},
        {cells("Eleventh", "pdf", "未知", "700", ""), "https://www.j.example/article/a/11/_pdf", "",
         RowStatus::Downloading},
        {cells("Twelfth", "pdf", "", "", "服务器要求等待 2:00:00，已放弃"),
         "https://slow.example/12.pdf", "", RowStatus::Failed},
    };
    if (restarted)
        for (Shown& s : rows)
            if (s.status == RowStatus::Downloading) {
                s.status = RowStatus::Waiting;
                for (int c : {2, 3, 4}) s.cells[c].clear();
            }
    return rows;
}

ArticleRecord TenthRecord() {
    ArticleRecord rec;
    rec.title = QStringLiteral("Tenth: 第十の論文");
    rec.authors = {QStringLiteral("山田 太郎"), QStringLiteral("Jane Doe")};
    rec.journal = QStringLiteral("J. Example");
    rec.volume = QStringLiteral("12");
    rec.issue = QStringLiteral("3");
    rec.firstPage = QStringLiteral("45");
    rec.lastPage = QStringLiteral("67");
    rec.year = QStringLiteral("2021");
    rec.date = QStringLiteral("2021/03/01");
    rec.doi = QStringLiteral("10.1234/example.10");
    rec.articlePage = QStringLiteral("https://www.j.example/article/a/10/_article");
    rec.pdfAddress = QStringLiteral("https://www.j.example/article/a/10/_pdf");
    rec.keywords = {QStringLiteral("波"), QStringLiteral("wave")};
    // Record values are cleaned of control characters as they are read, from a kept list too:
    // the abstract's line break opens as a space. Nothing else of the file changes.
    rec.abstract = QStringLiteral("An abstract, with \"quotes\" and a line break.");
    rec.language = QStringLiteral("ja");
    rec.freeAccess = true;
    return rec;
}

void CheckRows(const DownloadList& list, bool restarted) {
    const std::vector<Shown> expected = Expected(restarted);
    QCOMPARE(list.count(), int(expected.size()));
    for (int r = 0; r < list.count(); ++r) {
        const Shown got = ShownRow(list, r);
        QCOMPARE(got.cells, expected[r].cells);
        QCOMPARE(got.key, expected[r].key);
        QCOMPARE(got.tag, expected[r].tag);
        QCOMPARE(got.status, expected[r].status);
        QCOMPARE(list.record(r), r == 9 ? TenthRecord() : ArticleRecord());
        const DownloadListRow& row = list.row(r);
        if (r == 2 || r == 9) {
            QCOMPARE(row.writtenPath, kFolder + (r == 2 ? "Third.pdf" : "Tenth.htm"));
            QCOMPARE(row.writtenSize, r == 2 ? 123456 : 800);
            QCOMPARE(row.writtenModified,
                     QDateTime::fromMSecsSinceEpoch(r == 2 ? 1717000000123LL : 1717000999000LL, Qt::UTC));
        } else {
            QVERIFY(row.writtenPath.isEmpty());
        }
    }
}

} // namespace

class KeptDownloadListTest : public QObject {
    Q_OBJECT
private slots:
    // Every field of every row, as decoded, and written back byte for byte with the same keys.
    void earlierFileDecodesFieldForField() {
        const QByteArray bytes = Fixture();
        QVERIFY(!bytes.isEmpty());
        auto contents = DecodeDownloadList(bytes);
        QVERIFY(contents);
        QByteArray cleaned = bytes;
        cleaned.replace("a\\nline break", "a line break");
        QVERIFY(cleaned != bytes);
        QCOMPARE(EncodeDownloadList(contents->rows, contents->extras), cleaned);
        DownloadList list;
        list.RestoreRows(std::move(contents->rows));
        CheckRows(list, false);
        QCOMPARE(list.RowFilePath(4), kFolder + "Fifth");
        QCOMPARE(list.StatisticsLine(), QStringLiteral("总数:12 正在下载:2 等待:3 已完成:4 失败:3"));
    }

    // Opened as the program opens its kept list at start: rows that were downloading wait again.
    void earlierFileOpensAtStart() {
        TestContext tc;
        QVERIFY(QDir().mkpath(tc.ctx().dataFolder));
        QFile out(DownloadListFilePath(tc.ctx()));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(Fixture());
        out.close();
        DownloadList list;
        auto store = KeepDownloadList(tc.ctx(), list);
        QVERIFY(tc.dialogs.messages.isEmpty());
        CheckRows(list, true);
        store->discard();
    }
};

PELDORA_TEST_MAIN(KeptDownloadListTest)
#include "tst_keptdownloadlist.moc"
