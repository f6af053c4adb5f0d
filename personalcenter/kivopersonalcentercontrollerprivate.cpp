/*
 * Turns the window's requests into asynchronous account-service calls and their replies into tips,
 * field errors and page refreshes. A typical request checks its input, shows a loading state,
 * sends, and ends the loading state either in the reply or at once when nothing could be sent.
 * Replies hold a QPointer to this object and also test the window, because both can be gone by the
 * time the answer comes. The mail and mobile code buttons share one countdown timer, whose
 * source_type property says which button shows the seconds.
 */
#include "personalcenter/kivopersonalcentercontrollerprivate.h"

#include "app/kivouitexts.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "personalcenter/kivopersonalcenterwindow.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"

#include <QAction>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegExp>
#include <QTimer>

namespace {

constexpr const char *kModule = "PersonalCenter";

// Pages of the window.
constexpr int kPageBindMobile = 1;
constexpr int kPageBindMail = 2;
constexpr int kPageResetMobile = 4;
constexpr int kPageResetMail = 5;

// Field errors the pages understand.
constexpr int kErrPhoneFormat = 100001;
constexpr int kErrVerificationCode = 100002;
constexpr int kErrMailFormat = 100003;
constexpr int kErrPasswordFormat = 100010;
constexpr int kErrPasswordInconsistent = 100011;
constexpr int kErrPasswordLength = 100013;
constexpr int kErrPasswordNotChecked = 4;

constexpr int kTipOther = 0;
constexpr int kTipSuccess = 2;
constexpr int kTipFailure = 3;
constexpr int kTipDurationMs = 3000;

// Seconds a code request waits before another may be sent.
constexpr int kCodeInterval = 60;

// Uses exactMatch, so the whole text has to fit the pattern; the mail rule depends on this because
// it has no anchors of its own.
bool matches(const QString &pattern, const QString &text)
{
    QRegExp rule(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    return rule.exactMatch(text);
}

// Looser than the rule for new passwords: 8 to 16 letters or digits in whatever mix, so eight
// digits alone pass here.
const QString kOldPasswordRule = QStringLiteral("^[A-Za-z0-9]{8,16}$");
// The two lookaheads reject text made up of digits alone or of letters alone. "abcd1234" passes,
// "abcdefgh" and "12345678" do not, and "abc123" is too short.
const QString kNewPasswordRule = QStringLiteral("^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{8,16}$");
// Digits and spaces, 1 to 20 characters. A leading plus sign fails; the country code travels
// separately in requestCode.
const QString kMobileRule = QStringLiteral("^[0-9 ]{1,20}$");
const QString kMailRule = QStringLiteral("\\w[-\\w.+]*@([A-Za-z0-9][-A-Za-z0-9]+\\.)+[A-Za-z]{2,14}");

} // namespace

KivoPersonalCenterControllerPrivate::KivoPersonalCenterControllerPrivate(KivoPersonalCenterController *controller)
    : QObject(controller)
    , q(controller)
{
    // The timer and both actions are children of the controller, not of this object, so deleting
    // this object leaves them to the controller.
    countdown = new QTimer(controller);
    // 0 stands for mail and 1 for mobile; startVerifyCodeCountdown sets it again before each
    // start.
    countdown->setProperty("source_type", 0);
    mailCodeAction = new QAction(kText_get_veri_code_p, controller);
    mobileCodeAction = new QAction(kText_get_veri_code_p, controller);
    connect(mailCodeAction, &QAction::triggered, this, &KivoPersonalCenterControllerPrivate::onMailVeriCodeRequest);
    connect(mobileCodeAction, &QAction::triggered, this,
            &KivoPersonalCenterControllerPrivate::onMobileVeriCodeRequest);
    connect(countdown, &QTimer::timeout, this, &KivoPersonalCenterControllerPrivate::onVerifyCodeCountdown);
    if (KivoAccountService *account = accountService())
        connect(account, &KivoAccountService::selfUpdated, this,
                &KivoPersonalCenterControllerPrivate::onCurrentAccountUpdated);
}

KivoPersonalCenterControllerPrivate::~KivoPersonalCenterControllerPrivate()
{
    if (KivoAccountService *account = accountService())
        disconnect(account, &KivoAccountService::selfUpdated, this,
                   &KivoPersonalCenterControllerPrivate::onCurrentAccountUpdated);
}

KivoAccountService *KivoPersonalCenterControllerPrivate::accountService()
{
    // Can be null, so callers test the result before they use it. It needs no object, which lets a
    // reply lambda call it without capturing this.
    return KivoCoreService::instance()->accountService();
}

void KivoPersonalCenterControllerPrivate::setWindow(KivoPersonalCenterWindow *w)
{
    window = w;
    // The destroyed window is compared by address, so the late end of an earlier window does not
    // clear the pointer to a newer one.
    connect(w, &QObject::destroyed, this, [this](QObject *sender) {
        if (sender == window)
            window = nullptr;
    });
}

void KivoPersonalCenterControllerPrivate::tip(int type, const QString &text)
{
    if (!window)
        return;
    // The tip is laid over the window's child named "container"; without such a child no tip
    // appears.
    if (QWidget *container = window->findChild<QWidget *>(QStringLiteral("container")))
        KivoIndicatorWrapper::showTopTip(container, type, text, kTipDurationMs, 0);
}

void KivoPersonalCenterControllerPrivate::pageError(int code, const QString &text)
{
    if (window)
        window->showPageError(code, text);
}

// Ends the loading state, whether it was begun with setLoading(true) or with showLoadingTip.
void KivoPersonalCenterControllerPrivate::busyOff()
{
    if (window)
        window->setLoading(false);
}

void KivoPersonalCenterControllerPrivate::refresh()
{
    KivoAccountService *account = accountService();
    if (window && account)
        window->updatePersonalPage(account->currentAccount());
}

// Reports the first problem on the page and returns false, so callers just stop. The comparison
// comes first: two different entries are reported as inconsistent even when both also break the
// format rule.
bool KivoPersonalCenterControllerPrivate::checkNewPassword(const QString &password, const QString &oncePassword)
{
    if (password != oncePassword) {
        pageError(kErrPasswordInconsistent, kText_pwd_inconsistent);
        return false;
    }
    if (!matches(kNewPasswordRule, password)) {
        pageError(kErrPasswordFormat, kText_pwd_format_error);
        return false;
    }
    return true;
}

bool KivoPersonalCenterControllerPrivate::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the main view stops the countdown and frees both code buttons, so that reopening it
    // does not show an old wait. Returning false lets the close go on as usual.
    if (event->type() == QEvent::Close && watched == q->mainView(false))
        onClearVerifyCodeRequestInfo();
    return false;
}

