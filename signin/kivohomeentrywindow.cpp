#include "signin/kivohomeentrywindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "signin/ikivohomepage.h"
#include "signin/kivohomeentrywindowprivate.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME";
// Dynamic property of the quick-join tab that holds a stack index, not a page type.
// setCurrentIndex() and onQuickJoinTabClicked() write it, and onLoginTabClicked() reads it to
// return.
const char *const kPreviousLoginPage = "previous_login_page";
const QString kTabEvent = QStringLiteral("Click_FirstPage");
const QString kTabProperty = QStringLiteral("first_page_operation");

// Two panels of 410 side by side give the 820 of the title bar; the footer in paintEvent() counts
// on the same numbers.
constexpr int kPanelWidth = 410;
constexpr int kPageWidth = 290;
constexpr int kHeaderHeight = 36;
constexpr int kTitleButtonSize = 18;

// Page types the header and the tabs treat specially.
constexpr int kTypeQuickJoin = 10;

void trackTabClick(const QString &operation)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(kTabEvent, kTabProperty, operation);
}

KivoToolButton *tabButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedHeight(kHeaderHeight);
    button->setText(text);
    button->setCheckable(true);
    return button;
}
} // namespace

KivoHomeEntryWindowPrivate::KivoHomeEntryWindowPrivate(KivoHomeEntryWindow *window)
    : q(window)
{
}

void KivoHomeEntryWindowPrivate::build()
{
    buildTitleBar();
    QWidget *advert = buildAdvertPanel();
    QWidget *right = buildRightContainer();

    auto *layout = new QVBoxLayout(q);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleBar);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(advert);
    row->addWidget(right);
    layout->addLayout(row);

    // The sheet is set once all children exist and have their object names; unpolish and polish
    // then make the style work out the window's look again.
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("entry_window"), sheet))
        q->setStyleSheet(sheet);
    q->style()->unpolish(q);
    q->style()->polish(q);
}

void KivoHomeEntryWindowPrivate::buildTitleBar()
{
    // The bar minimises and closes the window the entry window sits in.
    QWidget *host = q->parentWidget();
    titleBar = new KivoTitleBar(q, host ? host->window() : nullptr, false);
    titleBar->setObjectName(QStringLiteral("normal_style_titlebar"));
    titleBar->setFixedSize(820, 52);
    titleBar->setMoveable(false);
    titleBar->setCloseAction(1);
    titleBar->setButtonsVisible(true, false, true);
    titleBar->containerLayout()->setSpacing(10);
    titleBar->containerLayout()->setContentsMargins(0, 0, 16, 0);
    if (KivoToolButton *minimize = titleBar->getButton(KivoTitleBar::MinimizeButton)) {
        minimize->setIconName(kKivoIconHomeTitleMinimum);
        minimize->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    }
    if (KivoToolButton *close = titleBar->getButton(KivoTitleBar::CloseButton)) {
        close->setIconName(kKivoIconHomeTitleClose);
        close->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    }
    KivoToolButton *settings = titleBar->addButton(kKivoIconHomeTitleSettings, Qt::RightDockWidgetArea);
    // enableSettingsButton() finds the button by this object name, so the two strings must stay
    // the same.
    settings->setObjectName(QStringLiteral("btn_settings"));
    settings->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    QObject::connect(settings, &QAbstractButton::clicked, q, []() {
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        if (KivoSettingsController *controller = misc ? misc->settingsController() : nullptr)
            controller->showMainView(true);
    });
}

// Uses no member, only the shared themer, so it needs no built window; the logo and advert named
// here are the ones buildAdvertPanel() asks for.
void KivoHomeEntryWindow::preparePictures()
{
    KivoThemer *themer = KivoThemer::instance();
    themer->prepareIcons({kKivoIconHomeEntryAd});
    themer->prepareIcons({kKivoIconHomeEntryLogo});
    // The icons the sign-in page shows at once, in the order the window paints them: the title
    // bar's, the country code's arrow, the password's eye and the other ways to sign in.
    themer->prepareIcons({KivoTitleBar::iconName(KivoTitleBar::MinimizeButton),
                          KivoTitleBar::iconName(KivoTitleBar::CloseButton),
                          kKivoIconCountryCodeDownArrow, kKivoIconPwdHidden, kKivoIconMailLogin,
                          kKivoIconWeixinLogin});
}

