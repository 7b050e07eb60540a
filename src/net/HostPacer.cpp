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
    const double gap = std::max(m_pause, it->flow.spacing());
    if (it->hasLastStart && gap > 0) from = std::max(from, it->lastStart + gap);
    return from;
}

bool HostPacer::mayStart(const QString& host, double now) const {
    return now >= startsFrom(host);
}

double HostPacer::waitSecondsLeft(const QString& host, double now) const {
    const auto it = m_hosts.constFind(host);
    return it == m_hosts.constEnd() ? 0 : std::max(0.0, it->notBefore - now);
}

HostPacer::Reason HostPacer::holdReason(const QString& host) const {
    const auto it = m_hosts.constFind(host);
    return it == m_hosts.constEnd() ? Reason::ServerAsked : it->reason;
}

bool HostPacer::anyHeldBack(double now) const {
    for (auto it = m_hosts.constBegin(); it != m_hosts.constEnd(); ++it)
        if (startsFrom(it.key()) > now) return true;
    return false;
}

int HostPacer::parallelAllowed(const QString& host) const {
    const auto it = m_hosts.constFind(host);
    return it == m_hosts.constEnd() ? HostFlow::kUnlimited : it->flow.parallel();
}

HostFlow HostPacer::flowOf(const QString& host) const {
    return m_hosts.value(host).flow;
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

HostPacer::Ticket HostPacer::requestStarted(const QString& host, double now) {
    HostState& s = m_hosts[host];
    const Ticket ticket{now, s.hasLastStart ? std::max(0.0, now - s.lastStart) : -1};
    s.hasLastStart = true;
    s.lastStart = now;
    s.lastSpacing = ticket.spacing;
    return ticket;
}

bool HostPacer::isNewEvent(const HostState& s, const Ticket& ticket) const {
    if (s.lastEvent < 0) return true;
    // A request sent before the last wait event was on its way when it came: its answer is
    // part of that event (the rest of a burst), not a new one.
    const double start = ticket.known() ? ticket.start : s.hasLastStart ? s.lastStart : s.lastEvent + 1;
    return start > s.lastEvent;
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
                                      std::optional<qint64> retryAfterSeconds, double now,
                                      const Ticket& ticket, Body body) {
    HostState& s = m_hosts[host];
    const bool newEvent = isNewEvent(s, ticket);
    if (status == 429 || status == 503) {
        // The rest of a burst waits as long as its first answer, without doubling again.
        const int doublings = newEvent ? s.waitsInRow : std::max(0, s.waitsInRow - 1);
        double wait;
        if (retryAfterSeconds) {
            wait = double(*retryAfterSeconds);
        } else {
            wait = std::min(kLongestBackoffSeconds,
                            kFirstBackoffSeconds * std::pow(2.0, std::min(doublings, 16)));
        }
        const bool tooLong = wait > kLongestWaitSeconds;
        const double honoured = std::min(wait, kLongestWaitSeconds);
        // Even a request that gives up leaves the host alone for the longest wait we honour.
        holdUntil(s, now + honoured, Reason::ServerAsked);
        // A 429, or a 503 that says when to come back, is the server's pace: it sets the
        // host's flow and never counts as a failure. A 503 without it is a server in trouble.
        const bool pace = status == 429 || retryAfterSeconds.has_value();
        if (newEvent) {
            ++s.waitsInRow;
            s.lastEvent = now;
            if (pace)
                s.flow.slowDown(honoured, ticket.known() ? ticket.spacing
                                          : s.hasLastStart ? s.lastSpacing : -1);
        }
        if (!pace) failed(s, host, now);
        return tooLong ? Answer::TooLong : Answer::Wait;
    }
    if (status >= 500) {
        failed(s, host, now);
        return Answer::Failure;
    }
    if (body == Body::Read || status < 200 || status >= 300) s.failuresInRow = 0;
    s.waitsInRow = 0;
    // Only a request sent after the last wait tells that the host takes the present pace.
    if (newEvent) s.flow.calmAnswer();
    return Answer::Success;
}

void HostPacer::delivered(const QString& host) {
    m_hosts[host].failuresInRow = 0;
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

QString HostPacer::PausedWord(double secondsLeft) {
    return PausedPrefix() + Duration(secondsLeft);
}

QString HostPacer::HoldWord(Reason reason, double secondsLeft) {
    return reason == Reason::Failures ? PausedWord(secondsLeft) : WaitingWord(secondsLeft);
}

QString HostPacer::TooLongWord(double seconds) {
    return WaitingPrefix() + Duration(seconds) + QStringLiteral("，已放弃");
}

} // namespace peldora
