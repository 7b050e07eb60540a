/*
 * Runs a J-STAGE search API query page by page, adding each page's entries to the search list
 * until every hit or maxCount has been fetched or the run ends another way. run() asks fetch() for
 * one page at a time. fetch() waits out both this object's own spacing (m_ownNotBefore) and the
 * host pacer, makes the request with redirects and size and time limits, and sorts the outcome
 * into a Reply kind. run() reads the Atom body, handles the API's status codes, retries ERR_003,
 * and records how the run ended in an ApiRunResult whose status text EndText builds. m_stop is
 * checked between pages and during waits.
 */
#include "search/webapi/JStageApiSearch.h"
#include "context/AppContext.h"
#include "net/DownloadNetwork.h"
#include "net/HostPacer.h"
#include "net/ResponseChecks.h"
#include "net/RedirectedGet.h"
#include "net/RetryAfter.h"
#include "platform/Clock.h"
#include "search/ResultPageReader.h"
#include "search/SearchList.h"
#include "search/webapi/JStageApiFeed.h"
#include "search/webapi/JStageApiRows.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <algorithm>

namespace peldora {

namespace {

// The two API codes run() handles apart from the others: no hits ends the run, busy is asked
// again.
const QString kNoHits = QStringLiteral("ERR_001");
const QString kBusy = QStringLiteral("ERR_003");

} // namespace

// One answer of the server, or why there was none.
struct JStageApiSearch::Reply {
    // Answer carries an HTTP status and body. NoAnswer may carry the reply's error text, and
    // WaitTooLong carries the asked wait.
    enum Kind { Answer, NoAnswer, TimedOut, TooLarge, WaitTooLong, Stopped };
    Reply(Kind k, int s = 0, QByteArray b = {}) : kind(k), status(s), body(std::move(b)) {}
    Kind kind;
    int status;
    QByteArray body;
    QString error;
    double waitSeconds = 0;
};

JStageApiSearch::JStageApiSearch(AppContext& ctx, SearchList& list, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_list(list) {}

JStageApiSearch::~JStageApiSearch() = default;

// Returns false at once when the time has already passed. Otherwise it returns what WaitSeconds
// gives, which fetch() takes as a stop.
bool JStageApiSearch::waitUntilSteady(double when) {
    const double wait = when - m_ctx.clock.elapsedSeconds();
    return wait > 0 && WaitSeconds(m_ctx.clock, m_ctx.pump, wait, [this] { return m_stop; });
}

JStageApiSearch::Reply JStageApiSearch::fetch(const QUrl& url) {
    DownloadNetwork* network = m_ctx.network;
    // Without the context's network, a private one is made once and kept for later runs; the pacer
    // used is then that network's.
    if (!network) {
        if (!m_ownNetwork) m_ownNetwork = std::make_unique<DownloadNetwork>();
        network = m_ownNetwork.get();
    }
    HostPacer& pacer = network->pacer();
    const QString host = HostPacer::HostOf(url);
    // waits counts the waits the server asked for. Each Wait answer loops back to wait and request
    // again, at most kMaxServerWaits times.
    for (int waits = 0;; ++waits) {
        // Our own spacing always holds; the pacer may hold the host longer.
        if (waitUntilSteady(std::max(m_ownNotBefore, pacer.startsFrom(host)))) return {Reply::Stopped};
        const double started = m_ctx.clock.elapsedSeconds();
        // The start is recorded before the request, so the next request from here, or through the
        // same pacer, is spaced from this one.
        pacer.requestStarted(host, started);
        m_ownNotBefore = started + kOwnPauseSeconds;

        QNetworkRequest request = DownloadNetwork::Request(url);
        request.setRawHeader("Accept", "application/atom+xml, application/xml;q=0.9, */*;q=0.1");
        RedirectedGet got = GetFollowingRedirects(network->pageManager(m_ctx.state), request, kMaxAnswerBytes, m_ctx.clock, m_ctx.pump,
                                                  kRequestTimeoutSeconds);
        QPointer<QNetworkReply>& reply = got.reply;
        QByteArray& body = got.body;
        const bool tooLarge = got.tooLarge;
        const bool done = got.done;
        // A null reply gives NoAnswer with no error text.
        if (!reply) return {Reply::NoAnswer};
        const double now = m_ctx.clock.elapsedSeconds();
        if (tooLarge) return {Reply::TooLarge};
        // Not finished within kRequestTimeoutSeconds: the reply is aborted and the host is marked
        // failed in the pacer.
        if (!done) {
            reply->abort();
            pacer.networkFailed(host, now);
            return {Reply::TimedOut};
        }
        // Whatever the reply still holds is appended to the body already read.
        body += reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP answer arrived.
        if (status == 0 || IsTransportError(reply->error())) {
            pacer.networkFailed(host, now);
            Reply r{Reply::NoAnswer};
            r.error = reply->errorString();
            return r;
        }
        // The current UTC time is passed so the header can be read relative to now.
        const std::optional<qint64> retryAfter =
            RetryAfterSeconds(reply->rawHeader("Retry-After"), m_ctx.clock.currentUtc());
        const HostPacer::Answer answer = pacer.answered(host, status, retryAfter, now);
        // The pacer would hold the host longer than it keeps: the run ends with the asked seconds,
        // or 0 when there was no header.
        if (answer == HostPacer::Answer::TooLong) {
            Reply r{Reply::WaitTooLong, status};
            r.waitSeconds = double(retryAfter.value_or(0));
            return r;
        }
        if (answer == HostPacer::Answer::Wait && waits < kMaxServerWaits) {
            emit statusChanged(HostPacer::WaitingWord(pacer.waitSecondsLeft(host, now)));
            continue;
        }
        // Any other status, error or not, goes back to run() to judge. After kMaxServerWaits
        // waits, a Wait answer also lands here.
        return {Reply::Answer, status, body};
    }
}

ApiRunResult JStageApiSearch::run(const JStageApiQuery& query) {
    ApiRunResult result;
    // A call during a run, or a query problem() refuses, returns a default result (end Done, all
    // counts zero), sends nothing and emits no status.
    if (m_running || !query.problem().isEmpty()) return result;
    m_running = true;
    m_stop = false;
    // Clears m_running on every return, including each path through ended().
    const std::unique_ptr<bool, void (*)(bool*)> running(&m_running, [](bool* r) { *r = false; });
    const QString address = JStageApiAddress();
    bool asked = false;
    int busyRetries = 0;
    int start = 1;
    emit statusChanged(QStringLiteral("正在检索..."));
    const auto ended = [&](ApiRunEnd end, const QString& code = {}, const QString& detail = {}) {
        result.end = end;
        result.code = code;
        result.detail = detail;
        emit statusChanged(EndText(result));
        return result;
    };
    for (;;) {
        if (m_stop) return ended(ApiRunEnd::Stopped);
        // The rest of maxCount, capped at kMaxPerRequest. With maxCount 2500 and full pages, the
        // pages ask for 1000, 1000, then 500.
        const int count = std::min(JStageApiQuery::kMaxPerRequest, query.maxCount - result.fetched);
        const Reply reply = fetch(query.requestUrl(address, start, count));
        switch (reply.kind) {
        case Reply::Answer:
            break;
        case Reply::Stopped:
            return ended(ApiRunEnd::Stopped);
        case Reply::TimedOut:
            return ended(ApiRunEnd::NetworkError, {},
                         QStringLiteral("服务器 %1 秒内没有回答").arg(kRequestTimeoutSeconds));
        case Reply::TooLarge:
            return ended(ApiRunEnd::BadAnswer, {}, QStringLiteral("回答过大"));
        case Reply::WaitTooLong:
            return ended(ApiRunEnd::WaitTooLong, QString::number(reply.status),
                         HostPacer::TooLongWord(reply.waitSeconds));
        case Reply::NoAnswer:
            return ended(ApiRunEnd::NetworkError, {}, reply.error);
        }
        if (reply.status < 200 || reply.status >= 300)
            return ended(ApiRunEnd::HttpError, QString::number(reply.status));
        const JStageApiAnswer answer = ReadJStageApiAnswer(reply.body);
        if (!answer.wellFormed) return ended(ApiRunEnd::BadAnswer, {}, answer.error);
        // ERR_003 pushes m_ownNotBefore kBusyWaitSeconds ahead and asks the same start again.
        // After kBusyRetries retries, the next busy answer ends the run.
        if (answer.status == kBusy) {
            if (busyRetries == kBusyRetries) return ended(ApiRunEnd::Busy, kBusy, answer.message);
            ++busyRetries;
            emit statusChanged(QStringLiteral("J-STAGE同时请求过多（ERR_003），%1 秒后重试（第 %2/%3 次）...")
                                   .arg(kBusyWaitSeconds)
                                   .arg(busyRetries)
                                   .arg(kBusyRetries));
            m_ownNotBefore = std::max(m_ownNotBefore, m_ctx.clock.elapsedSeconds() + kBusyWaitSeconds);
            continue;
        }
        // Any other answer resets the count, so the limit applies to consecutive busy answers
        // only.
        busyRetries = 0;
        // ERR_001 after earlier pages means the hits ran out, so the run is Done, not NoHits.
        if (answer.status == kNoHits)
            return ended(result.fetched == 0 ? ApiRunEnd::NoHits : ApiRunEnd::Done, kNoHits,
                         answer.message);
        if (!answer.succeeded()) return ended(ApiRunEnd::ApiError, answer.status, answer.message);
        // An absent total (-1) leaves the earlier value in place.
        if (answer.total >= 0) result.total = answer.total;
        if (answer.entries.empty()) return ended(result.fetched == 0 ? ApiRunEnd::NoHits : ApiRunEnd::Done);
        // The save dialog is shown once per run, only when a page with entries is about to be
        // added.
        if (!asked) {
            asked = true;
            if (m_ctx.state.promptSaveFolder == 1 && askSaveFolder) askSaveFolder();
        }
        const int added = AddApiEntries(m_list, answer.entries, HarvestFolder(m_ctx.state));
        result.added += added;
        // fetched counts the entries received, not the rows the list kept.
        result.fetched += int(answer.entries.size());
        emit rowsAdded(added);
        // total is at least fetched. With no total reported it equals fetched, so the next test
        // ends the run after this page.
        result.total = std::max<qint64>(result.total, result.fetched);
        emit statusChanged(ProgressText(result.fetched, result.total));
        // For example, total 1500 with maxCount 1000: the first full page gives 1000 fetched,
        // which reaches maxCount, so the run is Done.
        if (result.fetched >= query.maxCount || result.fetched >= result.total)
            return ended(ApiRunEnd::Done);
        // start is 1-based and moves on by the entries actually received, not by the count asked
        // for.
        start += int(answer.entries.size());
    }
}

QString JStageApiSearch::ProgressText(int fetched, qint64 total) {
    return QStringLiteral("已取得 %1 / 共 %2 条").arg(fetched).arg(total);
}

QString JStageApiSearch::EndText(const ApiRunResult& r) {
    QString text = EndWords(r);
    // A run that fails after some answers keeps their rows: say how many.
    if (r.added > 0 && r.end != ApiRunEnd::Done && r.end != ApiRunEnd::Stopped)
        text += QStringLiteral("（此前已加入列表 %1 条）").arg(r.added);
    return text;
}

QString JStageApiSearch::EndWords(const ApiRunResult& r) {
    const QString counts = ProgressText(r.fetched, r.total) +
                           QStringLiteral("，加入列表 %1 条").arg(r.added);
    // The detail follows a full-width colon, or nothing when it is empty.
    const QString detail = r.detail.isEmpty() ? QString() : QStringLiteral("：") + r.detail;
    switch (r.end) {
    case ApiRunEnd::Done:
        return QStringLiteral("检索完成：") + counts;
    case ApiRunEnd::NoHits:
        return QStringLiteral("没有找到符合条件的文章（ERR_001）");
    case ApiRunEnd::Stopped:
        return QStringLiteral("已停止：") + counts;
    case ApiRunEnd::ApiError:
        return QStringLiteral("检索出错（%1）%2").arg(r.code, detail);
    case ApiRunEnd::Busy:
        return QStringLiteral("J-STAGE同时请求过多（ERR_003），重试 %1 次后仍未成功").arg(kBusyRetries);
    case ApiRunEnd::HttpError:
        return QStringLiteral("检索出错：服务器回答 HTTP %1").arg(r.code);
    case ApiRunEnd::NetworkError:
        return QStringLiteral("检索出错：无法取得服务器的回答") + detail;
    case ApiRunEnd::BadAnswer:
        return QStringLiteral("检索出错：服务器的回答不是完整的Atom数据") + detail;
    case ApiRunEnd::WaitTooLong:
        return QStringLiteral("检索出错：") + r.detail;
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace peldora
