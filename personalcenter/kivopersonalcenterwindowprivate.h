#pragma once
// Hidden part of the personal-centre window: its widgets, the security pages and the page
// navigation rules.

#include "services/kivoaccountmodel.h"

#include <QSharedPointer>
#include <QString>

class IKivoAccountSecurityPage;
class KivoAccountBindPage;
class KivoChangePasswordPage;
class KivoForgetPasswordPage;
class KivoLineEdit;
class KivoPersonalCenterWindow;
class KivoSpinner;
class KivoToolButton;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QStackedWidget;
class QWidget;

class KivoPersonalCenterWindowPrivate
{
public:
    explicit KivoPersonalCenterWindowPrivate(KivoPersonalCenterWindow *window, int featureFlags);

    void initWindow();
    void initTitleBar();
    void initMainPage();
    void initPersonalPage();
    void initSecurityPage();
    void initSecurityPages();

    // Page change from the window's own buttons: clears the current page's fields; page 3
    // needs a mobile number or a mail address.
    void setCurrentPage(int index);
    // Leave hook, stack index, enter hook.
    void switchPage(int index);
    void closeWindow();

    IKivoAccountSecurityPage *securityPage(int index) const;
    // The mobile label's text without "-", and the mail label's text.
    QString mobileText() const;
    QString mailText() const;
    // Asks to bind a mobile number first; confirming shows the bind-mobile page.
    void askToBindMobile();
    void clearEdits(QWidget *root);
    // Clicks every visible, enabled tool button of that name inside root.
    void clickButtons(QWidget *root, const QString &name);

    KivoPersonalCenterWindow *q;
    QSharedPointer<AccountService::KivoAccountModel> account;
    int featureFlags = 0;
    int previousOrganizationState = 0;
    QString pricingLink;
    KivoSpinner *spinner = nullptr;

    QWidget *titleBar = nullptr;
    QWidget *content = nullptr;
    QWidget *mainPage = nullptr;
    QWidget *personalTab = nullptr;
    QWidget *securityTab = nullptr;
    QStackedLayout *pageStack = nullptr;
    QStackedLayout *titleStack = nullptr;
    KivoToolButton *pageTitle = nullptr;
    KivoToolButton *pageMisc = nullptr;
    KivoToolButton *personTabButton = nullptr;
    KivoToolButton *securityTabButton = nullptr;
    QStackedWidget *tabStack = nullptr;

    QStackedLayout *nameStack = nullptr;
    QLabel *accountName = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLabel *accountIcon = nullptr;
    QLabel *appVersion = nullptr;
    QLabel *department = nullptr;
    QLabel *titleOrganization = nullptr;
    QWidget *organizationContainer = nullptr;
    QStackedLayout *organizationStack = nullptr;
    QLabel *joinedDepartment = nullptr;
    QLabel *applyingDepartment = nullptr;
    QLineEdit *organizationEdit = nullptr;

    QStackedLayout *mobileStack = nullptr;
    QStackedLayout *mailStack = nullptr;
    QStackedLayout *wechatStack = nullptr;
    QLabel *accountMobile = nullptr;
    QLabel *accountMail = nullptr;
    QLabel *accountWechat = nullptr;

    KivoAccountBindPage *bindMobilePage = nullptr;
    KivoAccountBindPage *bindMailPage = nullptr;
    KivoChangePasswordPage *changePasswordPage = nullptr;
    KivoForgetPasswordPage *resetMobilePage = nullptr;
    KivoForgetPasswordPage *resetMailPage = nullptr;
};
