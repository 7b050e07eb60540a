/*
 * Judges a finished QNetworkReply from its status code, error and raw headers. It checks whether
 * the framing headers can be trusted, reads the declared length, and decides whether a redirect
 * may be followed or ended as a refused one. Each function reads only the reply it is given and
 * keeps no state between calls. The redirect loop in GetFollowingRedirects calls
 * FollowableRedirect once per hop.
 */
#include "net/ResponseChecks.h"

#include <QNetworkReply>
#include <algorithm>

namespace peldora {

QString FramingFault(const QNetworkReply& reply) {
    if (!reply.hasRawHeader("Content-Length")) return {};
    // Repeated headers arrive joined by commas: "10, 10" passes, while "10, 12", "-5" and an empty
    // entry all fail.
    const QList<QByteArray> lengths = reply.rawHeader("Content-Length").split(',');
    for (const QByteArray& value : lengths) {
        const QByteArray length = value.trimmed();
        if (length.isEmpty() || length != lengths.first().trimmed() ||
            !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return kBadResponseText;
    }
    if (reply.hasRawHeader("Transfer-Encoding")) return kBadResponseText;
    return {};
}

qint64 AnswerLength(const QNetworkReply& reply) {
    // The last value is taken, so "10, 10" reads 10; at most 18 digits stays below the qint64
    // maximum, so toLongLong cannot overflow. A missing header reads empty and gives -1.
    const QByteArray length = reply.rawHeader("Content-Length").split(',').last().trimmed();
    if (length.isEmpty() || length.size() > 18 ||
        !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return length.toLongLong();
}

QUrl FollowableRedirect(const QNetworkReply& reply, int hopsSoFar, int maxHops) {
    // A reply with no HTTP status reads 0 and falls to the default, so it is never followed.
    switch (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301: case 302: case 303: case 307: case 308:
        break;
    default:
        return {};
    }
    if (hopsSoFar >= maxHops || !reply.hasRawHeader("Location")) return {};
    // Of two Location headers the network layer keeps the last.
    const QUrl relative(QString::fromUtf8(reply.rawHeader("Location").trimmed()), QUrl::TolerantMode);
    if (!relative.isValid()) return {};
    const QUrl target = reply.url().resolved(relative);
    const QString scheme = target.scheme().toLower();
    const bool fromHttps = reply.url().scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        (fromHttps && scheme == QStringLiteral("http")) || target.host().isEmpty())
        return {};
    return target;
}

bool EndedOnRefusedRedirect(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        break;
    }
    // A redirect the network layer did not follow (to data: or javascript:, say) ends as the
    // redirect itself; its body is no file.
    const int code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 302 carrying a Location that was not followed answers true; a 304 without Location answers
    // false.
    return code >= 300 && code < 400 && reply.hasRawHeader("Location");
}

} // namespace peldora
