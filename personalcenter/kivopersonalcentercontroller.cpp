/*
 * Puts the personal-centre window into the account controller's main view and joins its signals to
 * the private object, which does the actual work. onInitView builds the window and hands it to d,
 * viewDidInit connects it, and loadView fills it from the current account. They share d->window,
 * which is null until onInitView has succeeded and again once the window is destroyed, so
 * viewDidInit and loadView test it first.
 */
#include "personalcenter/kivopersonalcentercontroller.h"

#include "personalcenter/kivopersonalcentercontrollerprivate.h"
#include "personalcenter/kivopersonalcenterwindow.h"
#include "platform/kivoutils/kivowindow.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

namespace {

// Preference bits the window's feature flags follow.
constexpr int kFeatureWeChat = 4;
constexpr int kFeatureEdition = 16;

// Null when the misc service is absent; onInitView then passes no flags and an empty pricing link.
KivoPreference *preference()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->preference() : nullptr;
}

} // namespace

KivoPersonalCenterController::KivoPersonalCenterController(QObject *parent)
    : KivoAccountController(QStringLiteral("personal_center"), parent)
    , d(new KivoPersonalCenterControllerPrivate(this))
{
}

KivoPersonalCenterController::~KivoPersonalCenterController()
{
    // d is also a QObject child of this controller; deleting it here takes it off the child list,
    // so it is not deleted a second time.
    delete d;
}

void KivoPersonalCenterController::showBindMobilePage()
{
    if (d->window)
        d->window->showPage(1);
}

void KivoPersonalCenterController::onInitView()
{
    KivoAccountController::onInitView();
    // Without a main view of this type d->window stays null, and viewDidInit makes no connections.
    auto *view = qobject_cast<KivoWindow *>(mainView(false));
    if (!view)
        return;
    KivoPreference *prefs = preference();
    // The WeChat feature adds 1 and the edition feature adds 2, so both enabled give 3.
    int flags = 0;
    if (prefs && prefs->isFeatureEnabled(kFeatureEdition))
        flags |= 2;
    if (prefs && prefs->isFeatureEnabled(kFeatureWeChat))
        flags |= 1;
    auto *window = new KivoPersonalCenterWindow(flags, view);
    d->setWindow(window);
    view->setupCentralWidget(window, true);
    view->setWindowModality(Qt::ApplicationModal);
    // Lets d see the view's Close event, on which it resets the verification-code buttons.
    view->installEventFilter(d);

    window->setMailVeriCodeAction(d->mailCodeAction);
    window->setMobileVeriCodeAction(d->mobileCodeAction);
    window->updatePricingLink(prefs ? prefs->pricingLink() : QString());
}

void KivoPersonalCenterController::loadConfig()
{
    KivoAccountController::loadConfig();
}

void KivoPersonalCenterController::viewDidInit()
{
    KivoPersonalCenterWindow *window = d->window;
    if (!window)
        return;
    using P = KivoPersonalCenterControllerPrivate;
    using W = KivoPersonalCenterWindow;
    connect(window, &W::accountNameUpdate, d, &P::onAccountNameUpdateRequest);
    connect(window, &W::organizationStateUpdate, d, &P::onOrganizationStateUpdateRequest);
    connect(window, &W::bindMobileRequest, d, &P::onBindMobileRequest);
    connect(window, &W::bindMobileWithPasswordRequest, d, &P::onBindMobileWithPasswordRequest);
    connect(window, &W::bindMailRequest, d, &P::onBindMailRequest);
    connect(window, &W::bindMailWithPasswordRequest, d, &P::onBindMailWithPasswordRequest);
    // Mail and mobile share one slot, since checking a code needs just the code itself.
    connect(window, &W::mailVerifyCodeVerifyRequest, d, &P::onVerifyCodeVerifyRequest);
    connect(window, &W::mobileVerifyCodeVerifyRequest, d, &P::onVerifyCodeVerifyRequest);
    connect(window, &W::changePasswordByOriginRequest, d, &P::onChangePasswordByOriginRequest);
    connect(window, &W::changePasswordByMobileRequest, d, &P::onChangePasswordByMobileRequest);
    connect(window, &W::changePasswordByMailRequest, d, &P::onChangePasswordByMailRequest);
    connect(window, &W::pageBackTriggered, d, &P::onClearVerifyCodeRequestInfo);
    connect(window, &W::clearVerifyCodeInfoRequest, d, &P::onClearVerifyCodeRequestInfo);
}

void KivoPersonalCenterController::loadView(int reason, int errorCode)
{
    KivoAccountController::loadView(reason, errorCode);
    // A load that reports an error skips the page update.
    if (errorCode != 0 || !d->window)
        return;
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    if (account && account->currentAccount())
        d->window->updatePersonalPage(account->currentAccount());
}
