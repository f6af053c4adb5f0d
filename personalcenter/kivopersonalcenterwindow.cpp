/*
 * Shows account data in the personal-centre widgets, steers the account-security pages and hands
 * results to the page they concern. updatePersonalPage fills the labels, and the mobile and mail
 * label texts later decide which password pages are offered. A page change runs through switchPage
 * in the private object, whose index change calls onPageChanged here to set the title, the side
 * link and the keyboard focus. Errors and code results go to the page shown at that moment. Page
 * numbers are positions in the page stack, so the enum below must agree with the order in which
 * the stack is filled.
 */
#include "personalcenter/kivopersonalcenterwindow.h"

#include "app/kivouitexts.h"
#include "personalcenter/kivoaccountbindpage.h"
#include "personalcenter/kivochangepasswordpage.h"
#include "personalcenter/kivoforgetpasswordpage.h"
#include "personalcenter/kivopersonalcenterwindowprivate.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStackedWidget>

namespace {

constexpr const char *kModule = "PersonalCenter";
constexpr int kNameMaxWidth = 170;

enum Page { Main = 0, BindMobile = 1, BindMail = 2, ChangePassword = 3, ResetMobile = 4, ResetMail = 5 };

// Row state of an account membership status.
int organizationStateOf(int status)
{
    // Statuses 4, 2 and 8 select the joined, pending and rejected rows; any other value falls back
    // to 1, the row with the join button.
    switch (status) {
    case 4:
        return 0;
    case 2:
        return 3;
    case 8:
        return 4;
    default:
        return 1;
    }
}

void setElided(QLabel *label, const QString &text)
{
    // Measured in the label's own font: a text of 171 px is shortened with an ellipsis at its
    // right end, one of exactly 170 px stays whole.
    const QFontMetrics metrics(label->font());
    label->setText(metrics.horizontalAdvance(text) > kNameMaxWidth
                       ? metrics.elidedText(text, Qt::ElideRight, kNameMaxWidth)
                       : text);
}

void focusFirstEdit(QWidget *target)
{
    // A disabled widget does not accept focus, so the fields are enabled before one is picked.
    const QList<KivoLineEdit *> fields = target->findChildren<KivoLineEdit *>();
    for (KivoLineEdit *field : fields)
        field->setEnabled(true);
    const QList<QLineEdit *> edits = target->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        // Visibility is asked relative to target, not to the screen, so this also works while the
        // window itself is hidden; edits on a hidden part of target are passed over.
        if (edit->isVisibleTo(target)) {
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace

KivoPersonalCenterWindow::KivoPersonalCenterWindow(int featureFlags, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KivoPersonalCenterWindowPrivate(this, featureFlags))
{
    // d must be set before the widgets are built, because the slots connected there read it;
    // inside the private object's constructor it would not be assigned yet.
    d->initWindow();
}

KivoPersonalCenterWindow::~KivoPersonalCenterWindow()
{
    // The widgets belong to this window through Qt's parent ownership, but the private object has
    // no parent and needs its own delete.
    delete d;
}

void KivoPersonalCenterWindow::updatePersonalPage(QSharedPointer<AccountService::KivoAccountModel> account)
{
    if (!account)
        return;
    d->account = account;
    // The label exists only with feature flag 2. Editions 4 and 8 share one text, and an edition
    // other than 2, 4 or 8 is shown as personal.
    if (d->appVersion) {
        const int edition = account->m_version;
        d->appVersion->setText(edition == 2                     ? kText_company_professional
                               : (edition == 4 || edition == 8) ? kText_company_enterprise
                                                                : kText_company_personal);
    }
    d->accountIcon->setText(account->avatarText());
    setElided(d->accountName, account->m_name);
    // This also closes an open name editor, because setOrganizationState puts the name row back to
    // display; a confirmed name edit ends this way once an account update arrives.
    setOrganizationState(organizationStateOf(account->m_bindStatus), account->m_companyName);
    d->department->setText(account->m_departmentName);

    // Index 0 is the value label, index 1 the unbound row. With country code 86 and no number a
    // joined text would be "86-", and the checks on mobileText() would then take the mobile as
    // bound.
    d->mobileStack->setCurrentIndex(account->m_cellphone.isEmpty() ? 1 : 0);
    // A country code alone is no number: the label stays empty then.
    d->accountMobile->setText(account->m_cellphone.isEmpty()
                                  ? QString()
                                  : QStringLiteral("%1-%2").arg(account->m_countryCode, account->m_cellphone));
    d->mailStack->setCurrentIndex(account->m_email.isEmpty() ? 1 : 0);
    d->accountMail->setText(account->m_email);
    if (d->wechatStack) {
        d->wechatStack->setCurrentIndex(account->m_wxName.isEmpty() ? 1 : 0);
        d->accountWechat->setText(account->m_wxName);
    }
}

void KivoPersonalCenterWindow::setOrganizationState(int state, const QVariant &param)
{
    d->nameStack->setCurrentIndex(0);
    const QString text = param.toString();
    // An empty param leaves the label as it was, so the editor's cancel button can return to a row
    // with an empty QVariant and still show the former text.
    if (state == 0 && !text.isEmpty()) {
        setElided(d->joinedDepartment, text);
    } else if (state == 2) {
        d->organizationEdit->clear();
        d->organizationEdit->setFocus(Qt::OtherFocusReason);
    } else if (state == 3 && !text.isEmpty()) {
        d->applyingDepartment->setText(text);
    }
    // Must be read before the stack moves: opening the editor from row 1 stores 1, which the
    // editor's cancel button passes back to this method.
    d->previousOrganizationState = d->organizationStack->currentIndex();
    d->organizationContainer->setFixedHeight(state == 3 ? 100 : 34);
    d->organizationStack->setCurrentIndex(state);
    d->titleOrganization->setAlignment(state == 3 ? (Qt::AlignLeft | Qt::AlignTop)
                                                  : (Qt::AlignLeft | Qt::AlignVCenter));
}

void KivoPersonalCenterWindow::showPage(int index)
{
    // Selecting the security tab first makes a later return to page 0 land there. The call to
    // switchPage skips setCurrentPage, so neither the clearing of fields nor the check for a bound
    // contact happens.
    if (index >= BindMobile && index <= ResetMail)
        d->securityTabButton->click();
    d->switchPage(index);
}

void KivoPersonalCenterWindow::returnToSecurityTab()
{
    d->securityTabButton->click();
    d->clearEdits(d->pageStack->currentWidget());
    d->setCurrentPage(Main);
}

void KivoPersonalCenterWindow::setLoading(bool loading)
{
    if (loading) {
        // A HUD that is already up serves as the busy sign, so the spinner is not started on top
        // of it.
        if (KivoIndicatorWrapper::hasIndicator(this))
            return;
        d->spinner->setParent(this);
        d->spinner->start();
        d->spinner->raise();
        return;
    }
    // Ends both kinds of busy sign, since the caller need not know whether a HUD or the spinner
    // was showing.
    hideLoadingTip();
    d->spinner->stop();
}

void KivoPersonalCenterWindow::hideLoadingTip()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoIndicatorWrapper::hideHUD(this);
}

void KivoPersonalCenterWindow::showLoadingTip(const QString &text)
{
    KivoIndicatorWrapper::showProgressHUD(this, text, QString());
}

void KivoPersonalCenterWindow::showTextTip(const QString &text, bool top)
{
    if (top)
        KivoIndicatorWrapper::showTopTextHUD(this, text, true, QPoint(0, 48));
    else
        KivoIndicatorWrapper::showTextHUD(this, text, QPoint(0, 0), false);
}

void KivoPersonalCenterWindow::showPageError(int code, const QString &text)
{
    if (IKivoAccountSecurityPage *page = d->securityPage(currentPageIndex()))
        page->showError(code, text);
}

int KivoPersonalCenterWindow::currentPageIndex() const
{
    return d->pageStack ? d->pageStack->currentIndex() : 0;
}

QString KivoPersonalCenterWindow::currentAccountInput() const
{
    // The casts rely on the stack order: positions 1 and 2 are bind pages, 4 and 5 reset pages.
    // The change-password page has no account field and yields an empty string.
    switch (currentPageIndex()) {
    case BindMobile:
    case BindMail:
        return static_cast<KivoAccountBindPage *>(d->securityPage(currentPageIndex()))->accountText();
    case ResetMobile:
    case ResetMail:
        return static_cast<KivoForgetPasswordPage *>(d->securityPage(currentPageIndex()))->accountText();
    default:
        return QString();
    }
}

QString KivoPersonalCenterWindow::currentCountryCode() const
{
    if (currentPageIndex() == ResetMobile)
        return d->resetMobilePage->countryCode();
    return d->bindMobilePage->countryCode();
}

void KivoPersonalCenterWindow::onVerifyCodeRequestFinished(int error)
{
    const int index = currentPageIndex();
    // Only the two bind pages are told; on another page the result is dropped here.
    if (index == BindMobile || index == BindMail)
        static_cast<KivoAccountBindPage *>(d->securityPage(index))->onVerifyCodeSent(error);
}

void KivoPersonalCenterWindow::onVerifyCodeVerified(int error)
{
    const int index = currentPageIndex();
    if (index == BindMobile || index == BindMail)
        static_cast<KivoAccountBindPage *>(d->securityPage(index))->onVerifyCodeVerified(error);
}

void KivoPersonalCenterWindow::setMailVeriCodeAction(QAction *action)
{
    // The bind page and the reset page get the same action object, so its state is common to both.
    d->bindMailPage->setVerifyCodeAction(action);
    d->resetMailPage->setVerifyCodeAction(action);
}

void KivoPersonalCenterWindow::setMobileVeriCodeAction(QAction *action)
{
    d->bindMobilePage->setVerifyCodeAction(action);
    d->resetMobilePage->setVerifyCodeAction(action);
}

void KivoPersonalCenterWindow::updatePricingLink(const QString &url)
{
    KIVO_LOG(kModule, "[%s][%s] url:%s", url.toUtf8().constData());
    // The button that opens the link reads this member at click time, so a later update needs no
    // reconnecting.
    d->pricingLink = url;
}

void KivoPersonalCenterWindow::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        // clickButtons skips hidden and disabled buttons, so the keys act only while an inline
        // editor is open, and Enter does nothing while its text is empty.
        d->clickButtons(d->personalTab, QStringLiteral("btn_cancel"));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        d->clickButtons(d->personalTab, QStringLiteral("btn_confirm"));
        break;
    default:
        break;
    }
}

void KivoPersonalCenterWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->pos();
    // An edit without focus never counts. The edit's corner is mapped into window coordinates
    // because the event position is given in those.
    auto releasedOutside = [this, pos](QLineEdit *edit) {
        if (!edit || !edit->hasFocus())
            return false;
        const QRect rect(edit->mapTo(this, QPoint(0, 0)), edit->size());
        return !rect.contains(pos);
    };
    if (releasedOutside(d->nameEdit) || releasedOutside(d->organizationEdit))
        d->clickButtons(d->personalTab, QStringLiteral("btn_cancel"));
}

void KivoPersonalCenterWindow::onPageTitleChangeRequest(QString title, QString miscText)
{
    d->pageMisc->setText(miscText);
    d->pageTitle->setText(title);
    d->pageMisc->setVisible(!d->pageMisc->text().isEmpty());
}

void KivoPersonalCenterWindow::onPageBackRequest()
{
    const int index = currentPageIndex();
    if (IKivoAccountSecurityPage *page = d->securityPage(index)) {
        // A page that refuses to be left keeps its input and stays current, yet pageBackTriggered
        // is emitted in this case too.
        if (!page->canLeavePage()) {
            emit pageBackTriggered();
            return;
        }
    }
    d->clearEdits(d->pageStack->currentWidget());
    d->setCurrentPage(Main);
    emit pageBackTriggered();
}

