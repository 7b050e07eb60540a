/*
 * Connects replies, the host pacer and the download list. ReportReply gives the pacer a reply's
 * status and Retry-After once headers arrive, and ReportDelivered starts the failure count again
 * only after a 2xx body. HostHold reads a held host without reporting anything, HoldRowForServer
 * turns an answer into the row's waiting or failed state, and HostWaitLine and ShowsServerWait
 * serve the status bar and the scheduler.
 */
#include "download/schedule/ServerAnswer.h"
#include "net/RetryAfter.h"
#include "platform/Clock.h"

#include <QNetworkReply>
#include <cmath>

namespace peldora {

ServerAnswer ReportReply(HostPacer& pacer, const QString& host, const QNetworkReply& reply,
                         const Clock& clock, const HostPacer::Ticket& ticket) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto retryAfter = RetryAfterSeconds(reply.rawHeader("Retry-After"), clock.currentUtc());
    const double now = clock.elapsedSeconds();
    ServerAnswer a;
    a.answer = pacer.answered(host, status, retryAfter, now, ticket, HostPacer::Body::Follows);
    // A Retry-After header wins; without one, the seconds are whatever wait the pacer keeps for
    // the host now.
    a.seconds = retryAfter ? double(*retryAfter) : pacer.waitSecondsLeft(host, now);
    // A wait that became our own pause (the fifth failure in a row) says so.
    if (pacer.waitSecondsLeft(host, now) > 0) a.reason = pacer.holdReason(host);
    // During a failure pause the row shows how long the pacer holds the host, not the header's
    // value.
    if (a.reason == HostPacer::Reason::Failures) a.seconds = pacer.waitSecondsLeft(host, now);
    return a;
}

void ReportDelivered(HostPacer& pacer, const QString& host, const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) pacer.delivered(host);
}

ServerAnswer HostHold(const HostPacer& pacer, const QString& host, double now) {
    ServerAnswer a;
    a.seconds = pacer.waitSecondsLeft(host, now);
    if (a.seconds > 0) {
        a.answer = HostPacer::Answer::Wait;
        a.reason = pacer.holdReason(host);
    }
    return a;
}

void HoldRowForServer(DownloadList& list, int row, const ServerAnswer& answer) {
    if (!list.isValidRow(row)) return;
    // TooLong ends the row as failed, with the asked wait in its word, and never puts it back to
    // waiting.
    if (answer.answer == HostPacer::Answer::TooLong) {
        list.setProgress(row, RowProgress::Cleared(HostPacer::TooLongWord(answer.seconds)));
        list.setStatus(row, RowStatus::Failed);
        return;
    }
    list.setProgress(row, RowProgress::HostHold(HostPacer::HoldWord(answer.reason, answer.seconds)));
    list.setStatus(row, RowStatus::Waiting);
}

QString HostWaitLine(const QList<HostPacer::HostWait>& waits, double now,
                     double secondsSinceMidnight) {
    if (waits.isEmpty()) return {};
    const HostPacer::HostWait& w = waits.first();
    // Moves the wait's end from steady time to time of day and wraps past midnight: at 86370 s
    // with 45 s left, ceil gives 86415, and % 86400 gives 15, shown as 00:00:15.
    const qint64 end = qint64(std::ceil(secondsSinceMidnight + (w.until - now))) % 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(end / 3600, 2, 10, QLatin1Char('0'))
                              .arg(end / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(end % 60, 2, 10, QLatin1Char('0'));
    QString line = w.host + (w.reason == HostPacer::Reason::Failures
                                 ? QStringLiteral(" 连续失败，暂停至 ")
                                 : QStringLiteral(" 要求等待至 ")) +
                   clock;
    // Only the first host is named; with three waits the line ends with （另有2个站点等待）.
    if (waits.size() > 1) line += QStringLiteral("（另有%1个站点等待）").arg(waits.size() - 1);
    return line;
}

bool ShowsServerWait(const DownloadList& list, int row) {
    return list.status(row) == RowStatus::Waiting && list.progress(row).waitsForServer();
}

} // namespace peldora
