/*
 * Tests the save-folder dialog and the history file behind it: reading the history into a list,
 * writing it back, and what OK, cancel and the browse button change in the program state, the
 * settings and the file. Each test builds a TestContext and afterwards reads its temporary folder,
 * data folder, settings and recorded dialog traffic (messages, folder answers and browse starts).
 * Test data writes "@" for the temporary folder, and At() puts that folder in its place. Dialogs
 * are opened the way callers open them and delete themselves when closed, so tests hold them in
 * QPointer and wait until it becomes null.
 */
#include "context/SaveLocation.h"
#include "context/SettingsStore.h"
#include "context/ui/SaveLocationDialog.h"
#include "common/DefaultFolders.h"
#include "support/ui/UiTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// Test data names folders below the test's temporary folder as "@/...".
QString At(const TestContext& t, QString text) { return text.replace(u'@', t.dir()); }
// List form of At(): each entry is rewritten and the order is kept.
QStringList At(const TestContext& t, const QStringList& list) {
    QStringList out;
    for (const QString& s : list) out << At(t, s);
    return out;
}

// The history file sits in the context's data folder, so tests that point dataFolder elsewhere
// move the history path with it.
QString HistoryPath(TestContext& t) { return t.ctx().dataFolder + QStringLiteral("/SaveList.dat"); }

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // If the file cannot be opened, QVERIFY fails the running test and returns; the write itself
    // is not checked.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

QByteArray Lines(const QStringList& lines) {
    QByteArray out;
    // Every line ends in CR LF, the last one too, which is the form SaveComboToFile writes.
    for (const QString& l : lines) out += l.toUtf8() + "\r\n";
    return out;
}

// Numbered("/f", 3) gives /f1, /f2, /f3; from shifts the start, so Numbered("/f", 99, 2) runs from
// /f2 to /f100.
QStringList Numbered(const QString& stem, int count, int from = 1) {
    QStringList out;
    for (int i = from; i < from + count; ++i) out << stem + QString::number(i);
    return out;
}

QStringList Items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// Bytes no text editor writes: NULs, control bytes, invalid UTF-8, a few line breaks.
QByteArray Garbage() {
    QByteArray out;
    for (int i = 0; i < 4096; ++i) out += char((i * 7919 + 13) % 256);
    return out;
}

// The dialog as its callers create it; it deletes itself when it closes.
QPointer<SaveLocationDialog> Open(TestContext& t) {
    // The QPointer becomes null once the dialog deletes itself after closing, and the tests wait
    // for that with QTRY_VERIFY.
    QPointer<SaveLocationDialog> d = new SaveLocationDialog(t.ctx());
    d->show();
    return d;
}

} // namespace

