#pragma once
// Hidden part of the personal-centre controller: the window's request handlers, the code
// actions and their countdown, and the reply handling.

#include <QObject>
#include <QString>
#include <QVariant>

class KivoAccountService;
class KivoPersonalCenterController;
class KivoPersonalCenterWindow;
class QAction;
class QTimer;

class KivoPersonalCenterControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoPersonalCenterControllerPrivate(KivoPersonalCenterController *controller);
    ~KivoPersonalCenterControllerPrivate() override;

    void onMailVeriCodeRequest();
    void onMobileVeriCodeRequest();
    void onVerifyCodeCountdown();
    void startVerifyCodeCountdown(bool mail);
    void changePasswordByVerifyCode(const QString &verifyCode, const QString &password, const QString &oncePassword);
    void showVerifyCodeError(int error);
    void showBindError(int error);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Takes the window built for the main view (and forgets it when it is destroyed).
    void setWindow(KivoPersonalCenterWindow *window);

    KivoPersonalCenterWindow *window = nullptr;
    QTimer *countdown = nullptr;
    QAction *mailCodeAction = nullptr;
    QAction *mobileCodeAction = nullptr;
    KivoPersonalCenterController *q = nullptr;

public slots:
    void onCurrentAccountUpdated();
    void onAccountNameUpdateRequest(QString name);
    void onOrganizationStateUpdateRequest(int requestType, QVariant param);
    void onBindMobileRequest(QString verifyCode);
    void onBindMobileWithPasswordRequest(QString password, QString oncePassword);
    void onBindMailRequest(QString verifyCode);
    void onBindMailWithPasswordRequest(QString password, QString oncePassword);
    void onVerifyCodeVerifyRequest(QString verifyCode);
    void onChangePasswordByOriginRequest(QString origin, QString password, QString oncePassword);
    void onChangePasswordByMobileRequest(QString verifyCode, QString password, QString oncePassword);
    void onChangePasswordByMailRequest(QString verifyCode, QString password, QString oncePassword);

protected slots:
    void onClearVerifyCodeRequestInfo();

private:
    friend class KivoPersonalCenterController;
    static KivoAccountService *accountService();
    // Top tip on the window's "container": type 2 success, 3 failure, 0 other notices.
    void tip(int type, const QString &text);
    void pageError(int code, const QString &text);
    void busyOff();
    void refresh();
    // Code request shared by the mail and mobile actions.
    void requestCode(bool mail);
    // Equality, then format of a new password; false after showing the page error.
    bool checkNewPassword(const QString &password, const QString &oncePassword);
    void bind(bool mobile, const QString &json);
    void bindWithCode(bool mobile, const QString &verifyCode);
    void bindWithPassword(bool mobile, const QString &password, const QString &oncePassword);
};
