/*
 * Builds the personal centre's widgets and holds the page-switching logic behind the window class.
 * initWindow runs once, from the window's constructor, and creates the title bar and the pages
 * before the stack that shows them. Click handlers here, and signals passed straight on from the
 * security pages, end in the window's own request signals. A page change goes through
 * setCurrentPage, which clears fields and checks for a bound contact, or directly to switchPage,
 * which notifies the old and the new page. Stack positions serve as state numbers, so the order of
 * the addWidget calls must match the numbers used in the window's source.
 */
#include "personalcenter/kivopersonalcenterwindowprivate.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "personalcenter/kivoaccountbindpage.h"
#include "personalcenter/kivochangepasswordpage.h"
#include "personalcenter/kivoforgetpasswordpage.h"
#include "personalcenter/kivopersonalcenterwindow.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// These are positions in pageStack. The window's source has its own enum for the same positions,
// so inserting a page means changing both together with the order in initWindow.
constexpr int kPageMain = 0;
constexpr int kPageBindMobile = 1;
constexpr int kPageBindMail = 2;
constexpr int kPageChangePassword = 3;

QHBoxLayout *hbox(QWidget *host, int left = 0, int top = 0)
{
    auto *layout = host ? new QHBoxLayout(host) : new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(left, top, 0, 0);
    return layout;
}

QVBoxLayout *vbox(QWidget *host, int left = 0, int top = 0)
{
    // Without a host the layout starts with no parent and has to be nested with addLayout, which
    // takes ownership; the close button's column in the title bar is made that way.
    auto *layout = host ? new QVBoxLayout(host) : new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(left, top, 0, 0);
    return layout;
}

QStackedLayout *stack(QWidget *host)
{
    auto *layout = new QStackedLayout(host);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

KivoToolButton *textButton(const QString &name, const QString &text, QWidget *parent, bool pointing = true)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setText(text);
    if (pointing)
        button->setCursor(Qt::PointingHandCursor);
    return button;
}

