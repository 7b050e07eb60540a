/*
 * Tests DownloadList as a table model. The checks cover row keys kept unique, and a key index that
 * follows removals, key changes, sorting and permutations. They cover stable row ids, the file
 * path built from folder, name and type, and the statistics texts. They cover the mapping from
 * RowProgress to three cell texts and back, dataChanged signals, headers, alignment and read-only
 * cells. Header-click sorting is checked too, including that it moves whole rows and keeps the
 * selection attached. FillColumn and Column build and read one column so the orders can be
 * compared.
 */
#include "download/list/DownloadList.h"
#include "support/DownloadCells.h"
#include "support/TestContext.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// Rows "r0", "r1", ... with the given cells in one column.
void FillColumn(DownloadList& list, int column, const QStringList& cells) {
    for (int i = 0; i < cells.size(); ++i) {
        const int r = list.count();
        QVERIFY(list.AddRow(QStringLiteral("http://h/%1").arg(r), QStringLiteral("r%1").arg(r),
                            "pdf", "/tmp/", {}));
        SetCell(list, r, column, cells.at(i));
    }
}

// Collects one column's display texts top to bottom, so an order can be compared as a list.
QStringList Column(const DownloadList& list, int column) {
    QStringList out;
    for (int r = 0; r < list.count(); ++r) out << Cell(list, r, column);
    return out;
}

} // namespace

class DownloadListTest : public QObject {
    Q_OBJECT
private slots:
    // AddRow returns false and adds nothing for a key already present or an empty key, so five
    // calls leave three rows.
    void addRowKeepsKeysUnique() {
        DownloadList list;
        QVERIFY(list.AddRow("http://a/1.pdf", "one", "pdf", "/d/", "http://a/page"));
        QVERIFY(!list.AddRow("http://a/1.pdf", "again", "htm", "/e/", {}));
        QVERIFY(!list.AddRow({}, "no key", "pdf", "/d/", {}));
        // Keys with bars at their ends are ordinary, distinct keys.
        QVERIFY(list.AddRow("|http://a/1.pdf", "two", "pdf", "/d/", {}));
        QVERIFY(list.AddRow("http://a/1.pdf|", "three", "pdf", "/d/", {}));
        QCOMPARE(list.count(), 3);
        QCOMPARE(Cell(list, 0, ColName), QStringLiteral("one"));
        QCOMPARE(list.tag(0), QStringLiteral("http://a/page"));
        QCOMPARE(list.status(0), RowStatus::Waiting);
        // A new row starts waiting, with its size, received, percent and B cells empty.
        for (int c : {ColSize, ColReceived, ColPercent, ColB}) QVERIFY(Cell(list, 0, c).isEmpty());
        QCOMPARE(list.RowOfKey("http://a/1.pdf|"), 2);

        // The index follows removals and key changes.
        list.RemoveRowAt(0);
        QCOMPARE(list.RowOfKey("|http://a/1.pdf"), 0);
        // The removed key is free again and may be added, landing at the end as row 2.
        QVERIFY(list.AddRow("http://a/1.pdf", "back", "pdf", "/d/", {}));
        // setKey refuses a key another row holds and leaves the row's key unchanged.
        QVERIFY(!list.setKey(2, "|http://a/1.pdf"));
        QCOMPARE(list.key(2), QStringLiteral("http://a/1.pdf"));
        // A successful setKey drops the old key from the index, so looking it up gives -1.
        QVERIFY(list.setKey(2, "http://b|http://a/1.pdf"));
        QCOMPARE(list.RowOfKey("http://b|http://a/1.pdf"), 2);
        QCOMPARE(list.RowOfKey("http://a/1.pdf"), -1);
    }