void KivoPersonalCenterWindow::onPageChanged(int index)
{
    // Emitted before the null check below, so code-request data is dropped on each page change
    // even if the title widgets are absent.
    emit clearVerifyCodeInfoRequest();
    const QString mobile = d->mobileText();
    const QString mail = d->mailText();
    if (!d->titleStack || !d->pageTitle || !d->pageMisc)
        return;

    QWidget *focusTarget = nullptr;
    switch (index) {
    case Main:
        d->titleStack->setCurrentIndex(0);
        focusTarget = d->tabStack->currentWidget();
        break;
    case BindMobile:
    case BindMail: {
        d->titleStack->setCurrentIndex(1);
        d->pageTitle->setText(index == BindMobile ? kText_bind_phone_alert_title : kText_user_center_bind_mail);
        d->pageMisc->setText(QString());
        auto *page = index == BindMobile ? d->bindMobilePage : d->bindMailPage;
        if (d->account)
            page->setPasswordSet(d->account->m_passwordSet);
        focusTarget = page;
        break;
    }
    case ChangePassword:
        d->titleStack->setCurrentIndex(1);
        d->pageTitle->setText(kText_modify_pwd);
        d->pageMisc->setText(!mobile.isEmpty() || !mail.isEmpty() ? kText_modify_pwd_forget_old_pwd : QString());
        focusTarget = d->changePasswordPage;
        break;
    case ResetMobile:
        d->titleStack->setCurrentIndex(1);
        d->pageTitle->setText(kText_back_password_phone_p);
        d->pageMisc->setText(!mail.isEmpty() ? kText_back_password_email_p : QString());
        if (d->account) {
            // Without a number the country code is withheld too, so the page never receives a code
            // on its own.
            if (d->account->m_cellphone.isEmpty())
                d->resetMobilePage->setAccount(QString(), QString());
            else
                d->resetMobilePage->setAccount(d->account->m_cellphone, d->account->m_countryCode);
        }
        focusTarget = d->resetMobilePage;
        break;
    case ResetMail:
        d->titleStack->setCurrentIndex(1);
        d->pageTitle->setText(kText_back_password_email_p);
        d->pageMisc->setText(!mobile.isEmpty() ? kText_back_password_phone_p : QString());
        if (d->account)
            d->resetMailPage->setAccount(d->account->m_email, QString());
        focusTarget = d->resetMailPage;
        break;
    default:
        break;
    }
    if (focusTarget)
        focusFirstEdit(focusTarget);
    d->pageMisc->setVisible(!d->pageMisc->text().isEmpty());
}

void KivoPersonalCenterWindow::onPageMiscClicked(bool)
{
    switch (currentPageIndex()) {
    case ChangePassword:
        // Mobile is preferred when both contacts are bound. The reset pages below can switch
        // without a check, because onPageChanged leaves the link empty, and so hidden, when the
        // other contact is missing.
        if (!d->mobileText().isEmpty())
            d->setCurrentPage(ResetMobile);
        else if (!d->mailText().isEmpty())
            d->setCurrentPage(ResetMail);
        break;
    case ResetMobile:
        d->setCurrentPage(ResetMail);
        break;
    case ResetMail:
        d->setCurrentPage(ResetMobile);
        break;
    default:
        break;
    }
}
