/*
 * Sends account requests to the kivo_appdc C functions and keeps what is needed to deliver their
 * answers later. A request method typically passes its texts as UTF-8, gets a request number back
 * and stores number, caller and completion in the pending table for that kind of answer; a refused
 * store makes the method report failure. Steps of one flow are linked by shared state in the
 * private object: verificationSeq, signInSeq, mailCodeSeq and codeSource, so a code must be
 * requested before it can be used and a sign-in started before its second factor. The
 * account-bound controllers exist only after initialize() has found the home layer. logout()
 * undoes this state in a fixed order and tells the controllers both before and after.
 */
#include "services/kivoaccountservice.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/ikivoaccountcontrollers.h"
#include "services/ikivohomeparts.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>

namespace {

constexpr const char *kModule = "Entry";
// Stands for "no such request yet" in verificationSeq and signInSeq. Methods that build on an
// earlier step compare with it first and mostly return false without calling the library.
constexpr KivoSeq kNoSeq = KivoAccountServicePrivate::kNoSeq;

// Countdown answer while no code is pending: a new code may be requested.
constexpr int kCountdownIdle = 60;

// Makes a password-like text fit for the log. The result is a temporary at the call sites, so its
// constData() pointer holds only within that one log statement.
QByteArray masked(const QString &secret)
{
    return kivoMask(secret).toUtf8();
}

} // namespace

KivoAccountService::KivoAccountService(QObject *parent)
    : QObject(parent)
{
    d = new KivoAccountServicePrivate(this);
}

KivoAccountService::~KivoAccountService()
{
    // The account-bound controllers are uninitialised while the service they ask is whole.
    IKivoAccountControllers *controllers = d->accountControllers;
    // The member is cleared before the delete, so anything that asks this service during the
    // controllers' destruction gets null from accountControllers() and false from isLogined()
    // rather than a half-destroyed object. The private object must go last because these getters
    // read it.
    d->accountControllers = nullptr;
    delete controllers;
    delete d;
    d = nullptr;
}

void KivoAccountService::initialize()
{
    // A repeated call keeps the existing controllers. When the home layer was not registered the
    // pointer stays null, so a later call tries again.
    if (d->accountControllers)
        return;
    // The account-bound controllers come with the home layer.
    if (IKivoHomeParts *home = IKivoHomeParts::registered())
        d->accountControllers = home->createAccountControllers(this);
}

KivoAccountControllerManager *KivoAccountService::controllerManager() const
{
    // Null before initialize() has succeeded, without the home layer and while the service is
    // being destroyed, so callers have to check the result.
    return d->accountControllers ? d->accountControllers->controllerManager() : nullptr;
}

IKivoAccountControllers *KivoAccountService::accountControllers() const
{
    return d->accountControllers;
}

bool KivoAccountService::isLogined() const
{
    return d->accountControllers && d->accountControllers->isLogin();
}

QSharedPointer<AccountService::KivoAccountModel> KivoAccountService::currentAccount() const
{
    // Hands out a share of the same record, not a copy: changes to the record are seen by each
    // holder. After logout() a holder keeps the old record alive while this method returns null.
    return d->currentAccount;
}

QString KivoAccountService::watermarkText() const
{
    const QSharedPointer<AccountService::KivoAccountModel> &account = d->currentAccount;
    if (!account)
        return QString();
    // The name "Ann" with the number 13800001234 gives "Ann 1234"; without a number the text is
    // just "Ann". A number shorter than four characters is appended whole.
    const QString &cellphone = account->m_cellphone;
    if (cellphone.isEmpty())
        return account->m_name;
    // Both values go through a single arg() call, which replaces the markers in one pass, so a
    // name that itself contains "%2" is left as it is.
    return QStringLiteral("%1 %2").arg(account->m_name, cellphone.right(4));
}

