/*
 * Fetches each job's article page one request at a time, reads its meta tags on a worker thread,
 * and hands the merged record to the caller's hooks. run walks the jobs in order: it calls fetch,
 * which paces each host through its own spacing table and the optional PagePacing callbacks, and
 * then read, which pumps events while the parsing thread works. The m_stop flag is shared by all
 * three, and every waiting loop checks it, so requestStop takes effect at the next check.
 * CompleteRecords wraps a run with a static guard against overlapping runs, a network of its own
 * when the context has none, and a summary message box.
 */
#include "record/RecordCompletion.h"
#include "context/AppContext.h"
#include "net/DownloadNetwork.h"
#include "net/HostPacer.h"
#include "net/ResponseChecks.h"
#include "net/RedirectedGet.h"
#include "net/RetryAfter.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "record/ArticleMeta.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace peldora {

namespace {

QString HostOf(const QString& address) {
    const QUrl url(address);
    QString host = url.host().toLower();
    if (!host.isEmpty() && url.port() > 0) host += u':' + QString::number(url.port());
    return host;
}

// These two statuses are taken as a request to wait when no pacer answers, and only they can
// postpone a row for a long Retry-After.
bool AsksToWait(int status) {
    return status == 429 || status == 503;
}

} // namespace

RecordCompletion::RecordCompletion(AppContext& ctx, QNetworkAccessManager& manager,
                                   PagePacing pacing, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_manager(manager), m_pacing(std::move(pacing)) {}

// A host not seen yet has an own start of 0, so only the pacer can hold it.
double RecordCompletion::startsFrom(const QString& host) const {
    // The run's own spacing always holds; a shared pacer may hold the host longer.
    const double own = m_ownNotBefore.value(host, 0);
    return m_pacing.startsFrom ? std::max(own, m_pacing.startsFrom(host)) : own;
}

// Makes up to kMaxWaitsPerPage + 1 attempts, and only a wait answer loops. For example, four 429
// answers with short Retry-After values end in Failed.
RecordCompletion::Fetched RecordCompletion::fetch(const QString& address) {
    const QString host = HostOf(address);
    for (int attempt = 0; attempt <= kMaxWaitsPerPage; ++attempt) {
        if (m_stop) return {Fetched::Stopped};
        const double wait = startsFrom(host) - m_ctx.clock.elapsedSeconds();
        // A long wait is not sat out: the row is left for later and the run goes on.
        if (wait > kLongestWaitSeconds) return {Fetched::Postponed, {}, wait};
        // A true return from WaitSeconds is taken as a stop.
        if (wait > 0 && WaitSeconds(m_ctx.clock, m_ctx.pump, wait, [this] { return m_stop; }))
            return {Fetched::Stopped};
        const double started = m_ctx.clock.elapsedSeconds();
        if (m_pacing.requestStarted) m_pacing.requestStarted(host, started);
        // The own pause is set before the request goes out, so the next request to this host
        // starts at least kOwnPauseSeconds after this one started, whatever the answer.
        m_ownNotBefore[host] = started + kOwnPauseSeconds;

        QNetworkRequest request = DownloadNetwork::Request(QUrl(address));
        RedirectedGet got = GetFollowingRedirects(m_manager, request, kMaxPageBytes, m_ctx.clock, m_ctx.pump,
                                                  kRequestTimeoutSeconds, [this] { return m_stop; });
        QPointer<QNetworkReply>& reply = got.reply;
        QByteArray& body = got.body;
        const bool tooLarge = got.tooLarge;
        const bool done = got.done;
        // Getting no reply object counts as a failure, and the pacer is not told of it.
        if (!reply) return {Fetched::Failed};
        // An unfinished request (time-out or stop) is aborted so it does not go on in the
        // background.
        if (!done || m_stop) {
            reply->abort();
            return {m_stop ? Fetched::Stopped : Fetched::Failed};
        }
        body += reply->readAll();
        const double now = m_ctx.clock.elapsedSeconds();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only status 0 or a transport error is reported to the pacer as a network failure; HTTP
        // error statuses go through the wait handling below.
        if (status == 0 || IsTransportError(reply->error())) {
            if (m_pacing.networkFailed) m_pacing.networkFailed(host, now);
            return {Fetched::Failed};
        }
        const std::optional<qint64> retryAfter =
            RetryAfterSeconds(reply->rawHeader("Retry-After"), m_ctx.clock.currentUtc());
        bool waitAsked = false;
        if (m_pacing.answeredWait) {
            waitAsked = m_pacing.answeredWait(host, status, retryAfter, now);
        } else if (AsksToWait(status)) {
            waitAsked = true;
            // Without a pacer, a 503 with no Retry-After holds the host until now + 10. The next
            // attempt then sits out those 10 s, since 10 is within kLongestWaitSeconds.
            const double seconds = double(retryAfter.value_or(10));
            m_ownNotBefore[host] = std::max(m_ownNotBefore.value(host), now + seconds);
        }
        // However the pacer takes it, a server that asks for more than a run waits has its
        // rows left for later.
        if (AsksToWait(status) && retryAfter && double(*retryAfter) > kLongestWaitSeconds) {
            // Recording the hold means later rows for this host are postponed at the wait check
            // without sending a request. With Retry-After 120, this row reports 120 s, and the
            // next row sees about 120 s left, which exceeds 60.
            m_ownNotBefore[host] = std::max(m_ownNotBefore.value(host), now + double(*retryAfter));
            return {Fetched::Postponed, {}, double(*retryAfter)};
        }
        if (waitAsked) continue;
        // A body cut off at kMaxPageBytes fails even with a 2xx status.
        if (status < 200 || status >= 300 || tooLarge) return {Fetched::Failed};
        return {Fetched::Read, body};
    }
    return {m_stop ? Fetched::Stopped : Fetched::Failed};
}

std::optional<ArticleRecord> RecordCompletion::read(const QByteArray& body, const QString& address) {
    // The page is read on a thread of its own while the window's events keep flowing. The
    // reading shares nothing with the run but what it holds itself, so a stopped run leaves it
    // to end on its own.
    struct Reading {
        QByteArray body;
        QString address;
        ArticleRecord record;
    };
    // Shared ownership keeps the body, address and record alive for the thread even after read
    // returns early on a stop.
    auto reading = std::make_shared<Reading>(Reading{body, address, {}});
    QThread* thread = QThread::create([reading] {
        reading->record = ReadArticleMeta(reading->body, reading->address);
    });
    // The thread deletes itself once finished, which clears `watched`, so a null pointer also
    // means it has ended.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    const QPointer<QThread> watched(thread);
    thread->start();
    while (!m_stop && watched && !watched->isFinished()) m_ctx.pump.waitForEvents(kWaitGrainSeconds);
    // A thread still running here means the loop ended on a stop.
    if (watched && !watched->isFinished()) return std::nullopt;
    return reading->record;
}

CompletionSummary RecordCompletion::run(const QList<CompletionJob>& jobs,
                                        const CompletionHooks& hooks) {
    CompletionSummary summary;
    m_stop = false;
    m_running = true;
    const int total = int(jobs.size());
    int done = 0;
    emit progress(0, total);
    for (const CompletionJob& job : jobs) {
        if (m_stop) break;
        const QString page = job.record.articlePage;
        const QUrl url(page);
        // Only http and https pages are fetched; an empty, invalid or other-scheme address counts
        // as withoutPage and still advances progress.
        if (page.isEmpty() || !url.isValid() ||
            (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))) {
            ++summary.withoutPage;
            emit progress(++done, total);
            continue;
        }
        const Fetched fetched = fetch(page);
        if (fetched.end == Fetched::Stopped) break;
        if (fetched.end == Fetched::Postponed) {
            ++summary.postponed;
            if (hooks.note) hooks.note(job.key, PostponedNote(fetched.waitSeconds));
        } else if (fetched.end == Fetched::Failed) {
            ++summary.failed;
        } else {
            const std::optional<ArticleRecord> read = this->read(fetched.body, page);
            // Breaking here leaves the remaining rows without a progress signal; summary.stopped
            // tells the caller.
            if (!read) break; // stopped while the page was read
            ArticleRecord bare;
            bare.articlePage = page;
            // A result equal to a record that holds only the address means no meta tag gave a
            // value, so the row counts as failed and apply is not called.
            if (*read == bare) {
                ++summary.failed;
            } else {
                ++summary.completed;
                // An empty note clears a postponed note left by an earlier run.
                if (hooks.note) hooks.note(job.key, QString());
                if (hooks.apply) hooks.apply(job.key, MergedRecord(job.record, *read));
            }
        }
        emit progress(++done, total);
    }
    summary.stopped = m_stop;
    m_running = false;
    emit finished();
    return summary;
}

