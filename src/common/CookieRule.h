#pragma once
#include <QList>
#include <QNetworkCookie>
#include <QUrl>

namespace peldora {

// The cookies of a response at `url` that a client may keep: a Secure cookie only from https
// (browsers refuse them too: a plain-http answer must not plant a cookie that https requests
// carry). The downloads' jar and the embedded browser's store both apply it.
QList<QNetworkCookie> CookiesAcceptedFrom(const QList<QNetworkCookie>& cookies, const QUrl& url);

} // namespace peldora