void KivoAccountService::logout()
{
    if (d->currentAccount)
        KIVO_LOG(kModule, "[%s][%s] account:%s", d->currentAccount->toString().toUtf8().constData());
    else
        KIVO_LOG(kModule, "[%s][%s] account is null");
    // First of two notifications: the controllers can still read the account record and the
    // library session is still open. Moved further down, it would find currentAccount() null.
    if (d->accountControllers)
        d->accountControllers->onAccountWillLogout();

    // The account text is converted before it is cleared below, because the library call needs it.
    // The byte array is a named local so that its pointer stays valid through the call.
    const QByteArray account = d->accountText.toUtf8();
    kivo_appdc_user_logout(account.constData());
    d->accountText.clear();
    d->currentAccount.reset();

    // Nothing of the signed-out account may carry over to the next one: its refresh and
    // password queries stop, and its company's server configuration is forgotten. Pending
    // completions stay; their callers are held weakly and completions check for an account.
    d->stopTimers();
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        if (KivoPreference *preference = misc->preference())
            preference->clearServerConfig();
    }

    // Drops the request numbers of the old account's flows. Otherwise a code step after the next
    // sign-in could name a request that belonged to the previous user.
    clearSeqs();
    // Second notification, sent once the record, the timers and the request numbers are gone, so a
    // controller that asks for the current account here gets null.
    if (d->accountControllers)
        d->accountControllers->onAccountLogout();
    // Comes last and does not depend on a record or controllers being present, so directly
    // connected slots run when the sign-out above is complete.
    emit logoutResponse();
}

void KivoAccountService::clearSeqs()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->verificationSeq = KivoAccountServicePrivate::kNoSeq;
    d->signInSeq = KivoAccountServicePrivate::kNoSeq;
    // Cleared together with verificationSeq, because the two describe the same code request:
    // loginWithVerificationCode() needs the number and the matching source.
    d->codeSource = QVariant();
}

void KivoAccountService::requestSelfUpdate()
{
    d->restartRefreshTimer(KivoAccountServicePrivate::kFirstAttemptMs);
}

// ---------- sign-in, sign-up, verification codes, passwords ----------

bool KivoAccountService::loginWithMail(const QString &mail, const QString &password, QPointer<QObject> caller,
                                       SignInCompletion completion)
{
    // Refused before any request is made, so the completion is never called. The false return is
    // the caller's only notice.
    if (mail.isEmpty() || password.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] params is empty");
        return false;
    }
    // The toUtf8() results are temporaries that live until this statement ends, so the pointers
    // given to the library are valid only during the call. The same holds for the similar calls
    // below.
    const KivoSeq seq = kivo_appdc_user_login_by_mail(mail.toUtf8().constData(), password.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] mail:%s, request seq:%u", mail.toUtf8().constData(), seq);
    if (!d->signInTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to login with mail");
        return false;
    }
    // Remembered only after the request was accepted. requestVerificationCode() with source type 2
    // and loginWithVerificationCodeAfterPassword() name this number to continue the sign-in, so a
    // refused attempt leaves the earlier one in place.
    d->signInSeq = seq;
    return true;
}

bool KivoAccountService::loginWithMobile(const QString &countryCode, const QString &mobile, const QString &password,
                                         QPointer<QObject> caller, SignInCompletion completion)
{
    // The country code is not checked here; an empty one is passed on to the library as an empty
    // string.
    if (mobile.isEmpty() || password.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] params is empty");
        return false;
    }
    const KivoSeq seq = kivo_appdc_user_login_by_mobile(countryCode.toUtf8().constData(), mobile.toUtf8().constData(),
                                                        password.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] phone number:%s, request seq:%u", mobile.toUtf8().constData(), seq);
    if (!d->signInTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to login with mobile");
        return false;
    }
    d->signInSeq = seq;
    return true;
}

bool KivoAccountService::loginWithVerificationCode(const QString &source, const QString &code,
                                                   QPointer<QObject> caller, SignInCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last verification code request seq:%u, source:%s, code:%s", d->verificationSeq,
             source.toUtf8().constData(), masked(code).constData());
    // The code belongs to the source it was requested for. If it was requested for one phone
    // number and the user then edits the field, source differs from codeSource and the call
    // returns false without a request. The country code takes no part in the comparison.
    if (d->verificationSeq == kNoSeq || code.isEmpty() || source.isEmpty() || source != d->codeSource.toString())
        return false;
    // The library gets the number of the code request, not the phone number, and finds the source
    // through it. verificationSeq and signInSeq keep their values afterwards.
    const KivoSeq seq = kivo_appdc_user_login_by_code(d->verificationSeq, code.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->signInTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to login with verification code");
        return false;
    }
    return true;
}

