// Rows of one name downloaded by both methods at once: "切换" to method 1 while method-2
// downloaders still run, and a row of the placeholder type renamed by the type check while a
// same-named row is being downloaded. Every row ends with a file of its own bytes, and no row
// stays "downloading".
#include "download/schedule/DownloadScheduler.h"
#include "download/transfer/DownloadTransfers.h"
#include "download/TransferRig.h"
#include "download/FileBytes.h"
#include "support/DownloadCells.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

class MixedMethodsTest : public QObject {
    Q_OBJECT

private slots:
    void equalNamesAcrossAMethodSwitch() {
        TestHttpServer server;
        QHash<QString, QByteArray> bodies;
        for (const char* row : {"a", "b", "c", "d"}) bodies[row] = Pdf(60'000, row[0]);
        server.route("/paper", [&](const HttpRequest& r) {
            const QString row = r.query.queryItemValue("row");
            // b has no type: it is saved as .xxx and renamed by the type check.
            HttpResponse response = HttpResponse::Data(
                bodies.value(row), row == "b" ? "application/octet-stream" : "application/pdf");
            // a is slow enough to run through everything else.
            if (row == "a") {
                response.bytesPerTick = 500;
                response.tickMs = 10;
            }
            return response;
        });
        QVERIFY(server.start());

        TransferRig rig;
        rig.state.sameNamePolicy = SameNamePolicy::Rename;
        rig.state.threadCount = 2;
        rig.tc.ctx().state.downloadMethod = DownloadMethod::Parallel;
        QHash<RowId, QString> rowOf;
        for (const char* row : {"a", "b", "c", "d"}) {
            const RowId id = rig.addRow(server.url("/paper?row=") + row, "paper",
                                        QString::fromLatin1(row) == "b" ? "xxx" : "pdf");
            rowOf[id] = QString::fromLatin1(row);
        }
        DownloadTransfers transfers(rig.tc.ctx(), rig.list, rig.state);
        transfers.parallel().setWatchdogIntervalMs(10);
        DownloadScheduler scheduler(rig.tc.ctx(), rig.list, rig.state, transfers);

        // a and b start on slots 1 and 2; b ends long before a.
        rig.tc.clock.advance(2);
        scheduler.schedulerTick();
        QCOMPARE(transfers.instanceCount(), 2);
        const RowId a = rig.list.idOfRow(0), b = rig.list.idOfRow(1);
        QVERIFY(rig.waitUntil(30, [&] { return rig.status(b) != RowStatus::Downloading; }));
        QCOMPARE(rig.status(a), RowStatus::Downloading);

        // "切换": method 1 takes c and then d while a still runs on slot 1.
        scheduler.switchDownloadMethod();
        const bool ended = rig.waitUntil(120, [&] {
            rig.tc.clock.advance(0.05);
            scheduler.schedulerTick();
            return rig.list.检测是否下载列表完毕() && transfers.instanceCount() == 0;
        });
        QVERIFY(ended);

        QSet<QString> files;
        for (int r = 0; r < rig.list.count(); ++r) {
            const RowId id = rig.list.idOfRow(r);
            QCOMPARE(rig.list.status(r), RowStatus::Completed);
            QCOMPARE(Cell(rig.list, r, ColPercent), QStringLiteral("100%"));
            const QString path = rig.list.RowFilePath(r);
            QCOMPARE(Read(path), bodies.value(rowOf.value(id)));
            files.insert(path);
        }
        QCOMPARE(files.size(), 4);
        QCOMPARE(rig.files().size(), 4); // nothing left aside, nothing extra
        QCOMPARE(rig.cell(a, ColName), QStringLiteral("paper"));
        // b was renamed to its type beside a's name, which a still held.
        QCOMPARE(rig.cell(b, ColType), QStringLiteral("pdf"));
        QCOMPARE(rig.cell(b, ColName), QStringLiteral("paper[0001]"));
    }
};

PELDORA_TEST_MAIN(MixedMethodsTest)
#include "tst_mixedmethods.moc"