// ---------- account refresh and display name ----------

void KivoPersonalCenterControllerPrivate::onCurrentAccountUpdated()
{
    refresh();
}

void KivoPersonalCenterControllerPrivate::onAccountNameUpdateRequest(QString name)
{
    KivoAccountService *account = accountService();
    // Becomes null when this object is deleted. The window is cleared separately by setWindow's
    // handler, so the reply has to test both before touching either.
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    const bool sent = account && account->updateName(name, this, [self](int error, AccountService::KivoAccountModel) {
        if (!self || !self->window)
            return;
        self->busyOff();
        if (error != 0) {
            self->tip(kTipFailure, kText_modify_failed);
            return;
        }
        self->tip(kTipSuccess, kText_modify_succeeded);
        self->refresh();
    });
    // Also reached without an account service, because the && leaves sent false. The failure is
    // then reported here rather than in the reply.
    if (!sent) {
        tip(kTipFailure, kText_modify_failed);
        busyOff();
    }
}

// ---------- organisation membership ----------

void KivoPersonalCenterControllerPrivate::onOrganizationStateUpdateRequest(int requestType, QVariant param)
{
    if (!window)
        return;
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    switch (requestType) {
    case 0: {
        // Joining needs a current account with a mobile number. A missing service also gives a
        // null account and returns below, which is why account is used without a test further
        // down.
        const auto current = account ? account->currentAccount() : nullptr;
        if (!current || current->m_cellphone.isEmpty()) {
            // Result 0 leads to the bind-mobile page. The window is tested again because it may
            // have been destroyed while the message box was open.
            if (KivoIndicatorWrapper::showMessageBox(window, kText_bind_phone_alert_msg, kText_bind_now, QString(),
                                                     false)
                    == 0
                && window)
                window->showPage(kPageBindMobile);
            return;
        }
        window->showLoadingTip(kText_applying);
        const bool sent = account->bindOrganization(param.toString(), this, [self](int error) {
            if (!self || !self->window)
                return;
            self->busyOff();
            if (error == 0) {
                self->refresh();
                self->tip(kTipSuccess, kText_application_submitted);
                return;
            }
            // The two known refusals, already in a company and no such company, get a neutral tip;
            // other errors are shown as failures.
            if (error == 10009)
                self->tip(kTipOther, kText_in_company_already);
            else if (error == 40002)
                self->tip(kTipOther, kText_company_not_existed);
            else
                self->tip(kTipFailure, kText_application_submit_failed);
            // A refused application sets the organisation state to 2 without data, as does one
            // that could not be sent. A successful one refreshes the page from the account
            // instead.
            self->window->setOrganizationState(2, QVariant());
        });
        if (!sent) {
            tip(kTipFailure, kText_application_submit_failed);
            window->setOrganizationState(2, QVariant());
            busyOff();
        }
        break;
    }
    case 1: {
        window->showLoadingTip(kText_quitting_company);
        const bool sent = account && account->unbindOrganization(this, [self](int error) {
            if (!self || !self->window)
                return;
            self->busyOff();
            // Success refreshes before the tip, so the page is updated from the account by the
            // time the message appears.
            if (error == 0) {
                self->refresh();
                self->tip(kTipSuccess, kText_quit_company_succeeded);
            } else if (error == 10004) {
                self->tip(kTipOther, kText_not_in_a_company);
            } else {
                self->tip(kTipFailure, kText_quit_company_failed);
            }
        });
        if (!sent) {
            tip(kTipFailure, kText_quit_company_failed);
            busyOff();
        }
        break;
    }
    case 2: {
        window->showLoadingTip(kText_cancelling);
        const bool sent = account && account->cancelBindOrganization(this, [self](int error) {
            if (!self || !self->window)
                return;
            self->busyOff();
            if (error == 0) {
                self->refresh();
                self->tip(kTipSuccess, kText_cancel_succeeded);
            } else if (error == 10009) {
                self->tip(kTipOther, kText_cancel_failed_in_company_already);
            } else if (error == 40002) {
                self->tip(kTipOther, kText_company_not_existed);
            } else {
                self->tip(kTipFailure, kText_cancel_failed);
            }
        });
        if (!sent) {
            tip(kTipFailure, kText_cancel_failed);
            busyOff();
        }
        break;
    }
    default:
        break;
    }
}