    // A row keeps its identity while others are removed, the list is sorted or shuffled, and
    // an identity is never handed to another row; keys and row numbers follow every change.
    void rowsKeepTheirIdentity() {
        DownloadList list;
        FillColumn(list, ColSize, {"3", "1", "2", "5", "4"});
        const RowId third = list.idOfRow(2);
        const RowId first = list.idOfRow(0);
        // Ids are nonzero because 0 is what idOfRow returns for a row past the end.
        QVERIFY(third != 0 && first != third);
        list.RemoveRowAt(0);
        QCOMPARE(list.rowOfId(first), -1);
        QCOMPARE(list.rowOfId(third), 1);
        QVERIFY(list.AddRow("http://h/0", "r0 again", "pdf", "/tmp/", {}));
        // The new row gets a fresh id, never the removed row's.
        QVERIFY(list.idOfRow(list.count() - 1) != first);
        list.SortByColumn(ColSize, Qt::AscendingOrder);
        // Sizes "1","2","5","4" plus the re-added row's empty size sort as "", "1", "2", "4", "5",
        // which puts the row with size "2" at row 2.
        QCOMPARE(Cell(list, list.rowOfId(third), ColSize), QStringLiteral("2"));
        QCOMPARE(list.key(list.rowOfId(third)), QStringLiteral("http://h/2"));
        QCOMPARE(list.RowOfKey("http://h/2"), list.rowOfId(third));
        // A permutation moves whole rows; anything else changes nothing.
        const QStringList before = Column(list, ColName);
        // A repeated index or a list of the wrong length is refused, and the order stays as
        // before.
        QVERIFY(!list.PermuteRows({0, 0, 1, 2, 3}));
        QVERIFY(!list.PermuteRows({0, 1}));
        QCOMPARE(Column(list, ColName), before);
        // The reversing permutation moves whole rows, and every key still maps to its new row.
        QVERIFY(list.PermuteRows({4, 3, 2, 1, 0}));
        QStringList reversed(before.rbegin(), before.rend());
        QCOMPARE(Column(list, ColName), reversed);
        for (int r = 0; r < list.count(); ++r) QCOMPARE(list.RowOfKey(list.key(r)), r);
        QCOMPARE(list.idOfRow(list.count()), RowId(0));
    }

    // Moving rows by removing and adding them again keeps the duplicate test exact.
    void removeThenAddKeepsKeysExact() {
        // Eight rounds move the first of four rows to the end, two full cycles; each removal must
        // free the key in the index and each re-add must claim it again.
        DownloadList list;
        FillColumn(list, ColSize, {"a", "b", "c", "d"});
        for (int i = 0; i < 8; ++i) {
            const DownloadListRow row = list.row(0);
            list.RemoveRowAt(0);
            QVERIFY(!list.ContainsKey(row.key));
            QVERIFY(list.AddRow(row.key, row.name, row.type, row.folder, row.tag));
            QVERIFY(!list.AddRow(row.key, "twice", "pdf", "/tmp/", {}));
        }
        QCOMPARE(list.count(), 4);
        for (int r = 0; r < list.count(); ++r) QCOMPARE(list.RowOfKey(list.key(r)), r);
    }

