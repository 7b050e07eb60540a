#include "record/RecordCompletion.h"
#include "context/AppContext.h"
#include "net/DownloadNetwork.h"
#include "net/HostPacer.h"
#include "net/ResponseChecks.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "record/ArticleMeta.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace peldora {

namespace {

QString HostOf(const QString& address) {
    const QUrl url(address);
    QString host = url.host().toLower();
    if (!host.isEmpty() && url.port() > 0) host += u':' + QString::number(url.port());
    return host;
}

std::optional<qint64> RetryAfter(const QNetworkReply& reply) {
    bool ok = false;
    const qint64 seconds = reply.rawHeader("Retry-After").trimmed().toLongLong(&ok);
    if (ok && seconds >= 0) return seconds;
    return std::nullopt;
}

} // namespace

RecordCompletion::RecordCompletion(AppContext& ctx, QNetworkAccessManager& manager,
                                   PagePacing pacing, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_manager(manager), m_pacing(std::move(pacing)) {}

double RecordCompletion::startsFrom(const QString& host) const {
    // The run's own spacing always holds; a shared pacer may hold the host longer.
    const double own = m_ownNotBefore.value(host, 0);
    return m_pacing.startsFrom ? std::max(own, m_pacing.startsFrom(host)) : own;
}

std::optional<QByteArray> RecordCompletion::fetch(const QString& address) {
    const QString host = HostOf(address);
    for (int attempt = 0; attempt <= kMaxWaitsPerPage && !m_stop; ++attempt) {
        const double wait = startsFrom(host) - m_ctx.clock.elapsedSeconds();
        if (wait > 0 && WaitSeconds(m_ctx.clock, m_ctx.pump, wait, [this] { return m_stop; }))
            return std::nullopt;
        const double started = m_ctx.clock.elapsedSeconds();
        if (m_pacing.requestStarted) m_pacing.requestStarted(host, started);
        m_ownNotBefore[host] = started + kOwnPauseSeconds;

        QNetworkRequest request = DownloadNetwork::Request(QUrl(address));
        QPointer<QNetworkReply> reply;
        QByteArray body;
        bool tooLarge = false;
        bool done = false;
        // Redirects are followed here, each hop as a fresh request (see FollowableRedirect).
        for (int hops = 0;; ++hops) {
            body.clear();
            reply = m_manager.get(request);
            connect(reply, &QNetworkReply::readyRead, this, [&] {
                body += reply->readAll();
                if (body.size() > kMaxPageBytes) {
                    tooLarge = true;
                    reply->abort();
                }
            });
            done = WaitUntil(m_ctx.clock, m_ctx.pump, kRequestTimeoutSeconds,
                             [&] { return m_stop || !reply || reply->isFinished(); });
            if (!reply || !done || m_stop || tooLarge) break;
            const QUrl next = FollowableRedirect(*reply, hops, DownloadNetwork::kMaxRedirects);
            if (next.isEmpty()) break;
            reply->disconnect();
            reply->deleteLater();
            request.setUrl(next);
        }
        if (!reply) return std::nullopt;
        const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
            reply.data(), [](QNetworkReply* r) {
                r->disconnect(); // the reading slot refers to this call's locals
                r->deleteLater();
            });
        if (!done || m_stop) {
            reply->abort();
            return std::nullopt;
        }
        body += reply->readAll();
        const double now = m_ctx.clock.elapsedSeconds();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0 || IsTransportError(reply->error())) {
            if (m_pacing.networkFailed) m_pacing.networkFailed(host, now);
            return std::nullopt;
        }
        bool waitAsked = false;
        if (m_pacing.answeredWait) {
            waitAsked = m_pacing.answeredWait(host, status, RetryAfter(*reply), now);
        } else if (status == 429 || status == 503) {
            waitAsked = true;
            const qint64 seconds = RetryAfter(*reply).value_or(10);
            if (seconds > 3600) return std::nullopt;
            m_ownNotBefore[host] = std::max(m_ownNotBefore.value(host), now + double(seconds));
        }
        if (waitAsked) continue;
        if (status < 200 || status >= 300 || tooLarge) return std::nullopt;
        return body;
    }
    return std::nullopt;
}

CompletionSummary RecordCompletion::run(
    const QList<CompletionJob>& jobs,
    const std::function<void(const QString&, const ArticleRecord&)>& apply) {
    CompletionSummary summary;
    m_stop = false;
    m_running = true;
    int done = 0;
    for (const CompletionJob& job : jobs) {
        if (m_stop) break;
        const QString page = job.record.articlePage;
        const QUrl url(page);
        if (page.isEmpty() || !url.isValid() ||
            (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))) {
            ++summary.withoutPage;
        } else if (const std::optional<QByteArray> body = fetch(page)) {
            const ArticleRecord read = ReadArticleMeta(*body, page);
            ArticleRecord bare;
            bare.articlePage = page;
            if (read == bare) {
                ++summary.failed;
            } else {
                ++summary.completed;
                if (apply) apply(job.key, MergedRecord(job.record, read));
            }
        } else if (!m_stop) {
            ++summary.failed;
        }
        emit progress(++done, int(jobs.size()));
    }
    summary.stopped = m_stop;
    m_running = false;
    return summary;
}

QString RecordCompletion::SummaryText(const CompletionSummary& s) {
    QString text = QStringLiteral("已补全 %1 项，失败 %2 项，无文章页 %3 项")
                       .arg(s.completed)
                       .arg(s.failed)
                       .arg(s.withoutPage);
    if (s.stopped) text += QStringLiteral("（已停止）");
    return text;
}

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
                                  const std::function<void(const QString&, const ArticleRecord&)>& apply,
                                  PagePacing pacing) {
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
    if (!network) network = (own = std::make_unique<DownloadNetwork>()).get();
    // The downloads' pacer by default, so page requests and downloads share each host's limits.
    if (!pacing.startsFrom) pacing = PacingOf(network->pacer());
    RecordCompletion completion(ctx, *network->singleManager(), std::move(pacing));
    const CompletionSummary summary = completion.run(jobs, apply);
    running = false;
    ctx.dialogs.messageBox(RecordCompletion::SummaryText(summary), MessageIcon::Information);
    return summary;
}

} // namespace peldora