QWidget *KivoHomeEntryWindowPrivate::buildAdvertPanel()
{
    auto *panel = new QWidget(q);
    panel->setFixedWidth(kPanelWidth);
    auto *layout = new QVBoxLayout(panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Spacing, logo and picture take 30 + 52 + 400 = 482 pixels; below the 52-pixel title bar they
    // end at y = 534, where paintEvent() begins the footer texts. The stretch at the end takes up
    // the remaining height.
    layout->addSpacing(30);
    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch();
    auto *logo = new QLabel(panel);
    logo->setFixedSize(219, 52);
    logo->setPixmap(KivoThemer::instance()->truncateIcon(kKivoIconHomeEntryLogo, QIcon::Normal));
    logoRow->addWidget(logo);
    logoRow->addStretch();
    layout->addLayout(logoRow);
    auto *advert = new QLabel(panel);
    advert->setObjectName(QStringLiteral("label_ad"));
    advert->setFixedSize(409, 400);
    advert->setPixmap(KivoThemer::instance()->truncateIcon(kKivoIconHomeEntryAd, QIcon::Normal));
    layout->addWidget(advert);
    layout->addStretch();
    return panel;
}

QWidget *KivoHomeEntryWindowPrivate::buildRightContainer()
{
    auto *right = new QWidget(q);
    right->setObjectName(QStringLiteral("container_right"));
    right->setFixedWidth(kPanelWidth);

    auto *tabs = new QWidget(right);
    tabs->setObjectName(QStringLiteral("container_header_home"));
    auto *tabLayout = new QHBoxLayout(tabs);
    tabLayout->setSpacing(0);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    loginTab = tabButton(QStringLiteral("btn_home_login"), kText_login, tabs);
    loginTab->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    loginTab->setButtonContentsMargins(3, 0, 3, 1);
    loginTab->setChecked(true);
    quickJoinTab = tabButton(QStringLiteral("btn_tab_quick_atttend"), kText_quick_join_p, tabs);
    quickJoinTab->setButtonContentsMargins(0, 0, 0, 1);
    loginTab->installEventFilter(q);
    quickJoinTab->installEventFilter(q);
    tabLayout->addWidget(loginTab);
    tabLayout->addSpacing(25);
    tabLayout->addWidget(quickJoinTab);
    tabLayout->addStretch();
    auto *group = new QButtonGroup(q);
    group->setExclusive(true);
    group->addButton(loginTab);
    group->addButton(quickJoinTab);
    // Uses clicked rather than toggled: onPageStackChanged() checks the tabs with setChecked(),
    // which does not emit clicked, so a page change neither starts another one nor counts as a tab
    // click.
    QObject::connect(loginTab, &QAbstractButton::clicked, q, [this]() { onLoginTabClicked(); });
    QObject::connect(quickJoinTab, &QAbstractButton::clicked, q, [this]() { onQuickJoinTabClicked(); });

    auto *pageHeader = new QWidget(right);
    pageHeader->setObjectName(QStringLiteral("container_header_page"));
    auto *pageHeaderLayout = new QHBoxLayout(pageHeader);
    pageHeaderLayout->setSpacing(0);
    pageHeaderLayout->setContentsMargins(0, 0, 0, 0);
    backButton = new KivoToolButton(kKivoIconEntryPageBack, pageHeader);
    backButton->setFixedWidth(18);
    backButton->setAttribute(Qt::WA_TranslucentBackground);
    backButton->setObjectName(QStringLiteral("btn_page_back"));
    backButton->setCursor(Qt::PointingHandCursor);
    backButton->setIconAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    titleButton = new KivoToolButton(QString(), pageHeader);
    titleButton->setObjectName(QStringLiteral("btn_page_title"));
    titleButton->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleButton->setCursor(Qt::PointingHandCursor);
    titleButton->setButtonContentsMargins(0, 0, 0, 1);
    miscButton = new KivoToolButton(QString(), pageHeader);
    miscButton->setObjectName(QStringLiteral("btn_page_misc"));
    miscButton->setCursor(Qt::PointingHandCursor);
    miscButton->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stays hidden until setMiscButtonVisible(true); a text request from a page sets the text but
    // does not show the button.
    miscButton->hide();
    // The header is as wide as the pages: the title is shown whole, and a misc link that is too
    // long for what the title leaves is elided with its whole text as tool tip.
    titleButton->setElidedTextToolTip(true);
    miscButton->setMinimumWidth(1);
    // room for the last letter's edge, which may reach past its advance
    miscButton->setButtonContentsMargins(0, 0, 3, 0);
    miscButton->setElidedTextToolTip(true);
    QObject::connect(miscButton, &QAbstractButton::clicked, q, &KivoHomeEntryWindow::pageMiscClicked);
    pageHeaderLayout->addWidget(backButton);
    pageHeaderLayout->addSpacing(4);
    pageHeaderLayout->addWidget(titleButton);
    pageHeaderLayout->addStretch();
    // never run into the title where both are long
    pageHeaderLayout->addSpacing(8);
    pageHeaderLayout->addWidget(miscButton);

    header = new QWidget(right);
    header->setFixedSize(kPageWidth, kHeaderHeight);
    headerStack = new QStackedLayout(header);
    // The order counts: onPageStackChanged() picks the tabs as index 0 and the back header as
    // index 1.
    headerStack->addWidget(tabs);
    headerStack->addWidget(pageHeader);
    headerStack->setCurrentIndex(0);

    pageContainer = new QWidget(right);
    pageContainer->setFixedWidth(kPageWidth);
    pageStack = new QStackedLayout(pageContainer);
    // Connected before the first page is added, because adding to an empty stack makes that page
    // current and emits currentChanged at once.
    QObject::connect(pageStack, &QStackedLayout::currentChanged, q, [this](int index) { onPageStackChanged(index); });

    auto *layout = new QVBoxLayout(right);
    layout->setSpacing(0);
    // Side margins of 60 leave 410 - 120 = 290, the width of the header and the pages.
    layout->setContentsMargins(60, 30, 60, 30);
    layout->addWidget(header);
    layout->addSpacing(38);
    layout->addWidget(pageContainer);
    return right;
}

// Searches the values, as the map is keyed by index. A type registered twice gives the entry met
// last; an unknown type gives -1, which setCurrentIndex() refuses.
int KivoHomeEntryWindowPrivate::indexOfPageType(int type) const
{
    int found = -1;
    for (auto it = indexToType.constBegin(); it != indexToType.constEnd(); ++it) {
        if (it.value() == type)
            found = it.key();
    }
    return found;
}

// An index without an entry, such as the -1 of an empty stack, gives 0, the same as a page
// registered under type 0.
int KivoHomeEntryWindowPrivate::typeOfIndex(int index) const
{
    return indexToType.value(index, 0);
}

QString KivoHomeEntryWindowPrivate::titleOfIndex(int index) const
{
    return indexToTitle.value(index);
}

// Both early returns leave the current page and the remembered index untouched. Asking for the
// page already shown still runs onDeactivated() and onActivated() and emits pageChanged with the
// same type twice, though the stack itself then signals nothing.
void KivoHomeEntryWindowPrivate::setCurrentIndex(int index)
{
    if (index < 0 || index >= pageStack->count()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no page at index:%d", index);
        return;
    }
    if (reservedPages.contains(index) && !buildReservedPage(index)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] page at index:%d could not be built", index);
        return;
    }
    // Pages of these types do not become the login tab's return target. A type that is not
    // registered gives -1 and matches no valid index. Example: after a remembered page at index 1
    // the page of type 8 is shown; the property stays at 1.
    static const int notRemembered[] = {8, 9, 10, 11, 6, 7};
    bool remember = true;
    for (int type : notRemembered) {
        if (indexOfPageType(type) == index)
            remember = false;
    }
    if (remember)
        quickJoinTab->setProperty(kPreviousLoginPage, index);

    if (auto *leaving = qobject_cast<IKivoHomePage *>(pageStack->currentWidget()))
        leaving->onDeactivated();
    const int previousIndex = pageStack->currentIndex();
    // onPageStackChanged() runs inside this call, so tabs and header are already updated when the
    // new page is activated.
    pageStack->setCurrentIndex(index);
    if (auto *page = qobject_cast<IKivoHomePage *>(pageStack->currentWidget())) {
        // Line edits are enabled before onActivated(), so a page can still disable some of them
        // there.
        const QList<KivoLineEdit *> edits = page->findChildren<KivoLineEdit *>();
        for (KivoLineEdit *edit : edits)
            edit->setEnabled(true);
        page->onActivated();
    }
    emit q->pageChanged(typeOfIndex(previousIndex), typeOfIndex(index));
    // Comes after onActivated(), so the registered title replaces one the page asks for during
    // that call.
    titleButton->setText(titleOfIndex(index));
    enableSettingsButton(index == indexOfPageType(kTypeQuickJoin));
}

