// A harvest from a rate-limited server on the real clock: 120 files from a local server that
// allows one file a second (a token bucket of one) and answers 429 with "Retry-After: 2" beyond,
// downloaded by method 2 with 3 and with 6 threads, the scheduler on its real one-second
// timers. Prints, per thread count over several runs, the share of the allowed rate reached
// (119 intervals of a second at best) and the number of answers 429: median and spread.
// Usage: bench_rate_limited_host [runs] [files]   (default 3 runs of 120 files)
#include "Figure.h"
#include "RunStats.h"
#include "download/schedule/DownloadScheduler.h"
#include "download/transfer/DownloadTransfers.h"
#include "net/DownloadNetwork.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace peldora;
using namespace peldora::test;

namespace {

// Results of one harvest. share is the fraction of the allowed one-file-a-second rate actually
// reached, and refused counts answers 429.
struct Harvest {
    double share = 0;
    int refused = 0;
};

// Runs one full harvest of `files` files with `threads` threads against a fresh rate-limited
// server and returns its share and refusals.
Harvest RunOnce(int threads, int files) {
    QElapsedTimer clock;
    clock.start();
    // Token-bucket state, in seconds on `clock`. The bucket starts full with one token; `last` is
    // the time of the last refill and `lastServed` the time the last file was served.
    double tokens = 1, last = 0, lastServed = 0;
    int refused = 0;
    // Every file body is the same: a PDF header line followed by 40,000 filler bytes.
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(40'000, 'x');
    TestHttpServer server;
    server.route(QStringLiteral("/*"), [&](const HttpRequest&) {
        const double now = clock.nsecsElapsed() / 1e9;
        // The refill adds the seconds since the previous request, capped at one token. Example: a
        // file is served at 3.0 s, leaving 0. A request at 3.4 s makes tokens 0.4 and is refused.
        // A request at 4.1 s makes min(1, 0.4 + 0.7) = 1 and is served. A refusal spends nothing,
        // but it still moves `last`.
        tokens = std::min(1.0, tokens + (now - last));
        last = now;
        if (tokens < 1) {
            ++refused;
            HttpResponse r = HttpResponse::Html("<html><body>Too many requests</body></html>", 429);
            r.setHeader("Retry-After", "2");
            return r;
        }
        // Only a served file spends the token and moves lastServed, which bounds the measured
        // interval.
        tokens -= 1;
        lastServed = now;
        return HttpResponse::Data(pdf, "application/pdf");
    });
    // When the server cannot start, the result is a Harvest of share 0 with no refusals.
    if (!server.start()) return {};

    TestContext t(true);
    DownloadNetwork network;
    t.ctx().network = &network;
    t.ctx().state.downloadMethod = DownloadMethod::Parallel;
    QTemporaryDir dir;
    DownloadList list;
    DownloadRunState state;
    state.threadCount = threads;
    state.sameNamePolicy = SameNamePolicy::Overwrite;
    DownloadTransfers transfers(t.ctx(), list, state);
    DownloadScheduler scheduler(t.ctx(), list, state, transfers);
    scheduler.options.autoRedownload = true;
    for (int i = 0; i < files; ++i)
        list.AddRow(server.url(QStringLiteral("/p%1.pdf").arg(i)), QStringLiteral("p%1").arg(i), QStringLiteral("pdf"),
                    dir.path() + u'/', {});
    // The scheduler's ticks are connected to the state's own timers by hand, so they run on real
    // one-second timing.
    QObject::connect(state.schedulerTimer(), &QTimer::timeout, [&] { scheduler.schedulerTick(); });
    QObject::connect(state.supervisorTimer(), &QTimer::timeout, [&] { scheduler.supervisorTick(); });

    QEventLoop loop;
    QTimer check;
    check.setInterval(100);
    QObject::connect(&check, &QTimer::timeout, [&] {
        // Polled every 100 ms: the loop ends once every row is completed, or after 20 minutes
        // (1,200,000 ms) in any case.
        if (list.counts().completed >= files || clock.elapsed() > 20 * 60 * 1000) loop.quit();
    });
    // The start time is taken before the supervisor timer and the scheduler start, so that setup
    // counts against the share.
    const double start = clock.nsecsElapsed() / 1e9;
    state.supervisorTimer()->start();
    scheduler.startDownloading();
    check.start();
    loop.exec();
    scheduler.stopDownloading();
    Harvest h;
    h.refused = refused;
    // The share is the number of intervals between files over the time taken. Example: 120 files
    // with the last served 238 s after start gives 119 / 238 = 0.5, or 50%. An unfinished harvest
    // keeps share 0.
    if (list.counts().completed >= files) h.share = (files - 1) / (lastServed - start);
    std::printf("  %d threads: %d files in %.1f s, %d answers 429, %.0f%% of the allowed rate\n",
                threads, list.counts().completed, lastServed - start, refused, h.share * 100);
    std::fflush(stdout);
    return h;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // There are at least two files, so that files - 1 in the share is never zero.
    const int files = argc > 2 ? std::max(2, atoi(argv[2])) : 120;
    for (int threads : {3, 6}) {
        std::vector<double> shares, refusals;
        for (int i = 0; i < runs; ++i) {
            const Harvest h = RunOnce(threads, files);
            // Shares are stored as percentages, matching the "%" unit of the figure below.
            shares.push_back(h.share * 100);
            refusals.push_back(h.refused);
        }
        const RunStats s = Summarise(shares), r = Summarise(refusals);
        std::printf("%d threads, %d runs: share of the allowed rate median %.0f%% (min %.0f, max %.0f); "
                    "answers 429 median %.0f (min %.0f, max %.0f)\n",
                    threads, runs, s.median, s.min, s.max, r.median, r.min, r.max);
        const QByteArray share = QByteArray::number(threads) + " threads: share of the allowed rate, median";
        const QByteArray refusedName = QByteArray::number(threads) + " threads: answers 429, median";
        // The pass marks are a median share of at least 45% and a median of at most 5 answers 429
        // per thread count.
        PrintFigure(share.constData(), s.median, "%", ">=", 45);
        PrintFigure(refusedName.constData(), r.median, "answers", "<=", 5);
    }
    return 0;
}