KivoToolButton *iconButton(const QString &icon, const QString &name, QSize size, QWidget *parent)
{
    auto *button = new KivoToolButton(icon, parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    return button;
}

QLabel *label(const QString &name, QWidget *parent, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QFormLayout *formLayout(QWidget *host)
{
    auto *form = new QFormLayout(host);
    form->setSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(4);
    form->setVerticalSpacing(12);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

// Where the values of a tab start after their titles' column: 12 px in from the field.
constexpr int kValueIndent = 12;
// Room kept free between a value and the window's right edge.
constexpr int kValueRightInset = 12;
// Least room between a title's last letter and the start of its value's field.
constexpr int kTitleGap = 12;

QLabel *rowTitle(const QString &text, QWidget *parent, int width)
{
    QLabel *title = label(QStringLiteral("label_form_title"), parent, text);
    // wider than given where a language's title is longer, with a gap after it: the form's
    // fields move right, and a long title does not run into its value
    title->ensurePolished();
    // Polishing beforehand applies the style sheet's font, so the text is measured as it will be
    // drawn. With no left margin and a given width of 80, a 60 px text needs 72 and keeps 80,
    // while a 75 px text needs 87 and gets 87.
    const int need = title->contentsMargins().left() + title->fontMetrics().horizontalAdvance(text) + kTitleGap;
    title->setFixedSize(qMax(width, need), 34);
    return title;
}

bool languageIsChinese()
{
    // Each object on the way to the model may be null; the answer is then false, and
    // initPersonalPage uses the wider title column.
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoSettingsController *settings = misc ? misc->settingsController() : nullptr;
    KivoSettingsModel *model = settings ? settings->model() : nullptr;
    return model && model->isLanguageChinese();
}

// Editor row: a line edit with confirm and cancel icons.
QWidget *editorRow(QWidget *parent, QLineEdit **edit, KivoToolButton **confirm, KivoToolButton **cancel,
                   const QString &editName, bool pointingButtons)
{
    // The edit and both icons are children of this row. They are handed back through the pointer
    // arguments so that the caller can connect them.
    auto *row = new QWidget(parent);
    QHBoxLayout *layout = hbox(row);
    // the field's box starts where the shown value's text starts, so nothing moves when the
    // editor opens
    row->setContentsMargins(kValueIndent, 0, 0, 0);
    *edit = new QLineEdit(row);
    (*edit)->setObjectName(editName);
    // 160 px wide where the field has the room; narrower in a language whose titles take more,
    // so that the confirm and cancel icons stay inside the window
    (*edit)->setFixedHeight(30);
    (*edit)->setMinimumWidth(96);
    (*edit)->setMaximumWidth(160);
    (*edit)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    (*edit)->setAttribute(Qt::WA_MacShowFocusRect, false);
    *confirm = iconButton(kKivoIconPersonalEditorTick, QStringLiteral("btn_confirm"), QSize(18, 32), row);
    *cancel = iconButton(kKivoIconPersonalEditorClose, QStringLiteral("btn_cancel"), QSize(18, 32), row);
    if (pointingButtons) {
        (*confirm)->setCursor(Qt::PointingHandCursor);
        (*cancel)->setCursor(Qt::PointingHandCursor);
    }
    layout->addWidget(*edit);
    layout->addSpacing(8);
    layout->addWidget(*confirm);
    layout->addSpacing(8);
    layout->addWidget(*cancel);
    layout->addStretch();
    // The handler captures this copy of the pointer, because confirm itself points at a variable
    // of the caller that is gone once the page is built. The button starts disabled since a new
    // edit is empty and has emitted no textChanged yet; from then on it follows the text.
    KivoToolButton *confirmButton = *confirm;
    confirmButton->setEnabled(false);
    QObject::connect(*edit, &QLineEdit::textChanged, confirmButton,
                     [confirmButton](const QString &text) { confirmButton->setEnabled(!text.isEmpty()); });
    return row;
}

} // namespace

// Only stores its arguments. The widget pointers are filled by initWindow, which the window calls
// after it has stored this object.
KivoPersonalCenterWindowPrivate::KivoPersonalCenterWindowPrivate(KivoPersonalCenterWindow *window, int flags)
    : q(window)
    , featureFlags(flags)
{
}

void KivoPersonalCenterWindowPrivate::initWindow()
{
    // The fixed size includes the shadow margin set at the end of this method: with a radius of 16
    // px the visible container measures 448 by 328.
    q->setFixedSize(480, 360);
    auto *container = new QWidget(q);
    container->setObjectName(QStringLiteral("container"));
    QVBoxLayout *containerLayout = vbox(container);

    // titleBar is created as a child of the window and moves under container when the layout below
    // takes it.
    initTitleBar();
    content = new QWidget(container);
    content->setObjectName(QStringLiteral("content"));
    containerLayout->addWidget(titleBar);
    containerLayout->addWidget(content);

    // The parent is read once, here; giving the window another parent later does not change what
    // the two move helpers were handed.
    QWidget *view = q->parentWidget();
    auto *contentMove = new KivoMovableAbility(content, view);
    contentMove->enableMove(true);
    auto *titleMove = new KivoMovableAbility(titleBar, view);
    titleMove->enableMove(true);

    // The pages must exist before the stack is filled. mainPage has to go in first: page 0 is the
    // one for which securityPage() returns null, and the code relies on that to tell it from the
    // security pages.
    initMainPage();
    initSecurityPages();
    pageStack = stack(content);
    pageStack->addWidget(mainPage);
    pageStack->addWidget(bindMobilePage);
    pageStack->addWidget(bindMailPage);
    pageStack->addWidget(changePasswordPage);
    pageStack->addWidget(resetMobilePage);
    pageStack->addWidget(resetMailPage);
    // Connected after the pages are added, because the first addWidget makes page 0 current and
    // would otherwise run onPageChanged during construction. For the same reason setCurrentPage
    // below changes no index, and the title stack stays on its first entry.
    QObject::connect(pageStack, &QStackedLayout::currentChanged, q, &KivoPersonalCenterWindow::onPageChanged);
    setCurrentPage(kPageMain);

    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    auto *outer = new QHBoxLayout(q);
    outer->setSpacing(0);
    outer->setContentsMargins(radius, radius, radius, radius);
    outer->addWidget(container);
    KivoWindowShadowEffect::decorate(q, radius, container);

    spinner = new KivoSpinner(q, true, true);
}

void KivoPersonalCenterWindowPrivate::initTitleBar()
{
    titleBar = new QWidget(q);
    titleBar->setObjectName(QStringLiteral("title_bar"));
    titleBar->setFixedHeight(50);
    QHBoxLayout *layout = hbox(titleBar);

    auto *titleContainer = new QWidget(titleBar);
    titleContainer->setObjectName(QStringLiteral("container_title_stack"));
    // Entry 0 is the home title, entry 1 the page title with its back button; onPageChanged
    // chooses by these numbers.
    titleStack = stack(titleContainer);

    auto *homeTitleHost = new QWidget(titleContainer);
    QHBoxLayout *homeTitleLayout = hbox(homeTitleHost, 0, 26);
    QLabel *homeTitle = label(QStringLiteral("label_home_title"), homeTitleHost, kText_user_center);
    homeTitle->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    homeTitleLayout->addWidget(homeTitle);
    titleStack->addWidget(homeTitleHost);

    auto *pageTitleHost = new QWidget(titleContainer);
    QHBoxLayout *pageTitleLayout = hbox(pageTitleHost, 0, 26);
    KivoToolButton *back = iconButton(kKivoIconPersonalPageBack, QStringLiteral("btn_page_back"), QSize(16, 16),
                                      pageTitleHost);
    // A button without an icon fills the 5 px between arrow and title. It is connected like its
    // neighbours, so the three form one unbroken click area for going back.
    KivoToolButton *spacing = iconButton(QString(), QStringLiteral("btn_empty_spacing"), QSize(5, 16), pageTitleHost);
    pageTitle = textButton(QStringLiteral("btn_page_title"), QString(), pageTitleHost);
    pageTitle->setFixedHeight(16);
    // Starts without text. The window sets the text, hides the button while the text is empty, and
    // picks the target of a click from the current page.
    pageMisc = textButton(QStringLiteral("btn_page_misc"), QString(), pageTitleHost);
    pageMisc->setFixedHeight(16);
    back->setCursor(Qt::PointingHandCursor);
    spacing->setCursor(Qt::PointingHandCursor);
    pageTitleLayout->addWidget(back);
    pageTitleLayout->addWidget(spacing);
    pageTitleLayout->addWidget(pageTitle);
    pageTitleLayout->addSpacing(4);
    pageTitleLayout->addWidget(pageMisc);
    pageTitleLayout->addStretch();
    titleStack->addWidget(pageTitleHost);
    for (KivoToolButton *button : {back, spacing, pageTitle})
        QObject::connect(button, &QAbstractButton::clicked, q, &KivoPersonalCenterWindow::onPageBackRequest);
    QObject::connect(pageMisc, &QAbstractButton::clicked, q, &KivoPersonalCenterWindow::onPageMiscClicked);

    QVBoxLayout *closeArea = vbox(nullptr);
    KivoToolButton *close = iconButton(kKivoIconHomePopupWindowClose, QStringLiteral("btn_close"), QSize(18, 18),
                                       titleBar);
    closeArea->addSpacing(14);
    closeArea->addWidget(close);
    closeArea->addStretch();
    // Goes through closeWindow so that an unfinished binding is asked about and the pages are
    // reset before the window closes.
    QObject::connect(close, &QAbstractButton::clicked, q, [this]() { closeWindow(); });

    layout->addSpacing(40);
    layout->addWidget(titleContainer);
    layout->addStretch();
    layout->addLayout(closeArea);
    layout->addSpacing(14);
}

void KivoPersonalCenterWindowPrivate::initMainPage()
{
    mainPage = new QWidget(q);
    mainPage->setObjectName(QStringLiteral("page_content"));

    auto *list = new QWidget(mainPage);
    list->setObjectName(QStringLiteral("page_list"));
    QVBoxLayout *listLayout = vbox(list);
    personTabButton = textButton(QStringLiteral("btn_list_person_info"), kText_personal_info, list, false);
    securityTabButton = textButton(QStringLiteral("btn_list_account_security"), kText_account_security, list, false);
    listLayout->addSpacing(12);
    listLayout->addWidget(personTabButton);
    listLayout->addSpacing(20);
    listLayout->addWidget(securityTabButton);
    listLayout->addStretch();

    auto *group = new QButtonGroup(mainPage);
    group->setExclusive(true);
    // The ids follow the loop order, 0 for personal information and 1 for security, and must equal
    // the positions in tabStack, because the click handler uses the id as an index.
    int id = 0;
    for (KivoToolButton *button : {personTabButton, securityTabButton}) {
        button->setFixedSize(122, 34);
        // the list is as narrow as the window allows: a longer text is elided, whole in its tool tip
        button->setElidedTextToolTip(true);
        button->setCheckable(true);
        button->setContentsMargins(11, 0, 0, 0);
        group->addButton(button, id++);
        // Marks the selected entry with a 2 px line at its right edge. On the 122 by 34 button it
        // stands at x = 120 and runs from y = 7 to 27, leaving 7 px free above and below.
        button->registerPainterFunc(q, [button](QPainter *painter, const QSize &, QIcon::Mode mode) {
            if (mode != QIcon::Selected)
                return;
            painter->save();
            painter->setPen(QPen(QColor(QStringLiteral("#2953FF")), 2));
            painter->drawLine(button->width() - 2, 7, button->width() - 2, 27);
            painter->restore();
        });
    }
    // setChecked does not emit idClicked, so no tab switch is triggered here; tabStack shows its
    // first tab by itself.
    personTabButton->setChecked(true);

    tabStack = new QStackedWidget(mainPage);
    tabStack->setObjectName(QStringLiteral("stack_home_page"));
    initPersonalPage();
    initSecurityPage();
    tabStack->addWidget(personalTab);
    tabStack->addWidget(securityTab);

    // Cancels open editors in the tab that is being left. This has to come before the switch,
    // because clickButtons passes over hidden buttons and would find nothing to press afterwards.
    // Calling click() on a tab button from code runs this handler too.
    QObject::connect(group, &QButtonGroup::idClicked, q, [this](int n) {
        clickButtons(n == 0 ? securityTab : personalTab, QStringLiteral("btn_cancel"));
        tabStack->setCurrentIndex(n);
    });

    auto *layout = new QHBoxLayout(mainPage);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 26, 0, 26);
    layout->addWidget(list);
    layout->addWidget(tabStack);
}

void KivoPersonalCenterWindowPrivate::initPersonalPage()
{
    personalTab = new QWidget(q);
    QVBoxLayout *outer = vbox(personalTab, 40);
    auto *page = new QWidget(personalTab);
    page->setObjectName(QStringLiteral("container_personal_page"));
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(page);
    outer->addStretch();
    page->setContentsMargins(0, 0, kValueRightInset, 0);
    QFormLayout *form = formLayout(page);
    // This is a minimum: rowTitle still widens a single title that does not fit.
    const int titleWidth = languageIsChinese() ? 50 : 80;

    // Avatar.
    auto *avatarHost = new QWidget(page);
    QVBoxLayout *avatarLayout = vbox(avatarHost, 12);
    accountIcon = new QLabel(avatarHost);
    accountIcon->setObjectName(QStringLiteral("label_account_icon"));
    accountIcon->setFixedSize(26, 26);
    accountIcon->setAlignment(Qt::AlignCenter);
    accountIcon->setStyleSheet(QStringLiteral(
        "#label_account_icon { background:qlineargradient(spread:pad, x1:0, y1:1, x2:1, y2:0, stop:0 #2953ff, "
        "stop:1 #427cfd); border: none; }"));
    avatarLayout->addStretch();
    avatarLayout->addWidget(accountIcon);
    avatarLayout->addStretch();
    form->addRow(rowTitle(kText_user_center_avatar, page, titleWidth), avatarHost);

    // Name with its inline editor.
    auto *nameContainer = new QWidget(page);
    nameContainer->setObjectName(QStringLiteral("container_name"));
    // Entry 0 shows the name, entry 1 the editor. setOrganizationState goes back to entry 0
    // whenever it runs, so opening the organisation editor closes this one.
    nameStack = stack(nameContainer);
    auto *nameDisplay = new QWidget(nameContainer);
    QHBoxLayout *displayLayout = hbox(nameDisplay, 12);
    accountName = label(QStringLiteral("label_account_name"), nameDisplay);
    auto *edit = new KivoToolButton(kKivoIconPersonalEditorEdit, nameDisplay);
    edit->setObjectName(QStringLiteral("btn_edit_name"));
    edit->setIconAlignment(Qt::AlignBottom);
    displayLayout->addWidget(accountName);
    displayLayout->addSpacing(10);
    displayLayout->addWidget(edit);
    displayLayout->addStretch();
    KivoToolButton *nameConfirm = nullptr;
    KivoToolButton *nameCancel = nullptr;
    QWidget *nameEditor =
        editorRow(nameContainer, &nameEdit, &nameConfirm, &nameCancel, QStringLiteral("lineedit_account_name"), false);
    nameEdit->setMaxLength(40);
    nameEdit->setCursor(Qt::PointingHandCursor);
    nameStack->addWidget(nameDisplay);
    nameStack->addWidget(nameEditor);
    nameStack->setCurrentIndex(0);
    QObject::connect(edit, &QAbstractButton::clicked, q, [this]() {
        // Keeps the two inline editors from being open together. If the organisation editor (row
        // 2) is showing, its row returns to the one recorded before it; opened from row 1, it goes
        // back to 1.
        if (organizationStack->currentIndex() == 2)
            organizationStack->setCurrentIndex(organizationContainer->property("previous_index").toInt());
        nameEdit->setText(accountName->text());
        nameStack->setCurrentIndex(1);
        nameEdit->setFocus(Qt::OtherFocusReason);
    });
    // Confirming only sends the request and leaves the editor open. The row returns to display
    // when an account update arrives and passes through setOrganizationState, so after a failed
    // request the typed name is still there.
    QObject::connect(nameConfirm, &QAbstractButton::clicked, q, [this]() {
        if (!nameEdit->text().isEmpty())
            emit q->accountNameUpdate(nameEdit->text());
    });
    QObject::connect(nameCancel, &QAbstractButton::clicked, q, [this]() { nameStack->setCurrentIndex(0); });
    form->addRow(rowTitle(kText_user_center_name, page, titleWidth), nameContainer);

    // Edition.
    if (featureFlags & 2) {
        // Without flag 2 this block is skipped and appVersion stays unset, which
        // updatePersonalPage checks before it writes the edition text.
        auto *versionHost = new QWidget(page);
        QHBoxLayout *versionLayout = hbox(versionHost);
        appVersion = label(QStringLiteral("label_app_version"), versionHost);
        // in line with the other rows' values
        appVersion->setContentsMargins(kValueIndent, 0, 0, 0);
        KivoToolButton *more =
            textButton(QStringLiteral("btn_more_version"), kText_company_more_version, versionHost, false);
        // The edition is shown whole; the link beside it, in the skin's small size, is elided
        // where the row is too short for both, whole in its tool tip.
        KivoThemer::setTextRole(more, QStringLiteral("small"));
        // A minimum of 1 px lets the layout shrink the link below the width of its text, so the
        // link gives way before the edition label does.
        more->setMinimumWidth(1);
        more->setElidedTextToolTip(true);
        versionLayout->addWidget(appVersion);
        versionLayout->addSpacing(16);
        versionLayout->addWidget(more);
        versionLayout->addStretch();
        // pricingLink is read when the button is clicked, so an address that arrives after the
        // page was built is used.
        QObject::connect(more, &QAbstractButton::clicked, q, [this]() { kivoOpenExternalUrl(QUrl(pricingLink)); });
        form->addRow(rowTitle(kText_toolbar_version, page, titleWidth), versionHost);
    }

    // Organisation membership.
    organizationContainer = new QWidget(page);
    organizationContainer->setObjectName(QStringLiteral("container_organization"));
    // Matches the row shown at the start. The change handler further down moves this value into
    // "previous_index" at each row change, so it must be right before the first one.
    organizationContainer->setProperty("current_index", 0);
    organizationStack = stack(organizationContainer);

    auto *joined = new QWidget(organizationContainer);
    joined->setFixedHeight(34);
    QHBoxLayout *joinedLayout = hbox(joined, 12);
    joinedDepartment = label(QStringLiteral("label_joined_department"), joined);
    // The same 170 px as the elision limit in the window's source, so a shortened text just fits;
    // the two numbers have to change together.
    joinedDepartment->setMaximumWidth(170);
    joinedLayout->addWidget(joinedDepartment);
    if (featureFlags & 2) {
        KivoToolButton *quit = textButton(QStringLiteral("btn_quit_org"), kText_exit, joined);
        joinedLayout->addSpacing(6);
        joinedLayout->addWidget(quit);
        QObject::connect(quit, &QAbstractButton::clicked, q, [this]() {
            // A result of 0 is the confirming answer in the message boxes used here; with another
            // result no request is sent. The row itself does not change at this point, only
            // through a later setOrganizationState.
            if (KivoIndicatorWrapper::showMessageBox(q, kText_quit_company_alert_msg, QString(), QString(), false) == 0)
                emit q->organizationStateUpdate(1, QVariant());
        });
    }
    joinedLayout->addStretch();

    auto *notJoined = new QWidget(organizationContainer);
    notJoined->setFixedHeight(34);
    QHBoxLayout *notJoinedLayout = hbox(notJoined, 12);
    KivoToolButton *join = textButton(QStringLiteral("btn_join_org"), kText_company_join, notJoined);
    notJoinedLayout->addWidget(join);
    notJoinedLayout->addStretch();
    QObject::connect(join, &QAbstractButton::clicked, q, [this]() {
        // Joining needs a bound mobile number. With an account whose number is empty the user is
        // asked to bind one first; while no account has been set yet, the editor opens without the
        // question.
        if (!account || !account->m_cellphone.isEmpty())
            q->setOrganizationState(2, QVariant());
        else
            askToBindMobile();
    });

    KivoToolButton *orgConfirm = nullptr;
    KivoToolButton *orgCancel = nullptr;
    QWidget *orgEditor = editorRow(organizationContainer, &organizationEdit, &orgConfirm, &orgCancel,
                                   QStringLiteral("linedit_query"), true);
    orgEditor->setFixedHeight(34);
    organizationEdit->setPlaceholderText(kText_company_join_input_name);
    // Sends the typed name and leaves the editor open; the row changes when setOrganizationState
    // is next called with the outcome.
    QObject::connect(orgConfirm, &QAbstractButton::clicked, q, [this]() {
        if (!organizationEdit->text().isEmpty())
            emit q->organizationStateUpdate(0, organizationEdit->text());
    });
    // Returns to the row that setOrganizationState recorded when the editor opened. Opened from
    // row 4, the record is 4 and cancelling shows 4 again; the record then holds 2 until the next
    // opening overwrites it. The empty param keeps the row's existing text.
    QObject::connect(orgCancel, &QAbstractButton::clicked, q,
                     [this]() { q->setOrganizationState(previousOrganizationState, QVariant()); });

    auto *applying = new QWidget(organizationContainer);
    applying->setObjectName(QStringLiteral("container_applying_org"));
    // Must equal the height that setOrganizationState gives the container for row 3, since the
    // change handler below copies the row's own height.
    applying->setFixedHeight(100);
    QVBoxLayout *applyingLayout = vbox(applying, 12);
    applyingDepartment = label(QStringLiteral("label_applying_department"), applying);
    KivoToolButton *cancelApply =
        textButton(QStringLiteral("btn_cancel_org_apply"), kText_company_cancel_apply, applying);
    applyingLayout->addWidget(label(QString(), applying, kText_company_applying));
    applyingLayout->addSpacing(6);
    applyingLayout->addWidget(label(QString(), applying, kText_company_await_approval));
    applyingLayout->addSpacing(6);
    applyingLayout->addWidget(applyingDepartment);
    applyingLayout->addSpacing(10);
    applyingLayout->addWidget(cancelApply);
    applyingLayout->addStretch();
    // Withdrawing asks first, like leaving does; the pending row stays until a new state is set.
    QObject::connect(cancelApply, &QAbstractButton::clicked, q, [this]() {
        if (KivoIndicatorWrapper::showMessageBox(q, kText_cancel_apply_alert_msg, QString(), QString(), false) == 0)
            emit q->organizationStateUpdate(2, QVariant());
    });

    auto *rejected = new QWidget(organizationContainer);
    rejected->setFixedHeight(34);
    QHBoxLayout *rejectedLayout = hbox(rejected, 12);
    KivoToolButton *reapply = textButton(QStringLiteral("btn_join_org_apply"), kText_company_reapply, rejected);
    rejectedLayout->addWidget(label(QStringLiteral("label_apply_rejected"), rejected, kText_compnay_rejected));
    rejectedLayout->addSpacing(8);
    rejectedLayout->addWidget(reapply);
    rejectedLayout->addStretch();
    // Opens the editor directly, without the check for a bound mobile number that the join button
    // makes.
    QObject::connect(reapply, &QAbstractButton::clicked, q, [this]() { q->setOrganizationState(2, QVariant()); });

    // The order defines the state numbers of setOrganizationState: 0 joined, 1 not joined, 2
    // editor, 3 pending, 4 rejected. A row inserted in the middle would shift the later ones and
    // break the numbers used there and in the handlers above.
    for (QWidget *row : {joined, notJoined, orgEditor, applying, rejected})
        organizationStack->addWidget(row);
    organizationStack->setCurrentIndex(0);
    organizationContainer->setFixedHeight(34);

    titleOrganization = rowTitle(kText_user_center_company, page, titleWidth);
    titleOrganization->setObjectName(QStringLiteral("title_organization"));
    // Connected after the rows are in place, so filling the stack leaves the two properties alone.
    // The handler also catches changes made directly on the stack, as the name editor's button
    // does, which setOrganizationState does not see. Going from row 1 to 2 leaves previous 1 and
    // current 2.
    QObject::connect(organizationStack, &QStackedLayout::currentChanged, q, [this](int c) {
        titleOrganization->setAlignment(c == 3 ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignVCenter));
        organizationContainer->setProperty("previous_index", organizationContainer->property("current_index"));
        organizationContainer->setProperty("current_index", c);
        // The rows have fixed heights, 100 px for the pending one and 34 px for the others, so the
        // container shrinks again when the pending row is left.
        if (QWidget *current = organizationStack->currentWidget())
            organizationContainer->setFixedHeight(current->height());
    });
    form->addRow(titleOrganization, organizationContainer);

    department = label(QStringLiteral("label_department"), page);
    // in line with the other rows' values
    department->setContentsMargins(kValueIndent, 0, 0, 0);
    form->addRow(rowTitle(kText_user_center_department, page, titleWidth), department);
}

