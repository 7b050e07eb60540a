// Both lists kept in the data folder across a close and a restart: every field of every row,
// the files written aside, unreadable files set aside, and the option that turns it off.
#include "common/KeptListStore.h"
#include "download/list/DownloadListFile.h"
#include "download/list/OwnFiles.h"
#include "record/ArticleMeta.h"
#include "search/SearchListFile.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtTest>
#include <memory>

using namespace peldora;
using namespace peldora::test;

namespace {

constexpr int kRows = 2000;

// Texts that a careless writer or reader would get wrong.
QString Awkward(int i) {
    static const QString pieces[] = {QStringLiteral("plain"), QStringLiteral("引号\"与\\反斜杠"),
                                     QStringLiteral("line\nbreak\ttab"), QStringLiteral("😀 emoji"),
                                     QString(), QStringLiteral("ctrl\x01\x1f"), QStringLiteral("日本語タイトル")};
    return pieces[i % 7] + QString::number(i);
}

// A citation record with every field set and awkward texts, for some rows.
ArticleRecord AwkwardRecord(int i) {
    ArticleRecord r;
    r.title = Awkward(i + 1);
    r.authors = {QStringLiteral("山田 太郎"), Awkward(i), QStringLiteral("Taikan OKI")};
    r.journal = Awkward(i + 2);
    r.volume = QStringLiteral("E98.D");
    r.issue = QStringLiteral("3,4");
    r.firstPage = QString::number(i);
    r.lastPage = QString::number(i + 9);
    r.year = QStringLiteral("2024");
    r.date = QStringLiteral("2024/05/01");
    r.doi = QStringLiteral("10.1234/x.%1").arg(i);
    r.articlePage = QStringLiteral("https://www.example.org/article/%1/_article").arg(i);
    r.pdfAddress = QStringLiteral("https://www.example.org/article/%1/_pdf").arg(i);
    r.keywords = {Awkward(i + 4), QStringLiteral("键词")};
    r.abstract = Awkward(i + 5);
    r.language = QStringLiteral("ja");
    r.freeAccess = i % 2;
    return r;
}

void FillDownloadList(DownloadList& list, const QString& folder) {
    const RowStatus statuses[] = {RowStatus::Waiting, RowStatus::Completed, RowStatus::Failed,
                                  RowStatus::Downloading};
    for (int i = 0; i < kRows; ++i) {
        QVERIFY(list.AddRow(QStringLiteral("https://h%1.example.org/a/%2.pdf|https://m/%2").arg(i % 5).arg(i),
                            Awkward(i), i % 3 ? QStringLiteral("pdf") : QStringLiteral("htm"),
                            folder, Awkward(i + 3)));
        RowProgress progress;
        if (i % 4) {
            progress.total = i * 1000;
            progress.received = i * 500;
            progress.percent = i % 101;
        } else {
            progress.sizeWord = Awkward(i + 1);
            progress.percentWord = Awkward(i);
        }
        list.setProgress(i, progress);
        list.setStatus(i, statuses[i % 4]);
        if (i % 5 == 2) list.setRecord(i, AwkwardRecord(i));
        // A record of a written file comes back only for the row's own path.
        if (i % 4 == 1 && !list.RowFilePath(i).isEmpty())
            list.setWrittenFile(i, RecordedPath(list.RowFilePath(i)), i * 1000,
                                QDateTime::fromMSecsSinceEpoch(1700000000123LL + i));
    }
}

void FillSearchList(SearchList& list) {
    std::vector<SearchListRow> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({QStringLiteral("https://www.example.org/%1/_pdf").arg(i), Awkward(i),
                        QStringLiteral("pdf"), i % 3 ? QString() : QStringLiteral("分析完成"),
                        Awkward(i + 2), QStringLiteral("ss-en"), Awkward(i + 5), {}, {}});
    for (int i = 0; i < kRows; i += 3) rows[i].record = AwkwardRecord(i);
    list.restoreRows(rows);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A row's record as a reader makes of it: its values without control and format characters.
template <class Row>
Row AsRead(Row row, const std::vector<KeptField<Row>>& fields) {
    for (const auto& field : fields)
        if (QByteArray(field.name).startsWith("record.")) field.set(row, field.get(row));
    return row;
}

QStringList SetAsideFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.bad-*")}, QDir::Files);
}

} // namespace

