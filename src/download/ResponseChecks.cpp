#include "download/ResponseChecks.h"

#include <QNetworkReply>
#include <algorithm>

namespace peldora {

QString FramingFault(const QNetworkReply& reply) {
    if (!reply.hasRawHeader("Content-Length")) return {};
    const QByteArray length = reply.rawHeader("Content-Length").trimmed();
    if (length.isEmpty() ||
        !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kBadResponseText;
    if (reply.hasRawHeader("Transfer-Encoding")) return kBadResponseText;
    return {};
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
    return code >= 300 && code < 400 && reply.hasRawHeader("Location");
}

} // namespace peldora
