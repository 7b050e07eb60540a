// The session wires its parts together: the run state's guards see the real transfers, a
// handed-over row reaches the list whole, and the close's stop ends what runs.
#include "download/DownloadSession.h"
#include "download/TransferRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

class DownloadSessionTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void handedOverRowArrivesWhole() {
        TestContext t;
        DownloadSession session(t.ctx());
        ArticleRecord record;
        record.title = QStringLiteral("論文");
        const NewDownloadRow row{"http://h/a.pdf|http://m/a.pdf", "论文", "pdf", "/d/", "http://h/page", record};
        QVERIFY(session.addRow(row));
        QVERIFY(!session.addRow(row)); // one row per key
        const DownloadListRow& added = session.list().row(0);
        QCOMPARE(added.key, row.key);
        QCOMPARE(added.name, row.name);
        QCOMPARE(added.type, row.type);
        QCOMPARE(added.folder, row.folder);
        QCOMPARE(added.tag, row.tag);
        QCOMPARE(added.record, record);
        QCOMPARE(added.status, RowStatus::Waiting);
        QVERIFY(added.progress.isEmpty());
    }

    // A real downloader on a server that stalls: the guards hold while it lives, and the
    // close's stop ends it, fails its row and switches the timers off.
    void guardsSeeTheTransfersAndTheCloseStopsThem() {
        TransferRig rig;
        DownloadSession session(rig.tc.ctx());
        const QString url = m_server.serveFresh(Fixed(With(
            HttpResponse::Data(QByteArray(100000, 'x'), "application/pdf"),
            [](HttpResponse& r) { r.stallAfter = 1000; })));
        QVERIFY(session.addRow({url, "paper", "pdf", rig.folder(), {}, {}}));
        const RowId id = session.list().idOfRow(0);
        QVERIFY(!session.state().BusyGuardHolds());
        session.state().supervisorTimer()->start();
        session.state().slotTable[1] = id;
        session.transfers().parallel().多线程下载(1, id, url, rig.folder() + "paper.pdf");
        QVERIFY(session.state().BusyGuardHolds());
        QVERIFY(session.downloadCountsAsRunning());
        QVERIFY(rig.waitUntil(10, [&] { return session.list().progress(0).received > 0 ||
                                              session.list().status(0) != RowStatus::Downloading; }));
        QCOMPARE(session.list().status(0), RowStatus::Downloading);

        session.stopForClose();
        QVERIFY(!session.state().BusyGuardHolds());
        QVERIFY(!session.state().supervisorTimer()->isActive());
        QCOMPARE(session.list().status(0), RowStatus::Failed);
        QVERIFY(!session.downloadCountsAsRunning());
    }
};

PELDORA_TEST_MAIN(DownloadSessionTest)
#include "tst_downloadsession.moc"
