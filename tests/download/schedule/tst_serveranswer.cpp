// Servers that ask to wait (429, 503) and servers that keep failing, met by both methods, the
// scheduler and the automatic re-download against real local servers, on the fake steady clock.
#include "download/schedule/DownloadScheduler.h"
#include "download/transfer/DownloadTransfers.h"
#include "net/HostPacer.h"
#include "download/schedule/ServerAnswer.h"
#include "download/TransferRig.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// A server whose answers to a path follow a script: the n-th request gets the n-th answer,
// every later one the PDF.
struct ScriptedServer {
    TestHttpServer server;
    QByteArray pdf = PdfBody(20'000);
    QList<std::function<HttpResponse()>> script;
    int answered = 0;
    ScriptedServer() {
        server.route(QStringLiteral("/*"), [this](const HttpRequest&) {
            const int n = answered++;
            if (n < script.size()) return script[n]();
            return HttpResponse::Data(pdf, "application/pdf");
        });
    }
    int requests() const { return server.requests().size(); }
};

HttpResponse Busy(int status, const QByteArray& retryAfter) {
    HttpResponse r = HttpResponse::Html("<html><body>Too many requests</body></html>", status);
    if (retryAfter == "DATE") {
        // An HTTP date two minutes from now.
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(120);
        r.setHeader("Retry-After",
                    QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
                        " GMT");
    } else if (!retryAfter.isEmpty()) {
        r.setHeader("Retry-After", retryAfter);
    }
    return r;
}

// A server that allows `rate` files a second from a bucket of `capacity` tokens on the fake
// clock, and answers 429 with its Retry-After beyond that.
struct TokenBucketServer {
    TestHttpServer server;
    const FakeClock& clock;
    double rate;
    double capacity;
    QByteArray retryAfter;
    double tokens;
    double last;
    int served = 0;
    int refused = 0;
    double lastServed = 0;
    TokenBucketServer(const FakeClock& c, double r, double cap, const QByteArray& ra)
        : clock(c), rate(r), capacity(cap), retryAfter(ra), tokens(cap), last(c.steady) {
        server.route(QStringLiteral("/*"), [this](const HttpRequest&) {
            tokens = std::min(capacity, tokens + (clock.steady - last) * rate);
            last = clock.steady;
            if (tokens < 1) {
                ++refused;
                return Busy(429, retryAfter);
            }
            tokens -= 1;
            ++served;
            lastServed = clock.steady;
            return HttpResponse::Data(PdfBody(4000), "application/pdf");
        });
    }
};

struct Run {
    TransferRig rig;
    DownloadTransfers transfers{rig.tc.ctx(), rig.list, rig.state};
    DownloadScheduler scheduler{rig.tc.ctx(), rig.list, rig.state, transfers};

    explicit Run(int method, int threads = 2) {
        rig.tc.ctx().state.downloadMethod = method == 1 ? DownloadMethod::Single : DownloadMethod::Parallel;
        rig.state.threadCount = threads;
        rig.state.lastFinishTime = now() - 10;
    }
    double now() const { return rig.tc.clock.elapsedSeconds(); }
    // One second of the window: a scheduler tick, the transfers it started run to their end
    // (real sockets, fake time standing still), then the supervisor.
    void tick() {
        rig.tc.pump.maxIdleStep = 0;
        if (scheduler.downloading()) scheduler.schedulerTick();
        rig.waitUntil(1, [this] { return transfers.instanceCount() == 0; });
        QTRY_COMPARE_WITH_TIMEOUT(transfers.instanceCount(), 0, 10000);
        scheduler.supervisorTick();
        rig.tc.clock.advance(1);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Fake time passes with the window idle; then one tick.
    void idleThenTick(double seconds) {
        rig.tc.clock.advance(seconds);
        tick();
    }
};

} // namespace

class ServerWaitTest : public QObject {
    Q_OBJECT
private slots:
    void serverAsksToWait_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter"); // "DATE": two minutes ahead as an HTTP date
        QTest::addColumn<bool>("fallback");         // the answer comes to method 1's second request
        QTest::addColumn<int>("wait");              // seconds; -1: too long, the row gives up
        for (int method : {1, 2}) {
            const QByteArray m = method == 1 ? "method 1, " : "method 2, ";
            QTest::newRow(m + "429 seconds") << method << 429 << QByteArray("120") << false << 120;
            QTest::newRow(m + "503 seconds") << method << 503 << QByteArray("45") << false << 45;
            QTest::newRow(m + "429 date") << method << 429 << QByteArray("DATE") << false << 120;
            QTest::newRow(m + "503 absent") << method << 503 << QByteArray() << false << 10;
            QTest::newRow(m + "429 over an hour") << method << 429 << QByteArray("3601") << false << -1;
        }
        QTest::newRow("method 1 fallback, 429 seconds") << 1 << 429 << QByteArray("90") << true << 90;
    }

