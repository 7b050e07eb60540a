/*
 * Tests the list commands that act on a DownloadList: shuffling, removing rows, cancelling,
 * deleting downloaded files, opening files and folders, exporting names and replacing text in
 * addresses. Each test builds its own list, mostly with Fill, and a TestContext whose dialogs and
 * shell record every message, question and opened path and give out queued answers in order.
 * Commands that take a DownloadRunState are also run with its scheduler timer started or
 * downloadBusy set, to check that they refuse, change nothing and show one message. Snapshot and
 * Names turn rows into text so whole lists can be compared.
 */
#include "download/commands/DownloadListCommands.h"
#include "download/list/OwnFiles.h"
#include "download/list/DownloadList.h"
#include "download/schedule/DownloadRunState.h"
#include "support/DownloadCells.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    // A missing file reads as "<missing>", so it never equals an expected content, the empty one
    // included.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Rows "n0".."n<count-1>" with keys "http://h/<i>", tags, statuses in turn and every column set.
void Fill(DownloadList& list, int count, const QString& folder = QStringLiteral("/tmp/")) {
    // Row i gets statuses[i % 4]: n0 waiting, n1 completed, n2 failed, n3 downloading, n4 waiting
    // again; the row choices in the tests below rely on this cycle.
    const RowStatus statuses[4] = {RowStatus::Waiting, RowStatus::Completed, RowStatus::Failed,
                                   RowStatus::Downloading};
    for (int i = 0; i < count; ++i) {
        list.AddRow(QStringLiteral("http://h/%1").arg(i), QStringLiteral("n%1").arg(i),
                    QStringLiteral("pdf"), folder, QStringLiteral("http://ref/%1").arg(i));
        list.setStatus(i, statuses[i % 4]);
        // Size 1000+i and received i keep each row's cells distinct and non-empty, so a command
        // that clears them shows up.
        SetCell(list, i, ColSize, QString::number(1000 + i));
        SetCell(list, i, ColReceived, QString::number(i));
        SetCell(list, i, ColPercent, QStringLiteral("%1%").arg(i % 100));
    }
}

// Everything a row holds, its identity too, as one comparable text.
QString Snapshot(const DownloadList& list, int r) {
    const DownloadListRow& row = list.row(r);
    // Id, key, tag and status come first, so two rows with equal cells but a different identity
    // still give different texts.
    QStringList parts{QString::number(row.id), row.key, row.tag, QString::number(int(row.status))};
    for (int c = 0; c < kDownloadColumnCount; ++c) parts << DownloadList::CellText(row, c);
    // The unit separator character, which no cell holds, keeps neighbouring parts from running
    // together into the same text.
    return parts.join(u'\x1f');
}

QStringList Names(const DownloadList& list) {
    QStringList names;
    for (int r = 0; r < list.count(); ++r) names << Cell(list, r, ColName);
    return names;
}

} // namespace

class DownloadListCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void shuffleKeepsEveryRowWhole() {
        TestContext t;
        DownloadList list;
        DownloadRunState state;
        Fill(list, 50);
        QSet<QString> before;
        // Rows are compared whole: a shuffle may move them but must not mix the cells of one row
        // with another's.
        for (int r = 0; r < list.count(); ++r) before << Snapshot(list, r);
        QVERIFY(随机排序列表(list, state, t.dialogs));
        QSet<QString> after;
        for (int r = 0; r < list.count(); ++r) after << Snapshot(list, r);
        QCOMPARE(after, before);
        QCOMPARE(list.count(), 50);
        // The key index follows the rows.
        for (int r = 0; r < list.count(); ++r) QCOMPARE(list.RowOfKey(list.key(r)), r);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("随机排序完成！"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Information);
    }

    void shuffleOrder() {
        // Drawing always the last row left reverses the list; the first rows move first.
        QCOMPARE(ShuffleOrder(4, [](int n) { return n - 1; }), (std::vector<int>{3, 2, 1, 0}));
        QCOMPARE(ShuffleOrder(4, [](int) { return 0; }), (std::vector<int>{0, 3, 2, 1}));
        QVERIFY(ShuffleOrder(0).empty());
        // Past 10,000 rounds the rows never drawn stay at the start, in their order.
        const std::vector<int> order = ShuffleOrder(10003, [](int n) { return n - 1; });
        QCOMPARE(int(order.size()), 10003);
        QCOMPARE(order[0], 0);
        QCOMPARE(order[1], 1);
        QCOMPARE(order[2], 2);
        QCOMPARE(order[3], 10002);
    }

    void shuffleEmptyAndRefused() {
        TestContext t;
        DownloadList list;
        DownloadRunState state;
        // An empty list still counts as shuffled and shows the completion message.
        QVERIFY(随机排序列表(list, state, t.dialogs));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{QStringLiteral("随机排序完成！")});

        Fill(list, 5);
        const QStringList names = Names(list);
        state.schedulerTimer()->start();
        t.dialogs.messages.clear();
        // The draw function is passed so that a refused shuffle would show as a changed order had
        // it run.
        QVERIFY(!随机排序列表(list, state, t.dialogs, [](int) { return 0; }));
        QCOMPARE(Names(list), names);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("停止下载以后，才能执行此操作！"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Information);
    }

    void removals_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("left");
        // Rows n0..n7: waiting, completed, failed, downloading, in turn; n1, n2 and n5 selected.
        QTest::newRow("selected") << 0 << QStringList{"n0", "n3", "n4", "n6", "n7"};
        QTest::newRow("failed") << 1 << QStringList{"n0", "n1", "n3", "n4", "n5", "n7"};
        QTest::newRow("completed") << 2 << QStringList{"n0", "n2", "n3", "n4", "n6", "n7"};
    }
    void removals() {
        QFETCH(int, command);
        QFETCH(QStringList, left);
        TestContext t;
        DownloadList list;
        DownloadRunState state;
        Fill(list, 8);
        // Neighbouring matches are all removed: n1 and n2 are selected side by side.
        const QList<int> selected{5, 1, 2, 2};
        const auto run = [&] {
            switch (command) {
            case 0:
                return 清除选中项(list, state, t.dialogs, selected);
            case 1:
                return 清除全部出错项(list, state, t.dialogs);
            default:
                return 清除完成项(list, state, t.dialogs);
            }
        };
        // Each command returns the number of rows removed: 3 for the selection, 2 for the failed
        // rows n2 and n6, 2 for the completed rows n1 and n5.
        QCOMPARE(run(), 8 - int(left.size()));
        QCOMPARE(Names(list), left);
        // The count text follows the list, for example "5条" after three of eight rows go.
        QCOMPARE(list.RowCountText(), QString::number(left.size()) + u'条');
        QVERIFY(t.dialogs.messages.isEmpty());

        // Refused while downloading: nothing changes.
        state.schedulerTimer()->start();
        // While downloading each command returns -1 instead of a count, shows kBusyGuardMessage
        // and keeps the remaining rows.
        QCOMPARE(run(), -1);
        QCOMPARE(Names(list), left);
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kBusyGuardMessage});
    }

    void clearAllAsksFirst() {
        TestContext t;
        DownloadList list;
        DownloadRunState state;
        Fill(list, 3);
        // The two questions are answered in order: No for the first call, Yes for the second.
        t.dialogs.messageAnswers = {MessageAnswer::No, MessageAnswer::Yes};
        // Declined: nothing is removed, 0 is returned and the three rows stay; the question has
        // Yes/No buttons and the question icon.
        QCOMPARE(清空(list, state, t.dialogs), 0);
        QCOMPARE(list.count(), 3);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("您确定要清空列表的所有信息吗？"));
        QCOMPARE(t.dialogs.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Question);
        QCOMPARE(清空(list, state, t.dialogs), 3);
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.RowCountText(), QStringLiteral("0条"));
    }

    void deleteFiles() {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString folder = dir.path() + u'/';
        DownloadList list;
        const auto add = [&](const QString& name, const QString& type, RowStatus status) {
            list.AddRow(QStringLiteral("http://h/") + name + type, name, type, folder, QString());
            const int r = list.count() - 1;
            list.setStatus(r, status);
            // Each row gets "9" in size, received and percent, so a cleared row shows by those
            // cells going empty.
            for (int c : {ColSize, ColReceived, ColPercent}) SetCell(list, r, c, QStringLiteral("9"));
            return r;
        };
        const int failed = add("f", "pdf", RowStatus::Failed);
        const int page = add("p", "HTML", RowStatus::Completed);
        const int waitingPage = add("w", "htm", RowStatus::Waiting);
        const int done = add("d", "pdf", RowStatus::Completed);
        const int linked = add("link", "pdf", RowStatus::Failed);
        const int noType = add("bare", "", RowStatus::Failed);
        // Every row but "link" gets a one-byte file named from its name and type; "bare" has no
        // type and so no extension.
        for (const char* file : {"f.pdf", "p.HTML", "w.htm", "d.pdf", "bare"}) Write(folder + file, "x");
        // As downloads left them: each is its row's own file.
        for (int r : {failed, page, waitingPage, done, noType})
            RecordWrittenFile(list, r, list.RowFilePath(r));
        Write(outside.path() + "/precious.pdf", "keep");
        // link.pdf is a symbolic link to a file outside the folder and is never recorded as a
        // row's written file.
        QVERIFY(QFile::link(outside.path() + "/precious.pdf", folder + "link.pdf"));

        // All three failed rows, f, link and bare, are counted and their size, received and
        // percent cells cleared, but only the files recorded as their own are removed, and their
        // status stays failed.
        QCOMPARE(删除出错项(list), 3);
        QVERIFY(!QFile::exists(folder + "f.pdf"));
        QVERIFY(!QFile::exists(folder + "bare"));
        // A link is nobody's download: it stays, and so does what it points at.
        QVERIFY(QFileInfo(folder + "link.pdf").isSymLink());
        QCOMPARE(Read(outside.path() + "/precious.pdf"), QByteArray("keep"));
        QCOMPARE(list.status(failed), RowStatus::Failed);
        QVERIFY(Cell(list, linked, ColSize).isEmpty() && Cell(list, noType, ColPercent).isEmpty());
        QCOMPARE(Cell(list, page, ColSize), QStringLiteral("9"));

        // Only the completed p.HTML row counts, so the upper-case type matches; the waiting w.htm
        // row and the pdf rows keep file and cells.
        QCOMPARE(删除网页类型文件项(list), 1);
        QVERIFY(!QFile::exists(folder + "p.HTML"));
        QVERIFY(QFile::exists(folder + "w.htm"));
        QVERIFY(QFile::exists(folder + "d.pdf"));
        QVERIFY(Cell(list, page, ColReceived).isEmpty());
        QCOMPARE(Cell(list, waitingPage, ColSize), QStringLiteral("9"));
        QCOMPARE(Cell(list, done, ColSize), QStringLiteral("9"));
        // Deleting files never removes rows: all six stay.
        QCOMPARE(list.count(), 6);
    }

    void deletionNeverLeavesTheFolder() {
        QTemporaryDir dir;
        // Rows save into a "rows" subfolder, so its parent can hold a file that a name with ".."
        // could reach.
        const QString folder = dir.path() + QStringLiteral("/rows/");
        QVERIFY(QDir().mkpath(folder));
        Write(dir.path() + "/victim.pdf", "keep");
        QVERIFY(QDir().mkpath(folder + "sub"));
        DownloadList list;
        // Names that would reach the parent folder or a folder itself.
        list.AddRow("http://h/1", "../victim", "pdf", folder, QString());
        list.AddRow("http://h/2", "..", "", folder, QString());
        list.AddRow("http://h/3", "sub", "", folder, QString());
        for (int r = 0; r < 3; ++r) list.setStatus(r, RowStatus::Failed);
        // The deletion must touch neither victim.pdf in the parent folder nor the folder named by
        // "sub", whatever it returns.
        删除出错项(list);
        QCOMPARE(Read(dir.path() + "/victim.pdf"), QByteArray("keep"));
        QVERIFY(QFileInfo(folder + "sub").isDir());
    }

    void cancelSelectedWaiting() {
        TestContext t;
        DownloadList list;
        DownloadRunState state;
        Fill(list, 8); // n0 and n4 wait
        // With downloadBusy set the command refuses with -1 and a critical message, and row 0
        // stays waiting.
        state.downloadBusy = true;
        QCOMPARE(取消下载选中项(list, state, t.dialogs, {0, 1, 4}), -1);
        QCOMPARE(list.status(0), RowStatus::Waiting);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("停止下载后方可设置！"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Critical);

        state.downloadBusy = false;
        // Of rows 0, 1 and 3 only row 0 waits, so one row is cancelled and marked failed;
        // completed and downloading rows keep their status.
        QCOMPARE(取消下载选中项(list, state, t.dialogs, {0, 1, 3}), 1);
        QCOMPARE(list.status(0), RowStatus::Failed);
        QCOMPARE(list.status(1), RowStatus::Completed);
        QCOMPARE(list.status(3), RowStatus::Downloading);
        QCOMPARE(list.status(4), RowStatus::Waiting); // not selected
    }

    void openCommands() {
        TestContext t;
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        DownloadList list;
        list.AddRow("http://h/a", "exact", "txt", folder, QString());
        list.AddRow("http://h/b", "big", "txt", folder, QString());
        list.AddRow("http://h/c", "gone", "pdf", folder, QString());
        list.AddRow("http://h/d", "x", "pdf", folder + "nofolder/", QString());
        // Exactly 2097152 bytes, 2 MiB, is still opened in the editor; one byte more is refused
        // with a message.
        Write(folder + "exact.txt", QByteArray(2097152, 'a'));
        Write(folder + "big.txt", QByteArray(2097153, 'a'));

        用记事本打开文件(list, 0, t.shell, t.dialogs);
        用记事本打开文件(list, 1, t.shell, t.dialogs);
        用记事本打开文件(list, 2, t.shell, t.dialogs);
        // Row -1 opens nothing and shows no message, so the four calls give one opened path and
        // two messages.
        用记事本打开文件(list, -1, t.shell, t.dialogs);
        // The shell records each request as a kind prefix and a path: editor, file, select or
        // folder.
        QCOMPARE(t.shell.opened, QStringList{"editor:" + folder + "exact.txt"});
        QCOMPARE(t.dialogs.messageTexts(),
                 (QStringList{"该文件太大，超过了2M，不便于用记事本打开！", "该文件不存在！"}));
        for (const ShownMessage& m : t.dialogs.messages) QCOMPARE(m.icon, MessageIcon::Critical);

        t.shell.opened.clear();
        t.dialogs.messages.clear();
        打开下载文件(list, 0, t.shell, t.dialogs);
        打开下载文件(list, 2, t.shell, t.dialogs);
        QCOMPARE(t.shell.opened, QStringList{"file:" + folder + "exact.txt"});
        QCOMPARE(t.dialogs.messageTexts(), QStringList{"该文件不存在！"});

        t.shell.opened.clear();
        t.dialogs.messages.clear();
        打开文件所在文件夹(list, 0, t.shell, t.dialogs); // the file selected
        // Row 2's file was never written, so its folder opens instead; row 3's folder does not
        // exist and gives a message.
        打开文件所在文件夹(list, 2, t.shell, t.dialogs); // no file: the folder
        打开文件所在文件夹(list, 3, t.shell, t.dialogs); // no folder
        // The shell now reports failure: the request is still recorded, and the command shows a
        // failure message.
        t.shell.answer = false;
        打开文件所在文件夹(list, 0, t.shell, t.dialogs);
        QCOMPARE(t.shell.opened, (QStringList{"select:" + folder + "exact.txt", "folder:" + folder,
                                              "select:" + folder + "exact.txt"}));
        QCOMPARE(t.dialogs.messageTexts(), (QStringList{"文件夹不存在！", "打开失败！"}));
    }

    void exportNames() {
        TestContext t;
        QTemporaryDir dir;
        DownloadList list;
        // An empty list returns false before any file dialog, so no queued answer is used.
        QVERIFY(!导出名称(list, false, t.dialogs)); // empty list: no dialog
        QVERIFY(t.dialogs.fileAnswers.empty());
        Fill(list, 4); // n1 completed
        SetCell(list, 2, ColName, QStringLiteral("论文 é"));
        const QString path = dir.path() + "/names.txt";
        // File dialog answers are taken in order: the first export, the second, then an empty name
        // that cancels without a message.
        t.dialogs.fileAnswers = {path, dir.path() + "/open.txt", QString()};
        QVERIFY(导出名称(list, false, t.dialogs));
        // Names are written as UTF-8, one per line with CRLF endings, the non-ASCII name included.
        QCOMPARE(Read(path), QString("n0\r\nn1\r\n论文 é\r\nn3\r\n").toUtf8());
        // With true, completed rows are left out: n1 is missing from open.txt.
        QVERIFY(导出名称(list, true, t.dialogs));
        QCOMPARE(Read(dir.path() + "/open.txt"), QString("n0\r\n论文 é\r\nn3\r\n").toUtf8());
        QVERIFY(!导出名称(list, false, t.dialogs)); // no name chosen
        QVERIFY(t.dialogs.messages.isEmpty());

        // A file that cannot be written shows why.
        t.dialogs.fileAnswers = {dir.path() + "/no/such/folder/x.txt"};
        // A path in a folder that does not exist cannot be opened, so the export fails with one
        // critical message giving a reason.
        QVERIFY(!导出名称(list, false, t.dialogs));
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Critical);
        QVERIFY(!t.dialogs.messages[0].text.isEmpty());
    }

    void batchReplace() {
        TestContext t;
        DownloadList list;
        // Matching ignores case: OLD, old and Old all become New, in each address of a "|"-joined
        // key and in the tag.
        list.AddRow("http://OLD.org/1|http://old.org/m", "a", "pdf", "/f/", "http://Old.org/page");
        list.AddRow("http://x.org/2", "b", "pdf", "/f/", "http://old.org/ref");
        QVERIFY(批量替换网址(list, "old", "New", t.dialogs));
        QCOMPARE(list.key(0), QStringLiteral("http://New.org/1|http://New.org/m"));
        QCOMPARE(list.tag(0), QStringLiteral("http://New.org/page"));
        QCOMPARE(list.key(1), QStringLiteral("http://x.org/2"));
        QCOMPARE(list.tag(1), QStringLiteral("http://New.org/ref"));
        // The key index is rebuilt, so the new key finds row 0.
        QCOMPARE(list.RowOfKey("http://New.org/1|http://New.org/m"), 0);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("全部网址替换完成！"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Information);

        // Blanks only: refused, nothing changes.
        t.dialogs.messages.clear();
        // A search of blanks only is refused with a critical message, and the keys stay as they
        // were.
        QVERIFY(!批量替换网址(list, "   ", "z", t.dialogs));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{"请输入字符串！"});
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Critical);
        QCOMPARE(list.key(1), QStringLiteral("http://x.org/2"));
    }

    void batchReplaceKeepsRowsWhoseKeysWouldClash() {
        TestContext t;
        DownloadList list;
        list.AddRow("http://a/1.pdf", "first", "pdf", "/f/", "t1");
        list.AddRow("http://b/1.pdf", "second", "pdf", "/f/", "t2");
        list.AddRow("http://c/1.pdf", "third", "pdf", "/f/", "t3");
        list.AddRow("http://b/2.pdf", "fourth", "pdf", "/f/", "t4");
        // a/1 would become b/1, which the second row holds: the first row keeps its key.
        const UrlReplaceResult r = ReplaceInAddresses(list, "http://a/", "http://b/", true);
        QCOMPARE(r.changedKeys, 0);
        QCOMPARE(r.keptKeys, QStringList{"first"});
        // A key given up by one row can be taken by another in the same replacement.
        const UrlReplaceResult r2 = ReplaceInAddresses(list, "/1.pdf", "/2.pdf", true);
        QCOMPARE(list.count(), 4);
        QSet<QString> keys;
        for (int i = 0; i < list.count(); ++i) keys << list.key(i);
        // Four distinct keys after the replacement show no two rows were left sharing one; of the
        // three keys holding "/1.pdf", each is either changed or kept.
        QCOMPARE(keys.size(), 4);
        QCOMPARE(r2.changedKeys + r2.keptKeys.size(), 3);
        QVERIFY(r2.keptKeys.contains("second")); // b/2 is held by "fourth"

        // An empty key is never taken.
        const UrlReplaceResult r3 = ReplaceInAddresses(list, list.key(3), "", true);
        QCOMPARE(r3.keptKeys, QStringList{"fourth"});
        QVERIFY(!list.key(3).isEmpty());

        // The message names the rows left as they were.
        QVERIFY(ReplaceDoneMessage(r).startsWith("全部网址替换完成！"));
        QVERIFY(ReplaceDoneMessage(r).contains("first"));
    }

    void batchReplaceAsksBeforeSplittingKeys() {
        TestContext t;
        DownloadList list;
        list.AddRow("http://h/a.pdf", "a", "pdf", "/f/", QString());
        list.AddRow("http://h/b.pdf|http://m/b.pdf", "b", "pdf", "/f/", QString());
        t.dialogs.messageAnswers = {MessageAnswer::No};
        // The replacement adds a "|" and so a second address to keys; the user is asked first, and
        // No leaves every key unchanged and returns false.
        QVERIFY(!批量替换网址(list, ".pdf", ".pdf|http://mirror/x", t.dialogs));
        QCOMPARE(list.key(0), QStringLiteral("http://h/a.pdf"));
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].buttons, MessageButtons::YesNo);
        QVERIFY(t.dialogs.messages[0].text.contains("2"));

        t.dialogs.messageAnswers = {MessageAnswer::Yes};
        QVERIFY(批量替换网址(list, ".pdf", ".pdf|http://mirror/x", t.dialogs));
        QCOMPARE(list.key(0), QStringLiteral("http://h/a.pdf|http://mirror/x"));
        // 选择url gives a key's first address, and after the split it is still the old one.
        QCOMPARE(选择url(list.key(0)), QStringLiteral("http://h/a.pdf"));

        // A "|" that does not add addresses asks nothing.
        t.dialogs.messages.clear();
        // Search and replacement each hold one "|", so no key gains an address and nothing is
        // asked.
        QVERIFY(批量替换网址(list, "|http://mirror/x", "|http://m2/x", t.dialogs));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{"全部网址替换完成！"});
    }
};

PELDORA_TEST_MAIN(DownloadListCommandsTest)
#include "tst_downloadlistcommands.moc"
