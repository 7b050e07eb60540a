#pragma once
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include "net/HostPacer.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace peldora {

struct ProgramState;

// The cookie jar both download methods share. The embedded browser's cookies are put in from
// outside (the browser profile's store reports every cookie it adds or removes); a cookie that
// a download response sets or deletes is reported, so the browser profile can follow.
class DownloadCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // A cookie the embedded browser holds (or no longer holds). Reports nothing.
    void addBrowserCookie(const QNetworkCookie& cookie);
    void removeBrowserCookie(const QNetworkCookie& cookie);
    using QNetworkCookieJar::allCookies;

    // Takes the cookies a response at `url` sets, except those marked Secure that came over
    // plain http (browsers refuse them too: a plain-http answer must not plant a cookie that
    // https requests carry).
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;

signals:
    // A response at `origin` set this cookie, or deleted it (an expiry in the past). The
    // browser's store is given the origin, so it judges the cookie as set by that address.
    void cookieSetByResponse(const QNetworkCookie& cookie, const QUrl& origin);
    void cookieDeletedByResponse(const QNetworkCookie& cookie, const QUrl& origin);
};

// The network side of the downloads: one access manager for the single-connection method
// (which may go through the configured proxy), one for the parallel downloads (never through a
// proxy), one cookie jar for both. Every request carries the program's own user agent, asks for
// the body as it is ("Accept-Encoding: identity", so Content-Length always survives), speaks
// HTTP/1.1 (whose status line has a reason phrase), leaves redirects to the caller (who follows
// at most kMaxRedirects of them that do not lower security, each as a fresh request: see
// FollowableRedirect), and verifies TLS certificates.
class DownloadNetwork : public QObject {
    Q_OBJECT
public:
    explicit DownloadNetwork(QObject* parent = nullptr);
    ~DownloadNetwork() override;

    QNetworkAccessManager* singleManager() const { return m_single; }
    QNetworkAccessManager* parallelManager() const { return m_parallel; }
    DownloadCookieJar* cookieJar() const { return m_jar; }
    // The pacing of every request to every host: whoever sends a request over this network
    // asks it first and tells it the answer.
    HostPacer& pacer() const { return *m_pacer; }

    // The proxy of the single-connection method from the settings: an HTTP proxy at the proxy
    // address and port when the proxy switch is 1, no proxy otherwise, whatever the system or
    // the environment would choose.
    static QNetworkProxy ProxyFor(const ProgramState& state);
    void applyProxy(const ProgramState& state);
    // The single-connection method's manager with the settings' proxy applied: what reads a
    // page for the program (an article page, a WebAPI answer) goes the way a single-connection
    // download goes, whether or not a download ran before.
    QNetworkAccessManager& pageManager(const ProgramState& state) {
        applyProxy(state);
        return *m_single;
    }

    // A GET request for an address with the common settings.
    static QNetworkRequest Request(const QUrl& url);
    static QString UserAgent();

    static constexpr int kMaxRedirects = 10;

private:
    QNetworkAccessManager* m_single;
    QNetworkAccessManager* m_parallel;
    DownloadCookieJar* m_jar;
    HostPacer* m_pacer;
};

// Whether a reply ended because of the connection rather than an HTTP status: refused, closed
// early, reset, timed out, TLS failure, too many or unsafe redirects, proxy failures, or a
// broken response. HTTP error statuses (404, 500) deliver a body and do not count.
bool IsTransportError(int networkError);

} // namespace peldora