void KivoPersonalCenterWindowPrivate::initSecurityPage()
{
    securityTab = new QWidget(q);
    QVBoxLayout *outer = vbox(securityTab, 40);
    auto *page = new QWidget(securityTab);
    page->setObjectName(QStringLiteral("container_security_page"));
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(page);
    outer->addStretch();
    page->setContentsMargins(0, 0, kValueRightInset, 0);
    QFormLayout *form = formLayout(page);

    // A bound value, or "not bound" with an optional bind button that shows a page.
    auto boundRow = [this, page](const QString &containerName, const QString &valueName, QLabel **value,
                                 int bindPage) -> QStackedLayout * {
        // The value label must be entry 0 and the unbound row entry 1, because updatePersonalPage
        // selects 1 for an empty value. The label is returned through the pointer argument and the
        // stack as the result.
        auto *container = new QWidget(page);
        container->setObjectName(containerName);
        QStackedLayout *rowStack = stack(container);
        *value = label(valueName, container);
        rowStack->addWidget(*value);
        auto *unbound = new QWidget(container);
        QHBoxLayout *unboundLayout = hbox(unbound);
        unboundLayout->addWidget(label(QStringLiteral("label_no_binded"), unbound, kText_not_bound));
        // Page 0 is the main page and no target for binding, so 0 stands for a row without a bind
        // button, as the WeChat row uses it.
        if (bindPage > 0) {
            KivoToolButton *bind = textButton(QStringLiteral("btn_bind"), kText_bind, unbound);
            unboundLayout->addSpacing(16);
            unboundLayout->addWidget(bind);
            // The page number is captured by value, since the parameter no longer exists when the
            // button is clicked.
            QObject::connect(bind, &QAbstractButton::clicked, q, [this, bindPage]() { setCurrentPage(bindPage); });
        }
        unboundLayout->addStretch();
        rowStack->addWidget(unbound);
        return rowStack;
    };

    mobileStack = boundRow(QStringLiteral("container_security_mobile"), QStringLiteral("label_account_mobile"),
                           &accountMobile, kPageBindMobile);
    // boundRow returns the layout, so its parent widget, the row's container, is what goes into
    // the form.
    form->addRow(rowTitle(kText_user_center_cellphone, page, 65), mobileStack->parentWidget());
    mailStack = boundRow(QStringLiteral("container_security_mail"), QStringLiteral("label_account_mail"), &accountMail,
                         kPageBindMail);
    form->addRow(rowTitle(kText_user_center_email, page, 65), mailStack->parentWidget());
    // Without flag 1 no WeChat row is built, and updatePersonalPage skips the value when it finds
    // wechatStack null.
    if (featureFlags & 1) {
        wechatStack = boundRow(QStringLiteral("container_security_wechat"), QStringLiteral("label_account_wechat"),
                               &accountWechat, 0);
        form->addRow(rowTitle(kText_user_center_wechat, page, 65), wechatStack->parentWidget());
    }

    auto *passwordHost = new QWidget(page);
    QHBoxLayout *passwordLayout = hbox(passwordHost);
    KivoToolButton *modify = textButton(QStringLiteral("btn_update_password"), kText_modify_pwd, passwordHost);
    passwordLayout->addWidget(modify);
    passwordLayout->addStretch();
    // setCurrentPage may refuse this page: with neither mobile nor mail bound it asks to bind a
    // mobile number and stays where it is.
    QObject::connect(modify, &QAbstractButton::clicked, q, [this]() { setCurrentPage(kPageChangePassword); });
    form->addRow(rowTitle(kText_password, page, 65), passwordHost);
}

