#include "download/ui/BrowserSession.h"
#include "net/DownloadNetwork.h"
#include "platform/qt/WebProfile.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace peldora {

void JoinBrowserSession(DownloadNetwork& network) {
    QWebEngineProfile* profile = SharedWebProfile();
    QWebEngineCookieStore* store = profile->cookieStore();
    DownloadCookieJar* jar = network.cookieJar();
    // The profile's mirror has seen every cookie since the profile was made; from now on the
    // store's reports keep the jar in step.
    for (const QNetworkCookie& cookie : SharedCookieMirror()->cookies()) jar->addBrowserCookie(cookie);
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, jar,
                     &DownloadCookieJar::addBrowserCookie);
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, jar,
                     &DownloadCookieJar::removeBrowserCookie);
    // Each cookie goes with the address of the response that set it, so the browser applies
    // its own rules to that origin (a Secure cookie from http is never taken as https's).
    QObject::connect(jar, &DownloadCookieJar::cookieSetByResponse, store,
                     [store](const QNetworkCookie& cookie, const QUrl& origin) {
                         store->setCookie(cookie, origin);
                     });
    QObject::connect(jar, &DownloadCookieJar::cookieDeletedByResponse, store,
                     [store](const QNetworkCookie& cookie, const QUrl& origin) {
                         store->deleteCookie(cookie, origin);
                     });
}

} // namespace peldora
