#pragma once
#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>
#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace peldora {

class Clock;
class EventPump;

// One GET as the article-page reads and the WebAPI make it: redirects are followed here, each
// hop a fresh request (see FollowableRedirect), so the jar gives each hop only its own cookies;
// the body is read as it comes and the reply aborted once it passes maxBytes.
struct RedirectedGet {
    RedirectedGet() = default;
    RedirectedGet(RedirectedGet&& other) noexcept
        : reply(std::exchange(other.reply, nullptr)), body(std::move(other.body)), done(other.done),
          tooLarge(other.tooLarge) {}
    RedirectedGet(const RedirectedGet&) = delete;
    RedirectedGet& operator=(const RedirectedGet&) = delete;
    // The last hop's reply is released with this value, from the event loop.
    ~RedirectedGet();

    QPointer<QNetworkReply> reply; // the last hop's reply
    QByteArray body;               // what arrived while it was waited for
    bool done = false;             // the last hop finished (or stop said so) in time
    bool tooLarge = false;         // the body passed maxBytes
};

// Waits up to timeoutSeconds for each hop, or until stop answers true.
RedirectedGet GetFollowingRedirects(QNetworkAccessManager& manager, QNetworkRequest request,
                                    qint64 maxBytes, const Clock& clock, EventPump& pump,
                                    double timeoutSeconds, const std::function<bool()>& stop = {});

} // namespace peldora
