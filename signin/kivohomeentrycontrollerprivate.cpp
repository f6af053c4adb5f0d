/*
 * Runs the window shown before sign-in: it builds the pages, moves between them and turns button
 * presses into account and conference requests. A press arrives through a QAction shared by
 * several pages, the handler looks at the page type on show, checks the input and sends a request
 * whose answer comes back to a matching "Finished" method. Answers carry a guarded page pointer,
 * because the page can be gone by then. Page changes reset the shared code actions, so state
 * belonging to a new page is set after the switch. Verification codes and WeChat sign-in are
 * passed on to two helper objects.
 */
#include "signin/kivohomeentrycontrollerprivate.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomessageboxreturn.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferencemodel.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivoaccountactivepage.h"
#include "signin/kivoenterroompasswordpage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentryverificationcodes.h"
#include "signin/kivohomeentrywechatsignin.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivologinpage.h"
#include "signin/kivoquickjoinpage.h"
#include "signin/kivoregisterpage.h"
#include "signin/kivoresetpasswordpage.h"
#include "signin/kivowechatauthorizationwindow.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegExp>
#include <QTimer>
#include <QUrl>

namespace {
const char *const kModule = "HOME ENTRY";
// Name of the dynamic property that updateRequestTypes writes on the two code request actions. It
// lets one action serve many pages, since the kind of code wanted travels with the action and not
// with the page.
const char *const kRequestType = "request_type";
// Join answer: the meeting needs its password.
constexpr int kNeedsMeetingPassword = 20010;

// Asked for anew at each use and not cached, because the service behind it can be missing. Callers
// have to handle a null result.
KivoPreference *preference()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->preference() : nullptr;
}

// A feature the preferences cannot be asked about counts as switched on.
bool isFeatureEnabled(int bit)
{
    KivoPreference *p = preference();
    return !p || p->isFeatureEnabled(bit);
}

// The parent owns the action, so the callers here do not delete what they get. The enabled flag is
// the state at start: actions that need input first are created disabled.
QAction *newAction(QObject *parent, const QString &text, bool enabled)
{
    auto *action = new QAction(text, parent);
    action->setEnabled(enabled);
    return action;
}

// Without an analytics object the event is dropped silently, so callers can report without a check
// of their own.
void track(const QString &event, const QString &key, const QString &value)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(event, key, value);
}
} // namespace

// The actions made here outlive a single window, since createWindow can run again and attach them
// to new pages. This object is a child of the controller and goes away with it. The login,
// register, reset and quick join actions are not created here but with the first window, so code
// that touches them needs createWindow to have run.
KivoHomeEntryControllerPrivate::KivoHomeEntryControllerPrivate(KivoHomeEntryController *controller)
    : QObject(controller)
    , q(controller)
    , weChatAppId(kivoDeploymentText(QStringLiteral("wechat_app_id")))
    , codes(std::make_unique<KivoHomeEntryVerificationCodes>(this))
    , weChat(std::make_unique<KivoHomeEntryWeChatSignIn>(this))
{
    // The connection handle is kept because onAccountChanged cuts it after the first signal, and
    // the destructor cuts it too if that signal has not come.
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        m_accountChanged = connect(account, &KivoAccountService::accountChanged, this,
                                   &KivoHomeEntryControllerPrivate::onAccountChanged);

    mailCodeAction = newAction(this, kText_get_veri_code_p, true);
    connect(mailCodeAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onMailVeriCodeRequest);
    phoneCodeAction = newAction(this, kText_get_veri_code_p, true);
    connect(phoneCodeAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onMobileVeriCodeRequest);

    countdownTimer = new QTimer(q);
    // The library counts whole seconds since the code went out: a tick that came a little
    // early (a coarse timer may fire 5 % early) would read 0 and end the countdown at once.
    countdownTimer->setTimerType(Qt::PreciseTimer);
    connect(countdownTimer, &QTimer::timeout, this, &KivoHomeEntryControllerPrivate::onVerificationCodeTick);

    verifyAction = newAction(this, kText_immediately_verify, false);
    connect(verifyAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onVeriCodeVerifyRequest);
    bindPhoneConfirmAction = newAction(this, kText_get_veri_code_p, false);
    connect(bindPhoneConfirmAction, &QAction::triggered, this,
            &KivoHomeEntryControllerPrivate::onVeriCodeBindPhoneRequest);

    // Queued, so the links are refreshed from the event loop and not in the middle of the update
    // that the preference object is announcing.
    if (KivoPreference *p = preference())
        connect(p, &KivoPreference::updated, this, &KivoHomeEntryControllerPrivate::onPreferenceUpdated,
                Qt::QueuedConnection);
}

KivoHomeEntryControllerPrivate::~KivoHomeEntryControllerPrivate()
{
    disconnect(m_accountChanged);
    // The WeChat window has no parent.
    delete weChatAuthWindow.data();
}

// The order matters. The page signals are connected before the first switchPage, so that
// onPageChanged hears of that switch, and createActions runs before initLoginPages, because
// building the password page attaches loginAction and weChatLoginAction. Apart from that page,
// pages are just reserved with a builder. A second call makes a new window but reuses the actions
// of the first.
void KivoHomeEntryControllerPrivate::createWindow(QWidget *parent)
{
    window = new KivoHomeEntryWindow(parent);
    // The comparison keeps a late destruction of an earlier window from clearing the pointer to a
    // newer one. Once the pointer is null, the lookups page(), isPageBuilt() and currentPage()
    // answer with null or false.
    connect(window, &QObject::destroyed, this, [this](QObject *gone) {
        if (gone == window)
            window = nullptr;
    });
    connect(window, &KivoHomeEntryWindow::pageChanged, this, &KivoHomeEntryControllerPrivate::onPageChanged);
    connect(window, &KivoHomeEntryWindow::pageChanged, q, &KivoHomeEntryController::pageTypeChanged);
    connect(window, &KivoHomeEntryWindow::pageMiscClicked, this, &KivoHomeEntryControllerPrivate::onPageMiscClicked);

    if (!backAction) {
        backAction = new QAction(this);
        connect(backAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onPageBackTriggered);
    }
    window->attachBackAction(backAction);
    createActions();

    window->switchPage(PasswordLoginPage);
    initLoginPages();
    initRegisterPages();
    initResetPasswordPages();
    reservePage(ActivateVerifyPage, &KivoHomeEntryControllerPrivate::buildAccountActivePage, 0, kText_verify_account);
    reservePage(ActivatePasswordPage, &KivoHomeEntryControllerPrivate::buildAccountActivePage, 1,
                kText_reset_password);
    initQuickJoinPages();
}

// One non-null loginAction stands for both actions here, as they are created together. Without
// this guard a second window would get a second pair, while pages and handlers expect one shared
// set. The three init methods for registration, reset and quick join guard their actions in the
// same way.
void KivoHomeEntryControllerPrivate::createActions()
{
    if (loginAction)
        return;
    weChatLoginAction = new QAction(this);
    connect(weChatLoginAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onWeChatLoginTriggered);
    loginAction = newAction(this, kText_login, false);
    connect(loginAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onLoginTriggered);
}