bool KivoAccountService::loginWithVerificationCodeAfterPassword(const QString &code, QPointer<QObject> caller,
                                                                SignInCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last account login seq:%u, code:%s", d->signInSeq, masked(code).constData());
    // Needs an earlier accepted sign-in that set signInSeq; the code alone does not say which
    // sign-in it completes.
    if (d->signInSeq == kNoSeq || code.isEmpty())
        return false;
    // The new number goes only into the pending table and signInSeq is left unchanged. A second
    // try after a mistyped code therefore still names the same password sign-in.
    const KivoSeq seq = kivo_appdc_user_login_by_second_factor(d->signInSeq, code.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->signInTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to login with verification code after password");
        return false;
    }
    return true;
}

bool KivoAccountService::loginWithWeChat(const QString &appId, const QString &authCode, QPointer<QObject> caller,
                                         SignInCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] authorization code:%s", masked(authCode).constData());
    if (appId.isEmpty() || authCode.isEmpty())
        return false;
    const KivoSeq seq = kivo_appdc_user_login_by_wechat(appId.toUtf8().constData(), authCode.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->signInTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to login with wechat");
        return false;
    }
    // signUpByWeChat() names this number to create the account for this authorization, so the
    // WeChat sign-in has to be accepted first and no other sign-in may replace the number in
    // between.
    d->signInSeq = seq;
    return true;
}

bool KivoAccountService::tryAutoLogin(QPointer<QObject> caller, SignInCompletion completion)
{
    // Takes no credentials from the caller. The request number is not kept in signInSeq, so the
    // second-factor and WeChat sign-up steps cannot build on an automatic sign-in.
    const KivoSeq seq = kivo_appdc_user_auto_login();
    if (!d->signInTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to auto login");
        return false;
    }
    // Switched on only once the automatic sign-in was accepted; a refused attempt leaves the
    // setting untouched. The misc service may be absent, and the sign-in goes on without it.
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService())
        misc->enablePendingAppdcLoginedErrorCode(true);
    return true;
}

bool KivoAccountService::requestVerificationCode(const QString &countryCode, int sourceType, int requestType,
                                                 const QVariant &source, QPointer<QObject> caller,
                                                 CodeCompletion completion)
{
    const QByteArray text = source.toString().toUtf8();
    KivoSeq seq = 0;
    // The source type decides which arguments count. Type 0 uses the country code, the text and
    // the request type; type 1 ignores the country code; type 2 ignores all three and relies on
    // signInSeq from the last sign-in. An unknown type leaves seq at 0, which the table refuses.
    switch (sourceType) {
    case 0:
        seq = kivo_appdc_user_request_mobile_code(countryCode.toUtf8().constData(), text.constData(), requestType);
        break;
    case 1:
        seq = kivo_appdc_user_request_mail_code(text.constData(), requestType);
        // Kept apart from verificationSeq for bindEmail(), so that a later SMS code request does
        // not displace the mail code's number.
        d->mailCodeSeq = seq;
        break;
    case 2:
        seq = kivo_appdc_user_request_second_factor_code(d->signInSeq);
        break;
    default:
        break; // no such source: counts as refused
    }
    KIVO_LOG(kModule, "[%s][%s] source type:%d, source:%s, request type:%d, request seq:%u, last account login seq:%u",
             sourceType, text.constData(), requestType, seq, d->signInSeq);
    if (!d->codeTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to request verification code");
        return false;
    }
    // Number and source change together and only on acceptance. If request 41 was accepted and a
    // resend is refused, 41 and its source stay valid for the steps that follow: code sign-in,
    // code check, sign-up, password reset or change, and mobile binding.
    d->verificationSeq = seq;
    d->codeSource = source;
    return true;
}

int KivoAccountService::verificationCodeCountdown() const
{
    // A code request takes precedence. Without one, the last sign-in's number is asked about, and
    // with neither the idle value 60 is returned without calling the library, so a new code may be
    // requested at once.
    if (d->verificationSeq != kNoSeq)
        return kivo_appdc_user_get_code_countdown(d->verificationSeq);
    if (d->signInSeq == kNoSeq)
        return kCountdownIdle;
    return kivo_appdc_user_get_code_countdown(d->signInSeq);
}

