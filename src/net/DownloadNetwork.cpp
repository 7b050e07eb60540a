/*
 * Sets up the network side of the downloads: a cookie jar that filters and reports the cookies
 * responses set, two access managers sharing that jar, the proxy chosen from the settings, the
 * common request shape, and a test that sorts reply errors. The constructor wires the jar into
 * both managers and then takes it back as its own child. The destructor removes the managers
 * before the jar they point at.
 */
#include "net/DownloadNetwork.h"
#include "common/CookieRule.h"
#include "context/ProgramState.h"
#include "common/Text.h"
#include "Version.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QUrl>
#ifndef QT_NO_SSL
#include <QSslConfiguration>
#include <QSslSocket>
#endif

namespace peldora {

void DownloadCookieJar::addBrowserCookie(const QNetworkCookie& cookie) {
    insertCookie(cookie);
}

void DownloadCookieJar::removeBrowserCookie(const QNetworkCookie& cookie) {
    deleteCookie(cookie);
}

// The base jar gets the filtered list. Reporting uses copies normalized against the url, and only
// those that pass validateCookie for it are reported.
bool DownloadCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    const QList<QNetworkCookie> offered = CookiesAcceptedFrom(cookies, url);
    QList<QNetworkCookie> accepted;
    for (QNetworkCookie cookie : offered) {
        cookie.normalize(url);
        if (validateCookie(cookie, url)) accepted.append(cookie);
    }
    // An empty filtered list returns false without calling the base jar.
    const bool added = !offered.isEmpty() && QNetworkCookieJar::setCookiesFromUrl(offered, url);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie& cookie : accepted) {
        // A persistent cookie whose expiry has already passed is a deletion. A session cookie has
        // no expiry, so it always counts as set.
        if (!cookie.isSessionCookie() && cookie.expirationDate() < now)
            emit cookieDeletedByResponse(cookie, url);
        else
            emit cookieSetByResponse(cookie, url);
    }
    return added;
}

DownloadNetwork::DownloadNetwork(QObject* parent)
    : QObject(parent), m_single(new QNetworkAccessManager(this)),
      m_parallel(new QNetworkAccessManager(this)), m_jar(new DownloadCookieJar(this)),
      m_pacer(new HostPacer(this)) {
    // A manager takes its jar as a child; the jar stays ours so both managers can share it.
    m_single->setCookieJar(m_jar);
    m_parallel->setCookieJar(m_jar);
    m_jar->setParent(this);
    // Both managers start without a proxy; only the single-connection manager later gets the
    // settings' proxy, through applyProxy.
    m_single->setProxy(QNetworkProxy::NoProxy);
    m_parallel->setProxy(QNetworkProxy::NoProxy);
    // Redirects are followed by the downloads themselves (FollowableRedirect), each hop as a new
    // request: the network layer would carry the first address's cookies to the next host.
    m_single->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_parallel->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DownloadNetwork::~DownloadNetwork() {
    // The managers go first, while the jar they point at still exists.
    delete m_single;
    delete m_parallel;
}

QNetworkProxy DownloadNetwork::ProxyFor(const ProgramState& state) {
    if (state.proxyEnabled != 1) return QNetworkProxy(QNetworkProxy::NoProxy);
    bool ok = false;
    // For example, " 8080 " gives 8080, while "0", "70000" or "abc" fall back to 80.
    const uint port = TrimSpaces(state.proxyPort).toUInt(&ok);
    // A missing or unusable port means the HTTP port.
    return QNetworkProxy(QNetworkProxy::HttpProxy, TrimSpaces(state.proxyAddress),
                         quint16(ok && port > 0 && port < 65536 ? port : 80));
}

void DownloadNetwork::applyProxy(const ProgramState& state) {
    m_single->setProxy(ProxyFor(state));
}

QString DownloadNetwork::UserAgent() {
    return QStringLiteral("Peldora/%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionPatch);
}

QNetworkRequest DownloadNetwork::Request(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Set on the request as well, so the manual policy holds whichever manager sends it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
#ifndef QT_NO_SSL
    // Without a TLS backend the request keeps Qt's default configuration.
    if (QSslSocket::supportsSsl()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
#endif
    return request;
}

bool IsTransportError(int networkError) {
    if (networkError == QNetworkReply::NoError) return false;
    if (networkError < 200) return true; // connection, redirect and proxy errors
    // From 200 up, only these protocol errors count; content errors such as ContentNotFoundError
    // return false.
    switch (networkError) {
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

} // namespace peldora
