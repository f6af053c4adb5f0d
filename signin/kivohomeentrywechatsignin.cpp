/*
 * Signs users in and up with WeChat by handing a code from an authorisation window to the account
 * service. The login action opens the window on authorizationUrl(); the code it reports goes into
 * loginWithWeChat(), and onLoginFinished() chooses by error code between closing the window,
 * loading its page again and moving to the bind-phone page. There onRegisterTriggered() sends the
 * sign-up and onSignUpFinished() takes the answer. Shared state sits in the owner behind w.
 * Answers arrive through callbacks, so both handlers first check that their window or page still
 * exists.
 */
#include "signin/kivohomeentrywechatsignin.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "signin/ikivohomepage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivoregisterpage.h"
#include "signin/kivowechatauthorizationwindow.h"

#include <QAction>
#include <QRandomGenerator>
#include <QUrl>

namespace {
const char *const kModule = "HOME ENTRY";

// A feature the preferences cannot be asked about counts as switched on.
bool isFeatureOn(int bit)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return !preference || preference->isFeatureEnabled(bit);
}
} // namespace

KivoHomeEntryWeChatSignIn::KivoHomeEntryWeChatSignIn(KivoHomeEntryControllerPrivate *owner)
    : w(owner)
{
}

QString KivoHomeEntryWeChatSignIn::authorizationUrl() const
{
    const QString qrConnect = kivoDeploymentText(QStringLiteral("wechat_qrconnect_url"));
    if (qrConnect.isEmpty() || w->weChatAppId.isEmpty())
        return QString();
    // A new state for every load: only the redirect that brings it back is taken.
    QByteArray state(16, '\0');
    for (char &byte : state)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // The redirect is joined with + and kept out of arg(), because a later arg() would take
    // percent sequences such as %3A in it for place markers. The last arg() binds to the third
    // literal alone, so its %1 is the state.
    return QStringLiteral("%1?appid=%2&redirect_uri=").arg(qrConnect, w->weChatAppId)
           + QString::fromLatin1(QUrl::toPercentEncoding(kivoDeploymentText(QStringLiteral("official_website"))))
           + QStringLiteral("&response_type=code&scope=snsapi_login&lang=zh_CN&state=%1#wechat_redirect")
                 .arg(QString::fromLatin1(state.toHex()));
}

void KivoHomeEntryWeChatSignIn::showWindow(const QString &url, bool show)
{
    if (!show) {
        if (w->weChatAuthWindow)
            w->weChatAuthWindow->close();
        return;
    }
    // The window is created on first need and its signals are connected only here, so opening it
    // again does not connect them twice.
    if (!w->weChatAuthWindow) {
        w->weChatAuthWindow = new KivoWeChatAuthorizationWindow(nullptr, KivoUtils::WindowTool);
        QObject::connect(w->weChatAuthWindow, &KivoWeChatAuthorizationWindow::refreshRequest, w,
                         &KivoHomeEntryControllerPrivate::onWeChatRefreshRequested);
        QObject::connect(w->weChatAuthWindow, &KivoWeChatAuthorizationWindow::authorizeFinish, w,
                         &KivoHomeEntryControllerPrivate::onWeChatAuthorizeFinished);
    }
    if (w->window) {
        // Worked out anew on each show: with the entry window's centre at (800, 500) and a WeChat
        // window of 400 by 300, the top left corner goes to (600, 350).
        const QPoint centre = w->window->mapToGlobal(w->window->rect().center());
        w->weChatAuthWindow->move(centre - QPoint(w->weChatAuthWindow->width() / 2, w->weChatAuthWindow->height() / 2));
    }
    w->weChatAuthWindow->show();
    w->weChatAuthWindow->load(url);
    w->weChatAuthWindow->raise();
}

void KivoHomeEntryWeChatSignIn::onLoginTriggered()
{
    // Lines of the operation of the entry controller's private object.
    constexpr const char *kOperation = "KivoHomeEntryControllerPrivate::onWeChatLoginTriggered";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    showWindow(authorizationUrl(), true);
}

void KivoHomeEntryWeChatSignIn::onRefreshRequested()
{
    if (w->weChatAuthWindow)
        w->weChatAuthWindow->load(authorizationUrl());
}

void KivoHomeEntryWeChatSignIn::onAuthorizeFinished(const QString &code)
{
    if (!w->weChatAuthWindow)
        return;
    w->weChatAuthWindow->setLoading(true);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    // The lambda holds this object by plain pointer, so it has to live as long as an answer may
    // come; w is passed as a QPointer, which turns null when the private object is destroyed.
    const bool sent = account
                      && account->loginWithWeChat(w->weChatAppId, code, QPointer<QObject>(w),
                                                  [this](int error, QString, QString name, QVariantMap values, int) {
                                                      onLoginFinished(error, name, values);
                                                  });
    // A missing service or a request that was not taken is handled at once: loading ends and the
    // page is loaded with a fresh state for another try.
    if (!sent) {
        w->weChatAuthWindow->setLoading(false);
        w->weChatAuthWindow->load(authorizationUrl());
        KivoIndicatorWrapper::showTopTextHUD(w->weChatAuthWindow, kText_login_failed, true, QPoint(0, 0));
    }
}

