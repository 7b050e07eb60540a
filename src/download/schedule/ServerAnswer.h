#pragma once
#include "download/list/DownloadList.h"
#include "net/HostPacer.h"

class QNetworkReply;

namespace peldora {

class Clock;

// What a reply told the pacer, for the transfer that received it.
struct ServerAnswer {
    HostPacer::Answer answer = HostPacer::Answer::Success;
    double seconds = 0; // the wait the server asked for (Wait, TooLong)
    // Who holds the row: the server's wait, or our own pause after failures in a row.
    HostPacer::Reason reason = HostPacer::Reason::ServerAsked;
    bool asksToWait() const {
        return answer == HostPacer::Answer::Wait || answer == HostPacer::Answer::TooLong;
    }
};

// Tells the pacer the status of a reply whose headers have arrived (its Retry-After read
// against the clock's date) and answers what the transfer does with it. The ticket is the
// one the pacer gave when the request was sent. A 2xx answer is not yet a success for the
// host's failures in a row: the transfer reports its body with ReportDelivered.
ServerAnswer ReportReply(HostPacer& pacer, const QString& host, const QNetworkReply& reply,
                         const Clock& clock, const HostPacer::Ticket& ticket = {});

// The reply's body came whole (or as much of it as was wanted): after a 2xx answer the host's
// failures in a row start again; after an error status they stay as the answer left them.
void ReportDelivered(HostPacer& pacer, const QString& host, const QNetworkReply& reply);

// A wait (Answer::Wait, with the time left and who asked) while the host is held; Success when
// it is not.
ServerAnswer HostHold(const HostPacer& pacer, const QString& host, double now);

// A row whose host waits: back to waiting with the time left shown as its size, in words that
// say who asked ("服务器要求等待 1:58" for the server, "连续失败，暂停 9:31" for our own pause),
// or, when the server asked for more than an hour, failed with a word that says so. No file is
// kept for it either way.
void HoldRowForServer(DownloadList& list, int row, const ServerAnswer& answer);

// The status-bar line for the hosts that wait: "host 等待至 10:42:05" (the time of day when
// the wait ends), "连续失败" for a failure pause, hosts after the first counted. Empty when
// no host waits. now is steady time; secondsSinceMidnight the time of day at that moment.
QString HostWaitLine(const QList<HostPacer::HostWait>& waits, double now,
                     double secondsSinceMidnight);

// Whether a row shows a wait for its host, the server's or ours (and so waits for its host,
// not for a new attempt).
bool ShowsServerWait(const DownloadList& list, int row);

} // namespace peldora