class KeptListsTest : public QObject {
    Q_OBJECT
private slots:
    // Saved by one program instance, restored by a fresh one over the same data folder. Rows
    // that were downloading come back waiting, without progress and without partial files.
    void downloadListComesBackFieldForField() {
        TestContext first;
        QTemporaryDir files;
        const QString folder = files.path() + u'/';
        std::vector<DownloadListRow> saved;
        {
            DownloadList list;
            auto store = KeepDownloadList(first.ctx(), list);
            FillDownloadList(list, folder);
            saved = list.SnapshotRows();
            // What a transfer killed mid-file leaves in the row's folder; the other two files
            // are the user's.
            WriteAll(folder + QStringLiteral(".peldora-Ab12Cd.part"), "partial");
            WriteAll(folder + QStringLiteral("keep.pdf.Ab12Cd"), "not a row's");
            WriteAll(folder + QStringLiteral(".peldora-notes.part"), "not a row's");
            store->close();
        }
        TestContext second;
        second.ctx().dataFolder = first.ctx().dataFolder;
        DownloadList list;
        auto store = KeepDownloadList(second.ctx(), list);
        QVERIFY(second.dialogs.messages.isEmpty());
        QCOMPARE(list.count(), kRows);
        for (int i = 0; i < kRows; ++i) {
            DownloadListRow expected = AsRead(saved[i], DownloadRowFields());
            if (expected.status == RowStatus::Downloading) {
                expected.status = RowStatus::Waiting;
                expected.progress = {};
            }
            for (const auto& field : DownloadRowFields())
                QCOMPARE(field.get(list.row(i)), field.get(expected));
        }
        QCOMPARE(list.counts().downloading, 0);
        QCOMPARE(list.counts().waiting, kRows / 2);
        QCOMPARE(list.RowOfKey(saved[1234].key), 1234);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".peldora-notes.part"), QStringLiteral("keep.pdf.Ab12Cd")}));
    }

    void searchListComesBackFieldForField() {
        TestContext first;
        std::vector<SearchListRow> saved;
        {
            SearchList list;
            auto store = KeepSearchList(first.ctx(), list);
            FillSearchList(list);
            saved.assign(list.rows().begin(), list.rows().end());
        } // the store's end writes what is pending
        TestContext second;
        second.ctx().dataFolder = first.ctx().dataFolder;
        SearchList list;
        auto store = KeepSearchList(second.ctx(), list);
        QCOMPARE(list.size(), kRows);
        for (int i = 0; i < kRows; ++i)
            for (const auto& field : SearchRowFields())
                QCOMPARE(field.get(list.row(i)), field.get(AsRead(saved[i], SearchRowFields())));
        QCOMPARE(list.indexOfKey(saved[77].key), 77);
    }

    // The kept lists join an author list on U+001E. A page that writes that character (&#30;),
    // or other control and format characters, into a name does not make two authors of one
    // after the list is kept and read again: such characters never reach a record.
    void pageCharactersKeepAuthorsWhole() {
        const QByteArray page = "<meta name=citation_author content=\"Taro&#30;YAMADA\">"
                                "<meta name=citation_author content=\"Hanako&#x202E;&#xFEFF; SATO&#1;\">"
                                "<meta name=citation_keywords content=\"flood&#x1E;risk&#x2028;map\">";
        SearchListRow row;
        row.key = QStringLiteral("https://h/a/_pdf");
        row.title = QStringLiteral("t");
        row.record = ReadArticleMeta(page, QStringLiteral("https://h/a"));
        const auto back = DecodeSearchList(EncodeSearchList({row}));
        QVERIFY(back && back->rows.size() == 1);
        QCOMPARE(back->rows[0].record.authors, (QStringList{"TaroYAMADA", "Hanako SATO"}));
        QCOMPARE(back->rows[0].record.keywords, QStringList{"floodrisk map"});
    }

    // Changes are written within the delay, on their own, and not before it.
    void changesAreWrittenAfterTheDelay() {
        TestContext tc;
        SearchList list;
        auto store = KeepSearchList(tc.ctx(), list);
        store->setDelayMs(50);
        FillSearchList(list);
        list.setStatus(5, QStringLiteral("正在分析"));
        QVERIFY(store->pending());
        QVERIFY(!QFile::exists(store->path()));
        QTRY_VERIFY(!store->pending());
        store->waitForWrites();
        const auto contents = DecodeSearchList(ReadAll(store->path()));
        QVERIFY(contents);
        QCOMPARE(contents->rows.at(5).status, QStringLiteral("正在分析"));
    }

    // A write that stops half way (the program killed in the middle) leaves the previous file
    // as it was, and the list comes back from it.
    void interruptedWriteLeavesThePreviousFile() {
        TestContext tc;
        QString path;
        {
            SearchList list;
            auto store = KeepSearchList(tc.ctx(), list);
            FillSearchList(list);
            path = store->path();
        }
        const QByteArray before = ReadAll(path);
        {
            SearchList list;
            SearchListRow row;
            row.key = QStringLiteral("k");
            row.title = QStringLiteral("new");
            list.restoreRows({row});
            const QByteArray next = EncodeSearchList({list.rows().begin(), list.rows().end()});
            QSaveFile half(path);
            QVERIFY(half.open(QIODevice::WriteOnly));
            half.write(next.left(next.size() / 2));
            // destroyed uncommitted, as a killed program's write would be
        }
        QCOMPARE(ReadAll(path), before);
        SearchList list;
        auto store = KeepSearchList(tc.ctx(), list);
        QCOMPARE(list.size(), kRows);
        QVERIFY(tc.dialogs.messages.isEmpty());
    }

    void unreadableFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        DownloadListRow row;
        row.name = QStringLiteral("a");
        row.key = QStringLiteral("k");
        const QByteArray good = EncodeDownloadList({row});
        QTest::newRow("damaged") << good.left(good.size() / 2);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("newer version") << QByteArray(good).replace("\"version\":1", "\"version\":2");
        QTest::newRow("another list") << QByteArray(good).replace("\"list\":\"download\"", "\"list\":\"search\"");
        QTest::newRow("not ours") << QByteArray("{\"rows\":[]}");
        QTest::newRow("row without key") << QByteArray(good).replace("\"key\":\"k\"", "\"key\":\"\"");
        QTest::newRow("field not text") << QByteArray(good).replace("\"name\":\"a\"", "\"name\":5");
        DownloadListRow keyed;
        keyed.key = QStringLiteral("k");
        QTest::newRow("two rows, one key") << EncodeDownloadList({keyed, keyed});
    }
    // Renamed aside with ".bad-" and a time, never deleted; one message; the list starts
    // empty and is kept again from there.
    void unreadableFileIsSetAside() {
        QFETCH(QByteArray, bytes);
        TestContext tc;
        const QString path = DownloadListFilePath(tc.ctx());
        WriteAll(path, bytes);
        DownloadList list;
        auto store = KeepDownloadList(tc.ctx(), list);
        QCOMPARE(list.count(), 0);
        QCOMPARE(tc.dialogs.messages.size(), 1);
        const QStringList aside = SetAsideFiles(tc.ctx().dataFolder);
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside.first().startsWith(QStringLiteral("download-list.json.bad-")));
        QVERIFY(tc.dialogs.messages.first().text.contains(aside.first()));
        QCOMPARE(ReadAll(tc.ctx().dataFolder + u'/' + aside.first()), bytes);
        QVERIFY(!QFile::exists(path));
        list.AddRow(QStringLiteral("https://x/1.pdf"), QStringLiteral("x"), QStringLiteral("pdf"),
                    QStringLiteral("/tmp/"), QString());
        store->close();
        QCOMPARE(DecodeDownloadList(ReadAll(path))->rows.size(), size_t(1));
    }

    // Fields and members a later version added survive this version's rewrite.
    void unknownFieldsAreKept() {
        TestContext tc;
        const QString path = SearchListFilePath(tc.ctx());
        WriteAll(path, "{\"format\":\"peldora-list\",\"list\":\"search\",\"version\":1,"
                       "\"note\":{\"n\":[1,2]},\"rows\":[\n"
                       "{\"key\":\"k1\",\"title\":\"t\",\"doi\":\"10.1/x\",\"pages\":12},\n"
                       "{\"key\":\"k2\",\"title\":\"u\"}]}");
        SearchList list;
        auto store = KeepSearchList(tc.ctx(), list);
        QCOMPARE(list.size(), 2);
        list.setStatus(1, QStringLiteral("分析完成"));
        store->close();
        const QJsonObject top = QJsonDocument::fromJson(ReadAll(path)).object();
        QCOMPARE(top.value(QStringLiteral("note")).toObject().value(QStringLiteral("n")).toArray().size(), 2);
        const QJsonArray rows = top.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("doi")).toString(), QStringLiteral("10.1/x"));
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("pages")).toInt(), 12);
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("分析完成"));
    }

    // Keeping off: nothing is written while rows change, and the close removes the file.
    void optionOffWritesNothing() {
        TestContext tc;
        const QString path = DownloadListFilePath(tc.ctx());
        {
            DownloadList list;
            auto store = KeepDownloadList(tc.ctx(), list);
            list.AddRow(QStringLiteral("https://x/1.pdf"), QStringLiteral("x"), QStringLiteral("pdf"),
                        QStringLiteral("/tmp/"), QString());
        }
        QVERIFY(QFile::exists(path));
        tc.ctx().state.keepLists = false;
        DownloadList list;
        auto store = KeepDownloadList(tc.ctx(), list);
        QCOMPARE(list.count(), 1);
        const QByteArray before = ReadAll(path);
        store->setDelayMs(10);
        list.AddRow(QStringLiteral("https://x/2.pdf"), QStringLiteral("y"), QStringLiteral("pdf"),
                    QStringLiteral("/tmp/"), QString());
        QTest::qWait(50);
        store->waitForWrites();
        QCOMPARE(ReadAll(path), before);
        store->close();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(tc.ctx().dataFolder).entryList(QDir::Files).filter(QStringLiteral("list")),
                 QStringList());
    }
};

PELDORA_TEST_MAIN(KeptListsTest)
#include "tst_keptlists.moc"
