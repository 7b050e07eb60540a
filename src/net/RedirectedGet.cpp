/*
 * Issues a GET and follows redirects itself, one hop at a time, each hop a new request to the
 * address the previous reply named. Each hop's body is read as it arrives, and the reply is
 * aborted once the body passes maxBytes. Each hop is waited for with WaitUntil on the caller's
 * clock and pump, and FollowableRedirect decides whether to go on. A superseded reply is released
 * with deleteLater. The returned value keeps the final reply and releases it in its destructor.
 */
#include "net/RedirectedGet.h"
#include "net/DownloadNetwork.h"
#include "net/ResponseChecks.h"
#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace peldora {

RedirectedGet::~RedirectedGet() {
    // reply is a QPointer, so it reads null after a move or once the reply object is gone.
    if (!reply) return;
    reply->disconnect();
    reply->deleteLater();
}

RedirectedGet GetFollowingRedirects(QNetworkAccessManager& manager, QNetworkRequest request,
                                    qint64 maxBytes, const Clock& clock, EventPump& pump,
                                    double timeoutSeconds, const std::function<bool()>& stop) {
    RedirectedGet got;
    // An empty stop function counts as never stopping.
    const auto stopped = [&] { return stop && stop(); };
    QMetaObject::Connection reading;
    for (int hops = 0;; ++hops) {
        // Cleared per hop so a redirect's own body never prefixes the final body.
        got.body.clear();
        got.reply = manager.get(request);
        reading = QObject::connect(got.reply, &QNetworkReply::readyRead, got.reply, [&got, maxBytes] {
            got.body += got.reply->readAll();
            // With maxBytes 1000 and chunks of 600 and 500, the body reaches 1100, tooLarge is set
            // and the 1100 bytes stay in body; abort finishes the reply, which ends the wait
            // below.
            if (got.body.size() > maxBytes) {
                got.tooLarge = true;
                got.reply->abort();
            }
        });
        // The timeout applies per hop, not to the whole chain.
        got.done = WaitUntil(clock, pump, timeoutSeconds,
                             [&] { return stopped() || !got.reply || got.reply->isFinished(); });
        if (!got.reply || !got.done || stopped() || got.tooLarge) break;
        // hops counts redirects already followed, so FollowableRedirect stops the chain once that
        // count reaches kMaxRedirects.
        const QUrl next = FollowableRedirect(*got.reply, hops, DownloadNetwork::kMaxRedirects);
        if (next.isEmpty()) break;
        // Drops this hop's reading slot before got.reply is pointed at the next hop's reply.
        got.reply->disconnect();
        got.reply->deleteLater();
        request.setUrl(next);
    }
    // The reading slot refers to this call's locals.
    QObject::disconnect(reading);
    return got;
}

} // namespace peldora
