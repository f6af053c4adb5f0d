/*
 * Builds the widgets of the signed-in home window and keeps the shown parts in step with the data.
 * The build methods create the title bar, the pages and the floating button, while the two pop-up
 * menus are made on first request and found again by object name. Clicks leave as signals of the
 * window or go to actions attached by name, so the build of a part must come before the attaching.
 * After a model changes, the apply...Rule methods read its row count and choose between the table
 * and the empty view.
 */
#include "home/kivoconferencehomewindowprivate.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "home/kivocalendarwidget.h"
#include "home/kivocalendarwindow.h"
#include "home/kivoconferencecalendarhint.h"
#include "home/kivoconferencepasswordwindow.h"
#include "home/kivoconferencescheduletable.h"
#include "home/kivohomeclock.h"
#include "home/kivoweekcalendar.h"
#include "home/kivoweekcalendardelegate.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "services/kivopastedmeetingnumber.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegExpValidator>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
// Placeholders: %1 is the colour of the plain text, %2 that of the link, %3 the plain text, %4 the
// link target and %5 the link text. buildEmptySchedule fills them, and the target it passes is the
// string onArrangeLink compares with.
const QString kEmptyTipTemplate = QStringLiteral(
    "<html><head/><body><p><span style = \"color:%1;\">%3</span><a href = \"%4\"><span style = \"text-decoration: "
    "none; cursor: pointer; color:%2;\">%5</span></a></p></body></html>");
// %1 takes the object name of the label. The id selector keeps the gradient to that label, so the
// label must have its name before the style is set.
const QString kAvatarStyle = QStringLiteral(
    "#%1 { background:qlineargradient(spread:pad, x1:0, y1:1, x2:1, y2:0, stop:0 #2953ff, stop:1 #427cfd); border: none; }");
// The window buttons of the title bar: the size of their icons.
constexpr int kTitleIconSize = 18;
// The height with the tip is 36 px less (358 - 322), which is the height of the inner strip made
// in buildBindTip.
constexpr int kScheduleWidth = 788;
constexpr int kScheduleHeight = 358;
constexpr int kScheduleHeightWithTip = 322;
// The day page swaps heights, not widgets: the full table is 493 px high, and when only its header
// row is left it shrinks to 40 px and the empty view takes the other 453 px. Change one of these
// numbers and the 453 in applyDayRule has to follow.
constexpr int kDayTableWidth = 820;
constexpr int kDayTableHeight = 493;
constexpr int kDayHeaderOnlyHeight = 40;

QPixmap icon(const QString &name)
{
    return KivoThemer::instance()->truncateIcon(name, QIcon::Normal);
}

// Style sheet rules that test a dynamic property are not evaluated again when the property
// changes. Taking the style off and putting it back forces that, so call this after each
// setProperty that a rule depends on.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void track(const QString &event, const QString &key, const QString &value)
{
    // Without an analytics object the event is dropped, so callers need no check of their own.
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(event, key, value);
}

// Measured with the font the widget has at the time of the call. The fixed sizes derived from it
// are not recomputed if the font or the text changes later.
int textWidth(const QWidget *widget, const QString &text)
{
    return widget->fontMetrics().horizontalAdvance(text);
}

// Used for the today, day and week tables alike, so that they get the same 5 px floating scroll
// bar. The name passed in is the one the apply...Rule methods search for.
KivoConferenceScheduleTable *newScheduleTable(const QString &name, QWidget *parent)
{
    auto *table = new KivoConferenceScheduleTable(parent);
    table->setObjectName(name);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, table, QStringLiteral("floatscrollbar"));
    bar->setFixedWidth(5);
    return table;
}

} // namespace

QSize KivoConferenceHomeWindowPrivate::logicalSize(const QPixmap &pixmap)
{
    // A pixmap's width and height are in device pixels, while layout and painting use logical
    // ones: 24 px at a ratio of 2 gives 12. A ratio that is not positive counts as 1, which avoids
    // dividing by zero.
    const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
}

// Stores its two arguments and creates no widgets; the build methods do that, and until they have
// run the lookups by name have nothing to find.
KivoConferenceHomeWindowPrivate::KivoConferenceHomeWindowPrivate(KivoConferenceHomeWindow *owner, bool accountEntry)
    : window(owner)
    , accountEntryEnabled(accountEntry)
{
}

void KivoConferenceHomeWindowPrivate::attachTo(const QString &name, QAction *action)
{
    // A name that is not found is passed over silently. The entries of the account menu exist only
    // after accountMenu() has run, so an action meant for one of them has to be attached after
    // that.
    if (auto *button = find<KivoToolButton>(name))
        button->attachAction(action, nullptr);
}

QWidget *KivoConferenceHomeWindowPrivate::visiblePrompt() const
{
    // Gives null both when there is no prompt and when there is one that is hidden, so a caller
    // can use a non-null result without asking again.
    QWidget *prompt = passwordPrompt.data();
    return prompt && prompt->isVisible() ? prompt : nullptr;
}

// Title bar --------------------------------------------------------------------------------

