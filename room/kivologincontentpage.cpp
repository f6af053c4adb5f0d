#include "room/kivologincontentpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kModule[] = "login";
// Entering failed because of this error: the notice names it instead of the reconnect text.
constexpr int kRoomNotFoundError = 10001103;
constexpr int kShakeMs = 300;
// Pixels to each side of the window's place, so a full swing from one side to the other is 12.
constexpr int kShakeOffset = 6;

// Null while there is no misc service; callers test the result and do without the stored values.
KivoPreference *preference()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->preference() : nullptr;
}

KivoRoomLoginHandler *loginHandler()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->loginHandler() : nullptr;
}

// A flat push button with underlined text stands in for a link. It opens nothing by itself: the
// caller connects clicked and places the button in a layout.
QPushButton *makeLinkButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setUnderline(true);
    button->setFont(font);
    return button;
}

// The button fills the width its layout offers; a caller that wants it at its natural width sets
// another size policy afterwards.
KivoToolButton *makeButton(const QString &objectName, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(objectName);
    button->setTextAlignment(Qt::AlignCenter);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The child is moved into the new row, which then owns it, so the parent it was created with no
// longer matters. The equal stretches on both sides keep it in the middle.
QWidget *centredRow(QWidget *child, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    child->setParent(row);
    layout->addWidget(child);
    layout->addStretch();
    return row;
}

// The web site as shown: without its "http://" parts, or else without its "https://" parts.
QString shownWebsite(QString link)
{
    if (link.contains(QLatin1String("http://")))
        return link.remove(QStringLiteral("http://"));
    return link.remove(QStringLiteral("https://"));
}

// Links of the page open in the browser only when their scheme speaks http.
void openLink(const QString &link)
{
    const QUrl url(link);
    // The test accepts http and https. A text without a scheme, such as a bare host name, has an
    // empty scheme and is ignored.
    if (!url.scheme().contains(QLatin1String("http"))) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] not a web link, ignored");
        return;
    }
    kivoOpenExternalUrl(url);
}

} // namespace

KivoLoginContentPage::KivoLoginContentPage(QWidget *parent)
    : KivoWidget(QStringLiteral("login_dialog"), parent)
{
    // The list keeps the order in which the roles are offered, because a QMap is sorted by its
    // keys. Each name is also the key to its value, so a role needs an entry in both, made before
    // buildPages() fills the role list.
    m_roleNames = QStringList{kText_conference_detail_host_description_p, kText_attendee, kText_admin};
    m_roleValues.insert(kText_conference_detail_host_description_p, 1);
    m_roleValues.insert(kText_attendee, 2);
    m_roleValues.insert(kText_admin, 32);

    // Must come before the connections below, since the slots use the widgets without testing for
    // null.
    buildPages();

    // The handler's signals are connected only here. If there is no handler at this moment, a
    // later join can still find one, but its progress and result do not reach this page.
    if (KivoRoomLoginHandler *handler = loginHandler()) {
        connect(handler, &KivoRoomLoginHandler::loginProgress, this, &KivoLoginContentPage::onRoomLoginProgress);
        connect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoLoginContentPage::onRoomLoginSucceed);
        connect(handler, &KivoRoomLoginHandler::loginFailed, this, &KivoLoginContentPage::onRoomLoginFailed);
    } else {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no room service, the form cannot follow entering");
    }
    if (KivoPreference *pref = preference()) {
        // Queued, so the texts are refreshed on a later turn of the event loop and not inside the
        // call that emitted the signal.
        connect(pref, &KivoPreference::updated, this, &KivoLoginContentPage::onPreferenceUpdated,
                Qt::QueuedConnection);
    }
}

KivoLoginContentPage::~KivoLoginContentPage() = default;