// ---------- verification codes ----------

void KivoPersonalCenterControllerPrivate::onMailVeriCodeRequest()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    requestCode(true);
}

void KivoPersonalCenterControllerPrivate::onMobileVeriCodeRequest()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    requestCode(false);
}

// Common path of both code buttons. The page on show decides what the code is for, then the typed
// address or number is checked, and only then is the loading tip shown and the request sent.
void KivoPersonalCenterControllerPrivate::requestCode(bool mail)
{
    if (!window)
        return;
    const int page = window->currentPageIndex();
    const int bindPage = mail ? kPageBindMail : kPageBindMobile;
    const int resetPage = mail ? kPageResetMail : kPageResetMobile;
    // Mail codes belong to pages 2 and 5, mobile codes to pages 1 and 4. From another page the
    // purpose is unknown, so the request is logged and dropped.
    if (page != bindPage && page != resetPage) {
        KIVO_LOG(kModule, "[%s][%s] unknown verification code source");
        return;
    }
    // Type 2 is for a password reset and 1 for a binding: a mobile code asked for on page 4 goes
    // out as 2, on page 1 as 1.
    const int requestType = page == resetPage ? 2 : 1;
    const QString target = window->currentAccountInput();
    if (mail && !matches(kMailRule, target)) {
        pageError(kErrMailFormat, kText_mail_format_error);
        return;
    }
    if (!mail && !matches(kMobileRule, target)) {
        pageError(kErrPhoneFormat, kText_phone_format_error);
        return;
    }
    QAction *action = mail ? mailCodeAction : mobileCodeAction;
    window->showLoadingTip(kText_verifcation_code_sending);
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    // Mail goes out as kind 1 with an empty country code, mobile as kind 0 with the country code
    // chosen in the window.
    const bool sent =
        account
        && account->requestVerificationCode(mail ? QString() : window->currentCountryCode(), mail ? 1 : 0, requestType,
                                            target, this, [self, mail, action](int error, QVariantMap, int) {
                                                if (!self || !self->window)
                                                    return;
                                                self->busyOff();
                                                // The window learns the result in both cases, before
                                                // the button or a tip changes.
                                                self->window->onVerifyCodeRequestFinished(error);
                                                // On success the button stays disabled, as it was
                                                // left after sending, and the countdown enables it
                                                // again later.
                                                if (error == 0) {
                                                    self->startVerifyCodeCountdown(mail);
                                                    return;
                                                }
                                                // A failed request starts no countdown, so the
                                                // button has to be freed here or the user could not
                                                // try again.
                                                action->setText(kText_get_veri_code_p);
                                                action->setEnabled(true);
                                                QString text = kText_verification_code_sent_failed;
                                                // Error 7 means already bound for mail only and 6
                                                // for mobile only; a 7 on the mobile path keeps the
                                                // general failure text.
                                                if (mail && error == 7)
                                                    text = kText_mail_bind_already;
                                                else if (!mail && error == 6)
                                                    text = kText_phone_binded_already;
                                                else if (error == 10008)
                                                    text = kText_verification_code_error;
                                                else if (error == 30001 || error == -10001)
                                                    text = kText_operation_too_frequent;
                                                self->tip(kTipOther, text);
                                            });
    if (sent) {
        // Blocks a second request while the first one is still waiting for its reply.
        action->setEnabled(false);
        return;
    }
    // The button has not been disabled yet on this path, so ending the loading state is enough.
    busyOff();
    window->showTextTip(kText_verification_code_sent_failed, false);
}

