#pragma once
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace peldora {

// The row's word when a server's answer cannot be trusted (its framing is ambiguous) or leads
// somewhere no download may go.
inline const QString kBadResponseText = QStringLiteral("响应无效");
inline const QString kRefusedRedirectText = QStringLiteral("拒绝跳转");

// Why a response's framing cannot be trusted, or the empty text: a Content-Length that is not
// one plain number (negative, text, or two different values the network layer joined; the same
// value repeated is one), or a Content-Length together with a Transfer-Encoding (a sign of
// response splitting).
QString FramingFault(const QNetworkReply& reply);

// The answer's Content-Length, or -1 when it has none that is a number. A length sent twice
// reaches us as "n, n", which the network layer's parsed header does not read.
qint64 AnswerLength(const QNetworkReply& reply);

// Where a redirect answer leads when it may be followed: a 301, 302, 303, 307 or 308 whose
// Location resolves to an http or https address that does not step down from https to
// http, after fewer than `maxHops` hops. Otherwise an empty address: the answer is the final one,
// and a redirect among them is refused (EndedOnRefusedRedirect). The downloads follow redirects
// themselves, each hop as a fresh request, so the cookie jar gives every hop the cookies of its
// own address and nothing of the address before it.
QUrl FollowableRedirect(const QNetworkReply& reply, int hopsSoFar, int maxHops);

// Whether a reply ended on a redirect that was refused or not followed: to a scheme other than
// http and https (file:, ftp:, data:, javascript:), from https down to http, or too many.
bool EndedOnRefusedRedirect(const QNetworkReply& reply);

} // namespace peldora