void KivoHomeEntryControllerPrivate::initRegisterPages()
{
    if (!registerAction) {
        registerAction = newAction(this, kText_finish_register, false);
        connect(registerAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onRegisterTriggered);
        weChatRegisterAction = newAction(this, kText_finish_register, false);
        connect(weChatRegisterAction, &QAction::triggered, this,
                &KivoHomeEntryControllerPrivate::onThirdRegisterTriggered);
    }
    reservePage(PhoneRegisterPage, &KivoHomeEntryControllerPrivate::buildRegisterPage, 0, kText_phone_register_p);
    reservePage(MailRegisterPage, &KivoHomeEntryControllerPrivate::buildRegisterPage, 1, kText_mail_register_p);
    reservePage(BindPhonePage, &KivoHomeEntryControllerPrivate::buildRegisterPage, 2, kText_bind_phone_alert_title);
}

void KivoHomeEntryControllerPrivate::initResetPasswordPages()
{
    if (!resetAction) {
        resetAction = newAction(this, kText_finish, true);
        connect(resetAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onResetPasswordTriggered);
    }
    reservePage(PhoneResetPage, &KivoHomeEntryControllerPrivate::buildResetPasswordPage, 0, kText_veri_phone_p);
    reservePage(MailResetPage, &KivoHomeEntryControllerPrivate::buildResetPasswordPage, 1, kText_veri_email_p);
}

void KivoHomeEntryControllerPrivate::initQuickJoinPages()
{
    if (!quickJoinAction) {
        quickJoinAction = newAction(this, kText_quick_join_p, false);
        connect(quickJoinAction, &QAction::triggered, this, &KivoHomeEntryControllerPrivate::onQuickJoinTriggered);
    }
    reservePage(QuickJoinPage, &KivoHomeEntryControllerPrivate::buildQuickJoinPage, 0, kText_quick_join_p);
    reservePage(RoomPasswordPage, &KivoHomeEntryControllerPrivate::buildRoomPasswordPage, 0,
                kText_input_conference_pwd);
}

// Registers a page that is built on demand. The builder is a member function pointer, and mode is
// stored with it, so one build method can serve several page types: buildRegisterPage gets 0 for
// the phone page, 1 for the mail page and 2 for phone binding. Loading signals are connected right
// after the build, so the builders need not do it themselves.
void KivoHomeEntryControllerPrivate::reservePage(int type, IKivoHomePage *(KivoHomeEntryControllerPrivate::*build)(int),
                                                 int mode, const QString &title)
{
    QPointer<KivoHomeEntryControllerPrivate> self(this);
    // The lambda is held by the window and could be called after this object is gone, hence the
    // QPointer check before the member call. The window check is needed too, as the builders take
    // their parent widget from window->pageHost().
    window->reservePage(
        type,
        [self, build, mode]() -> QWidget * {
            if (!self || !self->window)
                return nullptr;
            IKivoHomePage *built = (self.data()->*build)(mode);
            self->watchPageLoading(built);
            return built;
        },
        title);
}

// The password page is the one page built at once, since it is shown first; the code and
// verification pages are reserved. It is added by addPage and not by reservePage, so its loading
// signal has to be connected by hand here.
void KivoHomeEntryControllerPrivate::initLoginPages()
{
    // The cast holds because buildLoginPage creates a KivoLoginPage for every mode.
    auto *password = static_cast<KivoLoginPage *>(buildLoginPage(0));
    KivoSettingsModel *settings = kivoSettingsModel();
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const QString countryCode = settings ? settings->countryCode() : QString();
    // The saved country code goes into the action owned by the account service. onLoginFinished
    // reads the text back from the same action and saves it, so the choice survives from one
    // successful sign-in to the next.
    if (account && !countryCode.isEmpty()) {
        if (QSharedPointer<QAction> codeAction = account->countryCodeAction())
            codeAction->setText(countryCode);
    }
    window->addPage(PasswordLoginPage, password, kText_login_by_account);
    watchPageLoading(password);
    reservePage(CodeLoginPage, &KivoHomeEntryControllerPrivate::buildLoginPage, 1, kText_login_via_verification_code);
    if (!isFeatureEnabled(2))
        password->enableSwitch(false);
    reservePage(AccountVerifyPage, &KivoHomeEntryControllerPrivate::buildLoginPage, 2, kText_account_veirfy);
}

// Builds one of three variants: 0 signs in with a password, 1 with a code, 2 asks for a code after
// the password. The mode decides which actions are attached and which signals are connected. The
// signal handlers fetch pages through loginPage() when they run and do not capture the page being
// built.
IKivoHomePage *KivoHomeEntryControllerPrivate::buildLoginPage(int mode)
{
    // The sign-in options the login pages offer, as far as the preferences allow them.
    int options = 7;
    // The options are a bit mask in which a feature's number is also its bit. Starting from 7 (1 +
    // 2 + 4), a preference that switches feature 2 off leaves 5, and switching off 1 and 4 leaves
    // 2.
    for (int bit : {1, 2, 4}) {
        if (!isFeatureEnabled(bit))
            options &= ~bit;
    }
    KivoSettingsModel *settings = kivoSettingsModel();
    const QString loginName = settings ? settings->loginName() : QString();

    auto *page = new KivoLoginPage(mode, options, window->pageHost());
    page->attachLoginAction(loginAction);
    if (mode != 0)
        page->attachVerificationCodeRequestAction(phoneCodeAction);
    page->attachWeiXinLoginAction(weChatLoginAction);
    // The code page signs in by phone, so it takes the saved name only if that passes rule 3, the
    // check used for phone numbers. A saved mail address is filled in on the other variants and
    // leaves this one empty.
    if (mode != 1 || IKivoHomePage::inputRule(3).exactMatch(loginName))
        page->setAccount(loginName);

    switch (mode) {
    case 0:
        // loginAction and verifyAction are shared with the page being opened. They are disabled
        // here so that the new page does not start with a button that was enabled by input on the
        // old one.
        connect(page, &KivoLoginPage::verificationCodeLoginRequest, this, [this]() {
            loginAction->setEnabled(false);
            verifyAction->setEnabled(false);
            loginPage(0)->clearInput();
            window->switchPage(CodeLoginPage);
        });
        connect(page, &KivoLoginPage::forgetPasswordRequest, this, [this]() {
            loginPage(0)->clearInput();
            phoneCodeAction->setEnabled(true);
            window->switchPage(PhoneResetPage);
        });
        // The password page accepts a phone number or a mail address, so the event names the kind
        // selected at that moment. The source is read before the switch, while the login page is
        // still the current one.
        connect(page, &KivoLoginPage::registerRequest, this, [this]() {
            auto *current = qobject_cast<KivoLoginPage *>(currentPage());
            if (current)
                trackSignUp(current->accountKind() == 0 ? QStringLiteral("cellphone_pwd_login")
                                                        : QStringLiteral("email_login"));
            window->switchPage(PhoneRegisterPage);
        });
        // Returns here and does not break, because this variant has connected its own
        // registerRequest handler above. Falling through to the shared connection below would
        // switch pages and report the sign-up twice.
        return page;
    case 1:
        // The first account name after start reached the other sign-in pages before this one.
        if (!firstAccount.isEmpty())
            page->setAccount(firstAccount);
        connect(page, &KivoLoginPage::accountLoginRequest, this, [this]() {
            loginPage(1)->clearInput();
            window->switchPage(PasswordLoginPage);
        });
        connect(page, &KivoLoginPage::forgetPasswordRequest, this, [this]() {
            loginPage(1)->clearInput();
            phoneCodeAction->setEnabled(true);
            window->switchPage(PhoneResetPage);
        });
        // The password page is set to its mail form before it is shown, so the user lands directly
        // on the mail fields.
        connect(page, &KivoLoginPage::mailLoginRequest, this, [this]() {
            loginPage(1)->clearInput();
            loginPage(0)->switchToMail();
            window->switchPage(PasswordLoginPage);
        });
        break;
    default:
        break;
    }
    connect(page, &KivoLoginPage::registerRequest, this, [this]() {
        window->switchPage(PhoneRegisterPage);
        trackSignUp(QStringLiteral("cellphone_code_login"));
    });
    return page;
}