    // No file is kept for the answer; the row waits with the time left while another host's
    // row goes on; nothing is asked of the host until its wait ends, then the file arrives.
    void serverAsksToWait() {
        QFETCH(int, method);
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, fallback);
        QFETCH(int, wait);
        ScriptedServer busy, other;
        if (fallback) {
            busy.script << [] {
                // No length and no "200 OK": method 1 asks again plainly.
                return HttpResponse::Html(QByteArray(), 404);
            };
        }
        busy.script << [=] { return Busy(status, retryAfter); };
        QVERIFY(busy.server.start());
        QVERIFY(other.server.start());
        Run run(method);
        const RowId a = run.rig.addRow(busy.server.url(QStringLiteral("/a.pdf")), QStringLiteral("a"));
        const RowId b = run.rig.addRow(other.server.url(QStringLiteral("/b.pdf")), QStringLiteral("b"));
        QSignalSpy panel(&run.scheduler, &DownloadScheduler::hostWaitChanged);
        run.scheduler.startDownloading();
        run.ticks(3);

        const int asked = fallback ? 2 : 1;
        QCOMPARE(busy.requests(), asked);
        QCOMPARE(run.rig.status(b), RowStatus::Completed);
        QCOMPARE(run.rig.files(), QStringList{QStringLiteral("b.pdf")});
        if (wait < 0) {
            QCOMPARE(run.rig.status(a), RowStatus::Failed);
            QCOMPARE(run.rig.cell(a, ColPercent), HostPacer::TooLongWord(3601));
            return;
        }
        QCOMPARE(run.rig.status(a), RowStatus::Waiting);
        // The row was last looked at two seconds after the answer; an HTTP date may lose a
        // second to rounding.
        const QString word = run.rig.cell(a, ColSize);
        QVERIFY2(word == HostPacer::WaitingWord(wait - 2) ||
                     (retryAfter == "DATE" && word == HostPacer::WaitingWord(wait - 3)),
                 qPrintable(word));
        QVERIFY(!panel.isEmpty());
        QVERIFY(panel.last().at(0).toString().startsWith(HostPacer::HostOf(busy.server.url())));

        // Started by hand (a double-click, a slot), the row still asks nothing of its host.
        if (method == 1)
            run.transfers.Inet下载当前文件(a);
        else
            run.transfers.多线程下载(1, a, busy.server.url(QStringLiteral("/a.pdf")),
                                     run.rig.folder() + QStringLiteral("a.pdf"));
        QTest::qWait(100);
        QCOMPARE(busy.requests(), asked);
        QCOMPARE(run.rig.status(a), RowStatus::Waiting);
        QVERIFY(run.rig.cell(a, ColSize).startsWith(HostPacer::WaitingPrefix()));