bool KivoAccountService::checkVerificationCode(const QString &code, QPointer<QObject> caller,
                                               ValueCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last verification code request seq:%u", d->verificationSeq);
    if (d->verificationSeq == kNoSeq || code.isEmpty())
        return false;
    // Checking does not clear verificationSeq, so signUp() or resetPassword() can name the same
    // code request afterwards.
    const KivoSeq seq = kivo_appdc_user_check_verification_code(d->verificationSeq, code.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to check verification code");
        return false;
    }
    return true;
}

bool KivoAccountService::signUp(const QString &name, const QString &password, const QString &mail,
                                QPointer<QObject> caller, AccountCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] name:%s, email:%s, last verification code request seq:%u", name.toUtf8().constData(),
             mail.toUtf8().constData(), d->verificationSeq);
    // An accepted code request is the precondition, since sign-up names it in place of sending the
    // code again. The mail address is not checked and may be empty.
    if (d->verificationSeq == kNoSeq || name.isEmpty() || password.isEmpty())
        return false;
    const KivoSeq seq = kivo_appdc_user_sign_up(d->verificationSeq, "", name.toUtf8().constData(),
                                                password.toUtf8().constData(), mail.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->registrationTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to sign up");
        return false;
    }
    return true;
}

bool KivoAccountService::signUpByWeChat(const QString &name, const QString &password, bool skipMobileBinding,
                                        QPointer<QObject> caller, AccountCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] name:%s, last account login seq:%u, last verification code request seq:%u",
             name.toUtf8().constData(), d->signInSeq, d->verificationSeq);
    // Only the presence of a sign-in number is tested, not that it came from WeChat. The caller
    // has to make sure loginWithWeChat() was the last accepted sign-in that set it.
    if (d->signInSeq == kNoSeq)
        return false;
    // 0 tells the library that no code request accompanies the sign-up. With verificationSeq 7,
    // skipMobileBinding true gives 0 and false gives 7; when no code was requested the result is 0
    // in both cases.
    const KivoSeq verifySeq = (skipMobileBinding || d->verificationSeq == kNoSeq) ? 0 : d->verificationSeq;
    const KivoSeq seq = kivo_appdc_user_sign_up_by_wechat(d->signInSeq, verifySeq, password.toUtf8().constData(),
                                                          name.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->registrationTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to sign up by chat");
        return false;
    }
    return true;
}

bool KivoAccountService::resetPassword(const QString &newPassword, const QString &code, QPointer<QObject> caller,
                                       AccountCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last verification code request seq:%u", d->verificationSeq);
    // The new password must not be empty, but the code is not tested here: an empty one is sent
    // along with the request.
    if (d->verificationSeq == kNoSeq || newPassword.isEmpty())
        return false;
    const KivoSeq seq = kivo_appdc_user_reset_password(d->verificationSeq, code.toUtf8().constData(),
                                                       newPassword.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->passwordTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to reset password");
        return false;
    }
    return true;
}

bool KivoAccountService::verifyPassword(const QString &password, QPointer<QObject> caller,
                                        StatusCompletion completion)
{
    const KivoSeq seq = kivo_appdc_user_verify_password(password.toUtf8().constData());
    if (!d->statusTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to verify password");
        return false;
    }
    // The number takes the place of an earlier code request's, so modifyPassword() can name this
    // check. It is set when the request is accepted, before the answer is known, and so does not
    // show that the password was right; the completion's error code does.
    d->verificationSeq = seq;
    return true;
}

bool KivoAccountService::modifyPassword(const QString &newPassword, QPointer<QObject> caller,
                                        AccountCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last verification code request seq:%u", d->verificationSeq);
    // The number may come from verifyPassword() or from requestVerificationCode(), whichever was
    // accepted last. No code or old password is passed here because that earlier request stands
    // for the proof.
    if (d->verificationSeq == kNoSeq || newPassword.isEmpty())
        return false;
    const KivoSeq seq = kivo_appdc_user_modify_password(d->verificationSeq, newPassword.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] request seq:%u", seq);
    if (!d->passwordTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to modify password");
        return false;
    }
    return true;
}

// ---------- organisation ----------

bool KivoAccountService::bindOrganization(const QString &name, QPointer<QObject> caller, StatusCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] organization name: %s", name.toUtf8().constData());
    const KivoSeq seq = kivo_appdc_organization_join(name.toUtf8().constData());
    // Binding, unbinding and cancelling share statusTable with the password check, device kick-out
    // and feedback. The answers are told apart by request number alone.
    if (!d->statusTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to bind organization");
        return false;
    }
    // Kept under the request number because the answer's completion carries only an error code,
    // not the name. Inserted after acceptance, so a refused request leaves no entry behind.
    d->organizationNames.insert(seq, name);
    return true;
}

