#pragma once
// The client's gateway to the backend for everything about the user's account: keeps the
// signed-in account record, refreshes it with back-off, signs out, owns the account controller
// manager that loads and unloads the account-bound screens, and turns the data-collection
// library's answers and notifications into completions and signals on the GUI thread.
//
// The core service locator creates the one instance (no parent) and calls initialize().
// GUI thread only, except appDCMessageNotify (emitted on the library thread).

#include "services/kivoaccountmodel.h"
#include "services/kivoorganizationnode.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class IKivoAccountControllers;
class KivoAccountControllerManager;
class KivoAccountServicePrivate;

class KivoAccountService : public QObject
{
    Q_OBJECT

public:
    explicit KivoAccountService(QObject *parent = nullptr);
    ~KivoAccountService() override;

    // Creates the account-bound controllers (the home layer's manager, a child of the service)
    // once; without the home layer there are none.
    void initialize();
    KivoAccountControllerManager *controllerManager() const;
    // The same controllers as the services see them; null without the home layer.
    IKivoAccountControllers *accountControllers() const;
    // The manager's signed-in flag.
    bool isLogined() const;
    // The signed-in account record; null while nobody is signed in.
    QSharedPointer<AccountService::KivoAccountModel> currentAccount() const;
    // The text of the watermark over shared screens: the account's name, followed by a space and
    // the last four digits of its mobile number when it has one; empty while nobody is signed in.
    QString watermarkText() const;

    // Signs out (synchronous); always ends with logoutResponse().
    void logout();
    // Forgets the verification and sign-in request numbers and the code source.
    void clearSeqs();
    // (Re)starts the self-information refresh; its first attempt follows 10 ms later.
    void requestSelfUpdate();

    // Completions of the requests below; the first argument is the library's error code
    // (the country search's is its request number).
    using StatusCompletion = std::function<void(int error)>;
    using SignInCompletion =
        std::function<void(int error, QString json, QString account, QVariantMap parameters, int appState)>;
    using CodeCompletion = std::function<void(int error, QVariantMap parameters, int appState)>;
    using AccountCompletion = std::function<void(int error, QString json, QString account, bool canLogin)>;
    using ValueCompletion = std::function<void(int error, QVariant value)>;
    using TreeCompletion = std::function<void(int error, AccountService::KivoOrganizationNode *root)>;
    using MembersCompletion = std::function<void(int error, QVector<AccountService::KivoAccountModel> members)>;
    using CountryCompletion = std::function<void(uint seq, QStringList lines)>;

    // Sign-in, sign-up, verification codes and passwords. Each returns true when the library
    // accepted the request; the completion then runs once on the GUI thread for a live caller.
    // The verification and sign-in request numbers remembered here chain the steps of a flow.
    bool loginWithMail(const QString &mail, const QString &password, QPointer<QObject> caller,
                       SignInCompletion completion);
    bool loginWithMobile(const QString &countryCode, const QString &mobile, const QString &password,
                         QPointer<QObject> caller, SignInCompletion completion);
    // Only for the phone number the last code was requested for.
    bool loginWithVerificationCode(const QString &source, const QString &code, QPointer<QObject> caller,
                                   SignInCompletion completion);
    bool loginWithVerificationCodeAfterPassword(const QString &code, QPointer<QObject> caller,
                                                SignInCompletion completion);
    bool loginWithWeChat(const QString &appId, const QString &authCode, QPointer<QObject> caller,
                         SignInCompletion completion);
    bool tryAutoLogin(QPointer<QObject> caller, SignInCompletion completion);
    // sourceType 0: SMS to the phone number source; 1: mail to the address source; 2: second
    // factor of the last password sign-in. requestType is handed to the library unchanged.
    bool requestVerificationCode(const QString &countryCode, int sourceType, int requestType,
                                 const QVariant &source, QPointer<QObject> caller, CodeCompletion completion);
    // Seconds since the pending code was sent, capped at 60; 60 means a new code may be asked for.
    int verificationCodeCountdown() const;
    // Error 10001001: the backend confirmed a code of another request than the pending one.
    bool checkVerificationCode(const QString &code, QPointer<QObject> caller, ValueCompletion completion);
    bool signUp(const QString &name, const QString &password, const QString &mail, QPointer<QObject> caller,
                AccountCompletion completion);
    bool signUpByWeChat(const QString &name, const QString &password, bool skipMobileBinding,
                        QPointer<QObject> caller, AccountCompletion completion);
    bool resetPassword(const QString &newPassword, const QString &code, QPointer<QObject> caller,
                       AccountCompletion completion);
    // Makes its request number the one modifyPassword names.
    bool verifyPassword(const QString &password, QPointer<QObject> caller, StatusCompletion completion);
    bool modifyPassword(const QString &newPassword, QPointer<QObject> caller, AccountCompletion completion);