class SaveLocationTest : public QObject {
    Q_OBJECT
private slots:
    // Each check runs once per naming option, so each radio button is seen checked in turn.
    void loadShowsStateAndHistory_data() {
        QTest::addColumn<bool>("originalName");
        QTest::newRow("article title") << false;
        QTest::newRow("server name") << true;
    }
    void loadShowsStateAndHistory() {
        QFETCH(bool, originalName);
        TestContext t;
        t.ctx().state.useOriginalName = originalName;
        t.ctx().state.saveFolder = At(t, "@/papers/");
        t.ctx().state.saveDialogCancelled = false;
        // The history holds a blank line, an entry padded with spaces and a duplicate of /a/One
        // that differs only in letter case. The expected list drops the blank, trims the spaces
        // and keeps the first spelling, in file order.
        WriteBytes(HistoryPath(t), "/a/One\r\n\r\n  /a/two  \r\n/A/ONE\n/a/Three");

        QPointer<SaveLocationDialog> d = Open(t);
        QCOMPARE(d->objectName(), QStringLiteral("fSeleFileSavePath"));
        QCOMPARE(d->windowTitle(), QStringLiteral("选择下载保存路径－Quenvar软件"));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!d->windowIcon().isNull());
        QCOMPARE(d->option1()->isChecked(), originalName);
        QCOMPARE(d->option2()->isChecked(), !originalName);
        QCOMPARE(Items(d->combo1()), QStringList({"/a/One", "/a/two", "/a/Three"}));
        // The edit text shows the folder from the state, even though that folder is not in the
        // history list.
        QCOMPARE(d->combo1()->currentText(), At(t, "@/papers/"));
        // Showing the dialog marks it as cancelled at once; only a successful OK clears the flag.
        QVERIFY(t.ctx().state.saveDialogCancelled);
        QCOMPARE(d->command1()->text(), QStringLiteral("..."));
        QCOMPARE(d->command2()->text(), QStringLiteral("确定"));
        QCOMPARE(d->command3()->text(), QStringLiteral("取消"));
        d->close();
        QTRY_VERIFY(d.isNull());
    }

    // LoadComboFromFile on its own: "keep" is what the list held before.
    void historyFileReading_data() {
        QTest::addColumn<QByteArray>("content"); // "<dir>": a folder of that name, "<none>": missing
        QTest::addColumn<QStringList>("expected");
        const QStringList keep{"keep"};
        QTest::newRow("missing") << QByteArray("<none>") << keep;
        QTest::newRow("a folder, not a file") << QByteArray("<dir>") << keep;
        QTest::newRow("binary garbage") << Garbage() << keep;
        // The explicit length of 10 keeps the embedded NUL, which would otherwise end the literal.
        QTest::newRow("one NUL in a line") << QByteArray("/a\r\n/b\0c\r\n", 10) << keep;
        // A single 64 KiB line rejects the whole file, even though the /a before it is valid.
        QTest::newRow("a line no folder needs")
            << QByteArray("/a\r\n") + QByteArray(64 * 1024, 'x') + "\r\n" << keep;
        // An empty file or a lone line break is a valid empty history and replaces the list.
        QTest::newRow("empty history") << QByteArray("\r\n") << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList();
        // Duplicates are compared without letter case, and the first spelling wins.
        QTest::newRow("case duplicates") << QByteArray("D:/A\r\nd:/a\r\n") << QStringList{"D:/A"};
        QTest::newRow("LF and a last line without end")
            << QByteArray("/x\n/y\r\n/z") << QStringList{"/x", "/y", "/z"};
        QTest::newRow("UTF-8 names")
            << QString("/论文/日本\r\n/论文/日本\r\n").toUtf8() << QStringList{"/论文/日本"};
        // Reading stops after 100 entries, so later lines never reach the list.
        QTest::newRow("150 folders") << Lines(Numbered("/f", 150)) << Numbered("/f", 100);
        QTest::newRow("10,000 folders") << Lines(Numbered("/f", 10000)) << Numbered("/f", 100);
        // Duplicates count towards the 100 lines read.
        QTest::newRow("10,000 copies then new ones")
            << Lines(QStringList(10000, "/same") + Numbered("/f", 5)) << QStringList{"/same"};
        // Blank lines are skipped without being counted, so 5000 of them still leave room for 100
        // folders.
        QTest::newRow("blank lines do not count")
            << Lines(QStringList(5000, "  ") + Numbered("/f", 120)) << Numbered("/f", 100);
        // Bytes past the 100th entry are never read, so garbage there does not reject the file.
        QTest::newRow("garbage after the 100th entry")
            << Lines(Numbered("/f", 100)) + Garbage() << Numbered("/f", 100);
        // A sequence cut off at a line end is no text either, not an empty line.
        QTest::newRow("one garbage byte") << QByteArray("\xC3") << keep;
        QTest::newRow("sequence cut at a line end") << QByteArray("/a\r\n/b\xE4\xB8\r\n") << keep;
        // The longest line a folder may take is the same with either line end.
        const QByteArray longest = "/" + QByteArray(32 * 1024 - 1, 'x');
        // The longest line is 32 * 1024 bytes, the slash plus 32767 x's; the line end is not
        // counted against it.
        QTest::newRow("longest line, CR LF") << longest + "\r\n" << QStringList{longest};
        QTest::newRow("longest line, LF") << longest + "\n" << QStringList{longest};
        // One more byte rejects the whole file, whichever line end follows.
        QTest::newRow("one byte longer, CR LF") << longest + "x\r\n" << keep;
        QTest::newRow("one byte longer, LF") << longest + "x\n" << keep;
        // A byte-order mark is invisible: it goes with the spaces around an entry.
        QTest::newRow("BOM after spaces")
            << QByteArray("  \xEF\xBB\xBF/a\r\n\xEF\xBB\xBF/b\r\n/A\r\n") << QStringList{"/a", "/b"};
    }
    void historyFileReading() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        TestContext t;
        const QString path = HistoryPath(t);
        // "<dir>" makes SaveList.dat a folder, so opening it as a file fails.
        if (content == "<dir>")
            QVERIFY(QDir().mkpath(path));
        else if (content != "<none>")
            WriteBytes(path, content);
        // Starting from {"keep"} shows whether a rejected file leaves the list untouched.
        QStringList list{"keep"};
        QElapsedTimer timer;
        timer.start();
        LoadComboFromFile(list, path);
        QCOMPARE(list, expected);
        // Every row, the 10,000-line ones included, has to load in under 2 seconds.
        QVERIFY(timer.elapsed() < 2000);
    }

    // What was read, written back and read again is the same list.
    void historyRoundTrip_data() {
        QTest::addColumn<QByteArray>("content");
        // On the first read the spaces, the byte-order marks and the duplicate /a all vanish, so
        // the second read has to agree with the first.
        QTest::newRow("BOM after spaces") << QByteArray("  \xEF\xBB\xBF/a\r\n/a\r\n");
        QTest::newRow("BOM at the start") << QByteArray("\xEF\xBB\xBF/a\r\n/b");
        QTest::newRow("BOMs and spaces") << QByteArray(" \xEF\xBB\xBF \xEF\xBB\xBF/a \r\n");
    }
    void historyRoundTrip() {
        QFETCH(QByteArray, content);
        TestContext t;
        const QString path = HistoryPath(t);
        WriteBytes(path, content);
        QStringList first;
        LoadComboFromFile(first, path);
        QVERIFY(!first.isEmpty());
        // Writing back what was read must not bring back byte-order marks, blanks or duplicates,
        // or the second read would differ.
        SaveComboToFile(first, path);
        QStringList second;
        LoadComboFromFile(second, path);
        QCOMPARE(second, first);
    }

    void historyFileWriting() {
        TestContext t;
        const QString path = HistoryPath(t);
        SaveComboToFile({"/a", "/论文"}, path);
        // Entries are written as UTF-8, each followed by CR LF.
        QCOMPARE(ReadBytes(path), QString("/a\r\n/论文\r\n").toUtf8());
        SaveComboToFile({}, path);
        // An empty list still writes one line break, which reads back as an empty history.
        QCOMPARE(ReadBytes(path), QByteArray("\r\n"));
        // A path that cannot be a file: nothing happens, nothing is thrown or shown.
        QVERIFY(QDir().mkpath(path + "x"));
        // The target is a folder; the call returns and the folder stays as it is.
        SaveComboToFile({"/a"}, path + "x");
        QVERIFY(QFileInfo(path + "x").isDir());
        // A file inside a missing folder is not created, and neither is the folder.
        SaveComboToFile({"/a"}, t.dir() + "/missing/SaveList.dat");
        QVERIFY(!QFile::exists(t.dir() + "/missing"));
        // None of these failures shows a message.
        QVERIFY(t.dialogs.messages.isEmpty());
    }

    // A history file the program may write in a folder that takes no new files.
    void historyInReadOnlyFolderIsRewrittenInPlace() {
        TestContext t;
        const QString path = HistoryPath(t);
        WriteBytes(path, "/old\r\n");
        const QString folder = t.ctx().dataFolder;
        // With only owner read and execute, no new file can be made in the folder, so the new
        // content can only arrive by rewriting the existing file.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Probes whether the permission really stops this user; for some users, such as root on
        // Unix, it does not, and the test is then skipped.
        const bool blocked = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
        QFile::remove(folder + "/probe");
        if (blocked) SaveComboToFile({"/new"}, path);
        // Write permission is restored before the skip or the compare, so the temporary folder can
        // still be removed afterwards.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        if (!blocked) QSKIP("permissions do not bind this user");
        QCOMPARE(ReadBytes(path), QByteArray("/new\r\n"));
    }

    // OK with a usable folder: state, setting and history file, then the dialog closes.
    void okStoresFolderAndRewritesHistory_data() {
        QTest::addColumn<QByteArray>("history"); // "<none>": no file yet
        QTest::addColumn<QString>("typed");      // empty: leave the folder the dialog shows
        QTest::addColumn<bool>("option1");
        QTest::addColumn<QString>("saveFolder");
        QTest::addColumn<QStringList>("written");

        const QString def = DefaultSaveFolder();
        // DefaultSaveFolder() ends in a separator, while history lines hold folders without the
        // trailing one.
        const QString defNoSep = def.left(def.size() - 1);
        QTest::newRow("first run") << QByteArray("<none>") << QString() << false << def
                                   << QStringList{defNoSep};
        // Clicking option1 sets useOriginalName; the stored folder gains a trailing separator, but
        // the history line does not.
        QTest::newRow("typed without separator, server names")
            << QByteArray("/old\r\n") << "@/new/deep" << true << "@/new/deep/"
            << QStringList{"/old", "@/new/deep"};
        // The folder typed, not its parent: a doubled separator counts as one.
        QTest::newRow("typed with a doubled separator")
            << QByteArray("/old\r\n") << "@/u//papers/" << false << "@/u/papers/"
            << QStringList{"/old", "@/u/papers"};
        QTest::newRow("typed with separator")
            << QByteArray("/old\r\n") << "@/new/" << false << "@/new/"
            << QStringList{"/old", "@/new"};
        // An entry already listed is neither moved nor merged; OK appends the folder again.
        QTest::newRow("already listed is appended again")
            << QByteArray("/old\r\n@/new\r\n") << "@/new" << false << "@/new/"
            << QStringList{"/old", "@/new", "@/new"};
        // A history that fails to load counts as empty, so the file is rewritten with only the new
        // folder.
        QTest::newRow("garbage history is replaced")
            << Garbage() << "@/new" << false << "@/new/" << QStringList{"@/new"};
        QTest::newRow("empty history")
            << QByteArray("\r\n") << "@/new" << false << "@/new/" << QStringList{"@/new"};
        // On a full list the newest folder must survive the next reading.
        QTest::newRow("full history drops the oldest")
            << Lines(Numbered("/f", 100)) << "@/new" << false << "@/new/"
            << Numbered("/f", 99, 2) + QStringList{"@/new"};
        // Here nothing is dropped and 101 lines are written, because the folder is already within
        // the first 100 lines and the next reading still finds it.
        QTest::newRow("full history, folder already listed")
            << Lines(Numbered("/f", 99) + QStringList{"@/new"}) << "@/new" << false << "@/new/"
            << Numbered("/f", 99) + QStringList{"@/new", "@/new"};
    }
    void okStoresFolderAndRewritesHistory() {
        QFETCH(QByteArray, history);
        QFETCH(QString, typed);
        QFETCH(bool, option1);
        QFETCH(QString, saveFolder);
        QFETCH(QStringList, written);
        TestContext t;
        // Lines of the history name folders of this test as "@/...".
        history.replace('@', t.dir().toUtf8());
        if (history != "<none>") WriteBytes(HistoryPath(t), history);
        t.ctx().state.saveFolder = DefaultSaveFolder();
        // The state points at the default folder, which is deleted first so that OK has to create
        // it; the first-run row then checks that it exists.
        QDir(DefaultSaveFolder()).removeRecursively();

        QPointer<SaveLocationDialog> d = Open(t);
        if (!typed.isEmpty()) d->combo1()->setEditText(At(t, typed));
        if (option1) d->option1()->click();
        int accepted = 0;
        // Counting the accepted signal shows that one OK accepts exactly once.
        connect(d.data(), &QDialog::accepted, this, [&] { ++accepted; });
        QTest::mouseClick(d->command2(), Qt::LeftButton);

        QVERIFY(t.dialogs.messages.isEmpty());
        QCOMPARE(accepted, 1);
        QTRY_VERIFY(d.isNull());
        const ProgramState& s = t.ctx().state;
        QCOMPARE(s.saveFolder, At(t, saveFolder));
        QVERIFY(QFileInfo(s.saveFolder).isDir());
        QCOMPARE(s.useOriginalName, option1);
        QVERIFY(!s.saveDialogCancelled);
        // The chosen folder is also stored in the settings, in the same form as in the state.
        QCOMPARE(t.settings.ReadSetting(keys::kSettings, keys::kSaveFolder, {}), s.saveFolder);
        const QByteArray bytes = ReadBytes(HistoryPath(t));
        // The whole file is compared, so order, duplicates and CR LF endings all have to match.
        QCOMPARE(bytes, Lines(At(t, written)));

        // The next showing lists what was written, the folder just used included.
        QPointer<SaveLocationDialog> again = Open(t);
        // Only contains() is checked, because reading drops duplicates and past 100 entries, so
        // the list may differ from the written lines.
        QVERIFY(Items(again->combo1()).contains(At(t, written.last())));
        QCOMPARE(again->combo1()->currentText(), s.saveFolder);
        again->close();
        QTRY_VERIFY(again.isNull());
    }

    // A folder the check cannot use: the messages, the dialog stays, nothing is stored.
    void okRefusesUnusableFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        const QString bad = QStringLiteral("文件夹名称有误！不能创建文件夹！");
        const QString wrong = QStringLiteral("文件夹设置错误！");
        QTest::newRow("empty") << QString() << QStringList{wrong};
        QTest::newRow("spaces") << "   " << QStringList{wrong};
        // "afile" is a plain file created below, so a subfolder under it cannot be made.
        QTest::newRow("below a file") << "@/afile/sub" << QStringList{wrong};
        QTest::newRow("relative and missing") << "nowhere-xyz/sub" << QStringList{wrong};
        // A name with nothing left after cleaning gives both messages, in that order; the other
        // rows give only the second.
        QTest::newRow("name that cleans to nothing") << "/??" << QStringList{bad, wrong};
    }
    void okRefusesUnusableFolder() {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        TestContext t;
        WriteBytes(t.dir() + "/afile", "x");
        const QByteArray history("/old\r\n");
        WriteBytes(HistoryPath(t), history);
        t.ctx().state.saveFolder = At(t, "@/before/");
        t.ctx().state.useOriginalName = false;

        QPointer<SaveLocationDialog> d = Open(t);
        d->option1()->click();
        d->combo1()->setEditText(At(t, typed));
        d->command2()->click();

        QCOMPARE(t.dialogs.messageTexts(), messages);
        for (const ShownMessage& m : t.dialogs.messages) QCOMPARE(m.icon, MessageIcon::Critical);
        QVERIFY(d && d->isVisible());
        // After a refusal the folder text is cleared.
        QCOMPARE(d->combo1()->currentText(), QString());
        const ProgramState& s = t.ctx().state;
        QCOMPARE(s.saveFolder, At(t, "@/before/"));
        QVERIFY(s.saveDialogCancelled);
        QCOMPARE(t.settings.ReadSetting(keys::kSettings, keys::kSaveFolder, "<unset>"),
                 QStringLiteral("<unset>"));
        // The history bytes are unchanged, so a refused OK does not rewrite the file.
        QCOMPARE(ReadBytes(HistoryPath(t)), history);
        QVERIFY(!QFile::exists(t.dir() + "/afile/sub"));

        // The naming option was taken over by the refused OK; cancel does not undo it.
        QVERIFY(s.useOriginalName);
        d->command3()->click();
        QTRY_VERIFY(d.isNull());
        QVERIFY(s.saveDialogCancelled);
        QVERIFY(s.useOriginalName);

        // A second try with a usable folder goes through.
        QPointer<SaveLocationDialog> again = Open(t);
        again->combo1()->setEditText(At(t, "@/ok"));
        // @/ok does not exist yet; OK creates it and stores it with a trailing separator.
        again->command2()->click();
        QTRY_VERIFY(again.isNull());
        QCOMPARE(s.saveFolder, At(t, "@/ok/"));
        QVERIFY(!s.saveDialogCancelled);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "button";
        QTest::newRow("title bar") << "close";
        QTest::newRow("Escape") << "escape";
    }
    void cancelChangesNothing() {
        QFETCH(QString, how);
        TestContext t;
        t.ctx().state.saveFolder = At(t, "@/before/");
        t.ctx().state.useOriginalName = false;
        t.ctx().state.saveDialogCancelled = false;

        QPointer<SaveLocationDialog> d = Open(t);
        // The option and the folder are changed before cancelling, to show that neither is taken
        // over.
        d->option1()->click();
        d->combo1()->setEditText(At(t, "@/other"));
        if (how == "button")
            QTest::mouseClick(d->command3(), Qt::LeftButton);
        else if (how == "close")
            d->close();
        else
            QTest::keyClick(d, Qt::Key_Escape);
        QTRY_VERIFY(d.isNull());

        const ProgramState& s = t.ctx().state;
        QVERIFY(s.saveDialogCancelled);
        QVERIFY(!s.useOriginalName);
        QCOMPARE(s.saveFolder, At(t, "@/before/"));
        QVERIFY(!QFile::exists(At(t, "@/other")));
        // Cancelling creates no history file where there was none before.
        QVERIFY(!QFile::exists(HistoryPath(t)));
        QVERIFY(t.dialogs.messages.isEmpty());
    }

    // The history file cannot be read or written: the dialog works as without one.
    void unusableHistoryIsIgnored_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("SaveList.dat is a folder") << "folder";
        QTest::newRow("data folder missing") << "missing";
        QTest::newRow("data folder is a file") << "file";
    }
    void unusableHistoryIsIgnored() {
        QFETCH(QString, kind);
        TestContext t;
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(HistoryPath(t)));
        } else if (kind == "missing") {
            // The data folder does not exist, so the history path inside it can be neither read
            // nor written.
            t.ctx().dataFolder = t.dir() + "/gone";
        } else {
            t.ctx().dataFolder = t.dir() + "/plain";
            // The data folder is a plain file, so no SaveList.dat can exist below it.
            WriteBytes(t.dir() + "/plain", "not a folder");
        }
        t.ctx().state.saveFolder = At(t, "@/dl/");

        QPointer<SaveLocationDialog> d = Open(t);
        // The list starts empty, yet OK still accepts the folder from the state.
        QCOMPARE(d->combo1()->count(), 0);
        d->command2()->click();
        QTRY_VERIFY(d.isNull());
        QVERIFY(t.dialogs.messages.isEmpty());
        QCOMPARE(t.ctx().state.saveFolder, At(t, "@/dl/"));
        QVERIFY(!t.ctx().state.saveDialogCancelled);
        // OK leaves each obstacle as it found it: the folder stays a folder, no data folder is
        // created, and the file's bytes are unchanged.
        if (kind == "folder") QVERIFY(QFileInfo(HistoryPath(t)).isDir());
        if (kind == "missing") QVERIFY(!QFile::exists(t.dir() + "/gone"));
        if (kind == "file") QCOMPARE(ReadBytes(t.dir() + "/plain"), QByteArray("not a folder"));
    }

    // "...": where the picker starts and what the folder text becomes.
    void browse_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QVariant>("answer"); // invalid: the picker is cancelled
        QTest::addColumn<QString>("start");   // "<root>": the fallback root
        QTest::addColumn<QString>("result");
        const QVariant cancel;
        // The picker starts at the parent of the folder shown, whether or not that folder ends in
        // a separator, and a cancel still adds the separator.
        QTest::newRow("cancel, folder with separator")
            << "@/papers/2019/" << cancel << "@/papers/" << "@/papers/2019/";
        QTest::newRow("cancel, folder without separator")
            << "@/papers/2019" << cancel << "@/papers/" << "@/papers/2019/";
        QTest::newRow("chosen folder gets the separator")
            << "@/papers/2019/" << QVariant(QStringLiteral("@/papers/2020")) << "@/papers/"
            << "@/papers/2020/";
        // An empty answer counts as a cancel: the folder is kept.
        QTest::newRow("chosen nothing keeps the folder")
            << "@/papers/2019/" << QVariant(QString()) << "@/papers/" << "@/papers/2019/";
        // @/none does not exist, so the picker starts at FallbackRootFolder() instead.
        QTest::newRow("missing parent starts at the root")
            << "@/none/2019/" << cancel << "<root>" << "@/none/2019/";
        // Empty text or spaces have no parent either; the text keeps its spaces and gains a
        // separator, so "" becomes "/" and "  " becomes "  /".
        QTest::newRow("empty starts at the root") << QString() << cancel << "<root>" << "/";
        QTest::newRow("spaces start at the root") << "  " << cancel << "<root>" << "  /";
    }
    void browse() {
        QFETCH(QString, initial);
        QFETCH(QVariant, answer);
        QFETCH(QString, start);
        QFETCH(QString, result);
        TestContext t;
        QVERIFY(QDir().mkpath(t.dir() + "/papers/2019"));
        // Queues a single answer for the folder picker; nullopt answers as a cancel.
        t.dialogs.folderAnswers.push_back(answer.isValid()
                                              ? std::optional<QString>(At(t, answer.toString()))
                                              : std::nullopt);
        t.ctx().state.saveFolder = At(t, initial);

        QPointer<SaveLocationDialog> d = Open(t);
        QTest::mouseClick(d->command1(), Qt::LeftButton);
        // browseStarts records each folder the picker was started in, and exactly one start is
        // expected.
        QCOMPARE(t.dialogs.browseStarts,
                 QStringList{start == "<root>" ? FallbackRootFolder() : At(t, start)});
        QCOMPARE(d->combo1()->currentText(), At(t, result));
        // Browsing chooses only: nothing is stored before OK.
        QCOMPARE(t.ctx().state.saveFolder, At(t, initial));
        QVERIFY(t.ctx().state.saveDialogCancelled);
        d->close();
        QTRY_VERIFY(d.isNull());
    }

    // Callers show it modally; the call returns once it has closed, and the window is gone.
    void shownModallyByCallers() {
        TestContext t;
        t.ctx().state.saveFolder = At(t, "@/modal");
        QPointer<QWidget> seen;
        bool found = false;
        // The zero-delay shot runs inside the dialog's modal loop, finds the dialog by object name
        // and clicks the button named Command2.
        QTimer::singleShot(0, this, [&] {
            QWidget* w = QApplication::activeModalWidget();
            found = w && w->objectName() == QStringLiteral("fSeleFileSavePath");
            seen = w;
            if (found) w->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the dialog never appears modally, this closes whatever modal widget is open after 5
        // seconds, so the test fails instead of hanging.
        connect(&watchdog, &QTimer::timeout, this, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        watchdog.start(5000);
        // The call returns only after the dialog has closed.
        ShowSaveLocationDialog(t.ctx(), nullptr);
        QVERIFY(found);
        QVERIFY(seen.isNull()); // deleted when exec ended
        QCOMPARE(t.ctx().state.saveFolder, At(t, "@/modal/"));
        QVERIFY(!t.ctx().state.saveDialogCancelled);
        // No history existed before, so the file holds just the new folder, without its separator.
        QCOMPARE(ReadBytes(HistoryPath(t)), Lines({At(t, "@/modal")}));
    }
};

PELDORA_UI_TEST_MAIN(SaveLocationTest)
#include "tst_savelocation.moc"