bool KivoHomeEntryWindowPrivate::buildReservedPage(int index)
{
    const auto reserved = reservedPages.find(index);
    if (reserved == reservedPages.end())
        return false;
    // The function is copied because erasing ends the iterator. Erasing before the call keeps a
    // builder that asks for its own page from starting itself again; when no page comes back the
    // entry is restored, so a later request tries anew.
    const std::function<QWidget *()> buildPage = reserved.value();
    reservedPages.erase(reserved);
    QWidget *page = buildPage ? buildPage() : nullptr;
    if (!page) {
        reservedPages.insert(index, buildPage);
        return false;
    }
    // Inserting before the stand-in and taking the stand-in out leaves the current index as it
    // was, so no page change is signalled.
    QWidget *standIn = pageStack->widget(index);
    pageStack->insertWidget(index, page);
    pageStack->removeWidget(standIn);
    delete standIn;
    watchPage(page);
    return true;
}

// Lets a page change the shared header texts; a widget that is not an IKivoHomePage is left
// unconnected.
void KivoHomeEntryWindowPrivate::watchPage(QWidget *page)
{
    auto *homePage = qobject_cast<IKivoHomePage *>(page);
    if (!homePage)
        return;
    KivoToolButton *title = titleButton;
    KivoToolButton *misc = miscButton;
    QObject::connect(homePage, &IKivoHomePage::pageTitleChangeRequest, title, &KivoToolButton::setText);
    QObject::connect(homePage, &IKivoHomePage::pageMiscTextChangeRequest, misc, [misc](const QString &text) {
        misc->setText(text);
        if (text.isEmpty())
            misc->hide();
    });
}