    // Organisation binding, tree and member search.
    bool bindOrganization(const QString &name, QPointer<QObject> caller, StatusCompletion completion);
    bool unbindOrganization(QPointer<QObject> caller, StatusCompletion completion);
    bool cancelBindOrganization(QPointer<QObject> caller, StatusCompletion completion);
    // The completion owns the root node it receives.
    bool queryOrganizationHierarchy(QPointer<QObject> caller, TreeCompletion completion);
    // The four options are the library's search options, passed through unchanged. One member
    // search completes at a time.
    bool queryAccountBy(const QString &keyword, int option1, int option2, int option3, int option4,
                        QPointer<QObject> caller, MembersCompletion completion);

    // Profile, devices, orders, service data and feedback. Each returns true when the library
    // accepted the request (cancelQueryOrder always does); the completion runs once on the GUI
    // thread for a live caller. The JSON bodies are the backend's: the screens build and read them.
    using ProfileCompletion = std::function<void(int error, AccountService::KivoAccountModel account)>;
    // Bind a mobile number (with the last verification code request) or a mail address (with
    // the last mail code request) to the account, or change the display name. The answer
    // updates the current account.
    bool bindMobile(const QString &mobile, QPointer<QObject> caller, ProfileCompletion completion);
    bool bindEmail(const QString &mail, QPointer<QObject> caller, ProfileCompletion completion);
    bool updateName(const QString &name, QPointer<QObject> caller, ProfileCompletion completion);
    // The completion gets the reply's "data" entry (invalid when there is none).
    bool queryDevicesInfo(QPointer<QObject> caller, ValueCompletion completion);
    bool kickoutDevice(const QString &deviceId, QPointer<QObject> caller, StatusCompletion completion);
    // Whether this device attends a meeting; an empty map on error.
    bool queryDeviceAttendStatus(QPointer<QObject> caller, ValueCompletion completion);
    // The service plans on sale, as a list.
    bool queryProductList(QPointer<QObject> caller, ValueCompletion completion);
    // createOrder, queryOrder and queryTradeFlow refuse an empty text without a request.
    bool createOrder(const QString &orderJson, QPointer<QObject> caller, ValueCompletion completion);
    bool queryOrder(const QString &orderJson, QPointer<QObject> caller, ValueCompletion completion);
    // Ends the waiting order queries (each completes with the library's cancel error).
    bool cancelQueryOrder();
    bool queryTradeFlow(const QString &requestJson, QPointer<QObject> caller, ValueCompletion completion);
    bool queryServiceData(QPointer<QObject> caller, ValueCompletion completion);
    // Texts longer than their field (127 bytes of contact or host name, 1023 of content) are
    // cut at a character boundary.
    bool commitFeedback(int category, const QString &contact, const QString &hostName, const QString &content,
                        QPointer<QObject> caller, StatusCompletion completion);

    // Country calling codes. searchCountry returns the request number (0: refused); the
    // completion gets it back with lines of section letters and "name +code".
    uint searchCountry(const QString &text, QPointer<QObject> caller, CountryCompletion completion);
    QSharedPointer<QAction> countryCodeAction() const;
    bool setCountryConfigFile(const QString &path);

signals:
    void selfUpdated();
    void autoLoginStateChanged(bool);
    void accountChanged(QString account);
    void loginResponse(bool success);
    void logoutResponse();
    void organizationStatucChange(int status, int type);
    void appDCMessageNotify(int messageId, QString content);

private:
    friend class KivoAccountServicePrivate;
    KivoAccountServicePrivate *d;
};
