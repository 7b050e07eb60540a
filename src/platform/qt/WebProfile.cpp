/*
 * Builds, on first use, one application-wide WebEngine profile that keeps its cache and cookies on
 * disk, together with a cookie jar that mirrors that profile's cookie store. SharedWebProfile
 * creates both lazily. SharedCookieMirror goes through it, so the mirror always exists before
 * anything reads it. WebSessionCookieJar holds no cookies of its own and forwards every call to
 * the shared mirror. In this way network transfers see the browser's cookies, and the browser
 * receives what transfers were sent.
 */
#include "platform/qt/WebProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkCookie>
#include "common/CookieRule.h"
#include <QStandardPaths>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace peldora {

namespace {
QWebEngineProfile* g_profile = nullptr;
WebCookieMirror* g_mirror = nullptr;
} // namespace

QWebEngineProfile* SharedWebProfile() {
    if (g_profile) return g_profile;
    g_profile = new QWebEngineProfile(QStringLiteral("Peldora"), QCoreApplication::instance());
    const QString storage = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/WebEngine");
    QDir().mkpath(storage);
    g_profile->setPersistentStoragePath(storage);
    g_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    g_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // The mirror must exist before the first page loads, so it sees every cookie.
    g_mirror = new WebCookieMirror(g_profile->cookieStore(), g_profile);
    // The mirror is parented to the profile, so both are deleted together. Clearing both pointers
    // here means the next call builds a fresh pair instead of returning deleted objects.
    QObject::connect(g_profile, &QObject::destroyed, [] {
        g_profile = nullptr;
        g_mirror = nullptr;
    });
    return g_profile;
}

WebCookieMirror* SharedCookieMirror() {
    // Called only for its side effect of creating the profile and the mirror if they do not exist
    // yet.
    SharedWebProfile();
    return g_mirror;
}

WebCookieMirror::WebCookieMirror(QWebEngineCookieStore* store, QObject* parent)
    : QNetworkCookieJar(parent), m_store(store) {
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
    // Asks the store to report the cookies it already holds on disk through cookieAdded, so the
    // mirror also starts with those from earlier sessions.
    store->loadAllCookies();
}

bool WebCookieMirror::setCookiesFromUrl(const QList<QNetworkCookie>& offered, const QUrl& url) {
    // A Secure cookie from plain http is refused here as the browser refuses it.
    const QList<QNetworkCookie> cookies = CookiesAcceptedFrom(offered, url);
    // The value returned reports only whether the mirror's own jar stored at least one cookie, not
    // what the browser store did.
    const bool any = !cookies.isEmpty() && QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    // The browser gets them too, so its next page request carries what a transfer received.
    if (m_store) {
        for (QNetworkCookie cookie : cookies) {
            // Fills in a missing domain and path from `url`, so the browser store files the cookie
            // where the jar would.
            cookie.normalize(url);
            m_store->setCookie(cookie, url);
        }
    }
    return any;
}

WebSessionCookieJar::WebSessionCookieJar(QObject* parent) : QNetworkCookieJar(parent) {
    // Creating a jar makes sure the mirror is already listening before any transfer uses the jar.
    SharedCookieMirror();
}

QList<QNetworkCookie> WebSessionCookieJar::cookiesForUrl(const QUrl& url) const {
    WebCookieMirror* mirror = SharedCookieMirror();
    return mirror ? mirror->cookiesForUrl(url) : QList<QNetworkCookie>();
}

bool WebSessionCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    WebCookieMirror* mirror = SharedCookieMirror();
    return mirror && mirror->setCookiesFromUrl(cookies, url);
}

} // namespace peldora