// Creates the frame first, then the role list, then the four inner pages, and sets texts last. The
// order matters: buildFormPage() takes over the role list, and retranslateUi() writes to widgets
// of all four pages.
void KivoLoginContentPage::buildPages()
{
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The outer stack gets a single page here. Switching between form, notice, about and language
    // happens in the inner stack, below the logo, so the logo stays visible on each of them.
    m_outerStack = new QStackedWidget(this);
    pageLayout->addWidget(m_outerStack);

    auto *loginWidget = new QWidget(m_outerStack);
    loginWidget->setObjectName(QStringLiteral("loginWidget"));
    m_outerStack->addWidget(loginWidget);

    m_logo = new QLabel(loginWidget);
    m_logo->setObjectName(QStringLiteral("logo_label"));
    m_innerStack = new QStackedWidget(loginWidget);
    m_innerStack->setObjectName(QStringLiteral("login_stack"));

    auto *layout = new QVBoxLayout(loginWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(15, 15, 15, 15);
    // This stretch and the one at the end share the spare height and keep logo and pages together
    // in the vertical middle.
    layout->addStretch();
    layout->addWidget(centredRow(m_logo, loginWidget));
    layout->addSpacing(42);
    layout->addWidget(m_innerStack);
    layout->addStretch();

    // Role items in their fixed order, each carrying its value.
    m_roleList = new QComboBox();
    m_roleList->setObjectName(QStringLiteral("role_list"));
    m_roleList->setFixedWidth(82);
    for (const QString &name : qAsConst(m_roleNames))
        m_roleList->addItem(name, m_roleValues.value(name));
    // findData() gives -1 for a default role that is not in the list, and the first entry then
    // stays selected. A default of 32 selects index 2, while a default of 4 matches nothing and
    // leaves index 0.
    const int preset = m_roleList->findData(kivo_appdc_get_default_user_role());
    if (preset >= 0)
        m_roleList->setCurrentIndex(preset);

    // The pages must be added in the order of the Page enum, because showPage() uses its values as
    // stack indexes: form 0, upgrade 1, about 2, language 3.
    m_innerStack->addWidget(buildFormPage());
    m_innerStack->addWidget(buildUpgradePage());
    m_innerStack->addWidget(buildAboutPage());
    m_innerStack->addWidget(buildLanguagePage());
    m_innerStack->setCurrentIndex(FormPage);

    retranslateUi();
    refreshPreferenceTexts();
    // With a stored name already filled in, the room id is the next thing to type.
    if (!m_nameField->text().isEmpty())
        m_roomField->setFocus();
}

// Needs m_roleList to exist already; buildPages() creates it without a parent and this page
// becomes its owner.
QWidget *KivoLoginContentPage::buildFormPage()
{
    auto *page = new QWidget(m_innerStack);
    page->setObjectName(QStringLiteral("form_page"));

    m_nameField = new QLineEdit(page);
    m_nameField->setObjectName(QStringLiteral("name_field"));
    m_nameField->setFixedWidth(154);
    if (KivoPreference *pref = preference())
        m_nameField->setText(pref->defaultUserName());
    m_roleList->setParent(page);

    m_roomField = new QLineEdit(page);
    m_roomField->setObjectName(QStringLiteral("room_field"));
    // Typing is limited to 1 to 32 ASCII letters and digits. An empty field counts as unfinished
    // input and can still be left that way, so onLoginButtonClicked() tests for it.
    m_roomField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]{1,32}$")), m_roomField));

    m_joinButton = makeButton(QStringLiteral("join_button"), page);
    connect(m_joinButton, &KivoToolButton::clicked, this, &KivoLoginContentPage::onLoginButtonClicked);

    auto *misc = new QWidget(page);
    misc->setObjectName(QStringLiteral("miscContent"));
    m_aboutButton = makeLinkButton(QStringLiteral("about_button"), misc);
    connect(m_aboutButton, &QPushButton::clicked, this, [this] { showPage(AboutPage); });
    auto *miscLayout = new QHBoxLayout(misc);
    miscLayout->setSpacing(0);
    miscLayout->setContentsMargins(0, 0, 0, 0);
    miscLayout->addStretch();
    miscLayout->addWidget(m_aboutButton);
    miscLayout->addStretch();
    // The language choice is not offered from the form: its button stays hidden.
    m_languageButton = makeLinkButton(QStringLiteral("language_button"), misc);
    m_languageButton->hide();
    connect(m_languageButton, &QPushButton::clicked, this, [this] { showPage(LanguagePage); });

    // With the fixed widths set earlier, the row takes 154 + 8 + 82 = 244 pixels. The room field
    // and the join button below have no fixed width and follow the width of the page.
    auto *nameRow = new QHBoxLayout();
    nameRow->setSpacing(0);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(m_nameField);
    nameRow->addSpacing(8);
    nameRow->addWidget(m_roleList);

    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(nameRow);
    layout->addWidget(m_roomField);
    layout->addWidget(m_joinButton);
    layout->addWidget(misc, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

// The download button is left unconnected here, because its link is known only when
// onNeededUpgrade() is called.
QWidget *KivoLoginContentPage::buildUpgradePage()
{
    auto *page = new QWidget(m_innerStack);
    page->setObjectName(QStringLiteral("upgrade_page"));
    m_upgradeLabel = new QLabel(page);
    m_upgradeLabel->setObjectName(QStringLiteral("upgrade_label"));
    m_upgradeLabel->setAlignment(Qt::AlignCenter);
    m_downloadButton = makeButton(QStringLiteral("download_button"), page);

    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_upgradeLabel);
    layout->addWidget(m_downloadButton);
    layout->addStretch();
    return page;
}

QWidget *KivoLoginContentPage::buildAboutPage()
{
    auto *page = new QWidget(m_innerStack);
    page->setObjectName(QStringLiteral("about_page"));

    auto *form = new QWidget(page);
    m_versionTitle = new QLabel(form);
    m_versionText = new QLabel(form);
    m_versionText->setObjectName(QStringLiteral("version_label"));
    // Set once at construction; neither retranslateUi() nor refreshPreferenceTexts() touches the
    // version again.
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService())
        m_versionText->setText(misc->buildTag());
    m_websiteTitle = new QLabel(form);
    m_websiteLink = makeLinkButton(QStringLiteral("website_link"), form);
    // The link is read from the preferences at the click, so an updated address is used at once.
    // The button's own text would not do, as shownWebsite() has taken the scheme off and
    // openLink() refuses a link without one.
    connect(m_websiteLink, &QPushButton::clicked, this, [] {
        if (KivoPreference *pref = preference())
            openLink(pref->officialWebsite());
    });
    auto *formLayout = new QFormLayout(form);
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addRow(m_versionTitle, m_versionText);
    formLayout->addRow(m_websiteTitle, m_websiteLink);

    m_aboutConfirm = makeButton(QStringLiteral("about_confirm"), page);
    // Replaces the expanding policy of makeButton(), which would compete with the stretches of
    // centredRow() for the width.
    m_aboutConfirm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_aboutConfirm, &KivoToolButton::clicked, this, [this] { showPage(FormPage); });

    m_copyrightLabel = new QLabel(page);
    m_copyrightLabel->setObjectName(QStringLiteral("copyright_label"));
    m_copyrightLabel->setAlignment(Qt::AlignCenter);

    m_termsLink = makeLinkButton(QStringLiteral("terms_link"), page);
    // Read at the click as well, so a change in the preferences needs no new connection.
    connect(m_termsLink, &QPushButton::clicked, this, [] {
        if (KivoPreference *pref = preference())
            openLink(pref->serviceProtocolLink());
    });

    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredRow(form, page));
    layout->addSpacing(10);
    layout->addWidget(centredRow(m_aboutConfirm, page));
    layout->addSpacing(16);
    layout->addWidget(m_copyrightLabel);
    layout->addWidget(centredRow(m_termsLink, page));
    layout->addStretch();
    return page;
}

