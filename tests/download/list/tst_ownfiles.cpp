// Which files the download list's commands may delete: only a file the program put in place for
// a row, while it is still as written. The user's own files under the rows' names, in a real
// folder, survive every reset and delete command under every same-name policy.
#include "download/commands/RedownloadCommands.h"
#include "download/commands/DownloadListCommands.h"
#include "download/commands/DownloadListEvents.h"
#include "download/transfer/ParallelDownloads.h"
#include "download/transfer/SingleTransfer.h"
#include "download/TransferRig.h"
#include "download/FileBytes.h"
#include "download/list/DownloadListFile.h"
#include "download/list/OwnFiles.h"
#include "common/KeptListStore.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

Q_DECLARE_METATYPE(SameNamePolicy)

namespace {

// What turns the failed rows back (or deletes their files), as the user reaches it.
enum class Command { ResetFailed, ResetFailedAndWeb, DeleteFailedFiles, DoubleClick };

} // namespace
Q_DECLARE_METATYPE(Command)

class OwnFilesTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;

    static void run(Command command, TransferRig& rig) {
        switch (command) {
        case Command::ResetFailed: 重新下载出错项(rig.list); break;
        case Command::ResetFailedAndWeb: 重新下载出错项和网页项(rig.list); break;
        case Command::DeleteFailedFiles: 删除出错项(rig.list); break;
        case Command::DoubleClick:
            for (int r = 0; r < rig.list.count(); ++r)
                双击下载项(rig.list, r, rig.tc.shell, rig.tc.dialogs);
            break;
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void userFilesSurvive_data() {
        QTest::addColumn<SameNamePolicy>("policy");
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("cancelled"); // the rows failed by "取消下载选中项", not by a transfer
        const std::pair<const char*, SameNamePolicy> policies[] = {
            {"跳过", SameNamePolicy::Skip},
            {"覆盖", SameNamePolicy::Overwrite},
            {"重命名", SameNamePolicy::Rename}};
        const std::pair<const char*, Command> commands[] = {
            {"重新下载出错项", Command::ResetFailed},
            {"出错项和网页项", Command::ResetFailedAndWeb},
            {"删除出错项", Command::DeleteFailedFiles},
            {"双击", Command::DoubleClick}};
        for (const auto& [p, policy] : policies)
            for (const auto& [c, command] : commands) {
                QTest::addRow("%s, server gone, %s", p, c) << policy << command << false;
                QTest::addRow("%s, cancelled, %s", p, c) << policy << command << true;
            }
    }

    // A folder already holds the user's copies of four articles; every attempt fails before a
    // byte arrives (or the waiting rows are cancelled); the command then leaves every one of
    // the user's files exactly as it was, and the rows are reset as usual.
    void userFilesSurvive() {
        QFETCH(SameNamePolicy, policy);
        QFETCH(Command, command);
        QFETCH(bool, cancelled);
        TransferRig rig;
        rig.state.sameNamePolicy = policy;
        const QString gone = QStringLiteral("http://127.0.0.1:%1/a.pdf").arg(ClosedPort());
        QList<RowId> rows;
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("article%1").arg(i);
            rig.write(name + ".pdf", "the user's own copy " + QByteArray::number(i));
            rows << rig.addRow(gone + u'?' + QString::number(i), name);
        }
        if (cancelled) {
            rig.state.downloadBusy = false;
            QCOMPARE(取消下载选中项(rig.list, rig.state, rig.tc.dialogs, {0, 1, 2, 3}), 4);
        } else {
            SingleTransfer transfer(rig.tc.ctx(), rig.list, rig.state);
            for (RowId id : rows) {
                rig.list.setStatus(rig.row(id), RowStatus::Downloading);
                transfer.Inet下载当前文件(id);
                QCOMPARE(rig.status(id), RowStatus::Failed);
            }
        }
        run(command, rig);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rig.read(QStringLiteral("article%1.pdf").arg(i)),
                     "the user's own copy " + QByteArray::number(i));
        QCOMPARE(rig.files().size(), 4);
        if (command != Command::DeleteFailedFiles)
            for (RowId id : rows) QCOMPARE(rig.status(id), RowStatus::Waiting);
    }

    void ownFileGoes_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("method 1") << 1;
        QTest::newRow("method 2") << 2;
    }

    // A file the program downloaded is the row's to delete, also after the type check gave it
    // its real extension; the same file changed by the user since is not.
    void ownFileGoes() {
        QFETCH(int, method);
        TransferRig rig;
        rig.state.sameNamePolicy = SameNamePolicy::Rename;
        m_server.route("/own.pdf", [](const HttpRequest&) {
            return HttpResponse::Data(Pdf(9000, 'o'), "application/octet-stream");
        });
        const RowId kept = rig.addRow(m_server.url("/own.pdf?kept"), "kept", "xxx");
        const RowId gone = rig.addRow(m_server.url("/own.pdf?gone"), "gone", "xxx");
        SingleTransfer single(rig.tc.ctx(), rig.list, rig.state);
        ParallelDownloads parallel(rig.tc.ctx(), rig.list, rig.state);
        for (RowId id : {kept, gone}) {
            rig.list.setStatus(rig.row(id), RowStatus::Downloading);
            if (method == 1) {
                single.Inet下载当前文件(id);
            } else {
                const int r = rig.row(id);
                parallel.多线程下载(1, id, 选择url(rig.list.key(r)),
                                    rig.folder() + rig.cell(id, ColName) + ".xxx");
                QVERIFY(rig.waitUntil(30, [&] { return parallel.instanceCount() == 0; }));
            }
            QCOMPARE(rig.status(id), RowStatus::Completed);
            QCOMPARE(rig.cell(id, ColType), QStringLiteral("pdf")); // renamed by the type check
        }
        QCOMPARE(rig.files(), (QStringList{"gone.pdf", "kept.pdf"}));
        {
            QFile f(rig.folder() + "kept.pdf");
            QVERIFY(f.open(QIODevice::Append));
            f.write(" and the user's notes");
        }
        QCOMPARE(重新下载选中项(rig.list, {rig.row(kept), rig.row(gone)}), 2);
        QCOMPARE(rig.files(), QStringList{"kept.pdf"});
        QCOMPARE(rig.read("kept.pdf"), Pdf(9000, 'o') + " and the user's notes");
    }

    // A kept list is read back as it was written, and whoever wrote it could name any file. A
    // failed row whose record names a file outside its own path (with that file's true size
    // and time) deletes nothing; a row left downloading removes only our own leftovers in its
    // folder, never through a link.
    void keptListNamingOtherFiles() {
        TestContext tc;
        QTemporaryDir files, elsewhere;
        const QString folder = files.path() + u'/';
        const QString away = elsewhere.path() + u'/';
        auto writeFile = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const QString bashrc = QDir::homePath() + QStringLiteral("/.bashrc");
        writeFile(bashrc, "export PATH=$HOME/bin:$PATH\n");
        writeFile(folder + "notes.pdf", "the user's own");
        writeFile(away + ".peldora-Ab12Cd.part", "not in a row's folder");
        writeFile(away + "victim", "pointed at");
        writeFile(folder + ".peldora-Xy34Zw.part", "left by a killed transfer");
        QVERIFY(QFile::link(away + "victim", folder + ".peldora-Qq11Qq.part"));
        QVERIFY(QFile::link(elsewhere.path(), folder + "linked"));

        auto row = [&](const QString& name, const QString& rowFolder, RowStatus status,
                       const QString& written) {
            DownloadListRow r;
            r.key = QStringLiteral("https://h.example.org/") + name + QStringLiteral(".pdf");
            r.name = name;
            r.type = QStringLiteral("pdf");
            r.folder = rowFolder;
            r.status = status;
            if (!written.isEmpty()) {
                const QFileInfo info(written);
                r.writtenPath = RecordedPath(written);
                r.writtenSize = info.size();
                r.writtenModified = info.lastModified();
            }
            return r;
        };
        const std::vector<DownloadListRow> rows = {
            row("a", folder, RowStatus::Failed, bashrc),
            row("b", folder, RowStatus::Failed, folder + "notes.pdf"),
            row("c", folder + "linked/", RowStatus::Downloading, {}),
            row("d", folder, RowStatus::Downloading, {}),
        };
        writeFile(DownloadListFilePath(tc.ctx()), EncodeDownloadList(rows));

        DownloadList list;
        auto store = KeepDownloadList(tc.ctx(), list);
        QCOMPARE(list.count(), 4);
        QCOMPARE(删除出错项(list), 2); // both failed rows are taken; neither file is theirs
        QCOMPARE(Read(bashrc), QByteArray("export PATH=$HOME/bin:$PATH\n"));
        QCOMPARE(Read(folder + "notes.pdf"), QByteArray("the user's own"));
        QVERIFY(!QFile::exists(folder + ".peldora-Xy34Zw.part"));
        QVERIFY(QFileInfo(folder + ".peldora-Qq11Qq.part").isSymLink());
        QCOMPARE(Read(away + "victim"), QByteArray("pointed at"));
        QCOMPARE(Read(away + ".peldora-Ab12Cd.part"), QByteArray("not in a row's folder"));
        store->close();
    }
};

PELDORA_TEST_MAIN(OwnFilesTest)
#include "tst_ownfiles.moc"
