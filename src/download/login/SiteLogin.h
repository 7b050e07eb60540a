#pragma once
#include "platform/Browser.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace peldora {

struct AppContext;

inline const QString kLoginAddressMissing = QStringLiteral("必须先设置登录网址！");
inline const QString kLoginAccountMissing =
    QStringLiteral("帐号登录,必须先设置登录帐号和登录密码！");
// The login fills and presses nothing on a page that is not the login address's own page.
inline const QString kLoginPageNotShown =
    QStringLiteral("登录网址的网页没有打开（当前网页不是登录网址的网页），没有填写帐号和密码。");
// The one condition Combo3 shows; it is never read.
inline const QString kAutoLoginCondition = QStringLiteral("下载到网页文件(htm/html/asp)文件");

// The login of the download window's login page: opens the login address in its browser, fills
// the page's account and password fields and presses its submit button (account login), or
// presses the element "submitip" (IP login). The session the browser gets is the downloads'
// session too. The window shows the state through the signals and writes the fields as the user
// edits them; nothing here is stored.
//
// The waits keep events flowing, so downloads, timers and the browser go on during a login. A
// login never starts while another runs (Command5 is off meanwhile).
class SiteLogin : public QObject {
    Q_OBJECT
public:
    enum class Mode { None, Account, Ip };

    explicit SiteLogin(AppContext& ctx, QObject* parent = nullptr);

    // The browser the login works in (Web1). May be set late; a login without one only checks
    // its fields.
    void setBrowser(Browser* browser);
    Browser* browser() const { return m_browser; }

    // Text1, Text2, Text3 as typed; the option buttons; Check2.
    QString address;
    QString account;
    QString password;
    Mode mode = Mode::Account;
    bool autoLogin() const { return m_autoLogin; }

    // "浏览": opens the address (when it is not empty) and waits until the page has loaded, at
    // most 10 seconds.
    void browse();
    // The login procedure; "测试登录" shows its refusals, the automatic login does not. Ends
    // at once while another login runs.
    void login(bool showMessage);
    // After a download turned out to be a web page: a login without messages, when automatic
    // login is on.
    void autoLoginAfterWebPage();
    // The user checks or unchecks Check2. Checking runs the login's two field checks with
    // their messages; a failed check unchecks it again (autoLoginChanged(false)).
    void setAutoLogin(bool on);

    bool running() const { return m_running; }
    bool browsing() const { return m_browsing; }
    bool navigationPending() const { return m_navigationPending; }

    static constexpr double kPageWaitSeconds = 10;
    static constexpr double kSettleSeconds = 5;

signals:
    // Command5 is enabled exactly while no login runs.
    void runningChanged(bool running);
    // Command2 is disabled while its wait runs.
    void browsingChanged(bool browsing);
    // Check2 as the login decided it.
    void autoLoginChanged(bool on);
    // The login stopped without filling anything: the page shown was not the login address's
    // own page (still loading, or redirected to another address).
    void refused(const QString& message);

private:
    // The two field checks; false (after the message, when asked for) when one fails.
    bool fieldsReady(bool showMessage);
    void openAddressAndWait();
    void pressAndWait(int elementIndex);
    void waitForPage(double startSeconds);
    void onDocumentComplete();
    // Whether the page shown has finished loading and is the login address's own page: same
    // scheme, host and port, so an https address is never filled over http or on another
    // host. `page` is the address of the document about to be filled.
    bool showsLoginPage(const QString& page) const;
    void refuse(bool showMessage);

    AppContext& m_ctx;
    QPointer<Browser> m_browser;
    bool m_autoLogin = false;
    bool m_running = false;
    bool m_browsing = false;
    bool m_navigationPending = false;
    int m_loadsStarted = 0; // counts the browser's top-level loads, to notice one mid-fill
};

// Whether two addresses name one origin: scheme, host and port (the scheme's default port
// when none is given). Addresses are read as the browser reads typed text.
bool SameOrigin(const QString& a, const QString& b);

} // namespace peldora