void KivoConferenceHomeWindowPrivate::buildTitleBar()
{
    // Without a settings model this is false, and the wider sizes for longer texts are used.
    const bool chinese = kivoSettingsModel() && kivoSettingsModel()->isLanguageChinese();
    // The grandparent of the window, or null when the window has no parent or its parent has none.
    // The title bar and the move helpers below receive it as it is, null included.
    QWidget *preMeeting = window->parentWidget() ? window->parentWidget()->parentWidget() : nullptr;

    titleContainer = new QWidget(window);
    titleContainer->setObjectName(QStringLiteral("title_container"));
    titleContainer->installEventFilter(window);
    titleBackground = icon(kKivoIconHomeScheduleTitlebar);

    auto *titleBar = new KivoTitleBar(titleContainer, preMeeting, false);
    titleBar->setObjectName(QStringLiteral("schedule_title"));
    // 18 + 10 + 18 = 46: two icons of kTitleIconSize and the spacing set below. Changing the icon
    // size or the spacing means changing this width too.
    titleBar->setFixedSize(46, 52);
    titleBar->setCloseAction(1);
    titleBar->setMoveable(true);
    titleBar->setButtonsVisible(true, false, true);
    if (QHBoxLayout *buttons = titleBar->containerLayout()) {
        buttons->setSpacing(10);
        buttons->setContentsMargins(0, 1, 0, 0);
    }
    // The bar is as wide as its two icons and the gap between them: the container, which holds
    // the window buttons, takes the whole bar, and the buttons the size of their icons.
    if (QLayout *own = titleBar->layout())
        own->setContentsMargins(0, 0, 0, 0);
    if (KivoToolButton *minimise = titleBar->getButton(KivoTitleBar::MinimizeButton)) {
        minimise->setIconName(kKivoIconHomeScheduleMinimum);
        minimise->setFixedSize(kTitleIconSize, kTitleIconSize);
    }
    if (KivoToolButton *close = titleBar->getButton(KivoTitleBar::CloseButton)) {
        close->setIconName(kKivoIconHomeScheduleClose);
        close->setFixedSize(kTitleIconSize, kTitleIconSize);
    }

    auto *logo = new QLabel(titleContainer);
    logo->setObjectName(QStringLiteral("lable_logo"));
    logo->setPixmap(icon(kKivoIconHomeScheduleLogo));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedSize(82, 18);
    new KivoMovableAbility(logo, preMeeting);

    auto *central = new QWidget(titleContainer);
    central->setObjectName(QStringLiteral("central_container"));
    // Room for the two tabs and the 12 px between them: 80 + 12 + 80 = 172 of 180, or 80 + 12 + 95
    // = 187 of 200. The container is not added to the row layout at the end of this method, so
    // that layout neither places nor resizes it.
    central->setFixedSize(chinese ? 180 : 200, 52);
    new KivoMovableAbility(central, preMeeting);
    auto *tabs = new QHBoxLayout(central);
    tabs->setSpacing(12);
    tabs->setContentsMargins(0, 0, 0, 0);
    auto *home = new KivoToolButton(QString(), central);
    home->setObjectName(QStringLiteral("btn_home_page"));
    home->setFixedSize(80, 52);
    new KivoMovableAbility(home, preMeeting);
    auto *conference = new KivoToolButton(QString(), central);
    conference->setObjectName(QStringLiteral("btn_conference_page"));
    conference->setFixedSize(chinese ? 80 : 95, 52);
    conference->setButtonContentsMargins(4, 0, 0, 0);
    conference->enableMenu(true);
    conference->enableMenuArrow(true);
    conference->setMenuArrowAlignment(Qt::AlignRight);
    conference->setMenuArrowIcon(kKivoIconHomeConferenceMenuDown);
    conference->setMenuArrowSpacing(chinese ? 4 : 2);
    conference->keepTextPosByMenu(true);
    // Only the arrow opens the menu here; a click on the tab itself is not connected. On the
    // account button further down both signals lead to the menu.
    QObject::connect(conference, &KivoToolButton::menuArrowClicked, window,
                     &KivoConferenceHomeWindow::onConferencePageMenuClicked);
    // Kept in a member, unlike the helpers for the logo and the home tab, so it can still be
    // reached after the build. The same holds for accountButtonMover.
    conferenceTabMover = new KivoMovableAbility(conference, preMeeting);
    // The painter function is stored in the button and may be called at any repaint. It therefore
    // holds a guarded pointer to the window and does nothing once the window is gone.
    QPointer<KivoConferenceHomeWindow> guard(window);
    for (KivoToolButton *tab : {home, conference}) {
        tab->registerPainterFunc(window, [guard](QPainter *painter, const QSize &, QIcon::Mode mode) {
            if (!guard || mode != QIcon::Selected)
                return;
            const bool week = guard->currentStackedIndex() == KivoConferenceHomeWindow::WeekPage;
            // A triangle on the bottom edge of the selected tab, 16 px wide and 4 px high, with
            // its tip at x = 40, the middle of an 80 px tab. It is white on the week page and
            // light grey on the other two. The page is read at paint time, so the tab needs a
            // repaint when the page changes.
            QPainterPath notch;
            notch.moveTo(40, 48);
            notch.lineTo(32, 52);
            notch.lineTo(48, 52);
            notch.closeSubpath();
            painter->fillPath(notch, QColor(week ? QStringLiteral("#FFFFFF") : QStringLiteral("#F5F6F8")));
        });
        tabs->addWidget(tab);
    }

    auto *account = new QWidget(titleContainer);
    account->setObjectName(QStringLiteral("account_container"));
    auto *accountLayout = new QHBoxLayout(account);
    accountLayout->setSpacing(0);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    auto *avatar = new QLabel(account);
    avatar->setObjectName(QStringLiteral("label_account_name"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(26, 26);
    avatar->setStyleSheet(kAvatarStyle.arg(avatar->objectName()));
    avatar->installEventFilter(window);
    auto *redHint = new QLabel(account);
    redHint->setObjectName(QStringLiteral("label_account_name_red_hint"));
    redHint->setFixedSize(8, 8);
    // The dot is not in the layout, so it takes no space and showing it moves nothing. At x = 21
    // it overlaps the upper right corner of the 26 px avatar, and it is painted on top because it
    // was created later.
    redHint->move(21, 10);
    redHint->hide();
    auto *misc = new KivoToolButton(QString(), account);
    misc->setObjectName(QStringLiteral("btn_account_misc"));
    misc->setFixedHeight(52);
    misc->setMaximumWidth(76);
    misc->enableMenu(true);
    misc->enableMenuArrow(true);
    misc->setMenuArrowAlignment(Qt::AlignRight);
    misc->setMenuArrowIcon(kKivoIconAccountMiscMenuDown);
    // The name starts at the button's left edge and the arrow follows it inside the button's
    // 16 px beyond the name (an arrow 11 px further on would lie outside the button).
    misc->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    misc->setMenuArrowOffset(QSize(0, 3));
    // The button and its arrow emit different signals. Both go to the same slot, so a click on the
    // name opens the menu as well.
    QObject::connect(misc, &QAbstractButton::clicked, window, &KivoConferenceHomeWindow::onAccountMiscMenuClicked);
    QObject::connect(misc, &KivoToolButton::menuArrowClicked, window,
                     &KivoConferenceHomeWindow::onAccountMiscMenuClicked);
    accountButtonMover = new KivoMovableAbility(misc, preMeeting);
    auto *line = new QFrame(account);
    line->setObjectName(QStringLiteral("account_line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(1, 20);
    accountLayout->addWidget(avatar);
    accountLayout->addSpacing(6);
    accountLayout->addWidget(misc);
    accountLayout->addSpacing(10);
    accountLayout->addWidget(line);

    auto *refresh = new KivoToolButton(kKivoIconConferenceRefresh, titleContainer);
    refresh->setObjectName(QStringLiteral("btn_refresh_conference"));
    refresh->setFixedSize(18, 52);

    // The stretch after the logo pushes the account area, the refresh button and the window
    // buttons to the right edge. The account area may change width with the name without moving
    // the buttons to its right.
    auto *row = new QHBoxLayout(titleContainer);
    row->setSpacing(0);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(logo);
    row->addStretch();
    row->addWidget(account);
    row->addSpacing(12);
    row->addWidget(refresh);
    row->addSpacing(10);
    row->addWidget(titleBar);
}

void KivoConferenceHomeWindowPrivate::buildFloatingArrange()
{
    floatingArrange = new KivoToolButton(QString(), window);
    floatingArrange->setObjectName(QStringLiteral("btn_arrange"));
    floatingArrange->setWindowFlags(floatingArrange->windowFlags() | Qt::WindowStaysOnTopHint);
    floatingArrange->setFixedSize(46, 46);
    floatingArrange->setCursor(Qt::PointingHandCursor);
    floatingArrange->hide();
    // This handler only reports the click; it does not emit requestArrangeConference as the
    // arrange button of the home page does. The direct connection runs it inside the click, ahead
    // of handlers connected later.
    QObject::connect(
        floatingArrange, &QAbstractButton::clicked, window,
        []() { track(QStringLiteral("Schedule"), QStringLiteral("current_page"), QStringLiteral("meeting_page")); },
        Qt::DirectConnection);
    // The button sits in no layout, so it needs a first position here and a new one after each
    // change of the window's size.
    placeFloatingArrange();
}

void KivoConferenceHomeWindowPrivate::placeFloatingArrange()
{
    // May be called before the button is built, for instance by a resize, and then does nothing.
    if (!floatingArrange)
        return;
    // Keeps 20 px free to the right and below. In a window 820 px wide the 46 px button lands at x
    // = 820 - (46 + 20) = 754.
    floatingArrange->move(window->width() - (floatingArrange->width() + 20),
                          window->height() - (floatingArrange->height() + 20));
}

// Menus ------------------------------------------------------------------------------------

QFrame *KivoConferenceHomeWindowPrivate::popupFrame(const QString &name, const QString &innerName, const QSize &size,
                                                    QWidget **inner)
{
    // The shadow lies around the content: the frame is the content and the shadow's margins.
    const int r = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    // The size passed in is that of the content, and the frame grows by the shadow on both sides:
    // with r = 8, a 190 x 181 menu gets a frame of 206 x 197. The window owns the frame; the
    // caller fills the widget returned through inner, which the frame owns.
    auto *frame = new QFrame(window);
    frame->setObjectName(name);
    // As a popup the frame closes when the user clicks outside it. The system's drop shadow is
    // switched off because the shadow effect below draws one.
    frame->setWindowFlags(frame->windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    frame->setFixedSize(size + QSize(2 * r, 2 * r));
    // The window sees the frame's events first and can react when the popup is shown or closed.
    frame->installEventFilter(window);
    *inner = new QWidget(frame);
    (*inner)->setObjectName(innerName);
    (*inner)->setFixedSize(size);
    // With a radius of 0 there are no margins to see through, and the frame stays opaque.
    if (r > 0) {
        // the margins show the desktop under the shadow, not the frame's ground
        frame->setAttribute(Qt::WA_TranslucentBackground);
        (*inner)->setAttribute(Qt::WA_TranslucentBackground);
    }
    auto *layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(r, r, r, r);
    layout->addWidget(*inner);
    new KivoWindowShadowEffect(frame, r, false, false);
    return frame;
}

KivoToolButton *KivoConferenceHomeWindowPrivate::menuEntry(const QString &name, QWidget *parent)
{
    // 260 px is the full width of the account menu, so the whole row reacts to the mouse. The left
    // margin of 20 lines the text up with the menu's header, and the red dot of the settings entry
    // counts on that margin.
    auto *entry = new KivoToolButton(QString(), parent);
    entry->setObjectName(name);
    entry->setFixedSize(260, 36);
    entry->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    entry->setButtonContentsMargins(20, 0, 0, 0);
    entry->setToolTip(QString());
    return entry;
}

QFrame *KivoConferenceHomeWindowPrivate::accountMenu()
{
    // The object name also serves as the mark that the menu exists: later calls find the frame by
    // it and return it. Renaming the frame elsewhere would make the next call build a second menu.
    const QString name = QStringLiteral("menu_account_misc");
    if (auto *existing = find<QFrame>(name))
        return existing;
    QWidget *inner = nullptr;
    // The account entry adds one row of 36 px, hence 238 + 36 = 274.
    QFrame *frame = popupFrame(name, QStringLiteral("container_account_misc_menu"),
                               QSize(260, accountEntryEnabled ? 274 : 238), &inner);
    auto *layout = new QVBoxLayout(inner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    // Of the 260 px, the margins take 40, the avatar 42 and the name block 166. The 12 px left
    // over go to the stretch between avatar and name.
    header->setContentsMargins(20, 20, 20, 20);
    auto *avatar = new QLabel(inner);
    avatar->setObjectName(QStringLiteral("menu_account_icon"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(42, 42);
    avatar->setStyleSheet(kAvatarStyle.arg(avatar->objectName()));
    auto *block = new QWidget(inner);
    block->setObjectName(QStringLiteral("container_menu_account_display"));
    block->setFixedWidth(166);
    auto *blockLayout = new QVBoxLayout(block);
    blockLayout->setSpacing(0);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    auto *accountName = new QLabel(block);
    accountName->setObjectName(QStringLiteral("menu_account_name"));
    accountName->setFixedSize(166, 24);
    accountName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    blockLayout->addStretch();
    blockLayout->addWidget(accountName);
    blockLayout->addStretch();
    header->addWidget(avatar);
    header->addStretch();
    header->addWidget(block);
    layout->addLayout(header);

    // Makes a new widget per call, since one widget cannot stand at two places in a layout. 20 +
    // 220 + 20 fills the menu's 260 px. Both holders carry the same object name, so one style rule
    // fits both, but a search by name cannot tell them apart.
    auto separator = [inner]() {
        auto *holder = new QWidget(inner);
        holder->setObjectName(QStringLiteral("menu_account_line"));
        auto *row = new QHBoxLayout(holder);
        row->setSpacing(0);
        row->setContentsMargins(20, 0, 20, 0);
        auto *line = new QFrame(holder);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setFixedSize(220, 1);
        row->addWidget(line);
        return holder;
    };
    layout->addWidget(separator());
    layout->addSpacing(10);

    if (accountEntryEnabled) {
        // The row is itself a button, with a layout inside it that carries the text, the red dot
        // and the duration.
        KivoToolButton *entry = menuEntry(QStringLiteral("container_account_menu_self_account"), inner);
        auto *row = new QHBoxLayout(entry);
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 20, 0);
        auto *text = new KivoToolButton(QString(), entry);
        text->setObjectName(QStringLiteral("btn_account_account"));
        text->setText(kText_account_with_money);
        text->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setButtonContentsMargins(20, 0, 0, 0);
        // The text is a button too and would take the click for itself. Being transparent for the
        // mouse, it lets press and hover reach the row underneath.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setToolTip(QString());
        // The text plus its left margin of 20, so that the dot follows directly after the last
        // letter instead of at the far end of a stretched button.
        text->setFixedWidth(textWidth(text, text->text()) + 20);
        auto *hintHolder = new QWidget(entry);
        // The holder keeps its 8 px while the dot inside is hidden, so showing or hiding the dot
        // does not shift the row.
        hintHolder->setFixedSize(8, 36);
        auto *hintRow = new QHBoxLayout(hintHolder);
        hintRow->setSpacing(0);
        hintRow->setContentsMargins(0, 12, 0, 12);
        auto *hint = new QLabel(hintHolder);
        hint->setObjectName(QStringLiteral("label_account_account_red_hint"));
        hint->setFixedSize(8, 8);
        hint->setStyleSheet(QStringLiteral("background:red; border-radius: 4px; border: none; "));
        hint->hide();
        hintRow->addWidget(hint);
        auto *duration = new QLabel(entry);
        duration->setObjectName(QStringLiteral("label_account_duration_hint"));
        duration->setFixedHeight(36);
        row->addWidget(text);
        row->addWidget(hintHolder);
        row->addStretch();
        row->addWidget(duration);
        layout->addWidget(entry);
    }
    KivoToolButton *center = menuEntry(QStringLiteral("btn_personal_center"), inner);
    center->setText(kText_user_center);
    layout->addWidget(center);
    KivoToolButton *settings = menuEntry(QStringLiteral("btn_account_settings"), inner);
    QPointer<KivoConferenceHomeWindow> guard(window);
    settings->registerPainterFunc(window, [guard, settings](QPainter *painter, const QSize &, QIcon::Mode) {
        if (!guard)
            return;
        // Read at each paint, so an action set after the menu was built is used too. The local
        // shared pointer keeps the action alive while this function runs.
        const QSharedPointer<QAction> dot = guard->d->upgradeRedDotAction;
        if (!dot || !dot->isChecked())
            return;
        // The painter belongs to the button's own drawing; save and restore keep pen, brush and
        // smoothing from leaking into whatever is drawn next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(QStringLiteral("#ff4c4e")));
        painter->setBrush(QColor(QStringLiteral("#ff4c4e")));
        // 30 is the entry's left margin of 20 and a gap of 10. A text 60 px wide puts the centre
        // at x = 90, and half of the 36 px height puts it at y = 18. Both the font and the text
        // are read at paint time, so a changed label moves the dot along.
        const QPointF centre(QFontMetrics(settings->font()).horizontalAdvance(settings->text()) + 30,
                             settings->height() / 2.0);
        painter->drawEllipse(centre, 3, 3);
        painter->restore();
    });
    layout->addWidget(settings);
    layout->addSpacing(10);
    layout->addWidget(separator());
    layout->addSpacing(10);
    KivoToolButton *logout = menuEntry(QStringLiteral("btn_account_logout"), inner);
    logout->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(logout);
    layout->addSpacing(10);
    return frame;
}

QWidget *KivoConferenceHomeWindowPrivate::viewEntry(const QString &name, const QString &iconName, const QString &text,
                                                    QWidget *parent)
{
    // The button becomes "btn_" + name and the label "label_" + name. attachViewAction rebuilds
    // the two names in the same way, so the prefixes must stay equal in both places.
    auto *entry = new QWidget(parent);
    auto *layout = new QVBoxLayout(entry);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new KivoToolButton(iconName, entry);
    button->setObjectName(QStringLiteral("btn_") + name);
    button->setFixedSize(52, 52);
    auto *label = new QLabel(text, entry);
    label->setObjectName(QStringLiteral("label_") + name);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(button);
    layout->addSpacing(6);
    layout->addWidget(label);
    entry->adjustSize();

    // The label is a separate widget and does not follow the button's state by itself. It is
    // marked as soon as the mouse goes down, so that picture and text change together.
    QObject::connect(button, &QAbstractButton::pressed, label, [label]() {
        label->setProperty("checked", true);
        repolish(label);
    });
    // On release the label takes the button's real state. A press that ends by dragging off the
    // button therefore loses its mark again, unless the button was checked already.
    QObject::connect(button, &QAbstractButton::released, label, [label, button]() {
        label->setProperty("checked", button->isChecked());
        repolish(label);
    });
    QPointer<KivoConferenceHomeWindow> guard(window);
    button->registerPainterFunc(window, [guard](QPainter *painter, const QSize &, QIcon::Mode mode) {
        if (!guard || mode != QIcon::Selected)
            return;
        // A triangle with sides of 20 px in the lower right corner of the 52 px button, which is
        // the ground for the tick.
        QPainterPath corner;
        corner.moveTo(52, 32);
        corner.lineTo(32, 52);
        corner.lineTo(52, 52);
        corner.closeSubpath();
        painter->fillPath(corner, QColor(QStringLiteral("#2953FF")));
        const QPixmap check = guard->d->checkPixmap;
        // The logical size is needed because the target rectangle is in logical pixels. A pixmap
        // of 24 px at a ratio of 2 is drawn 12 px wide from x = 52 - 12 = 40; with its raw size it
        // would start at 28 and cover more than the corner.
        const QSize size = logicalSize(check);
        painter->drawPixmap(QRect(QPoint(52 - size.width(), 52 - size.height()), size), check);
    });
    return entry;
}

QFrame *KivoConferenceHomeWindowPrivate::conferenceMenu()
{
    // Built on the first call and found by name afterwards, as in accountMenu(). The view buttons
    // and the check box do not exist before that call.
    const QString name = QStringLiteral("menu_tabbutton_conference");
    if (auto *existing = find<QFrame>(name))
        return existing;
    QWidget *inner = nullptr;
    QFrame *frame = popupFrame(name, QStringLiteral("page_menu_container"), QSize(190, 181), &inner);
    auto *layout = new QVBoxLayout(inner);
    layout->setSpacing(0);
    layout->setContentsMargins(16, 0, 0, 0);
    auto groupLabel = [inner](const QString &text, int height) {
        auto *label = new QLabel(text, inner);
        label->setObjectName(QStringLiteral("label_group_name"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedHeight(height);
        return label;
    };
    layout->addSpacing(16);
    layout->addWidget(groupLabel(kText_filter_conference_view, 16));
    layout->addSpacing(8);
    auto *views = new QHBoxLayout;
    views->setSpacing(10);
    views->setContentsMargins(0, 0, 0, 0);
    views->addWidget(viewEntry(QStringLiteral("menu_day_view"), kKivoIconHomeScheduleDayView,
                               kText_filter_conference_view_daily, inner));
    views->addWidget(viewEntry(QStringLiteral("menu_week_view"), kKivoIconHomeScheduleWeekView,
                               kText_filter_conference_view_weekly, inner));
    views->addStretch();
    layout->addLayout(views);
    layout->addSpacing(16);
    layout->addWidget(groupLabel(kText_filter_conference_other, 17));
    layout->addSpacing(7);
    auto *all = new QCheckBox(kText_filter_conference_show_all, inner);
    all->setObjectName(QStringLiteral("check_display_all_conference"));
    all->setProperty("style_platform", QStringLiteral("win"));
    // stateChanged also fires when code changes the box, not only on a click. Setting it without
    // blocking its signals therefore emits the request and closes the menus as well; setting the
    // state it already has does neither.
    QObject::connect(all, &QCheckBox::stateChanged, window, [this](int state) {
        emit window->requestDisplayAllConference(state == Qt::Checked);
        window->hidePopupMenus();
    });
    layout->addWidget(all);
    layout->addStretch();
    return frame;
}

void KivoConferenceHomeWindowPrivate::attachViewAction(const QString &name, QAction *action)
{
    auto *button = find<KivoToolButton>(QStringLiteral("btn_") + name);
    auto *label = find<QLabel>(QStringLiteral("label_") + name);
    // Both widgets come from conferenceMenu(), so nothing is attached before that menu has been
    // built.
    if (!button || !label)
        return;
    // A null action is still handed to the button, but the label then keeps the mark it had.
    button->attachAction(action, nullptr);
    if (!action)
        return;
    // changed() is emitted for any property of the action, such as its text or enabled state. The
    // comparison avoids styling the label anew when the checked state is the same.
    QObject::connect(action, &QAction::changed, label, [label, action]() {
        if (label->property("checked").toBool() != action->isChecked()) {
            label->setProperty("checked", action->isChecked());
            repolish(label);
        }
    });
    // Attaching emits no change, so the label has to be given the action's present state once by
    // hand.
    label->setProperty("checked", action->isChecked());
    repolish(label);
}

// Home page --------------------------------------------------------------------------------

QWidget *KivoConferenceHomeWindowPrivate::buildEmptySchedule(QWidget *parent, int topSpacing, int middleSpacing)
{
    // The tip below the picture is a stack of two rows: 0 is the text with the link to arrange a
    // meeting, 1 the plain text. applyDayRule and applyWeekRule choose the row by date. The object
    // names repeat in each view built here, so a search for the tip has to start from its own
    // page.
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("container_empty_schedule"));
    auto *layout = new QVBoxLayout(view);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(0);
    pictureRow->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(view);
    picture->setPixmap(icon(kKivoIconHomeScheduleEmpty));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedSize(240, 180);
    pictureRow->addStretch();
    pictureRow->addWidget(picture);
    pictureRow->addStretch();

    auto *tip = new QWidget(view);
    tip->setObjectName(QStringLiteral("container_empty_schedule_tip"));
    auto *rows = new QStackedLayout(tip);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    // All five values go in with a single arg() call, which replaces them in one pass. Percent
    // signs inside the translated texts are thus not taken for placeholders, as they could be with
    // chained calls.
    const QString linked = kEmptyTipTemplate.arg(QStringLiteral("#999999"), QStringLiteral("#2953FF"),
                                                 QStringLiteral("%1, ").arg(kText_no_conference),
                                                 QStringLiteral("arrange"), kText_conference_emtpy);
    for (const QString &text : {linked, kText_no_conference}) {
        auto *row = new QWidget(tip);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setSpacing(0);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(row);
        label->setAlignment(Qt::AlignCenter);
        // Only the row with the link is rich text and has a click handler. The other is set to
        // plain text, so Qt does not try to detect markup in it.
        if (text == linked) {
            label->setTextFormat(Qt::RichText);
            QObject::connect(label, &QLabel::linkActivated, window,
                             [this](const QString &link) { onArrangeLink(link); });
        } else {
            label->setTextFormat(Qt::PlainText);
        }
        label->setText(text);
        // Both labels are held to one line of their font, so the tip keeps its height when the row
        // changes.
        label->setFixedHeight(label->fontMetrics().height());
        row->setFixedHeight(label->height());
        rowLayout->addStretch();
        rowLayout->addWidget(label);
        rowLayout->addStretch();
        rows->addWidget(row);
    }
    rows->setCurrentIndex(0);

    layout->addSpacing(topSpacing);
    layout->addLayout(pictureRow);
    layout->addSpacing(middleSpacing);
    layout->addWidget(tip);
    layout->addStretch();
    return view;
}

void KivoConferenceHomeWindowPrivate::onArrangeLink(const QString &link)
{
    // Other link targets are ignored. The string must match the one buildEmptySchedule puts into
    // the template.
    if (link != QLatin1String("arrange"))
        return;
    // Day and week page are reported alike; only the home page has a value of its own. The event
    // is sent before the signal, while the page it is read from is still the one that was clicked.
    track(QStringLiteral("Schedule"), QStringLiteral("current_page"),
          pages && pages->currentWidget() == homePage ? QStringLiteral("home_page_default")
                                                      : QStringLiteral("meeting_page_default"));
    emit window->requestArrangeConference();
}

void KivoConferenceHomeWindowPrivate::buildHomePage()
{
    homePage = new QWidget(window);
    homePage->setObjectName(QStringLiteral("home_page"));
    homePage->installEventFilter(window);
    auto *layout = new QVBoxLayout(homePage);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto *top = new QWidget(homePage);
    // 520 + 10 + 258 = 788: the two cards and the gap between them. With the page's margins of 16
    // on both sides this makes 820, the width of the day table.
    top->setFixedSize(788, 128);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 0, 0, 0);

    // Join card.
    auto *join = new QWidget(top);
    // The arrange card and the header of the week page have the same object name, so a single
    // style rule covers them. Do not use it to look up one of them.
    join->setObjectName(QStringLiteral("page_unit"));
    join->setFixedSize(520, 128);
    auto *joinLayout = new QVBoxLayout(join);
    joinLayout->setSpacing(0);
    joinLayout->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    auto *title = new KivoToolButton(kKivoIconHomePartAttend, join);
    title->setObjectName(QStringLiteral("btn_part_title"));
    title->setText(kText_quick_join_p);
    title->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setIconTextSpacing(4);
    title->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setIconVerticalOffset(2);
    // The 22 px beyond the text hold the icon and the 4 px gap after it.
    title->setFixedSize(textWidth(title, title->text()) + 22, 18);
    titleRow->addSpacing(14);
    titleRow->addWidget(title);
    titleRow->addStretch();

    auto *box = new KivoListViewEditor(kKivoIconQuickAttendListDown, join);
    box->setObjectName(QStringLiteral("list_conference_history"));
    box->setFixedSize(262, 30);
    if (KivoToolButton *drop = box->defaultButton())
        drop->setFixedSize(16, 16);
    box->setMaxPopupHeight(168);
    box->setPopupWidth(286);
    box->setRowHeight(37);
    box->setPopupMargins(0, 10, 0, 10);
    box->setPopupFlags(1);
    box->setExpandedIconName(kKivoIconQuickAttendListUp);
    // Takes the dashes out of an entry's text: "123-456-789" becomes "123456789".
    box->setItemTextConverter([](QString text) { return text.remove(QLatin1Char('-')); });
    // Column 4 removes an entry and must not be treated as choosing it. The number has to stay the
    // same as in the click handler below.
    box->setItemClickInterceptor([](const QModelIndex &index) { return index.column() == 4; });
    QLineEdit *edit = box->lineEdit();
    // The pattern comes from the class that also reads pasted text, so typing and pasting follow
    // one definition. The line edit is the validator's parent and deletes it.
    edit->setValidator(new QRegExpValidator(QRegExp(KivoPastedMeetingNumber::kPattern, Qt::CaseSensitive), edit));
    edit->setPlaceholderText(kText_input_conference_id_plz);
    // The limit also cuts text set from code, including a number taken from the clipboard.
    edit->setMaxLength(20);
    // Without the context menu there is no paste command that would go past the handling of Ctrl+V
    // in pasteIntoJoinBox.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // Opaque: the window's event filter paints the card's white behind the field first.
    edit->setAttribute(Qt::WA_OpaquePaintEvent);
    edit->installEventFilter(window);
    QObject::connect(box->tableView(), &QAbstractItemView::clicked, window, [this](const QModelIndex &index) {
        if (index.column() == 4)
            emit window->historyRemoveRequest(index);
    });
    auto *attend = new KivoToolButton(QString(), join);
    attend->setObjectName(QStringLiteral("btn_attend_history"));
    attend->setFixedSize(68, 30);
    attend->setButtonContentsMargins(6, 0, 6, 1);
    auto *joinRow = new QHBoxLayout;
    joinRow->addStretch();
    joinRow->addWidget(box);
    joinRow->addSpacing(10);
    joinRow->addWidget(attend);
    joinRow->addStretch();
    joinLayout->addSpacing(20);
    joinLayout->addLayout(titleRow);
    joinLayout->addSpacing(28);
    joinLayout->addLayout(joinRow);
    joinLayout->addStretch();

    // Arrange card.
    auto *arrangeCard = new QWidget(top);
    arrangeCard->setObjectName(QStringLiteral("page_unit"));
    arrangeCard->setFixedSize(258, 128);
    auto *arrangeLayout = new QHBoxLayout(arrangeCard);
    arrangeLayout->setSpacing(0);
    arrangeLayout->setContentsMargins(0, 0, 0, 0);
    auto *arrange = new KivoToolButton(kKivoIconHomePartArrange, arrangeCard);
    arrange->setObjectName(QStringLiteral("btn_arrange_conference"));
    arrange->setText(kText_conference_arrange);
    arrange->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    arrange->setIconVerticalOffset(2);
    const int w = textWidth(arrange, arrange->text());
    // The margins place icon and text within the 158 px button according to the text's width w.
    // For w = 52 the left one is (132 - 52) / 2 - 2 = 38 and the right one (158 - 52) / 2 + 12 =
    // 65. The divisions are on integers, so an odd difference loses half a pixel.
    arrange->setButtonContentsMargins((132 - w) / 2 - 2, 0, (158 - w) / 2 + 12, 3);
    arrange->setFixedSize(158, 42);
    QObject::connect(arrange, &QAbstractButton::clicked, window, [this]() {
        track(QStringLiteral("Schedule"), QStringLiteral("current_page"), QStringLiteral("home_page"));
        emit window->requestArrangeConference();
    });
    arrangeLayout->addWidget(arrange, 0, Qt::AlignCenter);

    topLayout->addWidget(join);
    topLayout->addSpacing(10);
    topLayout->addWidget(arrangeCard);

    // Today's schedule.
    auto *schedule = new QWidget(homePage);
    schedule->setObjectName(QStringLiteral("page_unit_schedule"));
    // Only the starting height; updateScheduleHeight changes it when the bind tip comes or goes.
    schedule->setFixedSize(kScheduleWidth, kScheduleHeight);
    auto *scheduleLayout = new QVBoxLayout(schedule);
    scheduleLayout->setSpacing(0);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget(schedule);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(14, 20, 14, 8);
    auto *todayTitle = new KivoToolButton(kKivoIconHomePartTodaySchedule, header);
    todayTitle->setObjectName(QStringLiteral("btn_part_title"));
    todayTitle->setText(kText_conference_today);
    todayTitle->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    todayTitle->setIconTextSpacing(4);
    todayTitle->setFixedSize(textWidth(todayTitle, todayTitle->text()) + 22, 20);
    todayTitle->setIconVerticalOffset(2);
    auto *all = new KivoToolButton(kKivoIconHomeAllConference, header);
    all->setObjectName(QStringLiteral("btn_all_conference"));
    all->setText(kText_conference_all);
    all->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    all->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    all->setFixedWidthAtLeast(45);
    QScreen *screen = QGuiApplication::primaryScreen();
    const bool doubleRatio = screen && qFuzzyCompare(screen->devicePixelRatio(), 2.0);
    // At a ratio of 2 the icon needs no shift. The primary screen is asked once during the build,
    // so moving the window to another screen does not change the offset.
    if (!doubleRatio)
        all->setIconVerticalOffset(1);
    QObject::connect(all, &QAbstractButton::clicked, window, &KivoConferenceHomeWindow::skipToAllConferencePage);
    headerLayout->addWidget(todayTitle);
    headerLayout->addStretch();
    headerLayout->addWidget(all);
    headerLayout->addSpacing(2);

    auto *body = new QWidget(schedule);
    auto *bodyStack = new QStackedLayout(body);
    bodyStack->setSpacing(0);
    bodyStack->setContentsMargins(0, 0, 0, 0);
    bodyStack->addWidget(buildEmptySchedule(body, 14, 14));
    KivoConferenceScheduleTable *table = newScheduleTable(QStringLiteral("table_today_schedule"), body);
    bodyStack->addWidget(table);
    // Index 0 is the empty view and 1 the table, an order applyTodayRule relies on. The table is
    // in front until a model has been set and the rule has run, so the page does not claim an
    // empty day before there is data.
    bodyStack->setCurrentIndex(1);
    QObject::connect(table, &KivoConferenceScheduleTable::otherClicked, window, [this](const QModelIndex &index) {
        emit window->requestDisplayConferenceDetail(KivoConferenceHomeWindow::HomePage, index);
    });
    QScrollBar *bar = table->verticalScrollBar();
    // Reaching the bottom asks for the next page of meetings. The signal comes with a change of
    // value, so arriving there a second time asks again, and so does a shrinking range that moves
    // the value onto its new maximum. Whoever answers must cope with repeated requests.
    QObject::connect(bar, &QScrollBar::valueChanged, window, [this, bar](int value) {
        if (value == bar->maximum())
            emit window->requestFlipTodaySchedulePage();
    });
    scheduleLayout->addWidget(header);
    scheduleLayout->addSpacing(8);
    scheduleLayout->addWidget(body);

    layout->addWidget(top);
    layout->addWidget(schedule);

    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("return")), homePage);
    // With the window context the key works whichever widget of the window has the focus. The
    // sequence names Return only; the Enter key of the number pad is a different key to Qt.
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(true);
    QObject::connect(shortcut, &QShortcut::activated, window, &KivoConferenceHomeWindow::onHomeReturnShortcutActivated);
}

QWidget *KivoConferenceHomeWindowPrivate::buildBindTip()
{
    // The home page must exist already, as it becomes the parent. The tip is not put into the
    // page's layout here: that is left to the caller, who gets it back.
    auto *tip = new QWidget(homePage);
    tip->setObjectName(QStringLiteral("container_account_bind_tip"));
    tip->setFixedSize(788, 40);
    auto *outer = new QHBoxLayout(tip);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 8);
    auto *inner = new QWidget(tip);
    inner->setObjectName(QStringLiteral("page_unit_account_bind_tip"));
    inner->setCursor(Qt::PointingHandCursor);
    inner->setFixedSize(788, 36);
    // The strip is a plain widget and has no click signal. The filter lets the window see mouse
    // events on it, which goes with the hand cursor set above.
    inner->installEventFilter(window);
    auto *row = new QHBoxLayout(inner);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(inner);
    picture->setFixedSize(16, 16);
    picture->setPixmap(icon(kKivoIconAccountNotBindMobile));
    auto *text = new QLabel(kText_bind_phone_description, inner);
    auto *bind = new KivoToolButton(QString(), inner);
    bind->setObjectName(QStringLiteral("btn_account_bind_mobile"));
    bind->setText(kText_bind_phone_right_now);
    QObject::connect(bind, &QAbstractButton::clicked, window, &KivoConferenceHomeWindow::accountBindMobileRequest);
    auto *close = new KivoToolButton(kKivoIconHistoryEditorClose, inner);
    close->setFixedSize(8, 8);
    QObject::connect(close, &QAbstractButton::clicked, tip, &QWidget::hide);
    row->addSpacing(16);
    row->addWidget(picture);
    row->addSpacing(8);
    row->addWidget(text);
    row->addSpacing(10);
    row->addWidget(bind);
    row->addStretch();
    row->addWidget(close);
    row->addSpacing(10);
    outer->addWidget(inner);
    return tip;
}

void KivoConferenceHomeWindowPrivate::updateScheduleHeight(bool tipShown)
{
    // Does nothing as long as the home page has not been built. Only the height differs between
    // the two cases.
    if (auto *schedule = find<QWidget>(QStringLiteral("page_unit_schedule")))
        schedule->setFixedSize(kScheduleWidth, tipShown ? kScheduleHeightWithTip : kScheduleHeight);
}

void KivoConferenceHomeWindowPrivate::pasteIntoJoinBox(QObject *watched, QKeyEvent *event)
{
    // Control must be the only modifier, so Ctrl+Shift+V is not handled here. The event is neither
    // accepted nor ignored, and the caller decides whether the field still gets the key.
    if (event->modifiers() != Qt::ControlModifier || event->key() != Qt::Key_V)
        return;
    const QString value = KivoPastedMeetingNumber::digitsFirst(QApplication::clipboard()->text());
    // If the clipboard yields no number, the field keeps what it has. Otherwise the number
    // replaces the whole text and is not inserted at the cursor.
    if (!value.isEmpty()) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            edit->setText(value);
    }
}

void KivoConferenceHomeWindowPrivate::applyTodayRule()
{
    auto *table = find<QTableView>(QStringLiteral("table_today_schedule"));
    // The stack has no name of its own and is reached through the table's parent. Putting another
    // widget between table and stack would make the cast fail and leave the page as it is.
    auto *stack = table && table->parentWidget() ? qobject_cast<QStackedLayout *>(table->parentWidget()->layout())
                                                 : nullptr;
    if (!stack || !table->model())
        return;
    // With no rows the empty view (0) is shown, otherwise the table (1). The rule has to run again
    // after each change of the row count, as nothing here listens to the model.
    const int index = table->model()->rowCount() > 0 ? 1 : 0;
    if (stack->currentIndex() != index)
        stack->setCurrentIndex(index);
}

// Day and week pages -----------------------------------------------------------------------

void KivoConferenceHomeWindowPrivate::buildDayPage()
{
    dayPage = new QWidget(window);
    dayPage->setObjectName(QStringLiteral("page_day_conference"));
    auto *layout = new QVBoxLayout(dayPage);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 16);
    KivoConferenceScheduleTable *table = newScheduleTable(QStringLiteral("table_day_schedule"), dayPage);
    // The size is fixed because applyDayRule alone changes it, shrinking the table to its header
    // to make room for the empty view. This page has no stack, so the header with the date stays
    // visible on an empty day.
    table->setFixedSize(kDayTableWidth, kDayTableHeight);
    table->setArrowVisible(true);
    layout->addSpacing(16);
    layout->addWidget(table);

    auto *calendar = new KivoCalendarWindow(window);
    calendar->setObjectName(QStringLiteral("day_calendar"));
    calendar->installEventFilter(window);
    calendar->setHideOnSelect(true);
    calendar->hide();
    // The calendar is hidden before the request goes out, so it is no longer on screen while the
    // schedule is reloaded.
    QObject::connect(calendar, &KivoCalendarWindow::dateSelected, window, [this, calendar](const QDate &date) {
        calendar->hide();
        emit window->requestUpdateDaySchedule(date);
    });
    KivoConferenceCalendarHint *hint = KivoConferenceCalendarHint::instance();
    QObject::connect(calendar->calendarWidget(), &KivoCalendarWidget::requestPaintHint, hint,
                     &KivoConferenceCalendarHint::paintHint);

    QObject::connect(table, &KivoConferenceScheduleTable::otherClicked, window, [this](const QModelIndex &index) {
        emit window->requestDisplayConferenceDetail(KivoConferenceHomeWindow::DayPage, index);
    });
    QObject::connect(table, &KivoConferenceScheduleTable::arrangeClicked, window,
                     &KivoConferenceHomeWindow::requestArrangeConference);
    QObject::connect(table, &KivoConferenceScheduleTable::arrowClicked, window, [this, table, calendar]() {
        table->setArrowIcon(kKivoIconDayScheduleArrowUp);
        // Set on each opening, so the calendar starts from the date in the table's header and not
        // from the one picked last.
        calendar->setSelectedDate(table->headerDate(), true);
        // The position is in screen coordinates, counted from the window's upper left corner. With
        // an anchor at x = 40 and 100 px wide, the calendar starts 40 + 100 - 2 = 138 px to the
        // right of it and 94 px below. It is moved before it is shown, so it does not appear at
        // its old place first.
        calendar->move(window->mapToGlobal(QPoint(0, 0)) + QPoint(dayDateAnchor.x() + dayDateAnchor.width() - 2, 94));
        calendar->raise();
        calendar->show();
    });
    QScrollBar *bar = table->verticalScrollBar();
    // Works like the bar of the home page, but the request also carries the calendar's date, as
    // the day shown need not be today.
    QObject::connect(bar, &QScrollBar::valueChanged, window, [this, bar](int value) {
        if (value == bar->maximum())
            emit window->requestFlipDaySchedulePage(window->dayCalendarDate());
    });
}

void KivoConferenceHomeWindowPrivate::applyDayRule()
{
    auto *table = find<KivoConferenceScheduleTable>(QStringLiteral("table_day_schedule"));
    if (!table || !table->model() || !dayPage)
        return;
    // Searched from the day page, not from the window: the home and week pages have empty views
    // with the same name.
    auto *view = dayPage->findChild<QWidget *>(QStringLiteral("container_empty_schedule"));
    // Unlike in the other two tables, a single row means an empty day here, because the first row
    // is the header with the date.
    if (table->model()->rowCount() == 1) {
        // The empty view is made when it is first needed and kept for further empty days. Only a
        // new view needs adding and sizing; the choice of the tip's row below is repeated on each
        // call, as the date may have changed.
        const bool built = !view;
        if (built) {
            view = buildEmptySchedule(dayPage, 80, 20);
            dayPage->layout()->addWidget(view);
            view->setFixedSize(kDayTableWidth, 453);
        }
        if (auto *tip = view->findChild<QWidget *>(QStringLiteral("container_empty_schedule_tip"))) {
            // A past day gets the plain text (1), since nothing can be arranged there any more;
            // today and later days get the link (0). Yesterday in the header gives 1, today gives
            // 0.
            if (auto *rows = qobject_cast<QStackedLayout *>(tip->layout()))
                rows->setCurrentIndex(table->headerDate() < KivoHomeClock::today() ? 1 : 0);
        }
        // 40 px for the table and 453 for the view make the 493 px the full table had, so the page
        // keeps its height.
        if (built)
            table->setFixedSize(kDayTableWidth, kDayHeaderOnlyHeight);
    } else if (view) {
        // deleteLater() leaves the view alive until control returns to the event loop. Taking it
        // out of the layout and hiding it frees its space at once, before the table grows back.
        dayPage->layout()->removeWidget(view);
        view->hide();
        // Until it is really deleted, the view could still be found by name. A call made in that
        // time for an empty day would take it for a usable one and build no new view; without the
        // name it is not found.
        view->setObjectName(QString());
        view->deleteLater();
        table->setFixedSize(kDayTableWidth, kDayTableHeight);
    }
    dayPage->update();
}

void KivoConferenceHomeWindowPrivate::buildWeekPage()
{
    weekPage = new QWidget(window);
    auto *layout = new QVBoxLayout(weekPage);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QWidget(weekPage);
    header->setObjectName(QStringLiteral("page_unit"));
    header->setFixedHeight(124);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(header);
    title->setObjectName(QStringLiteral("label_week_calender_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(60);
    auto *strip = new QWidget(header);
    strip->setObjectName(QStringLiteral("week_calender_container"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setSpacing(0);
    stripLayout->setContentsMargins(40, 0, 40, 8);
    auto *previous = new KivoToolButton(kKivoIconWeekCalendarLeftArrow, strip);
    previous->setObjectName(QStringLiteral("btn_previous_week_date"));
    previous->setFixedSize(16, 16);
    auto *next = new KivoToolButton(kKivoIconWeekCalendarRightArrow, strip);
    next->setObjectName(QStringLiteral("btn_next_week_date"));
    next->setFixedSize(16, 16);
    auto *week = new KivoWeekCalendar(strip);
    week->setObjectName(QStringLiteral("table_week_calender"));
    week->setFixedHeight(60);
    // A view does not take ownership of its delegate, so the delegate gets the calendar as parent
    // and is deleted with it.
    auto *delegate = new KivoWeekCalendarDelegate(week);
    delegate->setView(week);
    week->setItemDelegate(delegate);
    QObject::connect(week, &KivoWeekCalendar::requestPaintHint, KivoConferenceCalendarHint::instance(),
                     &KivoConferenceCalendarHint::paintHint);
    stripLayout->addWidget(previous);
    stripLayout->addSpacing(4);
    stripLayout->addWidget(week);
    stripLayout->addSpacing(4);
    stripLayout->addWidget(next);
    headerLayout->addWidget(title);
    headerLayout->addWidget(strip);

    auto *separator = new QWidget(weekPage);
    separator->setObjectName(QStringLiteral("linear_separator"));
    separator->setFixedHeight(4);
    separator->setStyleSheet(QStringLiteral(
        "#linear_separator { background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #f0f0f0, stop:1 "
        "#ffffff); border: none; }"));

    auto *container = new QWidget(weekPage);
    container->setObjectName(QStringLiteral("week_schedule_container"));
    auto *stack = new QStackedLayout(container);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    // The same order as on the home page: 0 for the empty view, 1 for the table, which is in front
    // until applyWeekRule decides.
    stack->addWidget(buildEmptySchedule(container, 60, 14));
    KivoConferenceScheduleTable *table = newScheduleTable(QStringLiteral("table_week_schedule"), container);
    table->setFixedHeight(400);
    stack->addWidget(table);
    stack->setCurrentIndex(1);
    QObject::connect(table, &KivoConferenceScheduleTable::otherClicked, window, [this](const QModelIndex &index) {
        emit window->requestDisplayConferenceDetail(KivoConferenceHomeWindow::WeekPage, index);
    });
    QScrollBar *bar = table->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, window, [this, bar](int value) {
        if (value == bar->maximum())
            emit window->requestFlipWeekSchedulePage();
    });

    layout->addWidget(header);
    layout->addWidget(separator);
    layout->addWidget(container);
}

void KivoConferenceHomeWindowPrivate::applyWeekRule()
{
    auto *table = find<QTableView>(QStringLiteral("table_week_schedule"));
    auto *container = find<QWidget>(QStringLiteral("week_schedule_container"));
    auto *stack = container ? qobject_cast<QStackedLayout *>(container->layout()) : nullptr;
    // Leaves the page alone until it has been built and the table has a model.
    if (!table || !table->model() || !stack)
        return;
    const int rows = table->model()->rowCount();
    auto *week = find<KivoWeekCalendar>(QStringLiteral("table_week_calender"));
    // Null if the calendar has no model yet or one of another class. Then only the choice of the
    // tip's text is skipped; the switch between empty view and table still takes place.
    auto *weekModel = week ? qobject_cast<KivoWeekCalendarModel *>(week->model()) : nullptr;
    if (rows == 0 && weekModel) {
        if (auto *tip = container->findChild<QWidget *>(QStringLiteral("container_empty_schedule_tip"))) {
            // The day selected in the week strip decides: before today the plain text (1),
            // otherwise the link to arrange (0). This is set before the empty view comes to the
            // front, so the previous text does not show for a moment.
            if (auto *tipRows = qobject_cast<QStackedLayout *>(tip->layout()))
                tipRows->setCurrentIndex(weekModel->selectedDate() < KivoHomeClock::today() ? 1 : 0);
        }
    }
    const int index = rows > 0 ? 1 : 0;
    // Switching only on a difference spares the layout needless work when rows change but the
    // table stays in front.
    if (stack->currentIndex() != index)
        stack->setCurrentIndex(index);
}