// Shows the full "60s" at once, because the first timer tick comes an interval later. Starting the
// timer for one kind also takes it over from the other, as there is just one.
void KivoPersonalCenterControllerPrivate::startVerifyCodeCountdown(bool mail)
{
    (mail ? mailCodeAction : mobileCodeAction)->setText(QStringLiteral("%1s").arg(kCodeInterval));
    countdown->setProperty("source_type", mail ? 0 : 1);
    countdown->setInterval(kivoScaledMs(1000));
    countdown->start();
}

void KivoPersonalCenterControllerPrivate::onVerifyCodeCountdown()
{
    KivoAccountService *account = accountService();
    // The time comes from the service rather than from counted ticks, so a late tick does not
    // distort it. Without a service the wait counts as over.
    const int elapsed = account ? account->verificationCodeCountdown() : kCodeInterval;
    // The countdown runs while elapsed is 1 to 59: 1 shows "59s" and 59 shows "1s". A value of 0,
    // below, or from 60 up ends it.
    if (elapsed < 1 || elapsed > kCodeInterval - 1) {
        countdown->stop();
        // Both buttons are freed whatever source_type says, since an earlier request of the other
        // kind may have left its button disabled.
        for (QAction *action : {mailCodeAction, mobileCodeAction}) {
            action->setText(kText_request_again);
            action->setEnabled(true);
        }
        return;
    }
    QAction *action = countdown->property("source_type").toInt() == 0 ? mailCodeAction : mobileCodeAction;
    action->setText(QStringLiteral("%1s").arg(kCodeInterval - elapsed));
}

// Runs when the user goes back a page, when the window asks for it and when the main view closes.
// Unlike the end of the countdown, it restores the first-request text, so the next page starts
// fresh.
void KivoPersonalCenterControllerPrivate::onClearVerifyCodeRequestInfo()
{
    countdown->stop();
    for (QAction *action : {mailCodeAction, mobileCodeAction}) {
        action->setText(kText_get_veri_code_p);
        action->setEnabled(true);
    }
    if (KivoAccountService *account = accountService())
        account->clearSeqs();
}