void KivoHomeEntryWeChatSignIn::onLoginFinished(int errorCode, const QString &name, const QVariantMap &values)
{
    // Without the window the answer is dropped whole: no page switch, no signal, no analytics.
    if (!w->weChatAuthWindow)
        return;
    w->weChatAuthWindow->setLoading(false);
    switch (errorCode) {
    case 0:
        w->weChatAuthWindow->close();
        emit w->q->scheduleShowRequest();
        break;
    // The bind-phone page is prepared before it is shown, so it opens with the name, cut to 40
    // characters, in place. The skip choice is touched only if the reply carries its key.
    case 17: {
        w->weChatAuthWindow->close();
        if (KivoRegisterPage *bind = w->registerPage(2)) {
            if (values.contains(QStringLiteral("skip_bind_cellphone")))
                bind->enableSkipBind(values.value(QStringLiteral("skip_bind_cellphone")).toBool());
            bind->setUserName(name.left(40));
        }
        if (w->window) {
            w->window->switchPage(KivoHomeEntryControllerPrivate::BindPhonePage);
            KivoIndicatorWrapper::showTopTip(w->window, KivoUtils::TopTipNormal, kText_phone_unbind, 3000, 16);
        }
        break;
    }
    case 15:
        w->weChatAuthWindow->load(authorizationUrl());
        KivoIndicatorWrapper::showTopTextHUD(w->weChatAuthWindow, kText_version_disable_alert_title, true, QPoint(0, 0));
        break;
    case 8:
    case 9:
        // With the feature off, codes 8 and 9 get a message of their own; with it on, or with no
        // preferences to ask, they are handled like the other failures below.
        if (!isFeatureOn(1)) {
            KivoIndicatorWrapper::showMessageBox(w->window,
                                                 kText_enterprise_account_not_existed + QStringLiteral(", ")
                                                     + kText_enterprise_account_not_existed_description,
                                                 QString(), QString(), false);
            return;
        }
        Q_FALLTHROUGH();
    default:
        w->weChatAuthWindow->load(authorizationUrl());
        KivoIndicatorWrapper::showTopTextHUD(w->weChatAuthWindow, kText_login_failed, true, QPoint(0, 0));
        break;
    }
    w->trackLoginResult(QStringLiteral("wechat"), errorCode);
}

void KivoHomeEntryWeChatSignIn::onRegisterTriggered()
{
    // Lines of the operation of the entry controller's private object.
    constexpr const char *kOperation = "KivoHomeEntryControllerPrivate::onThirdRegisterTriggered";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (analytics)
        analytics->trackPlainEvent(QStringLiteral("Login_Wechat"));
    // Login_Wechat is counted for every trigger, but signing up goes on only from the bind-phone
    // page. Sign_Up_Finish is sent before the request, so it does not tell that the sign-up
    // succeeded.
    if (!w->window || w->window->currentPageType() != KivoHomeEntryControllerPrivate::BindPhonePage)
        return;
    if (analytics)
        analytics->trackEventWithText(QStringLiteral("Sign_Up_Finish"), QStringLiteral("sign_up_type"), QStringLiteral("wechat"));
    auto *bind = qobject_cast<KivoRegisterPage *>(w->currentPage());
    if (!bind) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] unknown page");
        return;
    }
    const QString password = bind->password();
    // An empty password is let through to the service; a typed one has to match the rule as a
    // whole, or no sign-up request is made.
    if (!password.isEmpty() && !IKivoHomePage::inputRule(1).exactMatch(password)) {
        bind->showError(100010, 0);
        return;
    }
    // The flag holds for one request: it is reset as soon as it is read, so a later press does not
    // skip binding unless the property is set again.
    const bool skip = w->weChatRegisterAction->property("skin_bind_mobile").toBool();
    w->weChatRegisterAction->setProperty("skin_bind_mobile", false);
    // Turns null if the page is deleted while the request runs; onSignUpFinished() relies on that.
    QPointer<IKivoHomePage> page(bind);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account
                      && account->signUpByWeChat(bind->name(), password, skip, QPointer<QObject>(w),
                                                 [this, page](int error, QString, QString, bool canLogin) {
                                                     onSignUpFinished(page, error, canLogin);
                                                 });
    if (sent)
        bind->startLoading(kText_registering);
    else
        bind->showTip(kText_register_failed, true, true);
}

void KivoHomeEntryWeChatSignIn::onSignUpFinished(QPointer<IKivoHomePage> page, int errorCode, bool canLogin)
{
    if (!page)
        return;
    page->stopLoading();
    // Code 12 counts as a success like 0, while the analytics below still get the code as it came.
    if (errorCode != 0 && errorCode != 12) {
        page->showError(errorCode, 0);
    } else {
        page->clearInput();
        page->showTip(kText_register_succeeded, true, false);
        if (canLogin)
            w->tryAutoLogin();
        else
            emit w->q->scheduleShowRequest();
    }
    w->trackSignUpResult(QStringLiteral("wechat"), errorCode, true, false);
}