// The two radio buttons exclude each other because they share the parent options; moving one to
// another parent would let both be checked.
QWidget *KivoLoginContentPage::buildLanguagePage()
{
    auto *page = new QWidget(m_innerStack);
    page->setObjectName(QStringLiteral("language_page"));
    auto *options = new QWidget(page);
    m_chineseOption = new QRadioButton(options);
    m_chineseOption->setObjectName(QStringLiteral("chinese_option"));
    m_englishOption = new QRadioButton(options);
    m_englishOption->setObjectName(QStringLiteral("english_option"));
    auto *optionsLayout = new QHBoxLayout(options);
    optionsLayout->setSpacing(0);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addStretch();
    optionsLayout->addWidget(m_chineseOption);
    optionsLayout->addSpacing(30);
    optionsLayout->addWidget(m_englishOption);
    optionsLayout->addStretch();
    // Without a settings model the choice falls back to English, so one option is checked from the
    // start and onLanguageConfirmed() has to look at only one of them.
    const KivoSettingsModel *settings = kivoSettingsModel();
    if (settings && settings->isLanguageChinese())
        m_chineseOption->setChecked(true);
    else
        m_englishOption->setChecked(true);

    m_languageConfirm = makeButton(QStringLiteral("language_confirm"), page);
    connect(m_languageConfirm, &KivoToolButton::clicked, this, &KivoLoginContentPage::onLanguageConfirmed);

    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(options);
    layout->addSpacing(29);
    layout->addWidget(m_languageConfirm);
    layout->addStretch();
    return page;
}