void KivoHomeEntryWindowPrivate::enableSettingsButton(bool enabled)
{
    if (auto *settings = titleBar->findChild<KivoToolButton *>(QStringLiteral("btn_settings")))
        settings->setVisible(enabled);
    KIVO_LOG(kModule, "[%s][%s] enabled: %s", enabled ? "true" : "false");
}

// Works on the stack index itself, not on the type: 0 and 1 show the tabs with login checked, 10
// shows them with quick join checked, and other indices show the back header. Pages must therefore
// be registered in an order that puts quick join at index 10.
void KivoHomeEntryWindowPrivate::onPageStackChanged(int index)
{
    const bool signIn = index == 0 || index == 1;
    if (signIn)
        loginTab->setChecked(true);
    if (index == kTypeQuickJoin)
        quickJoinTab->setChecked(true);
    headerStack->setCurrentIndex(signIn || index == kTypeQuickJoin ? 0 : 1);
}

void KivoHomeEntryWindowPrivate::onLoginTabClicked()
{
    // The sign-in page shown before the quick-join tab took over (index 0 when none was).
    bool ok = false;
    const int index = quickJoinTab->property(kPreviousLoginPage).toInt(&ok);
    setCurrentIndex(ok ? index : 0);
    trackTabClick(QStringLiteral("click_login_button"));
}

