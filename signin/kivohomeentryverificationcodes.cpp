/*
 * Sends the verification-code requests of the entry pages, runs the resend countdown and has typed
 * codes checked. A request goes from requestCode through the account service to onCodeSent, and on
 * success to onRequestSuccess, which starts the timer that onTick serves. A typed code goes from
 * checkCode to onCodeVerified, which hands the result to the page that asked. The code and verify
 * actions, the timer and the window belong to the entry controller's private object and are shared
 * with it. Answers hold their page weakly, since it may be gone by then.
 */
#include "signin/kivohomeentryverificationcodes.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomessageboxreturn.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "signin/ikivohomepage.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivoregisterpage.h"

#include <QAction>
#include <QRegExp>
#include <QTimer>

namespace {
const char *const kModule = "HOME ENTRY";
// Dynamic property on the two code actions; requestCode reads it as an integer, so an action
// without it sends 0.
const char *const kRequestType = "request_type";

void trackPage(const QString &event, const QString &value)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(event, QStringLiteral("current_page"), value);
}
} // namespace

// The owner is kept as a plain pointer, because it holds this object in its `codes` member. Its
// actions and countdown timer are used without null tests, so they must exist before a code is
// requested or checked; the window is tested, as it may not be built yet.
KivoHomeEntryVerificationCodes::KivoHomeEntryVerificationCodes(KivoHomeEntryControllerPrivate *owner)
    : w(owner)
{
}

// Analytics name of the page the window shows now. Pages without a case of their own, and a
// missing window, fall to the code sign-in label.
QString KivoHomeEntryVerificationCodes::currentPageLabel() const
{
    switch (w->window ? w->window->currentPageType() : -1) {
    case KivoHomeEntryControllerPrivate::PhoneRegisterPage:
        return QStringLiteral("cellphone_signup");
    case KivoHomeEntryControllerPrivate::MailRegisterPage:
        // The mail registration page has two labels: at stage 2 it is binding a phone, so a code
        // asked for there is not counted as a mail sign-up.
        return w->registerPage(1) && w->registerPage(1)->currentStage() == 2 ? QStringLiteral("email_signup_bind_cellphone")
                                                                         : QStringLiteral("email_signup");
    case KivoHomeEntryControllerPrivate::BindPhonePage:
        return QStringLiteral("wechat_login_bind_cellphone");
    case KivoHomeEntryControllerPrivate::PhoneResetPage:
        return QStringLiteral("cellphone_retrieve");
    case KivoHomeEntryControllerPrivate::MailResetPage:
        return QStringLiteral("email_retrieve");
    default:
        return QStringLiteral("cellphone_code_login");
    }
}

void KivoHomeEntryVerificationCodes::requestCode(bool isMail)
{
    // Lines of the operation of the entry controller's private object.
    constexpr const char *kOperation = "KivoHomeEntryControllerPrivate::requestCode";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    const int type = w->window ? w->window->currentPageType() : -1;
    // Password sign-in and quick join ask for no codes, and the code sign-in page takes only phone
    // codes. Without a window the type is -1, which passes here and is stopped by the page test
    // below.
    if (type == KivoHomeEntryControllerPrivate::PasswordLoginPage || type == KivoHomeEntryControllerPrivate::QuickJoinPage || (isMail && type == KivoHomeEntryControllerPrivate::CodeLoginPage)) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] unknown verification code source");
        return;
    }
    IKivoHomePage *current = w->currentPage();
    if (!current) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] unknown page");
        return;
    }
    // Taken now and captured for the answer, so that the result is reported under the page that
    // asked even if the window has moved on.
    const QString label = currentPageLabel();
    QAction *action = isMail ? w->mailCodeAction : w->phoneCodeAction;
    // The action's text tells a repeat from a first request: onTick sets the resend text when a
    // countdown ends, while a failed request puts the first text back. The event is sent before
    // the source is checked, so refused input counts too.
    if (action->text() == kText_verification_code_resend) {
        if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
            analytics->trackPlainEvent(QStringLiteral("Get_Code_Resend"));
    } else {
        trackPage(QStringLiteral("Get_Code"), label);
    }
    const QString source = current->verificationCodeSource();
    QString countryCode;
    // Kind sent to the service: 0 phone, 1 mail, 2 the account verification page. The timer's
    // "source_type" uses the opposite values for phone and mail.
    int sourceType = isMail ? 1 : 0;
    if (isMail) {
        if (source.isEmpty()) {
            current->showError(100006, 0);
            return;
        }
        if (!IKivoHomePage::inputRule(4).exactMatch(source)) {
            current->showError(100003, 0);
            return;
        }
    } else if (type == KivoHomeEntryControllerPrivate::AccountVerifyPage) {
        // Here the source goes out as the page gives it, with no empty or format test and an empty
        // country code.
        sourceType = 2;
    } else {
        if (source.isEmpty()) {
            current->showError(100007, 0);
            return;
        }
        // Digits and spaces only, 1 to 20 characters: "555 0100" passes, "+1 555 0100" fails on
        // the plus sign. The country code travels separately.
        if (!QRegExp(QStringLiteral("^[0-9 ]{1,20}$")).exactMatch(source)) {
            current->showError(100001, 0);
            return;
        }
        countryCode = current->countryCode();
    }
    QPointer<IKivoHomePage> page(current);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent =
        account && account->requestVerificationCode(countryCode, sourceType, action->property(kRequestType).toInt(),
                                                    source, QPointer<QObject>(w),
                                                    [this, page, isMail, label](int error, QVariantMap reply, int value) {
                                                        onCodeSent(page, isMail, label, error, reply, value);
                                                    });
    if (sent) {
        // Disabled only once the request is out, so after a failed send the user can press it
        // again at once.
        action->setEnabled(false);
        current->startLoading(kText_verifcation_code_sending);
    } else {
        current->showTip(kText_verification_code_sent_failed, false, false);
    }
}