// Error 10008 becomes a tip over the window; other errors mark the code field, with the same text.
void KivoPersonalCenterControllerPrivate::showVerifyCodeError(int error)
{
    if (error == 10008)
        tip(kTipOther, kText_verification_code_error);
    else
        pageError(kErrVerificationCode, kText_verification_code_error);
}

// Checks the code without binding or changing anything. The window hears of success alone, through
// onVerifyCodeVerified(0); errors go through showVerifyCodeError.
void KivoPersonalCenterControllerPrivate::onVerifyCodeVerifyRequest(QString verifyCode)
{
    if (!window)
        return;
    window->setLoading(true);
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    const bool sent = account && account->checkVerificationCode(verifyCode, this, [self](int error, QVariant) {
        if (!self || !self->window)
            return;
        self->busyOff();
        if (error == 0)
            self->window->onVerifyCodeVerified(0);
        else
            self->showVerifyCodeError(error);
    });
    if (!sent) {
        busyOff();
        pageError(kErrVerificationCode, kText_verification_code_error);
    }
}

// ---------- binding ----------

void KivoPersonalCenterControllerPrivate::showBindError(int error)
{
    if (error == 10008)
        tip(kTipOther, kText_verification_code_error);
    else
        tip(kTipFailure, kText_bind_failed);
}

// Last step of both ways of binding. The caller has already put up the loading tip, so this method
// just ends it. An empty json means a binding without a password.
void KivoPersonalCenterControllerPrivate::bind(bool mobile, const QString &json)
{
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    auto done = [self](int error, AccountService::KivoAccountModel) {
        if (!self || !self->window)
            return;
        self->busyOff();
        if (error != 0) {
            self->showBindError(error);
            return;
        }
        self->refresh();
        // Only a successful binding leaves the page; after an error the user stays there and can
        // try again.
        self->window->returnToSecurityTab();
        self->tip(kTipSuccess, kText_bind_succeeded);
    };
    const bool sent = account && (mobile ? account->bindMobile(json, this, done) : account->bindEmail(json, this, done));
    if (!sent) {
        busyOff();
        tip(kTipFailure, kText_bind_failed);
    }
}

// Sends two requests in a row, the code check and then the binding, under a single loading tip.
void KivoPersonalCenterControllerPrivate::bindWithCode(bool mobile, const QString &verifyCode)
{
    if (!window)
        return;
    window->showLoadingTip(kText_binding);
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    const bool sent = account && account->checkVerificationCode(verifyCode, this, [self, mobile](int error, QVariant) {
        if (!self || !self->window)
            return;
        // Only the failure ends the loading state here. On success it stays up until the reply
        // inside bind, so it does not flicker between the two requests.
        if (error != 0) {
            self->busyOff();
            self->showVerifyCodeError(error);
            return;
        }
        // The code passed: the binding itself, without a password.
        self->bind(mobile, QString());
    });
    if (!sent) {
        busyOff();
        tip(kTipFailure, kText_bind_failed);
    }
}