    // 选择url gives the text before the first bar, so a leading bar gives an empty address and a
    // trailing bar is ignored.
    void firstAddressOfKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("url");
        QTest::newRow("one") << "http://a/x.pdf"
                             << "http://a/x.pdf";
        QTest::newRow("three") << "http://a|http://b|http://c"
                               << "http://a";
        QTest::newRow("leading bar") << "|http://b"
                                     << "";
        QTest::newRow("trailing bar") << "http://a|"
                                      << "http://a";
    }
    void firstAddressOfKey() {
        QFETCH(QString, key);
        QFETCH(QString, url);
        QCOMPARE(选择url(key), url);
    }

    // The path is the folder (a separator is added when missing), then the name, then "." and the
    // type when a type is given. An empty folder gives an empty path, as does an empty name with
    // an empty type. A name or type that leads out of the folder also gives an empty path; an
    // empty name with a type still gives "/d/.pdf".
    void rowFilePath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("pdf") << "/d/"
                             << "paper"
                             << "pdf"
                             << "/d/paper.pdf";
        QTest::newRow("no type") << "/d/"
                                 << "paper"
                                 << ""
                                 << "/d/paper";
        QTest::newRow("folder without separator") << "/d"
                                                  << "paper"
                                                  << "pdf"
                                                  << "/d/paper.pdf";
        QTest::newRow("no name") << "/d/"
                                 << ""
                                 << "pdf"
                                 << "/d/.pdf";
        QTest::newRow("no folder") << ""
                                   << "paper"
                                   << "pdf"
                                   << "";
        QTest::newRow("nothing to name") << "/d/"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("name leaves folder") << "/d/"
                                            << "../x"
                                            << "pdf"
                                            << "";
        QTest::newRow("parent folder") << "/d/"
                                       << ".."
                                       << ""
                                       << "";
        QTest::newRow("type leaves folder") << "/d/"
                                            << "a"
                                            << "b/../../c"
                                            << "";
    }
    void rowFilePath() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, path);
        DownloadList list;
        list.AddRow("k", name, type, folder, {});
        QCOMPARE(list.RowFilePath(0), path);
    }

    // An empty list reports zero counts, counts no undownloaded rows, and 检测是否下载列表完毕 holds for it.
    void statisticsAndQueries() {
        DownloadList list;
        QCOMPARE(list.StatisticsLine(), QStringLiteral("总数:0 正在下载:0 等待:0 已完成:0 失败:0"));
        QCOMPARE(list.RowCountText(), QStringLiteral("0条"));
        QVERIFY(list.检测是否下载列表完毕());
        QCOMPARE(list.统计未下载项数目(), 0);

        for (int i = 0; i < 5; ++i) list.AddRow(QString::number(i), "n", "pdf", "/d/", {});
        list.setStatus(0, RowStatus::Downloading);
        list.setStatus(3, RowStatus::Completed);
        list.setStatus(4, RowStatus::Failed);
        SetCell(list, 3, ColPercent, "100%");
        SetCell(list, 4, ColSize, "下载失败");
        QCOMPARE(list.StatisticsLine(), QStringLiteral("总数:5 正在下载:1 等待:2 已完成:1 失败:1"));
        QCOMPARE(list.RowCountText(), QStringLiteral("5条"));
        // Rows 1 and 2 are still waiting and row 0 is downloading, so the list is not finished.
        QVERIFY(!list.检测是否下载列表完毕());
        // Counted by empty columns 2 to 4, whatever the status.
        QCOMPARE(list.统计未下载项数目(), 3);

        // Only the failed row survives, and the finished check holds again, so a failed row counts
        // as finished.
        list.RemoveRowsWhere(
            [](const DownloadListRow& r) { return r.status != RowStatus::Failed; });
        QCOMPARE(list.StatisticsLine(), QStringLiteral("总数:1 正在下载:0 等待:0 已完成:0 失败:1"));
        QVERIFY(list.检测是否下载列表完毕());
        list.Clear();
        QCOMPARE(list.counts().total(), 0);
    }

    // Four matching rows form two adjacent pairs around the one row with an empty percent cell;
    // all four are removed, and the survivor's key now maps to row 0.
    void removingAdjacentRows() {
        DownloadList list;
        FillColumn(list, ColPercent, {"x", "x", "", "x", "x"});
        QCOMPARE(list.RemoveRowsWhere(
                     [](const DownloadListRow& r) { return r.progress.percentText() == "x"; }),
                 4);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.RowOfKey("http://h/2"), 0);
    }

    // What each kind of progress shows in the size, received and percent cells: the texts the
    // transfers wrote before the row was typed, byte for byte.
    void progressCells_data() {
        // Received(250, 1000) shows "25%" and 150 of an announced 300 shows "50%". ServerWait(90)
        // shows 90 seconds as "1:30" in the size cell. An announced length of 0 puts "未知" in the
        // size cell, with no percent until withLengthFromReceived turns 150 received into a size
        // of 150 at "100%". The size and percent words replace only their own cell and keep the
        // received count.
        QTest::addColumn<RowProgress>("progress");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("received of a total") << RowProgress::Received(250, 1000)
                                              << QStringList{"1000", "250", "25%"};
        QTest::newRow("all received") << RowProgress::Received(999, 999)
                                       << QStringList{"999", "999", "100%"};
        QTest::newRow("done, decoded size apart") << RowProgress::Done(5000, 1200)
                                                   << QStringList{"5000", "1200", "100%"};
        QTest::newRow("cleared") << RowProgress::Cleared() << QStringList{"", "", ""};
        QTest::newRow("cleared with a word") << RowProgress::Cleared("无法创建文件夹")
                                              << QStringList{"", "", "无法创建文件夹"};
        QTest::newRow("on disk") << RowProgress::OnDisk(4096, "已存在，跳过")
                                  << QStringList{"4096", "4096", "已存在，跳过"};
        QTest::newRow("server wait") << RowProgress::ServerWait(90)
                                      << QStringList{"服务器要求等待 1:30", "", ""};
        QTest::newRow("begun, length announced") << RowProgress().withAnnouncedLength(300)
                                                  << QStringList{"300", "0", ""};
        QTest::newRow("begun, no length") << RowProgress().withAnnouncedLength(0)
                                           << QStringList{"未知", "0", ""};
        QTest::newRow("more bytes of a known length")
            << RowProgress().withAnnouncedLength(300).withReceived(150)
            << QStringList{"300", "150", "50%"};
        QTest::newRow("more bytes of no length")
            << RowProgress().withAnnouncedLength(0).withReceived(150)
            << QStringList{"未知", "150", ""};
        QTest::newRow("no length, ended") << RowProgress().withAnnouncedLength(0).withReceived(150)
                                                 .withLengthFromReceived()
                                          << QStringList{"150", "150", "100%"};
        QTest::newRow("failed keeps what came") << RowProgress::Received(10, 40).withSizeWord("下载失败")
                                                << QStringList{"下载失败", "10", "25%"};
        QTest::newRow("skipped keeps what came")
            << RowProgress::Received(10, 40).withPercentWord("大文件，跳过")
            << QStringList{"40", "10", "大文件，跳过"};
    }
    // The row counts as undownloaded only when all three cells are empty, as with Cleared().
    void progressCells() {
        QFETCH(RowProgress, progress);
        QFETCH(QStringList, cells);
        DownloadList list;
        QVERIFY(list.AddRow("k", "n", "pdf", "/d/", {}));
        list.setProgress(0, progress);
        QCOMPARE((QStringList{Cell(list, 0, ColSize), Cell(list, 0, ColReceived),
                              Cell(list, 0, ColPercent)}),
                 cells);
        QCOMPARE(list.统计未下载项数目(), cells.join(QString()).isEmpty() ? 1 : 0);
        // The texts read back as the same progress, as a kept list reads them.
        QCOMPARE(RowProgress::FromTexts(cells[0], cells[1], cells[2]).sizeText(), cells[0]);
        // Reading the three texts back must give a progress equal to the one set, so the mapping
        // loses nothing.
        QCOMPARE(RowProgress::FromTexts(cells[0], cells[1], cells[2]), progress);
    }

    // A change of progress is one signal over the three cells; no change, no signal.
    void progressChangesSignalOnce() {
        DownloadList list;
        QVERIFY(list.AddRow("k", "n", "pdf", "/d/", {}));
        // The spy records each dataChanged emission with its top-left and bottom-right indexes.
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        list.setProgress(0, RowProgress::Received(1, 4));
        QCOMPARE(changed.size(), 1);
        // One signal spans the size, received and percent cells.
        QCOMPARE(changed[0][0].toModelIndex(), list.index(0, ColSize));
        QCOMPARE(changed[0][1].toModelIndex(), list.index(0, ColPercent));
        // Setting the same progress again emits nothing, and neither does setName with the same
        // name.
        list.setProgress(0, RowProgress::Received(1, 4));
        QCOMPARE(changed.size(), 1);
        list.setName(0, "n");
        QCOMPARE(changed.size(), 1);
        list.setName(0, "m");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[1][0].toModelIndex(), list.index(0, ColName));
    }

    // The model has seven columns; only columns 2 to 4 are right-aligned, and no cell is editable.
    void headersAlignmentAndEditing() {
        DownloadList list;
        list.AddRow("k", "n", "pdf", "/d/", {});
        const QStringList headers = {"名称",   "类型",     "文件大小", "已下载数",
                                     "百分比", "保存路径", "B"};
        QCOMPARE(list.columnCount(), 7);
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(list.headerData(c, Qt::Horizontal).toString(), headers.at(c));
            const int align = list.data(list.index(0, c), Qt::TextAlignmentRole).toInt();
            QCOMPARE(bool(align & Qt::AlignRight), c >= 2 && c <= 4);
            QVERIFY(!(list.flags(list.index(0, c)) & Qt::ItemIsEditable));
        }
        // setData is refused and the name stays, since names change only through the list's own
        // setters.
        QVERIFY(!list.setData(list.index(0, 0), "renamed"));
        QCOMPARE(list.name(0), QStringLiteral("n"));
        // The name cell carries an icon in its decoration role.
        QVERIFY(!list.data(list.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    }

    // Each header click toggles the order; a new list starts ascending, so the first click
    // sorts descending.
    void sorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("ascending");
        // Empty sorts first, numbers by value so "9" comes before "10" before "100", and text that
        // is not a number comes last.
        QTest::newRow("size by number")
            << int(ColSize) << QStringList{"100", "9", "下载失败", "10", ""}
            << QStringList{"", "9", "10", "100", "下载失败"};
        // Grouped and zero-padded received cells read back as plain numbers, "1000" and "12", and
        // sort by value.
        QTest::newRow("received with grouping")
            << int(ColReceived) << QStringList{"1,000", "999", "0012"}
            << QStringList{"12", "999", "1000"};
        // Percents sort by number, with the word cells after them.
        QTest::newRow("percent") << int(ColPercent)
                                 << QStringList{"45%", "100%", "大文件，跳过", "5%", "不存在"}
                                 << QStringList{"5%", "45%", "100%", "不存在", "大文件，跳过"};
        // Names sort as text ignoring case, so "10" comes before "9" and "A" before "a2" before
        // "b".
        QTest::newRow("name as text, case ignored")
            << int(ColName) << QStringList{"b", "A", "a2", "10", "9"}
            << QStringList{"10", "9", "A", "a2", "b"};
    }
    // The first toggle sorts descending, so the column must read as the ascending list reversed.
    void sorting() {
        QFETCH(int, column);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, ascending);
        DownloadList list;
        FillColumn(list, column, cells);
        list.ToggleSortByColumn(column);
        QCOMPARE(list.sortOrder(), Qt::DescendingOrder);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(Column(list, column), descending);
        list.ToggleSortByColumn(column);
        QCOMPARE(list.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(Column(list, column), ascending);
    }

    // Row 0 with size "30" ends up at row 2, and its status, tag, key index entry and selection
    // move with it, while row 0 is no longer selected.
    void sortKeepsRowsWholeAndSelectionAttached() {
        DownloadList list;
        FillColumn(list, ColSize, {"30", "10", "20"});
        list.setStatus(0, RowStatus::Failed);
        list.setTag(0, "page-of-30");
        QItemSelectionModel selection(&list);
        selection.select(list.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.SortByColumn(ColSize, Qt::AscendingOrder);
        QCOMPARE(Cell(list, 2, ColSize), QStringLiteral("30"));
        QCOMPARE(list.status(2), RowStatus::Failed);
        QCOMPARE(list.tag(2), QStringLiteral("page-of-30"));
        QCOMPARE(list.RowOfKey("http://h/0"), 2);
        QVERIFY(selection.isRowSelected(2, {}));
        QVERIFY(!selection.isRowSelected(0, {}));
        // Rows added after a sort go to the end.
        list.AddRow("late", "late", "pdf", "/d/", {});
        SetCell(list, 3, ColSize, "1");
        QCOMPARE(Cell(list, 3, ColSize), QStringLiteral("1"));
    }
};

PELDORA_TEST_MAIN(DownloadListTest)
#include "tst_downloadlist.moc"
