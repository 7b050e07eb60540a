/*
 * Runs a site login in the browser: it opens the login address, waits for the page, then either
 * fills the account and password inputs and presses submit or presses the "submitip" element, and
 * waits a settling time. Every wait pumps events, so this object can be destroyed during one; each
 * wait is therefore followed by a QPointer check and a return. Two browser signals feed shared
 * state: documentComplete clears m_navigationPending, which is set before each navigate or click,
 * and loadStarted counts loads so the fill can notice a new page. m_running and m_browsing stop
 * re-entry and are reported through signals.
 */
#include "download/login/SiteLogin.h"
#include "context/AppContext.h"
#include "common/DomSnapshot.h"
#include "common/Text.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QSet>
#include <QUrl>

namespace peldora {

namespace {

// Names are compared after lowering, so "UserName" matches; only these exact names count.
bool IsAccountField(const QString& lowerName) {
    static const QSet<QString> names{QStringLiteral("userid"), QStringLiteral("user"),
                                     QStringLiteral("username"), QStringLiteral("useruid")};
    return names.contains(lowerName);
}

bool IsPasswordField(const QString& lowerName) {
    static const QSet<QString> names{QStringLiteral("pass"), QStringLiteral("password"),
                                     QStringLiteral("passwd")};
    return names.contains(lowerName);
}

} // namespace

SiteLogin::SiteLogin(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {}

void SiteLogin::setBrowser(Browser* browser) {
    // The old browser's connections are dropped so its signals no longer change this object's
    // state.
    if (m_browser) disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        connect(browser, &Browser::documentComplete, this, &SiteLogin::onDocumentComplete);
        connect(browser, &Browser::loadStarted, this, [this] { ++m_loadsStarted; });
    }
}

bool SameOrigin(const QString& a, const QString& b) {
    const QUrl ua = QUrl::fromUserInput(TrimSpaces(a));
    const QUrl ub = QUrl::fromUserInput(TrimSpaces(b));
    // An address without a host never matches anything, not even itself.
    if (!ua.isValid() || !ub.isValid() || ua.host().isEmpty()) return false;
    const auto port = [](const QUrl& u) {
        const QString scheme = u.scheme().toLower();
        return u.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
    };
    return ua.scheme().toLower() == ub.scheme().toLower() &&
           ua.host().toLower() == ub.host().toLower() && port(ua) == port(ub);
}

bool SiteLogin::showsLoginPage(const QString& page) const {
    // While the browser is busy or a navigation it was given has not completed, the page shown may
    // still be the previous one, so nothing counts as the login page.
    if (!m_browser || m_browser->busy() || m_navigationPending) return false;
    return SameOrigin(address, page) && SameOrigin(address, m_browser->currentUrl());
}

void SiteLogin::refuse(bool showMessage) {
    if (showMessage) m_ctx.dialogs.messageBox(kLoginPageNotShown, MessageIcon::Critical);
    emit refused(kLoginPageNotShown);
}

void SiteLogin::onDocumentComplete() {
    // The browser reports only the top-level document; frames finishing leave the flag alone.
    m_navigationPending = false;
}

void SiteLogin::setAutoLogin(bool on) {
    if (on == m_autoLogin) return;
    m_autoLogin = on;
    // A failed check switches it off again and says so.
    if (on) fieldsReady(true);
}

bool SiteLogin::fieldsReady(bool showMessage) {
    // This lambda hides the member refuse and, unlike it, also switches automatic login off and
    // reports that.
    const auto refuse = [&](const QString& message) {
        if (showMessage) m_ctx.dialogs.messageBox(message, MessageIcon::Critical);
        m_autoLogin = false;
        emit autoLoginChanged(false);
        return false;
    };
    if (TrimSpaces(address).isEmpty()) return refuse(kLoginAddressMissing);
    if (mode == Mode::Account &&
        (TrimSpaces(account).isEmpty() || TrimSpaces(password).isEmpty()))
        return refuse(kLoginAccountMissing);
    return true;
}

void SiteLogin::waitForPage(double startSeconds) {
    // processEvents can run any slot, including one that deletes this object.
    QPointer<SiteLogin> self(this);
    m_ctx.pump.processEvents();
    if (!self) return;
    // Time already spent counts against the limit: a call 3 s after startSeconds waits at most 7
    // s; past 10 s the wait is clamped to 0.
    const double left = kPageWaitSeconds - (m_ctx.clock.elapsedSeconds() - startSeconds);
    WaitUntil(m_ctx.clock, m_ctx.pump, std::max(0.0, left), [this, self] {
        // The wait ends early when the object or the browser is gone, or once the browser is idle
        // and the top-level document has completed.
        return !self || !m_browser || (!m_browser->busy() && !m_navigationPending);
    });
}

void SiteLogin::openAddressAndWait() {
    const QString target = TrimSpaces(address);
    if (target.isEmpty() || !m_browser) return;
    QPointer<SiteLogin> self(this);
    m_browsing = true;
    emit browsingChanged(true);
    const double t0 = m_ctx.clock.elapsedSeconds();
    // The flag is set before navigate so a documentComplete emitted during the call clears it
    // instead of being overtaken.
    m_navigationPending = true;
    m_browser->navigate(target);
    waitForPage(t0);
    if (!self) return;
    m_browsing = false;
    emit browsingChanged(false);
}

void SiteLogin::browse() {
    // A second "浏览" while the first still waits does nothing.
    if (m_browsing) return;
    openAddressAndWait();
}

void SiteLogin::pressAndWait(int elementIndex) {
    if (!m_browser) return;
    const double t0 = m_ctx.clock.elapsedSeconds();
    m_navigationPending = true;
    m_browser->click(elementIndex);
    waitForPage(t0);
}

void SiteLogin::login(bool showMessage) {
    // The field check comes first, so a failed one also unchecks automatic login even while
    // another login runs.
    if (!fieldsReady(showMessage)) return;
    if (m_running) return;
    QPointer<SiteLogin> self(this);
    m_running = true;
    emit runningChanged(true);

    openAddressAndWait();
    if (!self) return;

    // From here on a step that fails is passed over; the settling wait always runs.
    if (m_browser && mode != Mode::None) {
        // The load count is taken before the document is read, so a load that starts during the
        // fill is noticed.
        const int loads = m_loadsStarted;
        const DomSnapshot page = m_browser->document(DomTextRequest{});
        if (!self) return;
        // The account and the press go only to the login address's own page, loaded: not to
        // the page that was there before a slow login page, nor to where a redirect led.
        if (page.isHtml && !showsLoginPage(page.url)) {
            // refused() may reach slots that delete this object, hence the check that follows.
            refuse(showMessage);
            if (!self) return;
            m_running = false;
            emit runningChanged(false);
            return;
        }
        // A new page starting to load under the fill ends it at once.
        const auto stillTheSamePage = [&] {
            return self && m_browser && m_loadsStarted == loads && showsLoginPage(page.url);
        };
        if (page.isHtml && mode == Mode::Account) {
            const QString user = TrimSpaces(account);
            const QString pass = TrimSpaces(password);
            int filled = 0;
            // filled counts writes, not kinds of field: two account inputs also reach 2 and allow
            // the submit press.
            for (int i : page.getElementsByTagName(QStringLiteral("input"))) {
                if (!stillTheSamePage()) break;
                const DomElement& e = page.at(i);
                const QString name = e.name.toLower();
                if (IsAccountField(name)) {
                    ++filled;
                    m_browser->setValue(i, user);
                }
                if (IsPasswordField(name)) {
                    ++filled;
                    m_browser->setValue(i, pass);
                }
                // A submit button before both fields are filled is passed over.
                if (e.type.toLower() == u"submit" && filled > 1) {
                    pressAndWait(i);
                    break;
                }
            }
        } else if (page.isHtml && mode == Mode::Ip) {
            // A negative index means the page has no such element, and nothing is pressed.
            const int submit = page.getElementById(QStringLiteral("submitip"));
            if (submit >= 0 && stillTheSamePage()) pressAndWait(submit);
        }
        if (!self) return;
    }

    // The settling wait ends early only when the object is destroyed.
    WaitSeconds(m_ctx.clock, m_ctx.pump, kSettleSeconds, [self] { return !self; });
    if (!self) return;
    m_running = false;
    emit runningChanged(false);
}

void SiteLogin::autoLoginAfterWebPage() {
    if (m_autoLogin) login(false);
}

} // namespace peldora