void KivoPersonalCenterControllerPrivate::bindWithPassword(bool mobile, const QString &password,
                                                           const QString &oncePassword)
{
    // checkNewPassword has shown its own error by the time it returns false, so nothing more is
    // reported here.
    if (!window || !checkNewPassword(password, oncePassword))
        return;
    window->showLoadingTip(kText_binding);
    // Building the body through QJsonObject takes care of quoting; the result is one compact line
    // such as {"password":"abcd1234"}.
    QJsonObject body;
    body.insert(QStringLiteral("password"), password);
    bind(mobile, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

void KivoPersonalCenterControllerPrivate::onBindMobileRequest(QString verifyCode)
{
    bindWithCode(true, verifyCode);
}

void KivoPersonalCenterControllerPrivate::onBindMobileWithPasswordRequest(QString password, QString oncePassword)
{
    bindWithPassword(true, password, oncePassword);
}

void KivoPersonalCenterControllerPrivate::onBindMailRequest(QString verifyCode)
{
    bindWithCode(false, verifyCode);
}

void KivoPersonalCenterControllerPrivate::onBindMailWithPasswordRequest(QString password, QString oncePassword)
{
    bindWithPassword(false, password, oncePassword);
}

// ---------- passwords ----------

void KivoPersonalCenterControllerPrivate::onChangePasswordByOriginRequest(QString origin, QString password,
                                                                         QString oncePassword)
{
    if (!window)
        return;
    // A malformed old password is reported without asking the service, and before the new one is
    // looked at.
    if (!matches(kOldPasswordRule, origin)) {
        pageError(kErrPasswordLength, kText_pwd_length_error);
        return;
    }
    if (!checkNewPassword(password, oncePassword))
        return;
    window->setLoading(true);
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    // The old password is verified first, and the new one is sent from within the reply. It is
    // captured by value because this slot has returned by then.
    const bool sent = account && account->verifyPassword(origin, this, [self, password](int error) {
        if (!self || !self->window)
            return;
        self->busyOff();
        if (error != 0) {
            // Here the service's own error code reaches the page, unlike the fixed field codes
            // used for the format checks.
            self->pageError(error, kText_pwd_error);
            return;
        }
        self->window->showLoadingTip(kText_saving);
        // Fetched again because the reply runs later and the service may be absent by then.
        KivoAccountService *service = accountService();
        const bool changing =
            service && service->modifyPassword(password, self.data(), [self](int error, QString, QString, bool) {
                // The second reply repeats the test, as the window can also close between the two
                // answers.
                if (!self || !self->window)
                    return;
                self->busyOff();
                if (error != 0) {
                    self->tip(kTipFailure, kText_modify_failed);
                    return;
                }
                self->refresh();
                self->window->returnToSecurityTab();
                self->tip(kTipSuccess, kText_modify_succeeded);
            });
        if (!changing) {
            self->busyOff();
            self->tip(kTipFailure, kText_modify_failed);
        }
    });
    if (!sent) {
        busyOff();
        // Code 4 with the wrong-password text marks the case where the old password could not be
        // sent for checking.
        pageError(kErrPasswordNotChecked, kText_pwd_error);
    }
}

void KivoPersonalCenterControllerPrivate::onChangePasswordByMobileRequest(QString verifyCode, QString password,
                                                                         QString oncePassword)
{
    changePasswordByVerifyCode(verifyCode, password, oncePassword);
}

void KivoPersonalCenterControllerPrivate::onChangePasswordByMailRequest(QString verifyCode, QString password,
                                                                       QString oncePassword)
{
    changePasswordByVerifyCode(verifyCode, password, oncePassword);
}

// Shared by the mobile and mail resets, since the service gets just the new password and the code.
// Both go out in one request, so a wrong code shows up as an error of the reset itself.
void KivoPersonalCenterControllerPrivate::changePasswordByVerifyCode(const QString &verifyCode,
                                                                    const QString &password,
                                                                    const QString &oncePassword)
{
    if (!window || !checkNewPassword(password, oncePassword))
        return;
    window->showLoadingTip(kText_saving);
    KivoAccountService *account = accountService();
    QPointer<KivoPersonalCenterControllerPrivate> self(this);
    const bool sent =
        account && account->resetPassword(password, verifyCode, this, [self](int error, QString, QString, bool) {
            if (!self || !self->window)
                return;
            self->busyOff();
            switch (error) {
            case 0:
                self->refresh();
                self->window->returnToSecurityTab();
                self->tip(kTipSuccess, kText_modify_succeeded);
                break;
            // Errors 3 and -2 are put down to the code and marked at its field, where the user can
            // correct it; 10008 gives the same text as a tip.
            case 3:
            case -2:
                self->pageError(kErrVerificationCode, kText_verification_code_error);
                break;
            case 10008:
                self->tip(kTipOther, kText_verification_code_error);
                break;
            default:
                self->tip(kTipFailure, kText_modify_failed);
                break;
            }
        });
    if (!sent) {
        busyOff();
        tip(kTipFailure, kText_modify_failed);
    }
}