// Answer to requestCode. A failure gives the action back at once with its first text; a success
// leaves it disabled while the countdown runs.
void KivoHomeEntryVerificationCodes::onCodeSent(QPointer<IKivoHomePage> page, bool isMail, const QString &pageLabel,
                                                int errorCode, const QVariantMap &reply, int value)
{
    if (!page)
        return;
    page->stopLoading();
    QAction *action = isMail ? w->mailCodeAction : w->phoneCodeAction;
    if (errorCode != 0) {
        action->setText(kText_get_veri_code_p);
        action->setEnabled(true);
        // For a phone code this error is put as a question instead of a page error: confirming
        // leads to password sign-in, declining stays on the page.
        if (!isMail && errorCode == 10012) {
            if (KivoIndicatorWrapper::showConfirmMessageBox(w->window, kText_login_invalid_alert_msg, QString(), false)
                    == KivoMessageBoxConfirmed
                && w->window)
                w->window->switchPage(KivoHomeEntryControllerPrivate::PasswordLoginPage);
            return;
        }
        // Error 4 is shown as the same format error requestCode gives for a malformed source:
        // 100003 for mail, 100001 for phone.
        if (errorCode == 4)
            errorCode = isMail ? 100003 : 100001;
        page->showError(errorCode, value);
        return;
    }
    page->onVerificationCodeSent(true);
    onRequestSuccess(isMail);
    trackGetCodeResult(pageLabel, 0);
    // Kept on the action for the later WeChat registration; a reply without "activated" counts as
    // false.
    if (!isMail && w->window && w->window->currentPageType() == KivoHomeEntryControllerPrivate::BindPhonePage)
        w->weChatRegisterAction->setProperty("account_activated", reply.value(QStringLiteral("activated")).toBool());
}

void KivoHomeEntryVerificationCodes::onRequestSuccess(bool isMail)
{
    // Lines of the operation of the entry controller's private object.
    constexpr const char *kOperation = "KivoHomeEntryControllerPrivate::onVerificationCodeRequestSuccess";
    IKivoHomePage *current = w->currentPage();
    if (!current) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] unknown page");
        return;
    }
    // A code may already have been typed before this answer came; then sign-in and verify are
    // enabled here.
    if (!current->verificationCode().isEmpty()) {
        w->loginAction->setEnabled(true);
        w->verifyAction->setEnabled(true);
    }
    (isMail ? w->mailCodeAction : w->phoneCodeAction)
        ->setText(QStringLiteral("%1(%2)").arg(kText_veri_code_elapse_seconds).arg(60));
    // Tells onTick which action to count down on, so it is set before the timer starts.
    w->countdownTimer->setProperty("source_type", isMail ? 0 : 1);
    w->countdownTimer->setInterval(kivoScaledMs(1000));
    w->countdownTimer->start();
}

