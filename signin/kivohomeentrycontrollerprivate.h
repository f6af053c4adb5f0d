#pragma once
// Private part of KivoHomeEntryController: the entry window and its pages, the actions the
// pages' buttons trigger, the verification-code countdown, page switching and the back action.
// A child of the controller; the requests of the sign-in flows hold it weakly as their caller.
// Verification codes and WeChat sign-in are parts of their own (KivoHomeEntryVerificationCodes,
// KivoHomeEntryWeChatSignIn) that its slots hand over to.

#include "home/kivoconferencehistorylistmodel.h"
#include "signin/ikivohomepage.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

namespace ConferenceService {
class KivoConferenceModel;
}
class IKivoHomePage;
class KivoAccountActivePage;
class KivoEnterRoomPasswordPage;
class KivoHomeEntryController;
class KivoHomeEntryVerificationCodes;
class KivoHomeEntryWeChatSignIn;
class KivoHomeEntryWindow;
class KivoLoginPage;
class KivoQuickJoinPage;
class KivoRegisterPage;
class KivoResetPasswordPage;
class KivoWeChatAuthorizationWindow;
class QAction;
class QTimer;
class QWidget;

class KivoHomeEntryControllerPrivate : public QObject
{
    Q_OBJECT

public:
    // Page types: the window's stack index of each page equals its type.
    enum PageType {
        PasswordLoginPage = 0,
        CodeLoginPage = 1,
        AccountVerifyPage = 2,
        PhoneRegisterPage = 3,
        MailRegisterPage = 4,
        BindPhonePage = 5,
        PhoneResetPage = 6,
        MailResetPage = 7,
        ActivateVerifyPage = 8,
        ActivatePasswordPage = 9,
        QuickJoinPage = 10,
        RoomPasswordPage = 11,
        PageCount = 12
    };

    explicit KivoHomeEntryControllerPrivate(KivoHomeEntryController *controller);
    ~KivoHomeEntryControllerPrivate() override;

    // Builds the window with the password sign-in page and reserves the places of the other
    // pages, which are built when first shown or asked for (first call of the controller's
    // window()).
    void createWindow(QWidget *parent);
    // The page registered under a type, built now when it was not yet; null before the window
    // exists.
    IKivoHomePage *page(int type) const;
    // The pages by kind, built now when they were not yet; null before the window exists.
    KivoLoginPage *loginPage(int mode) const;           // types 0, 1, 2
    KivoRegisterPage *registerPage(int mode) const;     // types 3, 4, 5
    KivoResetPasswordPage *resetPage(int mode) const;   // types 6, 7
    KivoAccountActivePage *activePage(int mode) const;  // types 8, 9
    KivoQuickJoinPage *quickJoinPage() const;           // type 10
    KivoEnterRoomPasswordPage *roomPasswordPage() const; // type 11
    // Whether the page of that type has been built.
    bool isPageBuilt(int type) const;
    // The window's current page; null without window or page.
    IKivoHomePage *currentPage() const;

    void tryAutoLogin();
    // "Login_Result" of a sign-in.
    void trackLoginResult(const QString &loginType, int errorCode) const;
    // "Sign_Up_Result" of a registration; "is_mobile" and "is_email" only for a success.
    void trackSignUpResult(const QString &signUpType, int errorCode, bool isMobile, bool isEmail) const;
    void tryAutoQuickJoin(const QString &roomNumber, bool autoTrigger);

    KivoHomeEntryController *q;
    KivoHomeEntryWindow *window = nullptr;
    // The WeChat authorisation window while it is open (it deletes itself when closed).
    QPointer<KivoWeChatAuthorizationWindow> weChatAuthWindow;
    // The application's WeChat app id (deployment value; empty when not configured).
    QString weChatAppId;
    // The page the back action returns to on several pages; -1 until a page was left.
    int previousPageType = -1;

    // The first account name after start, for the code sign-in page when it is built later.
    QString firstAccount;
    // The model of the quick-join page's room history, given to the page when it is built.
    QPointer<KivoConferenceHistoryListModel> roomHistoryModel;

    // Counts a requested code down on the code action of "source_type" (1 phone, 0 mail).
    QTimer *countdownTimer = nullptr;