// The three variants share the code and verify actions but finish differently. The phone and mail
// pages end in registerAction, which leads to onRegisterTriggered, while the binding page ends in
// weChatRegisterAction, which leads to the WeChat helper. The mail page also carries a second pair
// of code actions, because a phone can be bound from it.
IKivoHomePage *KivoHomeEntryControllerPrivate::buildRegisterPage(int mode)
{
    auto *page = new KivoRegisterPage(mode, window->pageHost());
    setLinks(page);
    switch (mode) {
    case 0:
        page->attachVerificationCodeRequestAction(phoneCodeAction);
        page->attachVerificationCodeVerifyAction(verifyAction);
        page->attachRegisterAction(registerAction);
        break;
    case 1:
        page->attachVerificationCodeRequestAction(mailCodeAction);
        page->attachVerificationCodeVerifyAction(verifyAction);
        page->attachBindPhoneVerifyCodeRequestAction(phoneCodeAction);
        page->attachBindPhoneConfirmAction(bindPhoneConfirmAction);
        page->attachRegisterAction(registerAction);
        // The signal is emitted by onRegisterTriggered on the page's behalf when a phone has
        // already been verified, so this connection is what carries that case on to onBindRequest.
        connect(page, &KivoRegisterPage::bindRequest, this, &KivoHomeEntryControllerPrivate::onBindRequest);
        break;
    default:
        page->attachVerificationCodeRequestAction(phoneCodeAction);
        page->attachVerificationCodeVerifyAction(verifyAction);
        page->attachRegisterAction(weChatRegisterAction);
        connect(page, &KivoRegisterPage::skipBindMobile, this, &KivoHomeEntryControllerPrivate::onSkipBindMobile);
        break;
    }
    return page;
}

IKivoHomePage *KivoHomeEntryControllerPrivate::buildResetPasswordPage(int mode)
{
    auto *page = new KivoResetPasswordPage(mode, window->pageHost());
    page->attachVerificationCodeRequestAction(mode == 0 ? phoneCodeAction : mailCodeAction);
    page->attachVerificationCodeVerifyAction(verifyAction);
    page->attachResetAction(resetAction);
    return page;
}

// Mode 0 checks a code and mode 1 sets the new password, so only mode 0 gets verifyAction. Both
// end in resetAction, the action the reset pages use, and onResetPasswordTriggered tells the two
// page classes apart.
IKivoHomePage *KivoHomeEntryControllerPrivate::buildAccountActivePage(int mode)
{
    // Page 8's code request action is attached when a sign-in asks for the activation.
    auto *page = new KivoAccountActivePage(mode, window->pageHost());
    if (mode == 0)
        page->attachVerificationCodeVerifyAction(verifyAction);
    page->attachResetAction(resetAction);
    return page;
}

// The mode argument is unused; it is there to fit the builder signature reservePage expects. The
// mute and camera switches are the actions of the settings model itself, so a change on this page
// and the setting used when joining stay the same thing. Without settings the page has neither
// switch and no remembered name.
IKivoHomePage *KivoHomeEntryControllerPrivate::buildQuickJoinPage(int)
{
    auto *page = new KivoQuickJoinPage(window->pageHost());
    KivoSettingsModel *settings = kivoSettingsModel();
    if (settings) {
        page->attachAutoMuteAction(settings->microphoneAutoMutedEnterRoomAction());
        page->attachDisableCameraAction(settings->disableCameraEnterRoomAction());
    }
    page->attachQuickJoinAction(quickJoinAction);
    if (settings) {
        const QString name = settings->quickJoinName();
        if (!name.isEmpty())
            page->setUserName(name);
    }
    connect(page, &KivoQuickJoinPage::userNameUpdated, this, &KivoHomeEntryControllerPrivate::onQuickJoinUserNameUpdated);
    connect(page, &KivoQuickJoinPage::historyRemoveRequest, q, &KivoHomeEntryController::historyRemoveRequest);
    if (roomHistoryModel)
        page->attachRoomHistoryModel(roomHistoryModel);
    return page;
}

// Attaches the same action as the quick join page. onQuickJoinTriggeredImpl therefore serves both
// and finds out from the current page type whether a password has to be sent along.
IKivoHomePage *KivoHomeEntryControllerPrivate::buildRoomPasswordPage(int)
{
    auto *page = new KivoEnterRoomPasswordPage(window->pageHost());
    page->attachQuickJoinAction(quickJoinAction);
    return page;
}

void KivoHomeEntryControllerPrivate::watchPageLoading(IKivoHomePage *page)
{
    if (page)
        connect(page, &IKivoHomePage::loadingChanged, this, &KivoHomeEntryControllerPrivate::onPageLoadingChanged);
}

IKivoHomePage *KivoHomeEntryControllerPrivate::page(int type) const
{
    return window ? qobject_cast<IKivoHomePage *>(window->page(type)) : nullptr;
}

// The mode is added to the first page type of the group, so the page types must stay consecutive
// and in the order of the modes: PasswordLoginPage + 1 has to be CodeLoginPage and + 2
// AccountVerifyPage. registerPage, resetPage and activePage rest on the same rule. The result is
// null when there is no window or when the page is of another class.
KivoLoginPage *KivoHomeEntryControllerPrivate::loginPage(int mode) const
{
    return qobject_cast<KivoLoginPage *>(page(PasswordLoginPage + mode));
}

KivoRegisterPage *KivoHomeEntryControllerPrivate::registerPage(int mode) const
{
    return qobject_cast<KivoRegisterPage *>(page(PhoneRegisterPage + mode));
}

KivoResetPasswordPage *KivoHomeEntryControllerPrivate::resetPage(int mode) const
{
    return qobject_cast<KivoResetPasswordPage *>(page(PhoneResetPage + mode));
}

KivoAccountActivePage *KivoHomeEntryControllerPrivate::activePage(int mode) const
{
    return qobject_cast<KivoAccountActivePage *>(page(ActivateVerifyPage + mode));
}

KivoQuickJoinPage *KivoHomeEntryControllerPrivate::quickJoinPage() const
{
    return qobject_cast<KivoQuickJoinPage *>(page(QuickJoinPage));
}

KivoEnterRoomPasswordPage *KivoHomeEntryControllerPrivate::roomPasswordPage() const
{
    return qobject_cast<KivoEnterRoomPasswordPage *>(page(RoomPasswordPage));
}

// Lets a caller update a page that exists without asking for one that is merely reserved.
bool KivoHomeEntryControllerPrivate::isPageBuilt(int type) const
{
    return window && window->isPageBuilt(type);
}

IKivoHomePage *KivoHomeEntryControllerPrivate::currentPage() const
{
    return window ? window->currentPage() : nullptr;
}