QString RecordCompletion::SummaryText(const CompletionSummary& s) {
    QString text = QStringLiteral("已补全 %1 项，失败 %2 项，无文章页 %3 项")
                       .arg(s.completed)
                       .arg(s.failed)
                       .arg(s.withoutPage);
    if (s.postponed > 0) text += QStringLiteral("，留待稍后 %1 项").arg(s.postponed);
    if (s.stopped) text += QStringLiteral("（已停止）");
    return text;
}

QString RecordCompletion::ProgressText(int done, int total) {
    return QStringLiteral("补全文献信息 %1/%2").arg(done).arg(total);
}

QString RecordCompletion::PostponedNote(double waitSeconds) {
    return QStringLiteral("该网站需等待 %1，文献信息留待稍后补全").arg(HostPacer::Duration(waitSeconds));
}

// The lambdas capture the pacer by reference, so it must outlive every copy of the returned
// PagePacing.
PagePacing PacingOf(HostPacer& pacer) {
    PagePacing p;
    p.startsFrom = [&pacer](const QString& host) { return pacer.startsFrom(host); };
    p.requestStarted = [&pacer](const QString& host, double now) { pacer.requestStarted(host, now); };
    p.answeredWait = [&pacer](const QString& host, int status, std::optional<qint64> retryAfter,
                              double now) {
        return pacer.answered(host, status, retryAfter, now) == HostPacer::Answer::Wait;
    };
    p.networkFailed = [&pacer](const QString& host, double now) { pacer.networkFailed(host, now); };
    return p;
}

