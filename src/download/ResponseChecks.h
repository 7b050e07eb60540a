#pragma once
#include <QString>

class QNetworkReply;

namespace peldora {

// The row's word when a server's answer cannot be trusted (its framing is ambiguous) or leads
// somewhere no download may go.
inline const QString kBadResponseText = QStringLiteral("响应无效");
inline const QString kRefusedRedirectText = QStringLiteral("拒绝跳转");

// Why a response's framing cannot be trusted, or the empty text: a Content-Length that is not
// one plain number (negative, text, or two different values the network layer joined; the same
// value repeated is one), or a Content-Length together with a Transfer-Encoding (a sign of
// response splitting). Of a followed redirect only the final answer's length is judged.
QString FramingFault(const QNetworkReply& reply);

// The final answer's Content-Length, or -1 when it has none that is a number. After a followed
// redirect the network layer keeps the redirect's own length in front of the final one (and in
// its parsed header), so the last value is the one that counts.
qint64 AnswerLength(const QNetworkReply& reply);

// Whether a reply ended on a redirect that was refused or not followed: to a scheme other than
// http and https (file:, ftp:, data:, javascript:), from https down to http, or too many.
bool EndedOnRefusedRedirect(const QNetworkReply& reply);

} // namespace peldora