// While a request runs, the whole right-hand container is disabled, which blocks its inputs and
// buttons together. The container is found by its object name, so renaming it in the window would
// silently end this blocking.
void KivoHomeEntryControllerPrivate::onPageLoadingChanged(bool isLoading)
{
    if (!window)
        return;
    if (QWidget *right = window->findChild<QWidget *>(QStringLiteral("container_right")))
        right->setEnabled(!isLoading);
}

// Brings the shared code actions back to the state before any request. The countdown must stop
// first, or a later tick would go on working on actions that now belong to another page.
void KivoHomeEntryControllerPrivate::resetCodeActions()
{
    countdownTimer->stop();
    verifyAction->setEnabled(false);
    for (QAction *action : {mailCodeAction, phoneCodeAction}) {
        action->setText(kText_get_veri_code_p);
        action->setEnabled(true);
    }
}

// Runs on every page change the window reports, including those started by this class. Code that
// wants a disabled request button or a running countdown on the new page must therefore set it
// after switchPage, as onLoginFinished does.
void KivoHomeEntryControllerPrivate::onPageChanged(int previous, int current)
{
    resetCodeActions();

    auto isTwinMove = [previous, current](int a, int b) {
        return (previous == a && current == b) || (previous == b && current == a);
    };
    // Switching between the phone and mail form of the same task does not count as a step. Going
    // from password login to phone registration stores password login; going on to mail
    // registration leaves that value alone, so Back returns to the login page and not to the phone
    // form.
    if (!isTwinMove(PhoneRegisterPage, MailRegisterPage) && !isTwinMove(PhoneResetPage, MailResetPage))
        previousPageType = previous;

    switch (current) {
    case PhoneRegisterPage:
    case MailRegisterPage:
    case PhoneResetPage:
    case MailResetPage:
        window->setMiscButtonVisible(true);
        break;
    // The activation pages leave the button as the page before them had it, while the default
    // branch hides it.
    case ActivateVerifyPage:
    case ActivatePasswordPage:
        break;
    default:
        window->setMiscButtonVisible(false);
        break;
    }

    updateRequestTypes(current);
}

// Marks the shared request actions with the kind of code the new page needs. The mark has to
// follow every page change, since the actions are the same objects everywhere. A page that uses a
// single action sets just that one, and pages without a code leave the old marks in place.
void KivoHomeEntryControllerPrivate::updateRequestTypes(int type)
{
    auto set = [](QAction *action, int requestType) { action->setProperty(kRequestType, requestType); };
    switch (type) {
    case CodeLoginPage:
        set(mailCodeAction, 4);
        set(phoneCodeAction, 4);
        break;
    case AccountVerifyPage:
        set(mailCodeAction, 8);
        set(phoneCodeAction, 8);
        break;
    case PhoneRegisterPage:
        set(phoneCodeAction, 1);
        break;
    case MailRegisterPage:
        set(mailCodeAction, 128);
        set(phoneCodeAction, 128);
        break;
    case BindPhonePage:
        set(phoneCodeAction, 32);
        break;
    case PhoneResetPage:
        set(phoneCodeAction, 2);
        break;
    case MailResetPage:
        set(mailCodeAction, 2);
        break;
    case ActivateVerifyPage:
    case ActivatePasswordPage: {
        // An activation can run by mail or by phone, and which one is read from the page. The
        // source must therefore be set before switching to the page; with an empty or unmatched
        // source neither action is marked.
        IKivoHomePage *activation = page(type);
        const QString source = activation ? activation->verificationCodeSource() : QString();
        if (IKivoHomePage::inputRule(4).exactMatch(source))
            set(mailCodeAction, 2);
        else if (IKivoHomePage::inputRule(3).exactMatch(source))
            set(phoneCodeAction, 2);
        break;
    }
    default:
        break;
    }
}

// The button toggles between the phone and mail form of registration and of password reset. The
// page type is read once before the switch, and each event names the form the user is moving to.
void KivoHomeEntryControllerPrivate::onPageMiscClicked()
{
    if (!window)
        return;
    switch (window->currentPageType()) {
    case PhoneRegisterPage:
        window->switchPage(MailRegisterPage);
        track(QStringLiteral("Click_Sign_Up_Type"), QStringLiteral("sign_up_operation"),
              QStringLiteral("click_signup_email_button"));
        break;
    case MailRegisterPage:
        window->switchPage(PhoneRegisterPage);
        track(QStringLiteral("Click_Sign_Up_Type"), QStringLiteral("sign_up_operation"),
              QStringLiteral("click_signup_cellphone_button"));
        break;
    case PhoneResetPage:
        window->switchPage(MailResetPage);
        track(QStringLiteral("Click_Forgot_Password_Type"), QStringLiteral("forgot_password_operation"),
              QStringLiteral("click_email_retrieve_button"));
        break;
    case MailResetPage:
        window->switchPage(PhoneResetPage);
        track(QStringLiteral("Click_Forgot_Password_Type"), QStringLiteral("forgot_password_operation"),
              QStringLiteral("click_cellphone_retrieve_button"));
        break;
    default:
        break;
    }
}

// Clears the current page and then lets it go back by itself. Pages with inner steps answer
// goBack() with true when they handled the step, and the window changes page only when they did
// not. Registration and activation return to previousPageType, while password reset and the login
// verification have a fixed target.
void KivoHomeEntryControllerPrivate::onPageBackTriggered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    loginAction->setEnabled(false);
    resetCodeActions();

    IKivoHomePage *current = currentPage();
    if (!current) {
        KIVO_LOG(kModule, "[%s][%s] unknown page");
        return;
    }
    current->clearInput();

    const int type = window->currentPageType();
    switch (type) {
    case PhoneRegisterPage:
    case MailRegisterPage:
        if (!registerPage(type - PhoneRegisterPage)->goBack())
            window->switchPage(previousPageType);
        break;
    case BindPhonePage:
        // A step back inside the binding keeps the pending code request.
        if (registerPage(2)->goBack())
            return;
        window->switchPage(previousPageType);
        break;
    case PhoneResetPage:
    case MailResetPage:
        if (!resetPage(type - PhoneResetPage)->goBack())
            window->switchPage(PasswordLoginPage);
        break;
    case ActivateVerifyPage:
        if (!activePage(0)->goBack())
            window->switchPage(previousPageType);
        break;
    case ActivatePasswordPage:
    case QuickJoinPage:
        window->switchPage(previousPageType);
        break;
    case AccountVerifyPage:
        window->switchPage(PasswordLoginPage);
        break;
    case RoomPasswordPage:
        window->switchPage(QuickJoinPage);
        break;
    default:
        break;
    }

    // Runs after the move, so requests still under way for the page that was left are dropped on
    // the service side as well. The early return in the binding case skips this on purpose of
    // keeping its request.
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        account->clearSeqs();
}

// The connection is cut before the name is looked at, so an empty first name uses it up as well. A
// name that does arrive is also stored in firstAccount, because the code page may not exist yet.
void KivoHomeEntryControllerPrivate::onAccountChanged(const QString &account)
{
    // Only the first account name after start reaches the sign-in pages.
    disconnect(m_accountChanged);
    KIVO_LOG(kModule, "[%s][%s] account:%s", account.toUtf8().constData());
    if (account.isEmpty())
        return;
    // Covers the verification variant, which is also a KivoLoginPage but is not part of the loop
    // below.
    if (auto *current = qobject_cast<KivoLoginPage *>(currentPage()))
        current->setAccount(account);
    // The code sign-in page takes it when it is built.
    firstAccount = account;
    for (int type : {PasswordLoginPage, CodeLoginPage}) {
        if (isPageBuilt(type))
            loginPage(type)->setAccount(account);
    }
}