void KivoHomeEntryWindowPrivate::onQuickJoinTabClicked()
{
    const int current = pageStack->currentIndex();
    if (current == kTypeQuickJoin)
        return;
    // Stored before the switch, while the page to return to is still current. setCurrentIndex()
    // does not overwrite it, as the quick-join type is on its list.
    quickJoinTab->setProperty(kPreviousLoginPage, current);
    setCurrentIndex(indexOfPageType(kTypeQuickJoin));
    trackTabClick(QStringLiteral("click_quick_join_button"));
}

KivoHomeEntryWindow::KivoHomeEntryWindow(QWidget *parent)
    : QWidget(parent)
    , d(new KivoHomeEntryWindowPrivate(this))
{
    setObjectName(QStringLiteral("home_entry_window"));
    d->build();
}

KivoHomeEntryWindow::~KivoHomeEntryWindow()
{
    delete d;
}

QWidget *KivoHomeEntryWindow::pageHost() const
{
    return d->pageContainer;
}

// On an empty stack addWidget() makes the page current, and onPageStackChanged() runs before the
// maps are filled; that handler uses the index alone. The page's onActivated() is not called here.
void KivoHomeEntryWindow::addPage(int type, QWidget *page, const QString &title)
{
    if (!page)
        return;
    const int index = d->pageStack->addWidget(page);
    d->indexToType.insert(index, type);
    d->indexToTitle.insert(index, title);
    d->watchPage(page);
}

void KivoHomeEntryWindow::reservePage(int type, const std::function<QWidget *()> &build, const QString &title)
{
    // The first page becomes current at once, so it is built at once.
    if (d->pageStack->count() == 0) {
        addPage(type, build ? build() : nullptr, title);
        return;
    }
    const int index = d->pageStack->addWidget(new QWidget(d->pageContainer));
    d->indexToType.insert(index, type);
    d->indexToTitle.insert(index, title);
    d->reservedPages.insert(index, build);
}

QWidget *KivoHomeEntryWindow::page(int type)
{
    const int index = d->indexOfPageType(type);
    if (index < 0)
        return nullptr;
    // The result is ignored, since false also means that the page was built already. Whether the
    // index is still reserved tells the two apart: null comes back for an unknown type or a failed
    // build. The page is built but not shown.
    d->buildReservedPage(index);
    return d->reservedPages.contains(index) ? nullptr : d->pageStack->widget(index);
}

// Asks without building, unlike page(); an unknown type counts as not built.
bool KivoHomeEntryWindow::isPageBuilt(int type) const
{
    const int index = d->indexOfPageType(type);
    return index >= 0 && !d->reservedPages.contains(index);
}

void KivoHomeEntryWindow::switchPage(int type)
{
    const int index = d->indexOfPageType(type);
    if (index < 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no page of type:%d", type);
        return;
    }
    d->setCurrentIndex(index);
}

IKivoHomePage *KivoHomeEntryWindow::currentPage() const
{
    return qobject_cast<IKivoHomePage *>(d->pageStack->currentWidget());
}

int KivoHomeEntryWindow::currentPageType() const
{
    return d->typeOfIndex(d->pageStack->currentIndex());
}

// Arrow and title carry the same action, so a click on either triggers it; a repeated call with
// the action in place changes nothing.
void KivoHomeEntryWindow::attachBackAction(QAction *action)
{
    if (d->backButton->defaultAction() == action)
        return;
    d->backButton->attachAction(action);
    if (d->titleButton->defaultAction() != action)
        d->titleButton->attachAction(action);
}