void KivoPersonalCenterWindowPrivate::initSecurityPages()
{
    // The first argument separates the two uses of a page class: 0 for mobile, 1 for mail.
    bindMobilePage = new KivoAccountBindPage(0, q);
    bindMailPage = new KivoAccountBindPage(1, q);
    changePasswordPage = new KivoChangePasswordPage(q);
    resetMobilePage = new KivoForgetPasswordPage(0, q);
    resetMailPage = new KivoForgetPasswordPage(1, q);
    // The list type is spelled out because the pages have different classes, from which no common
    // element type could be deduced.
    for (IKivoAccountSecurityPage *page : std::initializer_list<IKivoAccountSecurityPage *>{
             bindMobilePage, bindMailPage, changePasswordPage, resetMobilePage, resetMailPage})
        QObject::connect(page, &IKivoAccountSecurityPage::titleChanged, q,
                         &KivoPersonalCenterWindow::onPageTitleChangeRequest);

    using W = KivoPersonalCenterWindow;
    // From here on signals are joined directly to signals: the window passes requests on with
    // their arguments unchanged and keeps no copy. The mobile and mail pages share their classes,
    // so each page must be tied to the signal of its own kind.
    QObject::connect(bindMobilePage, &KivoAccountBindPage::bindRequest, q, &W::bindMobileRequest);
    QObject::connect(bindMobilePage, &KivoAccountBindPage::bindWithPasswordRequest, q,
                     &W::bindMobileWithPasswordRequest);
    QObject::connect(bindMobilePage, &KivoAccountBindPage::verifyCodeVerifyRequest, q,
                     &W::mobileVerifyCodeVerifyRequest);
    QObject::connect(bindMailPage, &KivoAccountBindPage::bindRequest, q, &W::bindMailRequest);
    QObject::connect(bindMailPage, &KivoAccountBindPage::bindWithPasswordRequest, q, &W::bindMailWithPasswordRequest);
    QObject::connect(bindMailPage, &KivoAccountBindPage::verifyCodeVerifyRequest, q, &W::mailVerifyCodeVerifyRequest);
    QObject::connect(changePasswordPage, &KivoChangePasswordPage::changeRequest, q, &W::changePasswordByOriginRequest);
    QObject::connect(resetMobilePage, &KivoForgetPasswordPage::request, q, &W::changePasswordByMobileRequest);
    QObject::connect(resetMailPage, &KivoForgetPasswordPage::request, q, &W::changePasswordByMailRequest);
}

