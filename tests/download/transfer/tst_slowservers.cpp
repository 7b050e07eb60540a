// A server that trickles its file (a few bytes now and then, never quite stalling) against both
// methods under the scheduler, on the fake steady clock: the slow row ends as failed with its
// word within a bounded time and keeps nothing, and the other server's rows complete. A server
// that sends nothing at all after its headers fails rows by the stall limits, and each such row
// counts toward its host's pause as any failure does.
#include "download/schedule/DownloadScheduler.h"
#include "download/transfer/DownloadTransfers.h"
#include "download/transfer/RateWatchdog.h"
#include "download/transfer/SingleTransfer.h"
#include "download/TransferRig.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// How long (fake seconds) the slow row may take at most: the floor's window after its first
// bytes, and room for the ticks and the watchdog's looks around it (each look may come
// seconds of fake time apart). Past this the test stops the run.
constexpr double kBound = RateWatchdog::kWindowSeconds + 60;

struct SlowRun {
    TransferRig rig;
    TestHttpServer slow, fast;
    QByteArray pdf = PdfBody(20'000);
    DownloadTransfers transfers{rig.tc.ctx(), rig.list, rig.state};
    DownloadScheduler scheduler{rig.tc.ctx(), rig.list, rig.state, transfers};
    double nextTick = 0;

    SlowRun(int method, int threads) {
        // A million bytes announced, sixteen sent every tenth of a second of real time: a few
        // bytes a second on the fake clock, which moves on while the socket is quiet.
        slow.route(QStringLiteral("/*"), [](const HttpRequest&) {
            HttpResponse r = HttpResponse::Data(PdfBody(1'000'000), "application/pdf");
            r.bytesPerTick = 16;
            r.tickMs = 100;
            return r;
        });
        fast.route(QStringLiteral("/*"), [this](const HttpRequest&) {
            return HttpResponse::Data(pdf, "application/pdf");
        });
        QVERIFY(slow.start());
        QVERIFY(fast.start());
        rig.tc.ctx().state.downloadMethod = method == 1 ? DownloadMethod::Single : DownloadMethod::Parallel;
        rig.state.threadCount = threads;
        // Quiet moments between the watchdog's looks let the fake clock move on.
        transfers.parallel().setWatchdogIntervalMs(200);
    }
    double now() const { return rig.tc.clock.elapsedSeconds(); }
    // The window's two timers, once a second of the fake clock, until done or the bound; a
    // method-1 tick runs its file inside. Past the bound the run is stopped, so a transfer
    // that never ends fails the test instead of hanging it.
    bool runUntil(const std::function<bool()>& done, double bound = kBound) {
        const double start = now();
        rig.tc.pump.onPump = [this, start, bound] {
            if (now() - start > bound && scheduler.downloading()) scheduler.stopDownloading();
        };
        nextTick = now();
        scheduler.startDownloading();
        const bool ok = rig.waitUntil(bound + 5, [&] {
            if (now() >= nextTick) {
                nextTick = now() + 1;
                if (scheduler.downloading()) scheduler.schedulerTick();
                scheduler.supervisorTick();
            }
            return done();
        });
        rig.tc.pump.onPump = {};
        return ok;
    }
};

} // namespace

class SlowServersTest : public QObject {
    Q_OBJECT
private slots:
    // Method 1 downloads one row at a time: the slow row gives up, and the list goes on.
    void singleGivesUpOnATrickle() {
        SlowRun run(1, 1);
        const RowId slow = run.rig.addRow(run.slow.url(QStringLiteral("/slow.pdf")), QStringLiteral("slow"));
        const RowId a = run.rig.addRow(run.fast.url(QStringLiteral("/a.pdf")), QStringLiteral("a"));
        const RowId b = run.rig.addRow(run.fast.url(QStringLiteral("/b.pdf")), QStringLiteral("b"));
        QVERIFY(run.runUntil([&] { return run.rig.list.检测是否下载列表完毕(); }));
        QCOMPARE(run.rig.status(slow), RowStatus::Failed);
        QCOMPARE(run.rig.cell(slow, ColPercent), kTooSlowText);
        QCOMPARE(run.rig.status(a), RowStatus::Completed);
        QCOMPARE(run.rig.status(b), RowStatus::Completed);
        QCOMPARE(run.rig.files(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    }

    // Method 2 with two slots: the slow host holds one slot while the other host's rows wait,
    // so they complete while the first slow row still trickles; then both slow rows give up.
    void parallelGivesUpOnATrickleAndSharesTheSlots() {
        SlowRun run(2, 2);
        const RowId slow1 = run.rig.addRow(run.slow.url(QStringLiteral("/s1.pdf")), QStringLiteral("s1"));
        const RowId slow2 = run.rig.addRow(run.slow.url(QStringLiteral("/s2.pdf")), QStringLiteral("s2"));
        const RowId a = run.rig.addRow(run.fast.url(QStringLiteral("/a.pdf")), QStringLiteral("a"));
        const RowId b = run.rig.addRow(run.fast.url(QStringLiteral("/b.pdf")), QStringLiteral("b"));
        bool othersFirst = false;
        QVERIFY(run.runUntil([&] {
            if (run.rig.status(a) == RowStatus::Completed && run.rig.status(b) == RowStatus::Completed &&
                run.rig.status(slow1) == RowStatus::Downloading)
                othersFirst = true;
            return run.rig.list.检测是否下载列表完毕() && run.transfers.instanceCount() == 0;
        }));
        QVERIFY(othersFirst);
        for (RowId id : {slow1, slow2}) {
            QCOMPARE(run.rig.status(id), RowStatus::Failed);
            QCOMPARE(run.rig.cell(id, ColPercent), kTooSlowText);
        }
        QCOMPARE(run.rig.read(QStringLiteral("a.pdf")), run.pdf);
        QCOMPARE(run.rig.files(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    }

    void stallsCountTowardTheHostsPause_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("single connection") << 1;
        QTest::newRow("parallel") << 2;
    }
    // Five rows whose server goes quiet after its headers: each fails at the stall limit, and
    // the fifth failure in a row pauses the host, so the sixth row waits with our own words.
    void stallsCountTowardTheHostsPause() {
        QFETCH(int, method);
        SlowRun run(method, 5);
        run.slow.route(QStringLiteral("/*"), [](const HttpRequest&) {
            return With(HttpResponse::Data(PdfBody(1'000'000), "application/pdf"),
                        [](HttpResponse& r) { r.stallAfter = 0; });
        });
        QList<RowId> stalled;
        for (int i = 0; i < 5; ++i)
            stalled << run.rig.addRow(run.slow.url(QStringLiteral("/s%1.pdf").arg(i)), QStringLiteral("s%1").arg(i));
        const RowId held = run.rig.addRow(run.slow.url(QStringLiteral("/held.pdf")), QStringLiteral("held"));
        HostPacer& pacer = run.rig.network.pacer();
        const QString host = HostPacer::HostOf(run.slow.url(QStringLiteral("/")));
        // Method 1 runs its five stalls one after another.
        const double bound = 5 * (SingleTransfer::kStallSeconds + 60);
        QVERIFY(run.runUntil([&] { return pacer.waitSecondsLeft(host, run.now()) > 0; }, bound));
        for (RowId id : stalled) QCOMPARE(run.rig.status(id), RowStatus::Failed);
        QCOMPARE(pacer.holdReason(host), HostPacer::Reason::Failures);
        QVERIFY(run.rig.status(held) != RowStatus::Completed);
        QCOMPARE(run.rig.files(), QStringList());
    }
};

PELDORA_TEST_MAIN(SlowServersTest)
#include "tst_slowservers.moc"