void KivoHomeEntryWindow::setMiscButtonVisible(bool visible)
{
    d->miscButton->setVisible(visible);
}

bool KivoHomeEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The checked tab is underlined under its text before it paints itself.
    if (event->type() == QEvent::Paint && (watched == d->loginTab || watched == d->quickJoinTab)) {
        auto *tab = static_cast<KivoToolButton *>(watched);
        if (tab->isChecked()) {
            // This painter must end before the tab paints itself, as a widget takes one active
            // painter at a time; the end of the block sees to that.
            QPainter painter(tab);
            QPen pen = painter.pen();
            pen.setWidth(2);
            pen.setColor(QColor(QStringLiteral("#2953FF")));
            painter.setPen(pen);
            const int textWidth = QFontMetrics(tab->font()).horizontalAdvance(tab->text());
            // The line is as wide as the text and centred: a 54-pixel tab with a 48-pixel text
            // gives a line from x = 3 to 51. At a height of 36, y is 35.
            const int x = (tab->width() - textWidth) / 2;
            const int y = tab->height() - 1;
            painter.drawLine(x, y, x + textWidth, y);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KivoHomeEntryWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A QWidget subclass with its own paintEvent() shows a style sheet's background only if it
    // draws PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    // Footer under the advert panel: product name and version between fading lines.
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    const QString product = misc ? misc->productDisplayName() : QString();
    const QString version = QStringLiteral("v ") + (misc ? misc->appVersion() : QString());
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int w1 = metrics.horizontalAdvance(product);
    const int w2 = metrics.horizontalAdvance(version);
    // Lines, gaps and texts take 241 + w1 + w2 pixels, so half of what is left of 410 centres them
    // in the advert panel. With w1 = 60 and w2 = 49, x0 is 30, the product starts at 142, the
    // separator stands at 210, the version starts at 219 and the second line runs from 280 to 380,
    // leaving 30 on each side. Texts wider than 169 together make x0 negative.
    const int x0 = (169 - w1 - w2) / 2;

    QLinearGradient fadeIn(QPointF(x0, 542), QPointF(x0 + 100, 542));
    fadeIn.setColorAt(0, QColor(QStringLiteral("#FFF")));
    fadeIn.setColorAt(1, QColor(QStringLiteral("#CCC")));
    const QPen fadeInPen(QBrush(fadeIn), 1);
    painter.setPen(fadeInPen);
    painter.drawLine(x0, 542, x0 + 100, 542);

    const QColor textColor(QStringLiteral("#999999"));
    painter.setPen(textColor);
    painter.drawText(QRect(x0 + 112, 534, w1, 16), Qt::AlignCenter, product);

    // The gradient pen is used again to the right of its end point, where Qt goes on with the last
    // colour, so the separator is plain #CCC.
    painter.setPen(fadeInPen);
    painter.drawLine(x0 + w1 + 120, 537, x0 + w1 + 120, 547);

    painter.setPen(textColor);
    painter.drawText(QRect(x0 + w1 + 129, 534, w2, 16), Qt::AlignCenter, version);

    const int d2 = x0 + w1 + w2 + 141;
    QLinearGradient fadeOut(QPointF(d2, 523), QPointF(d2 + 100, 542));
    fadeOut.setColorAt(0, QColor(QStringLiteral("#CCC")));
    fadeOut.setColorAt(1, QColor(QStringLiteral("#FFF")));
    painter.setPen(QPen(QBrush(fadeOut), 1));
    painter.drawLine(d2, 542, d2 + 100, 542);

    painter.setPen(QColor(QStringLiteral("#E7E9EC")));
    // Divides the panels at x = 410, from the logo's top edge at 52 + 30 = 82 down to 550.
    painter.drawLine(410, 82, 410, 550);
}