// Does nothing without preferences, and the page keeps the links it has. Called for new pages by
// buildRegisterPage and for existing ones by onPreferenceUpdated.
void KivoHomeEntryControllerPrivate::setLinks(KivoRegisterPage *page) const
{
    KivoPreference *p = preference();
    if (!page || !p)
        return;
    page->setServiceProtocolLink(p->serviceProtocolLink());
    page->setPrivacyPolicyLink(p->privacyPolicyLink());
}

void KivoHomeEntryControllerPrivate::onPreferenceUpdated()
{
    // Pages built later take the links when they are built.
    for (int type : {PhoneRegisterPage, MailRegisterPage, BindPhonePage}) {
        if (isPageBuilt(type))
            setLinks(registerPage(type - PhoneRegisterPage));
    }
}

void KivoHomeEntryControllerPrivate::trackSignUp(const QString &currentPage) const
{
    track(QStringLiteral("Sign_Up"), QStringLiteral("current_page"), currentPage);
}

// Opens the quick join page with the room number filled in. The number is set before the name
// check, so a user without a stored name only has to type the name and press the button.
void KivoHomeEntryControllerPrivate::tryAutoQuickJoin(const QString &roomNumber, bool autoTrigger)
{
    KIVO_LOG(kModule, "[%s][%s] room number: %s, auto trigger: %s", roomNumber.toUtf8().constData(),
             autoTrigger ? "true" : "false");
    if (!window)
        return;
    window->switchPage(QuickJoinPage);
    KivoQuickJoinPage *quickJoin = quickJoinPage();
    if (!quickJoin)
        return;
    quickJoin->setTokenId(roomNumber);
    if (quickJoin->userName().isEmpty()) {
        quickJoin->showUserNameTips(kText_input_name);
        return;
    }
    // With a name, an automatic link joins as the join button would; otherwise the page waits.
    if (autoTrigger)
        onQuickJoinTriggered();
}

// Saves the name as it is edited, and buildQuickJoinPage reads it back from the settings the next
// time the page is built.
void KivoHomeEntryControllerPrivate::onQuickJoinUserNameUpdated(const QString &name)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (!misc || !misc->settingsController())
        return;
    KIVO_LOG(kModule, "[%s][%s] name:%s", name.toUtf8().constData());
    misc->settingsController()->model()->setQuickJoinName(name);
}


// Registration, mail binding, new passwords ----------------------------------------------------

void KivoHomeEntryControllerPrivate::onRegisterTriggered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const int type = window ? window->currentPageType() : -1;
    if (type != PhoneRegisterPage && type != MailRegisterPage)
        return;
    // The finish event goes out before the input is checked, so it counts presses of the button
    // and not requests sent. The outcome is reported separately by trackSignUpResult.
    const bool isMobile = type == PhoneRegisterPage;
    const QString signUpType = isMobile ? QStringLiteral("cellphone") : QStringLiteral("email");
    track(QStringLiteral("Sign_Up_Finish"), QStringLiteral("sign_up_type"), signUpType);

    auto *registration = qobject_cast<KivoRegisterPage *>(currentPage());
    if (!registration) {
        KIVO_LOG(kModule, "[%s][%s] unknown page");
        return;
    }
    const QString password = registration->password();
    // Rule 1 is the check for a password being chosen, here and in onResetPasswordTriggered.
    // Signing in uses rule 0, so the two rules can differ without locking out existing passwords.
    if (!IKivoHomePage::inputRule(1).exactMatch(password)) {
        registration->showError(100010, 0);
        return;
    }
    const QString mail = registration->mail();
    // An empty mail address passes and is sent as it is, since the phone form has none. Only an
    // address that was entered has to satisfy rule 4.
    if (!mail.isEmpty() && !IKivoHomePage::inputRule(4).exactMatch(mail)) {
        KIVO_LOG(kModule, "[%s][%s] mail or password is not valid");
        registration->showError(100003, 0);
        return;
    }
    // The verified phone belongs to an account without a password: the mail address joins it.
    if (type == MailRegisterPage && registration->property("bind_status").toInt() == 1
        && !registration->property("account_active").toBool()) {
        emit registration->bindRequest(password, registration->name());
        return;
    }
    // The guarded pointer is captured and not the raw one, because the window and its pages can be
    // destroyed before the answer arrives. onSignUpFinished checks it before touching the page.
    QPointer<IKivoHomePage> page(registration);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account
                      && account->signUp(registration->name(), password, mail, QPointer<QObject>(this),
                                         [this, page, signUpType, isMobile](int error, QString, QString, bool canLogin) {
                                             onSignUpFinished(page, signUpType, isMobile, error, canLogin);
                                         });
    if (sent)
        registration->startLoading(kText_registering);
    else
        registration->showError(30002, 0);
}

// Ends the loading state first, on success and failure alike, as it blocks the right-hand side of
// the window. A successful registration signs in directly when the answer allows it and otherwise
// leads to the password page. If the page is gone, nothing is reported either.
void KivoHomeEntryControllerPrivate::onSignUpFinished(QPointer<IKivoHomePage> page, const QString &signUpType,
                                                      bool isMobile, int errorCode, bool canLogin)
{
    if (!page)
        return;
    page->stopLoading();
    if (errorCode != 0) {
        page->showError(errorCode, 0);
    } else {
        page->showTip(kText_register_succeeded, true, false);
        if (canLogin)
            tryAutoLogin();
        else if (window)
            window->switchPage(PasswordLoginPage);
    }
    trackSignUpResult(signUpType, errorCode, isMobile, !isMobile);
}

void KivoHomeEntryControllerPrivate::trackSignUpResult(const QString &signUpType, int errorCode, bool isMobile,
                                                       bool isEmail) const
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    QVariantMap properties{{QStringLiteral("sign_up_type"), signUpType},
                           {QStringLiteral("error_code"), QString::number(errorCode)}};
    // The two flags accompany a successful sign-up only. A phone registration with error 0 carries
    // is_mobile true and is_email false, a failed one just the type and the code.
    if (errorCode == 0) {
        properties.insert(QStringLiteral("is_mobile"), isMobile);
        properties.insert(QStringLiteral("is_email"), isEmail);
    }
    analytics->trackEventWithMap(QStringLiteral("Sign_Up_Result"), properties);
}

// Packs password and name into a JSON string, as bindEmail takes one text argument. Building it
// through QJsonObject takes care of quotes and other special characters in either value.
void KivoHomeEntryControllerPrivate::onBindRequest(const QString &pwd, const QString &name)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QByteArray request = QJsonDocument(QJsonObject{{QStringLiteral("password"), pwd}, {QStringLiteral("name"), name}})
                                   .toJson(QJsonDocument::Compact);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account
                      && account->bindEmail(QString::fromUtf8(request), QPointer<QObject>(this),
                                            [this](int error, AccountService::KivoAccountModel) {
                                                onBindEmailFinished(error);
                                            });
    // No busy state; a request that was not sent is the registration's general failure.
    if (!sent) {
        if (auto *registration = qobject_cast<KivoRegisterPage *>(currentPage()))
            registration->showTip(kText_register_failed, true, true);
    }
}

