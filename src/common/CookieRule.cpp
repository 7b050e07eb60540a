/*
 * Keeps every cookie for an https url in any letter case; for any other scheme it drops those
 * marked Secure, keeping the rest in order.
 */
#include "common/CookieRule.h"

namespace peldora {

QList<QNetworkCookie> CookiesAcceptedFrom(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    const bool secureOrigin = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie& cookie : cookies)
        if (secureOrigin || !cookie.isSecure()) kept.append(cookie);
    return kept;
}

} // namespace peldora