void KivoLoginContentPage::retranslateUi()
{
    m_nameField->setPlaceholderText(kText_input_user_name);
    m_joinButton->setText(kText_login);
    m_languageButton->setText(kText_switch_lang);
    m_aboutButton->setText(kText_about_us);
    m_upgradeLabel->setText(kText_cur_ver_too_low);
    m_downloadButton->setText(kText_download_update);
    m_versionTitle->setText(kText_toolbar_version + QStringLiteral(": "));
    m_websiteTitle->setText(kText_website);
    m_aboutConfirm->setText(kText_confirm);
    m_termsLink->setText(kText_about_terms);
    // Each language is named in itself, so a user can find it whatever language the page is shown
    // in; these two texts are therefore not translated.
    m_chineseOption->setText(QStringLiteral("\u4e2d\u6587"));
    m_englishOption->setText(QStringLiteral("English"));
    m_languageConfirm->setText(kText_confirm);
    // Kept for later: onRoomLoginFailed() puts the error code behind this text.
    m_reconnectText = kText_network_reconnect_failed_tips;
}

// Runs once while the page is built and again after each preference update. Without preferences
// the texts already shown stay as they are.
void KivoLoginContentPage::refreshPreferenceTexts()
{
    KivoPreference *pref = preference();
    if (!pref)
        return;
    m_websiteLink->setText(shownWebsite(pref->officialWebsite()));
    m_copyrightLabel->setText(pref->copyrightText());
}

void KivoLoginContentPage::setLogo(const QString &iconName)
{
    KivoThemer *themer = KivoThemer::instance();
    const KivoIconInfo info = themer->queryIconInfo(iconName);
    if (iconName.isEmpty() || !info.exists) {
        m_logo->clear();
        return;
    }
    m_logo->setPixmap(themer->truncateIcon(iconName, QIcon::Normal));
    // The label is fixed to the icon's size, so the layout neither stretches nor squeezes the
    // logo. Clearing the logo above does not undo a size set by an earlier icon.
    m_logo->setFixedSize(info.size);
}

void KivoLoginContentPage::setRoomId(const QString &roomId, bool autoJoin)
{
    m_roomField->setText(roomId);
    // Joining goes through the button's own slot, so an automatic join has the same checks: an
    // empty room id ends there without a login.
    if (autoJoin && !m_nameField->text().isEmpty())
        onLoginButtonClicked();
}

void KivoLoginContentPage::showPage(int page)
{
    m_innerStack->setCurrentIndex(page);
}

// The page only asks for the switch; whoever receives the signal has to carry it out. The form is
// shown again first, and the signal is sent even if the choice is the same as before.
void KivoLoginContentPage::onLanguageConfirmed()
{
    showPage(FormPage);
    emit langSwitchRequested(m_chineseOption->isChecked() ? QStringLiteral("zh") : QStringLiteral("en"));
}

// Shared by the join button, the Enter key and setRoomId(). An empty room id or name ends the
// attempt silently, before the handler is asked for anything.
void KivoLoginContentPage::onLoginButtonClicked()
{
    const QString roomId = m_roomField->text();
    const QString userName = m_nameField->text();
    if (roomId.isEmpty() || userName.isEmpty())
        return;
    KivoRoomLoginHandler *handler = loginHandler();
    if (!handler) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no room service, cannot join room");
        return;
    }
    KivoPreference *pref = preference();
    // Without preferences the user id is sent empty; the join is still attempted.
    const QString userId = pref ? pref->defaultUserId() : QString();
    const int role = m_roleList->currentData().toInt();
    // Title and id are joined without a separator: "Rooms" and "abc12" give "Roomsabc12". Passing
    // both to one arg() call fills them in a single pass, so a "%2" inside the window title is not
    // taken for a place marker.
    const QString roomTitle = QStringLiteral("%1%2").arg(window()->windowTitle(), roomId);

    // The parameters must be in place before login() is called, which is not given the room or the
    // user itself.
    handler->setLoginParams({{QStringLiteral("room_id"), roomId},
                             {QStringLiteral("room_title"), roomTitle},
                             {QStringLiteral("user_id"), userId},
                             {QStringLiteral("user_name"), userName},
                             {QStringLiteral("role"), role}});
    // login() stands first, so it is called even without preferences. Name and role are stored on
    // its return value, not on the loginSucceed signal, and a call that returns false leaves the
    // stored user as it was.
    if (handler->login(QString()) && pref)
        pref->setDefaultUserInfo(userId, userName, role);
}

