#pragma once
// The personal centre's content: a title bar over a page stack. Page 0 holds the personal
// information tab (avatar, name with an inline editor, edition, organisation membership,
// department) and the account-security tab (mobile number, mail address, WeChat name, password);
// pages 1 to 5 are the security pages (bind mobile, bind mail, change password, reset by
// mobile, reset by mail). The window emits requests and shows what the personal-centre
// controller hands back.
//
// Feature flags: bit value 1 adds the WeChat row; bit value 2 adds the edition row and the
// button that leaves the organisation.

#include "services/kivoaccountmodel.h"

#include <QSharedPointer>
#include <QVariant>
#include <QWidget>

class KivoPersonalCenterWindowPrivate;
class QAction;

class KivoPersonalCenterWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoPersonalCenterWindow(int featureFlags, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~KivoPersonalCenterWindow() override;

    // Fills both tabs; a null account is ignored.
    void updatePersonalPage(QSharedPointer<AccountService::KivoAccountModel> account);
    // Organisation row: 0 joined (param: department text), 1 not joined, 2 name editor,
    // 3 application pending (param: company name), 4 application rejected.
    void setOrganizationState(int state, const QVariant &param);
    void showPage(int index);
    void returnToSecurityTab();
    void setLoading(bool loading);
    void hideLoadingTip();
    void showLoadingTip(const QString &text);
    void showTextTip(const QString &text, bool top);
    // Hands a field error to the current security page; page 0 drops it.
    void showPageError(int code, const QString &text);
    int currentPageIndex() const;
    QString currentAccountInput() const;
    QString currentCountryCode() const;
    void onVerifyCodeRequestFinished(int error);
    void onVerifyCodeVerified(int error);
    void setMailVeriCodeAction(QAction *action);
    void setMobileVeriCodeAction(QAction *action);
    void updatePricingLink(const QString &url);

signals:
    void accountNameUpdate(QString name);
    // 0 join (param: organisation name), 1 leave, 2 withdraw the pending application.
    void organizationStateUpdate(int requestType, QVariant param);
    void pageBackTriggered();
    void bindMobileRequest(QString verifyCode);
    void bindMobileWithPasswordRequest(QString password, QString oncePassword);
    void bindMailRequest(QString verifyCode);
    void bindMailWithPasswordRequest(QString password, QString oncePassword);
    void mailVerifyCodeVerifyRequest(QString verifyCode);
    void mobileVerifyCodeVerifyRequest(QString verifyCode);
    void changePasswordByOriginRequest(QString origin, QString password, QString oncePassword);
    void changePasswordByMobileRequest(QString verifyCode, QString password, QString oncePassword);
    void changePasswordByMailRequest(QString verifyCode, QString password, QString oncePassword);
    void clearVerifyCodeInfoRequest();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void onPageTitleChangeRequest(QString title, QString miscText);
    void onPageBackRequest();
    void onPageChanged(int index);
    void onPageMiscClicked(bool);

private:
    friend class KivoPersonalCenterWindowPrivate;
    KivoPersonalCenterWindowPrivate *d;
};
