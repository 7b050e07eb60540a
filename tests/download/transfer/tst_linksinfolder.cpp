// Symbolic links in the download folder, pointing at files elsewhere or at nothing: no download,
// type-check rename or naming ever writes through one. Under "覆盖" the link itself is replaced
// by the new file; under the other policies it counts as a name that is taken. Both methods run
// through the scheduler, as "开始下载" runs them.
#include "download/schedule/DownloadScheduler.h"
#include "download/transfer/DownloadTransfers.h"
#include "download/TransferRig.h"
#include "download/FileBytes.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

Q_DECLARE_METATYPE(SameNamePolicy)

namespace {

// Every entry of a folder, dangling links and temporary files included.
int Entries(const QString& folder) {
    return int(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden).size());
}

} // namespace

class LinksInFolderTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    const QByteArray m_pdf = Pdf(20'000, 'n');

private slots:
    void initTestCase() {
        m_server.route("/paper.pdf", [this](const HttpRequest&) {
            return HttpResponse::Data(m_pdf, "application/pdf");
        });
        // No type from the server: the type check gives the file its extension by renaming.
        m_server.route("/typed", [this](const HttpRequest&) {
            return HttpResponse::Data(m_pdf, "application/octet-stream");
        });
        QVERIFY(m_server.start());
    }

    void downloadsNeverFollowLinks_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<SameNamePolicy>("policy");
        for (int method : {1, 2}) {
            QTest::addRow("method %d, 跳过", method) << method << SameNamePolicy::Skip;
            QTest::addRow("method %d, 覆盖", method) << method << SameNamePolicy::Overwrite;
            QTest::addRow("method %d, 重命名", method) << method << SameNamePolicy::Rename;
        }
    }

    void downloadsNeverFollowLinks() {
        QFETCH(int, method);
        QFETCH(SameNamePolicy, policy);
        TransferRig rig;
        rig.state.sameNamePolicy = policy;
        rig.state.threadCount = 3;
        rig.tc.ctx().state.downloadMethod =
            method == 1 ? DownloadMethod::Single : DownloadMethod::Parallel;
        QTemporaryDir outside;
        const QString victim = outside.path() + "/victim.pdf";
        const QString nowhere = outside.path() + "/nowhere.pdf";
        const QString typedTarget = outside.path() + "/typed-target.pdf";
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's file elsewhere");
        }
        QVERIFY(QFile::link(victim, rig.folder() + "linked.pdf"));
        QVERIFY(QFile::link(nowhere, rig.folder() + "dangling.pdf"));
        QVERIFY(QFile::link(typedTarget, rig.folder() + "typed.pdf"));
        const RowId linked = rig.addRow(m_server.url("/paper.pdf?1"), "linked");
        const RowId dangling = rig.addRow(m_server.url("/paper.pdf?2"), "dangling");
        // Saved as typed.xxx, then renamed to its real type, where a dangling link waits.
        const RowId typed = rig.addRow(m_server.url("/typed"), "typed", "xxx");

        DownloadTransfers transfers(rig.tc.ctx(), rig.list, rig.state);
        transfers.parallel().setWatchdogIntervalMs(10);
        DownloadScheduler scheduler(rig.tc.ctx(), rig.list, rig.state, transfers);
        QVERIFY(rig.waitUntil(60, [&] {
            rig.tc.clock.advance(2);
            scheduler.schedulerTick();
            return rig.list.检测是否下载列表完毕() && transfers.instanceCount() == 0;
        }));

        // Nothing outside the folder changed.
        QCOMPARE(Read(victim), QByteArray("the user's file elsewhere"));
        QVERIFY(!QFileInfo::exists(nowhere) && !QFileInfo(nowhere).isSymLink());
        QVERIFY(!QFileInfo::exists(typedTarget) && !QFileInfo(typedTarget).isSymLink());
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList{"victim.pdf"});

        // typed.xxx is renamed around the link under every policy.
        QCOMPARE(rig.status(typed), RowStatus::Completed);
        QCOMPARE(rig.cell(typed, ColName), QStringLiteral("typed[0001]"));
        QCOMPARE(Read(rig.folder() + "typed[0001].pdf"), m_pdf);
        QVERIFY(QFileInfo(rig.folder() + "typed.pdf").isSymLink());

        const auto isLink = [&](const char* file) {
            return QFileInfo(rig.folder() + QString::fromLatin1(file)).isSymLink();
        };
        switch (policy) {
        case SameNamePolicy::Skip:
            for (RowId id : {linked, dangling}) {
                QCOMPARE(rig.status(id), RowStatus::Completed);
                QCOMPARE(rig.cell(id, ColPercent), QStringLiteral("已存在，跳过"));
            }
            QVERIFY(isLink("linked.pdf") && isLink("dangling.pdf"));
            QCOMPARE(Entries(rig.folder()), 4);
            break;
        case SameNamePolicy::Overwrite:
            // The links themselves were replaced by the downloaded files.
            QVERIFY(!isLink("linked.pdf") && !isLink("dangling.pdf"));
            QCOMPARE(Read(rig.folder() + "linked.pdf"), m_pdf);
            QCOMPARE(Read(rig.folder() + "dangling.pdf"), m_pdf);
            QCOMPARE(Entries(rig.folder()), 4);
            break;
        case SameNamePolicy::Rename:
            QVERIFY(isLink("linked.pdf") && isLink("dangling.pdf"));
            QCOMPARE(rig.cell(linked, ColName), QStringLiteral("linked[001]"));
            QCOMPARE(rig.cell(dangling, ColName), QStringLiteral("dangling[001]"));
            QCOMPARE(Read(rig.folder() + "linked[001].pdf"), m_pdf);
            QCOMPARE(Read(rig.folder() + "dangling[001].pdf"), m_pdf);
            QCOMPARE(Entries(rig.folder()), 6);
            break;
        }
    }
};

PELDORA_TEST_MAIN(LinksInFolderTest)
#include "tst_linksinfolder.moc"