// Uses the page that is current when the answer comes, not the one that sent the request. If the
// user has left the registration pages by then, the chain stops here. On success it continues with
// an automatic sign-in, answered by onBindAutoLoginFinished.
void KivoHomeEntryControllerPrivate::onBindEmailFinished(int errorCode)
{
    auto *registration = qobject_cast<KivoRegisterPage *>(currentPage());
    if (!registration)
        return;
    if (errorCode != 0) {
        registration->showError(errorCode, 0);
        return;
    }
    QPointer<IKivoHomePage> page(registration);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account
                      && account->tryAutoLogin(QPointer<QObject>(this),
                                               [this, page](int error, QString, QString, QVariantMap, int) {
                                                   onBindAutoLoginFinished(page, error);
                                               });
    if (!sent)
        registration->showTip(kText_login_failed, true, true);
}

void KivoHomeEntryControllerPrivate::onBindAutoLoginFinished(QPointer<IKivoHomePage> page, int errorCode)
{
    if (!page)
        return;
    if (errorCode == 0) {
        page->clearInput();
        emit q->scheduleShowRequest();
    }
    emit q->autoLoginResponse(errorCode == 0);
    trackLoginResult(QStringLiteral("sessionid"), errorCode);
}

// The properties must be written before trigger(), which runs the connected
// onThirdRegisterTriggered at once. They are the way to hand it arguments, since the triggered
// signal cannot carry them.
void KivoHomeEntryControllerPrivate::onSkipBindMobile(bool clicked)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackPlainEvent(QStringLiteral("Login_Wechat_Skip"));
    weChatRegisterAction->setProperty("skin_bind_mobile", clicked);
    weChatRegisterAction->setProperty("account_activated", false);
    weChatRegisterAction->trigger();
}

void KivoHomeEntryControllerPrivate::onResetPasswordTriggered()
{
    const int type = window ? window->currentPageType() : -1;
    // The range check needs PhoneResetPage, MailResetPage, ActivateVerifyPage and
    // ActivatePasswordPage to be consecutive page types. A new page type placed between them would
    // pass this check too.
    if (type < PhoneResetPage || type > ActivatePasswordPage)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    IKivoHomePage *current = currentPage();
    if (!current)
        return;
    // The reset and activation pages share no interface for passwords, so each is asked through
    // its own class. match starts as false: a page of neither class ends with the mismatch error
    // and sends nothing.
    QString password;
    bool match = false;
    if (auto *reset = qobject_cast<KivoResetPasswordPage *>(current)) {
        password = reset->password();
        match = reset->passwordsMatch();
    } else if (auto *activation = qobject_cast<KivoAccountActivePage *>(current)) {
        password = activation->password();
        match = activation->passwordsMatch();
    }
    // Equality is checked before the format, so two different entries give error 100011 even if
    // both also break rule 1. Equal but unsuitable entries give 100010.
    if (!match) {
        KIVO_LOG(kModule, "[%s][%s] password is not equal");
        current->showError(100011, 0);
        return;
    }
    if (!IKivoHomePage::inputRule(1).exactMatch(password)) {
        KIVO_LOG(kModule, "[%s][%s] password is invalid");
        current->showError(100010, 0);
        return;
    }
    QPointer<IKivoHomePage> page(current);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account
                      && account->resetPassword(password, QString(), QPointer<QObject>(this),
                                                [this, page](int error, QString, QString, bool canLogin) {
                                                    onResetPasswordFinished(page, error, canLogin);
                                                });
    if (sent)
        current->startLoading(kText_saving);
    else
        current->showTip(kText_modify_failed, true, true);
}

// The finish event is sent for failures too, and the result event at the end carries the code that
// tells them apart. After a success the countdown is stopped and both request actions are
// released, because the code that was used up has no further purpose and the next page may need a
// new one.
void KivoHomeEntryControllerPrivate::onResetPasswordFinished(QPointer<IKivoHomePage> page, int errorCode,
                                                             bool canLogin)
{
    if (!page)
        return;
    page->stopLoading();
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (analytics)
        analytics->trackPlainEvent(QStringLiteral("Forgot_Password_Finish"));
    if (errorCode != 0) {
        page->showError(errorCode, 0);
    } else {
        page->showTip(kText_modify_succeeded, true, false);
        countdownTimer->stop();
        for (QAction *action : {mailCodeAction, phoneCodeAction}) {
            action->setText(kText_get_veri_code_p);
            action->setEnabled(true);
        }
        page->clearInput();
        if (canLogin)
            tryAutoLogin();
        else if (window)
            window->switchPage(PasswordLoginPage);
    }
    if (analytics)
        analytics->trackEventWithText(QStringLiteral("Forgot_Password_Result"), QStringLiteral("error_code"),
                                      QString::number(errorCode));
}

// Quick join ----------------------------------------------------------------------------------

void KivoHomeEntryControllerPrivate::onQuickJoinTriggered()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    QPointer<QObject> caller(this);
    const bool sent = account
        && account->queryDeviceAttendStatus(
            caller, [this](int errorCode, QVariant reply) { onAttendStatusQueried(errorCode, reply); });
    if (!sent)
        onQuickJoinTriggeredImpl();
}

void KivoHomeEntryControllerPrivate::onAttendStatusQueried(int errorCode, const QVariant &reply)
{
    if (errorCode != 0) {
        onQuickJoinTriggeredImpl();
        return;
    }
    const QVariantMap status = reply.toMap();
    const int platform = status.value(QStringLiteral("platform")).toInt();
    const QString token = status.value(QStringLiteral("con_token_id")).toString();
    // Asks the user only when there is a meeting token and the platform is neither 1 nor 2. A
    // reply with token "abc" and platform 3 brings up the question, the same token with platform 1
    // joins at once. A missing platform reads as 0 and asks as well.
    if (token.isEmpty() || platform == 1 || platform == 2) {
        onQuickJoinTriggeredImpl();
        return;
    }
    // In a meeting on another device: join only when the user confirms.
    const int answer = KivoIndicatorWrapper::showMessageBox(
        window, kText_device_manage_meeting_already_tip_p.arg(kText_device_manage_mobile), QString(), QString(), false);
    if (answer == 0)
        onQuickJoinTriggeredImpl();
}