CompletionSummary CompleteRecords(AppContext& ctx, const QList<CompletionJob>& jobs,
                                  const CompletionHooks& hooks, PagePacing pacing) {
    // One guard is shared by all callers. A call made while a run pumps events gets an information
    // box and an all-zero summary.
    static bool running = false;
    if (running) {
        ctx.dialogs.messageBox(kCompletionRunningMessage, MessageIcon::Information);
        return {};
    }
    if (jobs.isEmpty()) {
        ctx.dialogs.messageBox(kNothingSelectedMessage, MessageIcon::Information);
        return {};
    }
    running = true;
    std::unique_ptr<DownloadNetwork> own;
    DownloadNetwork* network = ctx.network;
    // A network created here lives only for this call, so its pacer's state is not kept between
    // runs.
    if (!network) network = (own = std::make_unique<DownloadNetwork>()).get();
    // The downloads' pacer by default, so page requests and downloads share each host's limits.
    if (!pacing.startsFrom) pacing = PacingOf(network->pacer());
    RecordCompletion completion(ctx, network->pageManager(ctx.state), std::move(pacing));
    if (hooks.started) hooks.started(completion);
    const CompletionSummary summary = completion.run(jobs, hooks);
    // The guard is cleared before the summary box opens, so a new run may start while the box is
    // shown.
    running = false;
    ctx.dialogs.messageBox(RecordCompletion::SummaryText(summary), MessageIcon::Information);
    return summary;
}

} // namespace peldora
