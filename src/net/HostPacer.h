#pragma once
#include "net/HostFlow.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QUrl;

namespace peldora {

// What a request's start was, for its answer: when it started and how long after the request
// before it to the same host (negative: none before).
struct PacerTicket {
    double start = -1;
    double spacing = -1;
    bool known() const { return start >= 0; }
};

// The one place that knows how politely a host is asked for anything. Every request of the
// program to a server (both download methods, the automatic re-download, page fetches) asks
// mayStart first, says requestStarted when it sends, and reports the answer with answered or
// networkFailed. Times are seconds on the steady clock (Clock::elapsedSeconds), passed in by
// the caller, so the pacer itself never reads a clock.
//
// Per host it keeps:
//  - the time before which nothing may start: set by an answer 429 or 503 (its Retry-After,
//    else 10 s doubling with every further such answer up to 10 minutes) and by five failures
//    in a row (network errors, 5xx, 503 without Retry-After), which pause the host for 10
//    minutes. A 429, or a 503 with Retry-After, is the server telling its pace: flow control,
//    never a failure;
//  - the host's flow (HostFlow) once its server has told its pace: the spacing between
//    requests and how many may run at once. The answers of requests that were already on their
//    way when the first of them came are one event;
//  - the time of the last request, so the next one starts no sooner than the pause between
//    files (or the flow's spacing) after it;
//  - the failures and wait answers in a row, both cleared by the first success. A file's
//    success is its body come whole, not its headers: a transfer that answers 200 and then
//    stalls or trickles is a failure in the row like any other.
class HostPacer : public QObject {
    Q_OBJECT
public:
    static constexpr double kFirstBackoffSeconds = 10;
    static constexpr double kLongestBackoffSeconds = 600;
    // A server asking for a longer wait than this is not waited for: the request gives up.
    static constexpr double kLongestWaitSeconds = 3600;
    static constexpr int kFailuresBeforePause = 5;
    static constexpr double kFailurePauseSeconds = 600;

    enum class Answer {
        Success, // anything but the answers below: the host is well
        Failure, // a 5xx other than 503: counts toward the pause, nothing to wait for
        Wait,    // 429 or 503: try again once waitSecondsLeft has passed
        TooLong, // 429 or 503 asking for more than an hour: give up on this request
    };

    // Why a host is held back, for the status bar.
    enum class Reason { ServerAsked, Failures };
    struct HostWait {
        QString host;
        double until = 0; // steady time
        Reason reason = Reason::ServerAsked;
    };

    using Ticket = PacerTicket;

    explicit HostPacer(QObject* parent = nullptr);

    // The host an address belongs to: lower-case host name, with ":port" when one is given.
    // Empty for an address without a host.
    static QString HostOf(const QUrl& url);
    static QString HostOf(const QString& address);

    // The pause between files, in seconds (0: none). A request to a host starts no sooner than
    // this after the previous request to the same host.
    void setPauseBetweenRequests(double seconds) { m_pause = seconds; }
    double pauseBetweenRequests() const { return m_pause; }

    // Whether a request to the host may start now.
    bool mayStart(const QString& host, double now) const;
    // The steady time from which a request to the host may start (now or earlier when it may).
    double startsFrom(const QString& host) const;
    // Seconds the host is still held by a server's wait or the failure pause (0 when none).
    double waitSecondsLeft(const QString& host, double now) const;
    // Why the host is held (meaningful while waitSecondsLeft is above 0).
    Reason holdReason(const QString& host) const;
    // Whether any host is held by a wait right now (cheap; lets long walks skip the host test).
    bool anyWaiting(double now) const;
    // Whether any host may not start a request right now, for a wait or its spacing (cheap).
    bool anyHeldBack(double now) const;
    // How many of the host's transfers may run at once (HostFlow::kUnlimited unless its
    // server has told its pace).
    int parallelAllowed(const QString& host) const;
    // The host's flow as it stands (off for a host never heard of).
    HostFlow flowOf(const QString& host) const;
    // The hosts held by a wait now, the one that ends last first.
    QList<HostWait> waitingHosts(double now) const;

    // A request to the host is sent now; its ticket goes with its answer.
    Ticket requestStarted(const QString& host, double now);
    // The server answered with this status; retryAfterSeconds is its Retry-After as read by
    // RetryAfterSeconds (nothing when absent). Returns what the caller does with the request.
    // Without a ticket the answer is taken for the host's latest request. With Body::Follows
    // (a download, which reports at the headers) a 2xx answer leaves the failures in a row to
    // `delivered`.
    enum class Body { Read, Follows };
    Answer answered(const QString& host, int status, std::optional<qint64> retryAfterSeconds,
                    double now, const Ticket& ticket = {}, Body body = Body::Read);
    // A download's body came whole after its 2xx answer: the host's failures in a row start
    // again.
    void delivered(const QString& host);
    // The request to the host ended without an answer (refused, reset, timed out).
    void networkFailed(const QString& host, double now);

    // Forgets every host (a new run of the program starts from here).
    void clear() { m_hosts.clear(); }

    // The words shown for a wait: "服务器要求等待 1:58" while a server's wait runs, and the
    // failure of a request whose server asked for longer than an hour.
    static QString WaitingWord(double secondsLeft);
    static QString WaitingPrefix() { return QStringLiteral("服务器要求等待 "); }
    // The words for our own pause after five failures in a row: "连续失败，暂停 9:31".
    static QString PausedWord(double secondsLeft);
    static QString PausedPrefix() { return QStringLiteral("连续失败，暂停 "); }
    // The word for a hold, by who asked for it.
    static QString HoldWord(Reason reason, double secondsLeft);
    static QString TooLongWord(double seconds);
    // "1:58", "12:00", "1:02:03": a duration rounded up to whole seconds.
    static QString Duration(double seconds);

signals:
    // Five failures in a row paused the host until the given steady time.
    void hostPaused(const QString& host, double until);

private:
    struct HostState {
        double notBefore = 0;
        bool hasLastStart = false;
        double lastStart = 0;
        double lastSpacing = -1; // of the latest request, as its ticket said
        int failuresInRow = 0;
        int waitsInRow = 0;
        Reason reason = Reason::ServerAsked;
        HostFlow flow;
        // When the last wait event came: answers of requests sent before it belong to it.
        double lastEvent = -1;
    };
    bool isNewEvent(const HostState& s, const Ticket& ticket) const;
    void failed(HostState& s, const QString& host, double now);
    void holdUntil(HostState& s, double until, Reason reason);

    QHash<QString, HostState> m_hosts;
    double m_pause = 0;
};

} // namespace peldora