// Reached directly or after an answer from the service or the user, so time may have passed since
// the button was pressed. Window, page type and page are therefore checked here again and not
// taken over from the caller. The Join event is sent before those checks and also counts attempts
// that stop at them.
void KivoHomeEntryControllerPrivate::onQuickJoinTriggeredImpl()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoSettingsModel *settings = kivoSettingsModel();
    QVariantMap join;
    join.insert(QStringLiteral("current_page"), QStringLiteral("without_login_quick_join"));
    join.insert(QStringLiteral("role"), QStringLiteral("attendee"));
    // The settings options say "muted" and "camera disabled" while the event says "joined with",
    // hence the negation. Without settings every one of these flags is reported as false.
    join.insert(QStringLiteral("is_microphone_join"), settings && !settings->isMicrophoneAutoMutedEnterRoom());
    join.insert(QStringLiteral("is_camera_join"), settings && !settings->isDisableCameraEnterRoom());
    join.insert(QStringLiteral("is_mirror_join"), settings && settings->isCameraFlipEnabled());
    join.insert(QStringLiteral("is_padding_join"), settings && settings->isCameraFillModeEnabled());
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithMap(QStringLiteral("Join"), join);

    if (!window)
        return;
    const int type = window->currentPageType();
    if (type != QuickJoinPage && type != RoomPasswordPage)
        return;
    IKivoHomePage *page = currentPage();
    if (!page)
        return;
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // One room at a time: an existing room window ends the attempt before anything is sent.
    if (misc && misc->primaryRoomWindow()) {
        page->showTip(kText_in_another_conference_already, false, false);
        return;
    }

    QString roomNumber;
    QString password;
    // The first attempt comes from the quick join page and has an empty password. If the meeting
    // needs one, onQuickJoinFinished stores the room number on the password page, and the second
    // attempt reads it back from there together with the password. The user name is saved in the
    // first attempt only, as the password page has no field for it.
    if (type == QuickJoinPage) {
        KivoQuickJoinPage *quickJoin = quickJoinPage();
        if (KivoPreference *p = preference())
            p->setDefaultUserInfo(p->defaultUserId(), quickJoin->userName(), true);
        roomNumber = quickJoin->tokenId();
    } else {
        KivoEnterRoomPasswordPage *roomPassword = roomPasswordPage();
        roomNumber = roomPassword->pendingRoomId();
        password = roomPassword->password();
    }

    KivoConferenceService *conference = KivoCoreService::instance()->conferenceService();
    QPointer<IKivoHomePage> joiningPage(page);
    QPointer<QObject> caller(this);
    const bool sent = conference
        && conference->attendConference(
            roomNumber, password, true, caller,
            [this, joiningPage, roomNumber](int errorCode, ConferenceService::KivoConferenceModel model,
                                            QString roomToken) {
                onQuickJoinFinished(joiningPage, roomNumber, errorCode, model, roomToken);
            });
    // Announces that a room window is about to come when the request went out, and withdraws it
    // when it did not. onQuickJoinFinished withdraws it again if the join fails or another room is
    // open.
    if (misc && misc->settingsController())
        misc->settingsController()->onRoomWindowChanging(sent);
    if (sent)
        page->startLoading(kText_joining_conference);
    else
        page->showTip(kText_join_conference_failed, true, true);
}

void KivoHomeEntryControllerPrivate::onQuickJoinFinished(QPointer<IKivoHomePage> page, const QString &roomNumber,
                                                         int errorCode,
                                                         const ConferenceService::KivoConferenceModel &conference,
                                                         const QString &roomToken)
{
    // The result event and the settings notice come before the page check, because both are due
    // even when the user has closed the window in the meantime.
    QVariantMap result;
    result.insert(QStringLiteral("meeting_id"), roomNumber);
    result.insert(QStringLiteral("error_code"), QString::number(errorCode));
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithMap(QStringLiteral("Join_Result"), result);

    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // Read again here, since a room can have opened while the request was running. The check
    // before sending does not cover that time.
    const bool roomWindowExists = misc && misc->primaryRoomWindow();
    if ((errorCode != 0 || roomWindowExists) && misc && misc->settingsController())
        misc->settingsController()->onRoomWindowChanging(false);

    if (!window || !page)
        return;
    page->stopLoading();
    // Not shown as an error: the answer moves the user on to the password page. The room number is
    // stored there first, because the next attempt takes it from that page.
    if (errorCode == kNeedsMeetingPassword) {
        roomPasswordPage()->setPendingRoomId(roomNumber);
        window->switchPage(RoomPasswordPage);
        return;
    }
    if (errorCode != 0) {
        page->showError(errorCode, 0);
        return;
    }
    if (roomWindowExists) {
        page->stopLoading();
        page->showTip(kText_in_another_conference_already, false, false);
        return;
    }
    emit q->enterRoomRequested(roomToken, conference.settings.enterMediaMode(conference.host.id));
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
        QVariantMap profile;
        KivoPreference *p = preference();
        profile.insert(QStringLiteral("uid"), p ? p->defaultUserId() : QString());
        profile.insert(QStringLiteral("$device_id"), misc ? misc->deviceGuid() : QString());
        analytics->profileSet(profile);
    }
}

// Sign-in -------------------------------------------------------------------------------------

void KivoHomeEntryControllerPrivate::onLoginTriggered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!window)
        return;
    const int type = window->currentPageType();
    if (type != PasswordLoginPage && type != CodeLoginPage && type != AccountVerifyPage)
        return;
    auto *login = qobject_cast<KivoLoginPage *>(currentPage());
    if (!login) {
        KIVO_LOG(kModule, "[%s][%s] unknown page");
        return;
    }
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    QPointer<IKivoHomePage> page(login);
    QPointer<QObject> caller(this);
    // The callback keeps the guarded page and passes on the error and the account name, the two
    // parts of the answer that onLoginFinished uses.
    auto finished = [this, page](int error, QString, QString name, QVariantMap, int) {
        onLoginFinished(page, error, name);
    };
    bool sent = false;
    if (type == PasswordLoginPage) {
        const QString name = login->account();
        const QString password = login->password();
        // The page decides whether the input is meant as a phone number, and the text then has to
        // fit that kind. A mail address typed into the phone form gives 100001 and is not retried
        // as mail.
        const bool phone = login->isPhoneAccount();
        if (phone && !IKivoHomePage::inputRule(3).exactMatch(name)) {
            login->showError(100001, 0);
            return;
        }
        if (!phone && !IKivoHomePage::inputRule(4).exactMatch(name)) {
            login->showError(100003, 0);
            return;
        }
        if (!IKivoHomePage::inputRule(0).exactMatch(password)) {
            login->showError(100010, 0);
            return;
        }
        if (phone) {
            sent = account && account->loginWithMobile(login->countryCode(), name, password, caller, finished);
            track(QStringLiteral("Login"), QStringLiteral("current_page"), QStringLiteral("cellphone_pwd_login"));
        } else {
            sent = account && account->loginWithMail(name, password, caller, finished);
            track(QStringLiteral("Login"), QStringLiteral("current_page"), QStringLiteral("email_login"));
        }
    } else if (type == CodeLoginPage) {
        const QString source = login->verificationCodeSource();
        const QString code = login->verificationCode();
        if (!IKivoHomePage::inputRule(5).exactMatch(source) || !IKivoHomePage::inputRule(2).exactMatch(code)) {
            KIVO_LOG(kModule, "[%s][%s] mail or mobild or verify code is invalid");
            login->showError(-1, 0);
            return;
        }
        sent = account && account->loginWithVerificationCode(source, code, caller, finished);
        track(QStringLiteral("Login"), QStringLiteral("current_page"), QStringLiteral("cellphone_code_login"));
    } else {
        // The password was accepted in the step before, so the code is enough here. This page is
        // reached through answer 10010 in onLoginFinished.
        const QString code = login->verificationCode();
        if (!IKivoHomePage::inputRule(2).exactMatch(code)) {
            KIVO_LOG(kModule, "[%s][%s] verify code is invalid");
            login->showError(10006, 0);
            return;
        }
        sent = account && account->loginWithVerificationCodeAfterPassword(code, caller, finished);
    }
    // A request that was not sent is the page's general failure, on every sign-in page.
    if (sent)
        login->startLoading(kText_logining);
    else
        login->showError(-1, 0);
}