        run.idleThenTick(wait - 3 - 2); // the last second before the wait ends
        QCOMPARE(busy.requests(), asked);
        QCOMPARE(run.rig.status(a), RowStatus::Waiting);
        run.ticks(2);
        QCOMPARE(run.rig.status(a), RowStatus::Completed);
        QCOMPARE(run.rig.read(QStringLiteral("a.pdf")), busy.pdf);
        QCOMPARE(busy.requests(), asked + 1);
        QCOMPARE(panel.last().at(0).toString(), QString());
    }

    // A harvest from a server that allows one file a second and answers 429 beyond: after
    // the first burst the host gets one request at a time, never a burst again, and the list
    // comes in at about the rate the server allows. The 429s never pause the host.
    void tokenBucketHarvest_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("3 threads") << 3;
        QTest::newRow("6 threads") << 6;
    }
    void tokenBucketHarvest() {
        QFETCH(int, threads);
        constexpr int kFiles = 120;
        Run run(2, threads);
        TokenBucketServer bucket(run.rig.tc.clock, 1.0, 1.0, "2");
        QVERIFY(bucket.server.start());
        run.scheduler.options.autoRedownload = true;
        for (int i = 0; i < kFiles; ++i)
            run.rig.addRow(bucket.server.url(QStringLiteral("/p%1.pdf").arg(i)), QStringLiteral("p%1").arg(i));
        QSignalSpy paused(&run.rig.network.pacer(), &HostPacer::hostPaused);
        const double start = run.now();
        run.scheduler.startDownloading();
        for (int i = 0; i < 4 * kFiles && run.rig.list.counts().completed < kFiles; ++i) run.tick();
        QCOMPARE(run.rig.list.counts().completed, kFiles);
        QCOMPARE(bucket.served, kFiles);
        // The bucket starts with one token: n files take (n - 1) / rate at the least.
        const double share = (kFiles - 1) / (bucket.lastServed - start) / bucket.rate;
        qInfo("%d threads: %d answers 429, %.0f%% of the allowed rate", threads, bucket.refused,
              share * 100);
        QVERIFY2(bucket.refused <= 5, qPrintable(QString::number(bucket.refused)));
        QVERIFY2(share >= 0.45, qPrintable(QString::number(share)));
        QCOMPARE(paused.count(), 0);
    }

    // Our own pause after five failures is not the server's wait: the rows say which.
    void rowsSayWhoAskedForTheWait() {
        ScriptedServer failing;
        for (int i = 0; i < 5; ++i) failing.script << [] { return Busy(503, {}); };
        QVERIFY(failing.server.start());
        Run run(2, 5);
        for (int i = 0; i < 5; ++i)
            run.rig.addRow(failing.server.url(QStringLiteral("/f%1.pdf").arg(i)), QStringLiteral("f%1").arg(i));
        run.scheduler.startDownloading();
        run.ticks(2);
        QCOMPARE(failing.requests(), 5);
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(run.rig.list.status(r), RowStatus::Waiting);
            QVERIFY2(run.rig.list.progress(r).sizeText().startsWith(HostPacer::PausedPrefix() + "9:5"),
                     qPrintable(run.rig.list.progress(r).sizeText()));
        }
    }

    // Five failing answers in a row pause the host for ten minutes, said once; the automatic
    // re-download takes its rows again after its own wait, yet nothing goes to the host before
    // the pause ends, while the other host's rows are downloaded.
    void fiveFailuresPauseTheHost_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("method 1") << 1;
        QTest::newRow("method 2") << 2;
    }
    void fiveFailuresPauseTheHost() {
        QFETCH(int, method);
        ScriptedServer failing, other;
        for (int i = 0; i < 5; ++i)
            failing.script << [] { return HttpResponse::Html("<html><body>Internal error</body></html>", 500); };
        QVERIFY(failing.server.start());
        QVERIFY(other.server.start());
        Run run(method);
        run.scheduler.options.autoRedownload = true;
        run.scheduler.options.redownloadChoice = 2; // failed and web-page rows
        QList<RowId> rows;
        for (int i = 0; i < 5; ++i) {
            rows << run.rig.addRow(failing.server.url(QStringLiteral("/f%1.pdf").arg(i)),
                                   QStringLiteral("f%1").arg(i));
            run.rig.addRow(other.server.url(QStringLiteral("/o%1.pdf").arg(i)),
                           QStringLiteral("o%1").arg(i));
        }
        QSignalSpy paused(&run.rig.network.pacer(), &HostPacer::hostPaused);
        run.scheduler.startDownloading();
        run.ticks(12);
        QCOMPARE(failing.requests(), 5);
        QCOMPARE(paused.count(), 1);
        QCOMPARE(run.rig.list.counts().completed, 10); // the five error pages came in as pages
        for (int i = 0; i < 5; ++i)
            QCOMPARE(run.rig.read(QStringLiteral("o%1.pdf").arg(i)), other.pdf);

        // The re-download resets the rows after ten seconds; the host stays paused.
        run.idleThenTick(DownloadScheduler::kFirstRetrySeconds);
        run.ticks(2);
        QCOMPARE(run.rig.list.counts().waiting, 5);
        run.idleThenTick(HostPacer::kFailurePauseSeconds - 25);
        QCOMPARE(failing.requests(), 5);
        QCOMPARE(run.rig.list.counts().waiting, 5);
        run.idleThenTick(15);
        run.ticks(6);
        QCOMPARE(failing.requests(), 10);
        for (RowId id : rows) QCOMPARE(run.rig.status(id), RowStatus::Completed);
        QCOMPARE(run.rig.read(QStringLiteral("f0.pdf")), failing.pdf);
        QCOMPARE(paused.count(), 1);
    }
};

QTEST_GUILESS_MAIN(ServerWaitTest)
#include "tst_serveranswer.moc"
