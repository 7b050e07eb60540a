#include "net/HostPacer.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace peldora {

HostPacer::HostPacer(QObject* parent) : QObject(parent) {}

QString HostPacer::HostOf(const QUrl& url) {
    const QString host = url.host().toLower();
    if (host.isEmpty()) return {};
    return url.port() >= 0 ? host + u':' + QString::number(url.port()) : host;
}

QString HostPacer::HostOf(const QString& address) {
    return HostOf(QUrl(address.trimmed()));
}

double HostPacer::startsFrom(const QString& host) const {
    const auto it = m_hosts.constFind(host);
    if (it == m_hosts.constEnd()) return 0;
    double from = it->notBefore;
    if (it->hasLastStart && m_pause > 0) from = std::max(from, it->lastStart + m_pause);
    return from;
}

bool HostPacer::mayStart(const QString& host, double now) const {
    return now >= startsFrom(host);
}

double HostPacer::waitSecondsLeft(const QString& host, double now) const {
    const auto it = m_hosts.constFind(host);
    return it == m_hosts.constEnd() ? 0 : std::max(0.0, it->notBefore - now);
}

bool HostPacer::anyWaiting(double now) const {
    for (const HostState& s : m_hosts)
        if (s.notBefore > now) return true;
    return false;
}

QList<HostPacer::HostWait> HostPacer::waitingHosts(double now) const {
    QList<HostWait> out;
    for (auto it = m_hosts.constBegin(); it != m_hosts.constEnd(); ++it)
        if (it->notBefore > now) out.append({it.key(), it->notBefore, it->reason});
    std::sort(out.begin(), out.end(), [](const HostWait& a, const HostWait& b) {
        return a.until != b.until ? a.until > b.until : a.host < b.host;
    });
    return out;
}

void HostPacer::requestStarted(const QString& host, double now) {
    HostState& s = m_hosts[host];
    s.hasLastStart = true;
    s.lastStart = now;
}

void HostPacer::holdUntil(HostState& s, double until, Reason reason) {
    if (until <= s.notBefore) return;
    s.notBefore = until;
    s.reason = reason;
}

void HostPacer::failed(HostState& s, const QString& host, double now) {
    if (++s.failuresInRow < kFailuresBeforePause) return;
    // The count starts again, so a host that goes on failing after its pause is paused again
    // after five more.
    s.failuresInRow = 0;
    holdUntil(s, now + kFailurePauseSeconds, Reason::Failures);
    emit hostPaused(host, s.notBefore);
}

HostPacer::Answer HostPacer::answered(const QString& host, int status,
                                      std::optional<qint64> retryAfterSeconds, double now) {
    HostState& s = m_hosts[host];
    if (status == 429 || status == 503) {
        double wait;
        if (retryAfterSeconds) {
            wait = double(*retryAfterSeconds);
        } else {
            wait = std::min(kLongestBackoffSeconds,
                            kFirstBackoffSeconds * std::pow(2.0, std::min(s.waitsInRow, 16)));
        }
        ++s.waitsInRow;
        const bool tooLong = wait > kLongestWaitSeconds;
        // Even a request that gives up leaves the host alone for the longest wait we honour.
        holdUntil(s, now + std::min(wait, kLongestWaitSeconds), Reason::ServerAsked);
        failed(s, host, now);
        return tooLong ? Answer::TooLong : Answer::Wait;
    }
    if (status >= 500) {
        failed(s, host, now);
        return Answer::Failure;
    }
    s.failuresInRow = 0;
    s.waitsInRow = 0;
    return Answer::Success;
}

void HostPacer::networkFailed(const QString& host, double now) {
    failed(m_hosts[host], host, now);
}

QString HostPacer::Duration(double seconds) {
    const qint64 total = qint64(std::ceil(std::max(0.0, seconds)));
    const qint64 h = total / 3600, m = total / 60 % 60, s = total % 60;
    const QString mmss = QStringLiteral("%1:%2").arg(h > 0 ? QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))
                                                           : QString::number(m))
                             .arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + u':' + mmss : mmss;
}

QString HostPacer::WaitingWord(double secondsLeft) {
    return WaitingPrefix() + Duration(secondsLeft);
}

QString HostPacer::TooLongWord(double seconds) {
    return WaitingPrefix() + Duration(seconds) + QStringLiteral("，已放弃");
}

} // namespace peldora