// A line edit lets Return pass on to its parents, which is how the key arrives here. Key_Return is
// the main key and Key_Enter the one on the keypad. Only the room field triggers a join; from the
// name field the key goes to the base class.
void KivoLoginContentPage::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_roomField->hasFocus()) {
        // Accepting the event keeps it from travelling on to the window, which could act on Return
        // itself.
        event->accept();
        onLoginButtonClicked();
        return;
    }
    KivoWidget::keyPressEvent(event);
}

void KivoLoginContentPage::onRoomLoginProgress(bool begin)
{
    // While entering is under way the pages take no input, so the join button cannot be pressed a
    // second time. The shown page is switched along with the stack, since a child disabled by
    // itself would stay so when only its parent is enabled.
    m_innerStack->setEnabled(!begin);
    if (QWidget *current = m_innerStack->currentWidget())
        current->setEnabled(!begin);
    if (begin)
        KivoIndicatorWrapper::showProgressHUD(this);
    else
        KivoIndicatorWrapper::hideHUD(this);
}

void KivoLoginContentPage::onRoomLoginSucceed()
{
    disconnect();
}

// Shakes the whole top-level window, not just this page, and then shows the reason as a text
// notice.
void KivoLoginContentPage::onRoomLoginFailed(int errorCode)
{
    QWidget *top = window();
    const QPoint start = top->pos();
    // The window owns the animation, so it goes away with the window if that closes during the
    // shake; otherwise DeleteWhenStopped frees it at the end.
    auto *shake = new QPropertyAnimation(top, "pos", top);
    shake->setDuration(kivoScaledMs(kShakeMs));
    shake->setKeyValueAt(0.0, start);
    // Nine steps, one for each tenth of the duration, alternate between right and left. For a
    // window at x = 100 they are 106, 94, 106 and so on up to 106 at step 9; the last key value
    // brings it back to 100. At an unscaled 300 ms each step lasts 30 ms.
    for (int step = 1; step < 10; ++step) {
        const int offset = step % 2 ? kShakeOffset : -kShakeOffset;
        shake->setKeyValueAt(step / 10.0, QPoint(start.x() + offset, start.y()));
    }
    shake->setKeyValueAt(1.0, start);
    shake->start(QAbstractAnimation::DeleteWhenStopped);

    // The progress indicator is removed here too, so the notice does not depend on a progress
    // signal having come first.
    KivoIndicatorWrapper::hideHUD(this);
    // Any other error shows the reconnect text with the code behind it, for example "(42)" for
    // error 42.
    const QString notice = errorCode == kRoomNotFoundError
        ? kText_room_not_exist
        : QStringLiteral("%1(%2)").arg(m_reconnectText).arg(errorCode);
    KivoIndicatorWrapper::showTextHUD(this, notice);
}

void KivoLoginContentPage::onNeededUpgrade(QString version, QString url)
{
    Q_UNUSED(version)
    KivoIndicatorWrapper::hideHUD(this);
    // The upgrade page has no button that leads back to the form, so it stays until something else
    // calls showPage().
    showPage(UpgradePage);
    // A later notice replaces the earlier link.
    disconnect(m_downloadButton, &KivoToolButton::clicked, this, nullptr);
    // With a link of another scheme the page is still shown, but the download button has nothing
    // connected and a click does nothing. The lambda keeps its own copy of url, because the
    // parameter is gone by the time of the click.
    if (QUrl(url).scheme().contains(QLatin1String("http")))
        connect(m_downloadButton, &KivoToolButton::clicked, this, [url] { openLink(url); });
}

// Refreshes on failure as well, which just shows the stored values again. The name field is left
// alone, so an update does not overwrite what the user is typing.
void KivoLoginContentPage::onPreferenceUpdated(bool success)
{
    Q_UNUSED(success)
    refreshPreferenceTexts();
}