// The timer only refreshes the text; the elapsed seconds come from the service, so a late tick
// does not skew the count. For example, 15 elapsed shows 45 left. Any value outside 1 to 59 ends
// the countdown, as does a missing service, which counts as 60.
void KivoHomeEntryVerificationCodes::onTick()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const int elapsed = account ? account->verificationCodeCountdown() : 60;
    if (elapsed >= 1 && elapsed <= 59) {
        QAction *action = w->countdownTimer->property("source_type").toInt() != 0 ? w->phoneCodeAction : w->mailCodeAction;
        action->setText(QStringLiteral("%1(%2)").arg(kText_veri_code_elapse_seconds).arg(60 - elapsed));
        return;
    }
    w->countdownTimer->stop();
    // Both actions share the one timer, so both get the resend text and are enabled, whichever was
    // counting.
    for (QAction *action : {w->mailCodeAction, w->phoneCodeAction}) {
        action->setText(kText_verification_code_resend);
        action->setEnabled(true);
    }
}

// Sends the typed code for checking. With bindPhone set, the agreement test and the sign-up events
// are skipped, and the answer's binding values are stored on the page.
void KivoHomeEntryVerificationCodes::checkCode(bool bindPhone)
{
    // Lines of the operation of the entry controller's private object.
    constexpr const char *kOperation = "KivoHomeEntryControllerPrivate::checkCode";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    const int type = w->window ? w->window->currentPageType() : -1;
    if (type == KivoHomeEntryControllerPrivate::PasswordLoginPage || type == KivoHomeEntryControllerPrivate::QuickJoinPage) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] unknown verification code source");
        return;
    }
    IKivoHomePage *current = w->currentPage();
    if (!current) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] unknown page");
        return;
    }
    if (!bindPhone) {
        // The cast is null on pages other than registration, which therefore need no agreement
        // tick.
        auto *registration = qobject_cast<KivoRegisterPage *>(current);
        if (registration && !registration->isAgreementChecked()) {
            current->showTip(kText_agreement_error_tip, true, true);
            return;
        }
        if (type == KivoHomeEntryControllerPrivate::PhoneRegisterPage)
            trackPage(QStringLiteral("Sign_Up_Button_PC"), QStringLiteral("cellphone_signup"));
        else if (type == KivoHomeEntryControllerPrivate::MailRegisterPage)
            trackPage(QStringLiteral("Sign_Up_Button_PC"), QStringLiteral("email_signup"));
    }
    QPointer<IKivoHomePage> page(current);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account && account->checkVerificationCode(current->verificationCode(), QPointer<QObject>(w),
                                                                [this, page, bindPhone](int error, QVariant reply) {
                                                                    onCodeVerified(page, error, reply, bindPhone);
                                                                });
    if (sent)
        current->startLoading(kText_verifing_veri_code);
    else
        current->showError(3, 0);
}

void KivoHomeEntryVerificationCodes::onCodeVerified(QPointer<IKivoHomePage> page, int errorCode, const QVariant &reply,
                                                    bool bindPhone)
{
    if (!page)
        return;
    page->stopLoading();
    // Stored before onVerificationChecked is called below, so the page can already read them
    // there. Values missing from the reply become 0 and false.
    if (bindPhone && errorCode == 0) {
        const QVariantMap values = reply.toMap();
        page->setProperty("bind_status", values.value(QStringLiteral("bind_status")).toInt());
        page->setProperty("account_active", values.value(QStringLiteral("account_active")).toBool());
    }
    // Sent for failed checks as well as for successful ones.
    trackPage(QStringLiteral("Get_Code_Verify"), currentPageLabel());
    if (errorCode != 0)
        page->showError(errorCode == -2 ? 3 : errorCode, 0);
    // Called on failure too, after the error is shown, so the page learns of either outcome.
    page->onVerificationChecked(errorCode == 0);
}

void KivoHomeEntryVerificationCodes::trackGetCodeResult(const QString &pageLabel, int errorCode) const
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithMap(QStringLiteral("Get_Code_Result"),
                                     {{QStringLiteral("current_page"), pageLabel},
                                      {QStringLiteral("error_code"), QString::number(errorCode)}});
}