    QAction *backAction = nullptr;
    QAction *loginAction = nullptr;
    QAction *weChatLoginAction = nullptr;
    QAction *mailCodeAction = nullptr;
    QAction *phoneCodeAction = nullptr;
    QAction *verifyAction = nullptr;
    QAction *bindPhoneConfirmAction = nullptr;
    QAction *registerAction = nullptr;
    QAction *weChatRegisterAction = nullptr;
    QAction *resetAction = nullptr;
    QAction *quickJoinAction = nullptr;

    // The parts: verification codes and WeChat sign-in.
    std::unique_ptr<KivoHomeEntryVerificationCodes> codes;
    std::unique_ptr<KivoHomeEntryWeChatSignIn> weChat;

public slots:
    void onPageLoadingChanged(bool isLoading);

private slots:
    void onPageChanged(int previous, int current);
    void onPageMiscClicked();
    void onPageBackTriggered();
    void onAccountChanged(const QString &account);
    void onPreferenceUpdated();

    // Actions of the sign-in flows.
    void onLoginTriggered();
    void onWeChatLoginTriggered();
    void onMailVeriCodeRequest();
    void onMobileVeriCodeRequest();
    void onVerificationCodeTick();
    void onVeriCodeVerifyRequest();
    void onVeriCodeBindPhoneRequest();
    void onRegisterTriggered();
    void onThirdRegisterTriggered();
    void onResetPasswordTriggered();
    void onQuickJoinTriggered();
    void onBindRequest(const QString &pwd, const QString &name);
    void onSkipBindMobile(bool clicked);
    void onQuickJoinUserNameUpdated(const QString &name);
    void onWeChatRefreshRequested();
    void onWeChatAuthorizeFinished(const QString &code);

private:
    friend class KivoHomeEntryVerificationCodes;
    friend class KivoHomeEntryWeChatSignIn;

    void createActions();
    // The password sign-in page, added to the window at once (it opens on it), and the places of
    // the other two.
    void initLoginPages();
    // Registration, new-password and quick-join pages: their actions and reserved places.
    void initRegisterPages();
    void initResetPasswordPages();
    void initQuickJoinPages();
    IKivoHomePage *buildLoginPage(int mode);
    // Builders of the pages the window reserves; each returns the page made in the window's
    // page host.
    IKivoHomePage *buildRegisterPage(int mode);
    IKivoHomePage *buildResetPasswordPage(int mode);
    IKivoHomePage *buildAccountActivePage(int mode);
    IKivoHomePage *buildQuickJoinPage(int mode);
    IKivoHomePage *buildRoomPasswordPage(int mode);
    // Reserves the place of a page of that type and title, built by `build` with that mode.
    void reservePage(int type, IKivoHomePage *(KivoHomeEntryControllerPrivate::*build)(int), int mode,
                     const QString &title);
    void watchPageLoading(IKivoHomePage *page);
    // Stops the countdown; the verify action off, both code actions back to their first text.
    void resetCodeActions();
    // The request types the code actions send from the page of that type.
    void updateRequestTypes(int type);
    void setLinks(KivoRegisterPage *page) const;
    // "Sign_Up" with the page the registration was asked from.
    void trackSignUp(const QString &currentPage) const;

    // Quick join: the answer of the attend-status check, the join itself and its answer.
    void onAttendStatusQueried(int errorCode, const QVariant &reply);
    void onQuickJoinTriggeredImpl();
    void onQuickJoinFinished(QPointer<IKivoHomePage> page, const QString &roomNumber, int errorCode,
                             const ConferenceService::KivoConferenceModel &conference, const QString &roomToken);

    // Sign-in answers.
    void onLoginFinished(QPointer<IKivoHomePage> page, int errorCode, const QString &account);
    void onAutoLoginFinished(QPointer<IKivoHomePage> page, int errorCode);

    // Registration, mail binding and new passwords: the answers for the page that asked.
    void onSignUpFinished(QPointer<IKivoHomePage> page, const QString &signUpType, bool isMobile, int errorCode,
                          bool canLogin);
    void onBindEmailFinished(int errorCode);
    void onBindAutoLoginFinished(QPointer<IKivoHomePage> page, int errorCode);
    void onResetPasswordFinished(QPointer<IKivoHomePage> page, int errorCode, bool canLogin);

    QMetaObject::Connection m_accountChanged;
};