bool KivoAccountService::unbindOrganization(QPointer<QObject> caller, StatusCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_organization_leave();
    if (!d->statusTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to unbind organization");
        return false;
    }
    return true;
}

bool KivoAccountService::cancelBindOrganization(QPointer<QObject> caller, StatusCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_organization_cancel_join();
    if (!d->statusTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to cancel bind organization");
        return false;
    }
    return true;
}

bool KivoAccountService::queryOrganizationHierarchy(QPointer<QObject> caller, TreeCompletion completion)
{
    const KivoSeq seq = kivo_appdc_organization_get_hierarchy();
    // The tree has a table of its own because its completion receives a root node that it must
    // take over, unlike the plain values of the other queries.
    if (!d->organizationTreeTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query query organization hierarchy");
        return false;
    }
    return true;
}

bool KivoAccountService::queryAccountBy(const QString &keyword, int option1, int option2, int option3, int option4,
                                        QPointer<QObject> caller, MembersCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] keyword:%s", keyword.toUtf8().constData());
    const KivoSeq seq =
        kivo_appdc_organization_search_member(keyword.toUtf8().constData(), option1, option2, option3, option4);
    if (!d->memberSearchTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query account");
        return false;
    }
    return true;
}

// ---------- profile, devices, orders, service data, feedback ----------

bool KivoAccountService::bindMobile(const QString &mobile, QPointer<QObject> caller, ProfileCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last seq: %u", d->verificationSeq);
    // Names the last accepted verification request, so the code for this mobile number has to be
    // the most recent one requested. With mail code request 12 followed by SMS request 13, this
    // call names 13 while bindEmail() names 12.
    const KivoSeq seq = kivo_appdc_user_bind_mobile(d->verificationSeq, mobile.toUtf8().constData());
    if (!d->profileTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to update mobile");
        return false;
    }
    return true;
}

bool KivoAccountService::bindEmail(const QString &mail, QPointer<QObject> caller, ProfileCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] last seq: %u", d->mailCodeSeq);
    // Uses the mail code's own number rather than verificationSeq, which may already belong to a
    // later SMS code or password check.
    const KivoSeq seq = kivo_appdc_user_bind_mail(d->mailCodeSeq, mail.toUtf8().constData());
    if (!d->profileTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to update email");
        return false;
    }
    return true;
}

bool KivoAccountService::updateName(const QString &name, QPointer<QObject> caller, ProfileCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] name: %s", name.toUtf8().constData());
    const KivoSeq seq = kivo_appdc_user_update_name(name.toUtf8().constData());
    if (!d->profileTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to update self name");
        return false;
    }
    return true;
}

bool KivoAccountService::queryDevicesInfo(QPointer<QObject> caller, ValueCompletion completion)
{
    const KivoSeq seq = kivo_appdc_user_get_device();
    // valueTable is shared by the device, attendance, product, order, trade flow and service data
    // queries and by the code check. Each completion gets a QVariant, so the caller has to know
    // the shape of the value it asked for.
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query device");
        return false;
    }
    return true;
}

bool KivoAccountService::kickoutDevice(const QString &deviceId, QPointer<QObject> caller,
                                       StatusCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] device id:%s", deviceId.toUtf8().constData());
    const KivoSeq seq = kivo_appdc_user_kickout_device(deviceId.toUtf8().constData());
    if (!d->statusTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to kickout device");
        return false;
    }
    return true;
}

bool KivoAccountService::queryDeviceAttendStatus(QPointer<QObject> caller, ValueCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_conference_query_attend_status();
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query attend status");
        return false;
    }
    return true;
}

bool KivoAccountService::queryProductList(QPointer<QObject> caller, ValueCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_order_get_product_list();
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query productlist");
        return false;
    }
    return true;
}

bool KivoAccountService::createOrder(const QString &orderJson, QPointer<QObject> caller,
                                     ValueCompletion completion)
{
    // An empty order text ends here: no request is sent, nothing is stored and the completion does
    // not run.
    if (orderJson.isEmpty())
        return false;
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] createOrder param: %s", orderJson.toUtf8().constData());
    const KivoSeq seq = kivo_appdc_order_create(orderJson.toUtf8().constData());
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to create order");
        return false;
    }
    return true;
}