// Code 0 completes the sign-in, some codes lead to a further page, and what breaks out of the
// switch is shown as an error on the page that asked. The branches that change page return, so no
// error appears on a page that has just been left.
void KivoHomeEntryControllerPrivate::onLoginFinished(QPointer<IKivoHomePage> page, int errorCode,
                                                     const QString &account)
{
    if (!window || !page)
        return;
    page->stopLoading();
    KivoAccountService *service = KivoCoreService::instance()->accountService();
    // Read once for two uses: it is saved after a successful sign-in, and it is shown beside the
    // phone number when the account still has to be activated.
    const QString countryCode =
        service && service->countryCodeAction() ? service->countryCodeAction()->text() : QString();
    switch (errorCode) {
    case 0: {
        if (KivoSettingsModel *settings = kivoSettingsModel()) {
            settings->setLoginName(account);
            settings->setCountryCode(countryCode);
        }
        if (weChatAuthWindow)
            weChatAuthWindow->close();
        page->clearInput();
        emit q->scheduleShowRequest();
        // The window is checked again because the signal just emitted may have led a receiver to
        // close it.
        const int type = window ? window->currentPageType() : -1;
        if (type == PasswordLoginPage)
            trackLoginResult(IKivoHomePage::inputRule(3).exactMatch(account) ? QStringLiteral("cellphone")
                                                                            : QStringLiteral("email"),
                             0);
        else if (type == CodeLoginPage)
            trackLoginResult(QStringLiteral("cellphone_code"), 0);
        return;
    }
    case 8:
    case 9:
        // With feature 1 switched off the user gets a message box that the enterprise account does
        // not exist. Otherwise both codes take the normal way to showError.
        if (!isFeatureEnabled(1)) {
            KivoIndicatorWrapper::showMessageBox(
                window, kText_enterprise_account_not_existed + QStringLiteral(", ")
                            + kText_enterprise_account_not_existed_description,
                QString(), QString(), false);
            return;
        }
        break;
    case 10010:
        // The text is set before the page is shown, but the code action is disabled after the
        // switch, since the page change enables it again. The code counts as already requested at
        // this point, so the helper is told of a success without a request from the user; false
        // stands for phone, as in requestCode.
        loginPage(2)->setSourceDisplay(account);
        window->switchPage(AccountVerifyPage);
        phoneCodeAction->setEnabled(false);
        codes->onRequestSuccess(false);
        return;
    case 10013: {
        const int type = window->currentPageType();
        // Someone who signed in with a code has proved to own the phone and goes straight to
        // choosing a password. From the other pages the account is verified by a code first.
        if (type == CodeLoginPage) {
            activePage(1)->setVerificationCodeSource(account, QString());
            window->switchPage(ActivatePasswordPage);
            KivoIndicatorWrapper::showTopTip(window, KivoUtils::TopTipNormal, kText_modify_login_pwd_first_detailed,
                                             3000, 16);
            return;
        }
        // The country code belongs to a phone number only: a mail address is shown as it is.
        const bool phone = QRegExp(QStringLiteral("^[0-9]{0,20}$")).exactMatch(account);
        // The source must be in place before the switch: the page change calls updateRequestTypes,
        // which reads it to decide which request action to mark.
        activePage(0)->setVerificationCodeSource(account, phone ? countryCode : QString());
        window->switchPage(ActivateVerifyPage);
        KivoIndicatorWrapper::showTopTip(window, KivoUtils::TopTipNormal, kText_account_no_set_pwd_and_verify_mobile,
                                         3000, 16);
        // The action can be attached only now, as the answer decides between phone and mail.
        // Disabling it and reporting the request as done come after the switch for the same reason
        // as above: the page change would undo both.
        QAction *codeAction = phone ? phoneCodeAction : mailCodeAction;
        activePage(0)->attachVerificationCodeRequestAction(codeAction);
        codeAction->setEnabled(false);
        codes->onRequestSuccess(!phone);
        return;
    }
    default:
        break;
    }
    page->showError(errorCode, 0);
}

// Signs in without input, after a registration or a password reset that allows it or when called
// from outside. Whatever happens, autoLoginResponse is due exactly once: from onAutoLoginFinished
// when the request was sent, from a timer when it was not.
void KivoHomeEntryControllerPrivate::tryAutoLogin()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    IKivoHomePage *current = currentPage();
    if (!current) {
        KIVO_LOG(kModule, "[%s][%s] unknown page");
        // The home screen still waits for the answer (a launch URL waits for a manual sign-in).
        QTimer::singleShot(0, q, [this]() { emit q->autoLoginResponse(false); });
        return;
    }
    QPointer<IKivoHomePage> page(current);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account && account->tryAutoLogin(QPointer<QObject>(this),
                                                       [this, page](int error, QString, QString, QVariantMap, int) {
                                                           onAutoLoginFinished(page, error);
                                                       });
    if (!sent) {
        current->showTip(kText_login_failed, true, true);
        // Told as a failed answer, so that whoever waits for it goes on.
        QTimer::singleShot(0, q, [this]() { emit q->autoLoginResponse(false); });
    }
}

// A vanished page only skips the clearing of its input. The answer is still passed on, because the
// sign-in itself does not depend on the page and others wait for it.
void KivoHomeEntryControllerPrivate::onAutoLoginFinished(QPointer<IKivoHomePage> page, int errorCode)
{
    if (errorCode == 0) {
        if (page)
            page->clearInput();
        emit q->scheduleShowRequest();
    }
    emit q->autoLoginResponse(errorCode == 0);
    trackLoginResult(QStringLiteral("sessionid"), errorCode);
}

// is_active is looked up only after a successful sign-in; for a failure, or without a current
// account, it is reported as false.
void KivoHomeEntryControllerPrivate::trackLoginResult(const QString &loginType, int errorCode) const
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    bool active = false;
    if (errorCode == 0) {
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        if (const auto current = account ? account->currentAccount() : nullptr)
            active = current->m_activated;
    }
    analytics->trackEventWithMap(QStringLiteral("Login_Result"),
                                 {{QStringLiteral("login_type"), loginType},
                                  {QStringLiteral("error_code"), QString::number(errorCode)},
                                  {QStringLiteral("is_active"), active}});
}

// Verification codes ---------------------------------------------------------------------------

void KivoHomeEntryControllerPrivate::onMobileVeriCodeRequest()
{
    codes->requestCode(false);
}

void KivoHomeEntryControllerPrivate::onMailVeriCodeRequest()
{
    codes->requestCode(true);
}

void KivoHomeEntryControllerPrivate::onVerificationCodeTick()
{
    codes->onTick();
}

void KivoHomeEntryControllerPrivate::onVeriCodeVerifyRequest()
{
    codes->checkCode(false);
}

// Passes true to mark the check as the phone binding inside the mail registration; the ordinary
// verify button passes false.
void KivoHomeEntryControllerPrivate::onVeriCodeBindPhoneRequest()
{
    codes->checkCode(true);
}

// WeChat sign-in ------------------------------------------------------------------------------

void KivoHomeEntryControllerPrivate::onWeChatLoginTriggered()
{
    weChat->onLoginTriggered();
}

void KivoHomeEntryControllerPrivate::onWeChatRefreshRequested()
{
    weChat->onRefreshRequested();
}

void KivoHomeEntryControllerPrivate::onWeChatAuthorizeFinished(const QString &code)
{
    weChat->onAuthorizeFinished(code);
}

void KivoHomeEntryControllerPrivate::onThirdRegisterTriggered()
{
    weChat->onRegisterTriggered();
}