IKivoAccountSecurityPage *KivoPersonalCenterWindowPrivate::securityPage(int index) const
{
    // Returns null for the main page, which is not a security page, and for an index outside the
    // stack, where widget() gives null. Callers use the null as the sign that there is nothing to
    // notify.
    return pageStack ? qobject_cast<IKivoAccountSecurityPage *>(pageStack->widget(index)) : nullptr;
}

QString KivoPersonalCenterWindowPrivate::mobileText() const
{
    // Works on a copy of the label text, so the label keeps its dash: "86-123" comes back as
    // "86123". The label is the source, so the result is empty until an account with a number has
    // been shown.
    return accountMobile ? accountMobile->text().remove(QLatin1Char('-')) : QString();
}

QString KivoPersonalCenterWindowPrivate::mailText() const
{
    return accountMail ? accountMail->text() : QString();
}

void KivoPersonalCenterWindowPrivate::askToBindMobile()
{
    // Uses showPage so that the security tab is selected underneath and going back from the bind
    // page ends there. showPage calls switchPage, so asking from within setCurrentPage does not
    // lead back into it.
    if (KivoIndicatorWrapper::showMessageBox(q, kText_bind_phone_alert_msg, kText_bind_now, QString(), false) == 0)
        q->showPage(kPageBindMobile);
}