bool KivoAccountService::queryOrder(const QString &orderJson, QPointer<QObject> caller, ValueCompletion completion)
{
    if (orderJson.isEmpty())
        return false;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_order_query(orderJson.toUtf8().constData());
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query order");
        return false;
    }
    return true;
}

bool KivoAccountService::cancelQueryOrder()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Nothing is removed from valueTable here. The waiting queries leave it through the cancel
    // answers the library sends, so their completions still run and must expect an error.
    kivo_appdc_order_query_cancel(0);
    return true;
}

bool KivoAccountService::queryTradeFlow(const QString &requestJson, QPointer<QObject> caller,
                                        ValueCompletion completion)
{
    if (requestJson.isEmpty())
        return false;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_user_query_conference_time_flow(requestJson.toUtf8().constData());
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query trade flow");
        return false;
    }
    return true;
}

bool KivoAccountService::queryServiceData(QPointer<QObject> caller, ValueCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_user_get_service_data();
    if (!d->valueTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query service data");
        return false;
    }
    return true;
}

bool KivoAccountService::commitFeedback(int category, const QString &contact, const QString &hostName,
                                        const QString &content, QPointer<QObject> caller,
                                        StatusCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The record lives only during the call; the library copies what it needs.
    std::unique_ptr<KivoFeedbackRecord> record(new KivoFeedbackRecord);
    // Cutting at a character boundary can keep less than the field holds. A contact of 50
    // three-byte characters is 150 bytes; of the 127 allowed, 42 characters or 126 bytes remain,
    // as a 43rd would be split.
    KivoAccountServicePrivate::fillFeedbackRecord(record.get(), category, contact, hostName, content);
    const KivoSeq seq = kivo_appdc_user_commit_feedback(record.get());
    // Released as soon as the call returns, before the table is touched, so the record is freed on
    // the refused path as well.
    record.reset();
    if (!d->statusTable.store(seq, caller.data(), std::move(completion))) {
        KIVO_LOG(kModule, "[%s][%s] fail to commit feedback");
        return false;
    }
    return true;
}

// ---------- country calling codes ----------

uint KivoAccountService::searchCountry(const QString &text, QPointer<QObject> caller, CountryCompletion completion)
{
    const KivoSeq seq = kivo_appdc_country_search(text.toUtf8().constData());
    // The table's first completion argument carries the request number here.
    KivoPendingTable<QStringList>::Completion stored;
    if (completion) {
        // Adapts the caller's completion to the table's signature: the int that carries an error
        // code elsewhere is the request number here and is cast back to uint. The wrapper is built
        // only for a non-empty completion, since calling an empty std::function would throw.
        stored = [completion](int number, QStringList lines) { completion(static_cast<uint>(number), lines); };
    }
    if (!d->countrySearchTable.store(seq, caller.data(), std::move(stored))) {
        KIVO_LOG(kModule, "[%s][%s] fail to search country");
        return 0;
    }
    // The caller can compare this number with the one its completion receives and so ignore
    // answers to an older search text. 0 is kept for refusal.
    return seq;
}

QSharedPointer<QAction> KivoAccountService::countryCodeAction() const
{
    return d->countryCodeAction;
}

bool KivoAccountService::setCountryConfigFile(const QString &path)
{
    if (path.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] path is empty");
        return false;
    }
    // QFileInfo also accepts Qt resource paths such as ":/name", so a file built into the program
    // passes this test although the library could not open it by that path.
    if (!QFileInfo::exists(path)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] path does not exist");
        return false;
    }
    QString nativePath = path;
    // Returns null when the path already names a native file, and nativePath then stays as given.
    // For a resource it writes the content to a temporary file. Each such call adds another copy,
    // which is removed when the service is destroyed.
    QTemporaryFile *copy = QTemporaryFile::createNativeFile(path);
    if (copy) {
        // A resource has no path of its own: the copy lives as long as the service.
        copy->setParent(this);
        nativePath = copy->fileName();
    }
    // The library gets the path in the platform's own form, with backslashes on Windows.
    const QByteArray native = QDir::toNativeSeparators(nativePath).toUtf8();
    kivo_appdc_country_set_config(native.constData());
    return true;
}