void KivoPersonalCenterWindowPrivate::clearEdits(QWidget *root)
{
    if (!root)
        return;
    // Finds KivoLineEdit fields at any depth below root. The inline editors for name and
    // organisation are plain QLineEdit objects and keep their text here; they are closed through
    // their cancel buttons.
    const QList<KivoLineEdit *> edits = root->findChildren<KivoLineEdit *>();
    for (KivoLineEdit *edit : edits)
        edit->lineEdit()->clear();
}

void KivoPersonalCenterWindowPrivate::clickButtons(QWidget *root, const QString &name)
{
    if (!root)
        return;
    // The name is shared on purpose: both inline editors call their icons "btn_confirm" and
    // "btn_cancel", so one call reaches whichever editor is open.
    const QList<KivoToolButton *> buttons = root->findChildren<KivoToolButton *>(name);
    for (KivoToolButton *button : buttons) {
        // Tested just before each click, as an earlier click may have hidden a later button.
        // isVisibleTo(q) is false for buttons on a page or tab that is not current, so callers
        // must bring the right one to the front first.
        if (button->isVisibleTo(q) && button->isEnabled())
            button->click();
    }
}

void KivoPersonalCenterWindowPrivate::setCurrentPage(int index)
{
    const QString mobile = mobileText();
    const QString mail = mailText();
    // The page being left loses its input even if the change is then refused below.
    if (pageStack)
        clearEdits(pageStack->currentWidget());
    // Without a bound mobile or mail address the password page is not opened. One of the two is
    // enough.
    if (index == kPageChangePassword && mobile.isEmpty() && mail.isEmpty()) {
        askToBindMobile();
        return;
    }
    switchPage(index);
}

void KivoPersonalCenterWindowPrivate::switchPage(int index)
{
    if (!pageStack)
        return;
    // The order matters: the old page is told while it is still current. setCurrentIndex then runs
    // onPageChanged, which sets titles and account data, and pageEntered comes last, so what the
    // new page sets there takes effect over those defaults. For the index already shown,
    // onPageChanged does not run but both notices are still sent.
    if (IKivoAccountSecurityPage *page = securityPage(pageStack->currentIndex()))
        page->pageLeft();
    pageStack->setCurrentIndex(index);
    if (IKivoAccountSecurityPage *page = securityPage(pageStack->currentIndex()))
        page->pageEntered();
}

void KivoPersonalCenterWindowPrivate::closeWindow()
{
    const int current = pageStack->currentIndex();
    // Only the bind pages ask before closing; an answer other than 0 leaves the page and its input
    // untouched.
    if (current == kPageBindMobile || current == kPageBindMail) {
        if (KivoIndicatorWrapper::showMessageBox(q, kText_bind_unfinished_alert_title, QString(), QString(), false) != 0)
            return;
    }
    // The main page has to come first and then the personal tab, because the cancel buttons
    // pressed at the end are skipped while either is hidden. With the name editor open, this
    // sequence closes it, so the next opening starts from plain display rows.
    setCurrentPage(kPageMain);
    personTabButton->click();
    // Covers the fields of the whole window, where setCurrentPage cleared just the page that was
    // current.
    clearEdits(q);
    clickButtons(personalTab, QStringLiteral("btn_cancel"));
    // The main view: the window sits in its central frame once installed there.
    if (q->parentWidget())
        q->window()->close();
}
