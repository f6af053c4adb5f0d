/*
 * Builds the home-screen window, a title bar above a stack of home, day and week pages, and turns
 * input into signals or clicks on attached QActions. Child widgets are looked up by object name
 * through d->find, so the names used here, in the page builders and in eventFilter have to agree;
 * a failed lookup usually skips that step. The owner passes in models and actions, and the model
 * setters fix the column widths and mostly run a row rule when data changes. Loading spinners,
 * tips and progress texts go to the password prompt while it is visible, otherwise to the window.
 * Pages switch through setCurrentPage, which emits pageChanged once the new page is in place.
 */
#include "home/kivoconferencehomewindow.h"

#include "app/kivoiconnames.h"
#include "home/kivocalendarwindow.h"
#include "home/kivoconferencecalendarhint.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "home/kivoconferencehomewindowprivate.h"
#include "home/kivoconferencepasswordwindow.h"
#include "home/kivoconferencescheduletable.h"
#include "home/kivohomeclock.h"
#include "home/kivoweekcalendar.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoaccountmodel.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char *const kModule = "ConferenceHome";
// Column widths in pixels, in model column order. setColumnWidths takes a bare pointer, so the
// count given with each table has to equal its length. The totals are 788, 820 and 287 pixels;
// widening one column means taking the same amount from another to keep the total.
const int kTodayColumns[] = {16, 16, 132, 370, 134, 104, 16};
const int kScheduleColumns[] = {16, 16, 132, 390, 146, 104, 16};
const int kHistoryColumns[] = {7, 95, 2, 154, 22, 7};
constexpr qint64 kReturnIntervalMs = 500;
// The last accepted Return on a home page, for the whole process.
qint64 g_lastReturnMs = 0;

// Returns string literals, so the pointer stays valid for the %s of a log call however long that
// takes.
const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The table needs its model first: a header without sections ignores setColumnWidth.
void setColumnWidths(QTableView *table, const int *widths, int count)
{
    // With the style's own minimum section size, spacer columns of 2 or 7 pixels would come out
    // wider than asked.
    table->horizontalHeader()->setMinimumSectionSize(0);
    for (int column = 0; column < count; ++column)
        table->setColumnWidth(column, widths[column]);
}

// Runs the rule now and whenever the model's rows or data change.
template <typename Rule>
void followModel(QAbstractItemModel *model, QObject *context, Rule rule)
{
    // The context object bounds the connections: when the table goes, the rule stops being called,
    // although its lambda still holds the window's pointer. The rule takes no arguments, which
    // lets it fit four signals with different signatures.
    QObject::connect(model, &QAbstractItemModel::dataChanged, context, rule);
    QObject::connect(model, &QAbstractItemModel::modelReset, context, rule);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context, rule);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, rule);
    // Covers rows that the model already held before the connections were made, since no signal
    // will come for those.
    rule();
}

QWidget *maskWidget(QWidget *parent, const QString &name)
{
    // Looks among direct children only, so a deeper widget with the same name is never taken for
    // the mask. The mask is made on first use and reused afterwards; the caller sets its geometry
    // and visibility.
    auto *mask = parent->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    if (!mask) {
        mask = new QWidget(parent);
        mask->setObjectName(name);
        mask->setWindowOpacity(0.1);
    }
    return mask;
}
} // namespace

KivoConferenceHomeWindow::KivoConferenceHomeWindow(bool accountEntryEnabled, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KivoConferenceHomeWindowPrivate(this, accountEntryEnabled))
{
    // Lets the enum travel through queued connections, where Qt has to copy signal arguments by
    // their registered type.
    qRegisterMetaType<KivoConferenceHomeWindow::StackedIndex>();
    d->checkPixmap = KivoThemer::instance()->truncateIcon(kKivoIconHomeScheduleCheck, QIcon::Normal);
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));

    d->buildTitleBar();
    d->buildHomePage();
    d->buildDayPage();
    d->buildWeekPage();
    KivoConferenceCalendarHint::instance()->start();

    d->pages = new QStackedLayout(container);
    d->pages->setSpacing(0);
    d->pages->setContentsMargins(0, 0, 0, 0);
    // The order of these three calls fixes the stack indexes. setCurrentPage, currentStackedIndex
    // and the table list in scrollToTop use StackedIndex values as those indexes, so a new page
    // has to be added to all of them in step.
    d->pages->addWidget(d->homePage);
    d->pages->addWidget(d->dayPage);
    d->pages->addWidget(d->weekPage);
    // Selected on the layout directly, so no pageChanged is emitted for the starting page.
    d->pages->setCurrentIndex(HomePage);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->titleContainer);
    layout->addWidget(container);

    d->buildFloatingArrange();
    d->conferenceMenu()->hide();
    d->accountMenu()->hide();
    // The container is only the spinner's resting place: setLoading moves it to the password
    // prompt when that is visible and back again when loading ends.
    d->spinner = new KivoSpinner(container, true, false);
}

KivoConferenceHomeWindow::~KivoConferenceHomeWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The prompt is created without a Qt parent, so the window's own child cleanup does not reach
    // it. deleteLater lets a prompt that is still handling an event finish before it goes.
    if (d->passwordPrompt)
        d->passwordPrompt->deleteLater();
    delete d;
}

// Frame ------------------------------------------------------------------------------------

void KivoConferenceHomeWindow::setCurrentPage(StackedIndex page)
{
    auto *home = d->find<KivoToolButton>(QStringLiteral("btn_home_page"));
    auto *conference = d->find<KivoToolButton>(QStringLiteral("btn_conference_page"));
    const bool meetingPage = page == DayPage || page == WeekPage;
    // Sets the tab weights in one pass: on the 0 to 99 scale, 75 is bold and 50 is normal. Day and
    // week both belong to the conference tab, so for WeekPage the conference button gets 75 and
    // the home button 50. A tab that is not found is skipped.
    for (auto pair : {qMakePair(conference, meetingPage), qMakePair(home, !meetingPage)}) {
        if (!pair.first)
            continue;
        QFont font = pair.first->font();
        font.setWeight(pair.second ? 75 : 50);
        pair.first->setFont(font);
    }
    // Runs even when the page stays the same, so calling again with the current page restores the
    // button's visibility. The raise keeps it above the page content it floats over.
    if (meetingPage) {
        d->floatingArrange->show();
        d->floatingArrange->raise();
    } else {
        d->floatingArrange->hide();
    }
    // The signal is sent only for a real change and after the switch, so a slot that asks
    // currentStackedIndex already gets the new page.
    if (page != d->pages->currentIndex()) {
        d->pages->setCurrentIndex(page);
        emit pageChanged(page);
    }
}

int KivoConferenceHomeWindow::currentStackedIndex() const
{
    // Before the stack exists the answer is HomePage, the page the window starts with.
    return d->pages ? d->pages->currentIndex() : HomePage;
}

void KivoConferenceHomeWindow::setHomePageAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_home_page"), action);
}

void KivoConferenceHomeWindow::setConferencePageAction(QAction *action)
{
    // The tab's click triggers the page action; its menu arrow still opens the view menu.
    d->attachTo(QStringLiteral("btn_conference_page"), action);
}

void KivoConferenceHomeWindow::setRefreshAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_refresh_conference"), action);
}

void KivoConferenceHomeWindow::setArrangeAction(QAction *action)
{
    d->floatingArrange->attachAction(action, nullptr);
    // Attaching an action leaves the button hidden whatever page is showing; setCurrentPage brings
    // it back on a day or week page.
    d->floatingArrange->hide();
}

void KivoConferenceHomeWindow::setUpgradeRedDotAction(const QSharedPointer<QAction> &action)
{
    d->upgradeRedDotAction = action;
}

void KivoConferenceHomeWindow::setDayDateAnchorRect(const QRect &rect)
{
    d->dayDateAnchor = rect;
}

void KivoConferenceHomeWindow::enableHomePageMask(bool enabled, bool titleEnabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", boolText(enabled));
    // The mask is created on first use, even when the request is to disable it. Without a
    // container there is nothing to shade, and the title bar is then left as it was.
    if (!d->homePageMask) {
        auto *container = d->find<QWidget>(QStringLiteral("container"));
        if (!container)
            return;
        d->homePageMask = new QWidget(container);
        d->homePageMask->setObjectName(QStringLiteral("home_page_mask"));
        // A tenth of black, painted by the mask itself. An opacity effect would draw over the
        // bounding rectangle of every repainted region while the pages below repaint only the
        // region itself, so the shade darkened beside a repainted panel at each repaint.
        d->homePageMask->setAttribute(Qt::WA_StyledBackground);
        d->homePageMask->setStyleSheet(QStringLiteral("QWidget#home_page_mask { background: rgba(0, 0, 0, 26); }"));
        // Needed for homePageMaskClicked: eventFilter recognises the mask by its object name and
        // emits the signal on mouse release.
        d->homePageMask->installEventFilter(this);
    }
    d->homePageMask->setVisible(enabled);
    if (enabled) {
        // The mask lives in the container and cannot cover the title bar, which is a sibling of
        // it. The title bar is therefore blocked by disabling it, and only when the caller asks
        // for that.
        d->titleContainer->setEnabled(titleEnabled);
        // This is the window's rectangle used in the container's coordinates. It is taller than
        // the container by the title bar's height, and Qt clips the excess.
        d->homePageMask->setGeometry(rect());
        d->homePageMask->raise();
    } else {
        d->titleContainer->setEnabled(true);
    }
}

void KivoConferenceHomeWindow::enableWindowMask(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", boolText(enabled));
    // Two masks are used because the title bar is covered only in part. Both are fetched before
    // the enabled check, so a call with false also hides masks left from an earlier call.
    QWidget *page = maskWidget(this, QStringLiteral("page_mask"));
    QWidget *title = maskWidget(this, QStringLiteral("title_mask"));
    page->setVisible(enabled);
    title->setVisible(enabled);
    if (!enabled)
        return;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A title bar at y 0 with
    // height 40 has bottom 39, so the page mask starts at 40 and, in a window 640 high, is 600
    // high.
    const int titleBottom = d->titleContainer->geometry().bottom() + 1;
    page->setGeometry(QRect(0, titleBottom, width(), height() - titleBottom));
    page->raise();
    int right = width();
    // The title mask ends at the right edge of the refresh button, leaving what lies further right
    // usable. A button starting at x 700 and 30 wide gives a mask 730 wide. Without the button the
    // mask spans the whole width.
    if (auto *refresh = d->find<QWidget>(QStringLiteral("btn_refresh_conference")))
        right = refresh->mapTo(this, QPoint(refresh->width(), 0)).x();
    title->setGeometry(QRect(0, d->titleContainer->y(), right, d->titleContainer->height()));
    title->raise();
}

void KivoConferenceHomeWindow::setLoading(bool show, bool maskWindow)
{
    auto *container = d->find<QWidget>(QStringLiteral("container"));
    if (!container)
        return;
    if (show) {
        QWidget *prompt = d->visiblePrompt();
        QWidget *host = prompt ? prompt : container;
        // A host that already shows an indicator keeps it, and the call ends before any mask is
        // put up. Starts are not counted: one setLoading(false) ends the loading however many
        // starts came before it.
        if (KivoIndicatorWrapper::hasIndicator(host))
            return;
        // Input is blocked in one of two ways: by the window masks when maskWindow is set,
        // otherwise by the spinner disabling its parent. This has to be chosen before start().
        d->spinner->setDisableParentWhenSpinning(!maskWindow);
        if (maskWindow)
            enableWindowMask(true);
        // Reparenting hides a widget in Qt and moves it into the new parent's coordinates, so it
        // comes before start() and raise().
        d->spinner->setParent(host);
        d->spinner->start();
        d->spinner->raise();
        return;
    }
    // Pass the same maskWindow value as at the start: with false, masks that the start put up stay
    // in place.
    hideLoadingTip(maskWindow);
    d->spinner->stop();
    if (maskWindow)
        enableWindowMask(false);
    // Enables the host again whichever way input was blocked, so a host that was disabled for
    // another reason also becomes enabled here.
    if (QWidget *host = d->spinner->parentWidget())
        host->setEnabled(true);
    // Brings the spinner home after the host is enabled, because the host is read from the
    // spinner's parent. Left in the prompt, it would be deleted together with it, as Qt deletes
    // children with their parent.
    d->spinner->setParent(container);
}

void KivoConferenceHomeWindow::hideLoadingTip(bool unmaskWindow)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (unmaskWindow)
        enableWindowMask(false);
    // Clears the prompt as well as the window, whether or not the prompt is visible: it may have
    // been hidden after the progress text was put on it.
    if (d->passwordPrompt)
        KivoIndicatorWrapper::hideHUD(d->passwordPrompt.data());
    KivoIndicatorWrapper::hideHUD(this);
}

void KivoConferenceHomeWindow::showProgressTip(const QString &text, bool maskWindow)
{
    QWidget *prompt = d->visiblePrompt();
    // The masks cover this window only. They stay until hideLoadingTip(true), setLoading(false,
    // true) or enableWindowMask(false) removes them.
    if (maskWindow)
        enableWindowMask(true);
    KivoIndicatorWrapper::showProgressHUD(prompt ? prompt : static_cast<QWidget *>(this), text, QString());
}

void KivoConferenceHomeWindow::showTip(const QString &text, bool onWindow)
{
    QWidget *prompt = d->visiblePrompt();
    // The prompt is a window of its own, so a tip for its user goes inside it. onWindow forces the
    // tip onto the home window even then.
    if (!onWindow && prompt) {
        KivoIndicatorWrapper::showTextHUD(prompt, text, QPoint(0, 0), false);
        return;
    }
    KivoIndicatorWrapper::showTopTip(this, 0, text, 3000, 68);
}

void KivoConferenceHomeWindow::showPasswordPrompt(const QString &tokenId, bool recordHistory, bool show)
{
    // Any call creates the prompt when there is none, including one with show set to false. Hiding
    // keeps the prompt for the next call, while closing it deletes it because of WA_DeleteOnClose.
    if (!d->passwordPrompt) {
        auto *prompt = new KivoConferencePasswordWindow(nullptr);
        prompt->setAttribute(Qt::WA_DeleteOnClose);
        connect(prompt, &KivoConferencePasswordWindow::attendConferenceRequested, this,
                &KivoConferenceHomeWindow::attendConferenceRequested);
        d->passwordPrompt = prompt;
    }
    KivoConferencePasswordWindow *prompt = d->passwordPrompt.data();
    if (!show) {
        prompt->hide();
        return;
    }
    // Set on every showing, since a reused prompt still holds the values of the meeting it was
    // shown for before.
    prompt->setTokenId(tokenId);
    prompt->setRecordHistory(recordHistory);
    QRect frame(QPoint(0, 0), prompt->size());
    // The prompt has no parent, so it is placed in global coordinates. For a window at (100, 100)
    // of 1000 by 600 the centre is (599, 399), and a prompt of 400 by 200 lands at (400, 300).
    frame.moveCenter(mapToGlobal(rect().center()));
    prompt->move(frame.topLeft());
    prompt->show();
    prompt->raise();
}

// Menus and the account display ------------------------------------------------------------

void KivoConferenceHomeWindow::setAccount(const QSharedPointer<AccountService::KivoAccountModel> &account)
{
    // A null account leaves the previous account's texts on screen; nothing is cleared.
    if (!account)
        return;
    const QString name = account->m_name;
    const QString avatar = account->avatarText();
    if (auto *label = d->find<QLabel>(QStringLiteral("label_account_name"))) {
        label->setText(avatar);
        label->setToolTip(name);
    }
    if (auto *button = d->find<KivoToolButton>(QStringLiteral("btn_account_misc"))) {
        // measured in the font the button draws with (its style sheet's)
        button->ensurePolished();
        const QFontMetrics metrics(button->font());
        const int width = metrics.horizontalAdvance(name);
        // The button is as wide as the name plus 16 pixels, up to 60 pixels of name: a name of 44
        // gives 60, and one of 61 or more is elided to 60 and gives 76. Only an elided name needs
        // the tooltip, so the other branch clears one left from a longer name.
        if (width <= 60) {
            button->setText(name);
            button->setToolTip(QString());
            button->setFixedWidth(width + 16);
        } else {
            button->setText(metrics.elidedText(name, Qt::ElideRight, 60));
            button->setToolTip(name);
            button->setFixedWidth(76);
        }
    }
    if (auto *icon = d->find<QLabel>(QStringLiteral("menu_account_icon")))
        icon->setText(avatar);
    if (auto *label = d->find<QLabel>(QStringLiteral("menu_account_name")))
        label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, 166));
    auto *block = d->find<QWidget>(QStringLiteral("container_menu_account_display"));
    if (!block)
        return;
    auto *row = d->find<QWidget>(QStringLiteral("container_menu_account_organization"));
    // The company row is built on the first account and found by its name on later calls, which
    // then change only its text. The object names have to be set here for those lookups to
    // succeed.
    if (!row) {
        row = new QWidget(block);
        row->setObjectName(QStringLiteral("container_menu_account_organization"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setSpacing(0);
        rowLayout->setContentsMargins(0, 4, 0, 0);
        auto *company = new QLabel(row);
        company->setObjectName(QStringLiteral("menu_account_organization"));
        company->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        company->setFixedSize(166, 20);
        rowLayout->addWidget(company);
        if (auto *blockLayout = qobject_cast<QVBoxLayout *>(block->layout()))
            blockLayout->insertWidget(2, row);
    }
    if (auto *company = d->find<QLabel>(QStringLiteral("menu_account_organization")))
        company->setText(account->m_companyName);
}

void KivoConferenceHomeWindow::setSelfAccountAction(QAction *action)
{
    d->attachTo(QStringLiteral("container_account_menu_self_account"), action);
}

void KivoConferenceHomeWindow::setPersonalCenterAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_personal_center"), action);
}

void KivoConferenceHomeWindow::setSettingsAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_account_settings"), action);
}

void KivoConferenceHomeWindow::setLogoutAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_account_logout"), action);
}

void KivoConferenceHomeWindow::setDayViewAction(QAction *action)
{
    d->attachViewAction(QStringLiteral("menu_day_view"), action);
}

void KivoConferenceHomeWindow::setWeekViewAction(QAction *action)
{
    d->attachViewAction(QStringLiteral("menu_week_view"), action);
}

void KivoConferenceHomeWindow::setDisplayAllChecked(bool checked)
{
    // As with any QCheckBox, a changed state emits toggled() but not clicked().
    if (auto *box = d->find<QCheckBox>(QStringLiteral("check_display_all_conference")))
        box->setChecked(checked);
}

void KivoConferenceHomeWindow::hidePopupMenus()
{
    // Hiding an open menu sends it a Hide event, and eventFilter uses that to turn the arrow icon
    // down again. The arrows therefore need no reset here.
    d->accountMenu()->hide();
    d->conferenceMenu()->hide();
}

void KivoConferenceHomeWindow::onAccountMiscMenuClicked()
{
    // Opening the menu counts as having seen the hint: it is hidden now and also switched off in
    // the settings model.
    if (auto *hint = d->find<QLabel>(QStringLiteral("label_account_name_red_hint")))
        hint->hide();
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->enableTitleBarRedHint(false);
    d->accountButtonMover->setPressed(false);
    if (auto *button = d->find<KivoToolButton>(QStringLiteral("btn_account_misc")))
        button->setMenuArrowIcon(kKivoIconAccountMiscMenuUp);
    QFrame *menu = d->accountMenu();
    // The content 4 px in from the right edge, its shadow around it.
    const QMargins shadow = menu->layout()->contentsMargins();
    const int contentWidth = menu->width() - shadow.left() - shadow.right();
    // The menu's size includes its shadow margins, so the left margin is subtracted as well. With
    // a window 900 wide and a menu 220 wide with margins of 10, the content is 200 wide and x is
    // 900 - 200 - 4 - 10 = 686, which puts the content at 696 to 896. The position is global
    // because it starts from mapToGlobal.
    menu->move(mapToGlobal(QPoint(0, 0)) + QPoint(width() - contentWidth - 4 - shadow.left(), 36 - shadow.top()));
    menu->show();
    emit accountMenuShow();
}

void KivoConferenceHomeWindow::onConferencePageMenuClicked()
{
    d->conferenceTabMover->setPressed(false);
    if (auto *tab = d->find<KivoToolButton>(QStringLiteral("btn_conference_page")))
        tab->setMenuArrowIcon(kKivoIconHomeConferenceMenuUp);
    QFrame *menu = d->conferenceMenu();
    const QMargins shadow = menu->layout()->contentsMargins();
    // The offsets 422 and 32 are where the visible content starts, measured from the window's
    // corner; the shadow extends outside them. With a left margin of 10 the menu itself is placed
    // at 412.
    menu->move(mapToGlobal(QPoint(0, 0)) + QPoint(422 - shadow.left(), 32 - shadow.top()));
    menu->show();
}

// Home page --------------------------------------------------------------------------------

void KivoConferenceHomeWindow::setTodayScheduleModel(QAbstractItemModel *model)
{
    auto *table = d->find<QTableView>(QStringLiteral("table_today_schedule"));
    if (!table || !model)
        return;
    table->setModel(model);
    setColumnWidths(table, kTodayColumns, 7);
    // The rule also runs once right away, so the page is correct for a model that already has
    // rows.
    followModel(model, table, [this]() { d->applyTodayRule(); });
}

void KivoConferenceHomeWindow::setHistoryModel(KivoConferenceHistoryListModel *model)
{
    auto *box = d->find<KivoListViewEditor>(QStringLiteral("list_conference_history"));
    if (!box || !model)
        return;
    box->setModel(model);
    box->setFilterColumn(1);
    setColumnWidths(box->tableView(), kHistoryColumns, 6);
    model->setView(box->tableView());
    // UniqueConnection keeps a repeated call with the same model from connecting twice. Qt can
    // check this because both ends are member functions; it would not work with a lambda.
    connect(box, &KivoListViewEditor::listViewHoverStateChanged, model,
            &KivoConferenceHistoryListModel::showHoverHighlight, Qt::UniqueConnection);
}

void KivoConferenceHomeWindow::setAttendAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_attend_history"), action);
    // 68 wide, or wider for a longer text of another language (the join row is centred)
    if (auto *attend = d->find<KivoToolButton>(QStringLiteral("btn_attend_history")))
        attend->setFixedWidthAtLeast(68);
}

void KivoConferenceHomeWindow::setBindMobileAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_account_bind_mobile"), action);
}

QString KivoConferenceHomeWindow::joinInputText() const
{
    auto *box = d->find<KivoListViewEditor>(QStringLiteral("list_conference_history"));
    // A missing box reads as an empty input, so callers cannot tell the two apart.
    return box ? box->text() : QString();
}

void KivoConferenceHomeWindow::clearJoinBox()
{
    if (auto *box = d->find<KivoListViewEditor>(QStringLiteral("list_conference_history")))
        box->lineEdit()->clear();
}

void KivoConferenceHomeWindow::fillJoinInput(const QString &number, bool join)
{
    // Goes through the tab's click instead of setCurrentPage, so whatever is tied to the home page
    // action runs too. The number is filled in before joining, so that joinInputText already
    // returns it when the action fires.
    if (auto *home = d->find<KivoToolButton>(QStringLiteral("btn_home_page")))
        home->click();
    if (auto *box = d->find<KivoListViewEditor>(QStringLiteral("list_conference_history")))
        box->lineEdit()->setText(number);
    if (!join)
        return;
    auto *attend = d->find<KivoToolButton>(QStringLiteral("btn_attend_history"));
    // Triggers the action itself and not the button, so the 500 ms limit of
    // onHomeReturnShortcutActivated does not apply.
    if (attend && attend->defaultAction())
        attend->defaultAction()->activate(QAction::Trigger);
}

void KivoConferenceHomeWindow::showAccountBindTip(bool show)
{
    auto *layout = qobject_cast<QVBoxLayout *>(d->homePage->layout());
    auto *tip = d->homePage->findChild<QWidget *>(QStringLiteral("container_account_bind_tip"));
    if (show) {
        // An existing tip is kept, so repeated calls with true do not stack up tips. It goes in at
        // index 0, above the rest of the page, and the top margin shrinks from 16 to 8 while it is
        // there.
        if (!tip)
            layout->insertWidget(0, d->buildBindTip());
        d->updateScheduleHeight(true);
        layout->setContentsMargins(16, 8, 16, 16);
    } else {
        if (tip) {
            layout->removeWidget(tip);
            tip->hide();
            // The request can come from the tip's own close button.
            tip->setObjectName(QString());
            // Deletion waits for the event loop, and until then the old tip is still a child of
            // the page. Its cleared name keeps findChild from returning it, so showing the tip
            // again at once builds a new one.
            tip->deleteLater();
        }
        d->updateScheduleHeight(false);
        layout->setContentsMargins(16, 16, 16, 16);
    }
    d->homePage->update();
}

void KivoConferenceHomeWindow::onHomeReturnShortcutActivated()
{
    const qint64 now = KivoHomeClock::now().toMSecsSinceEpoch();
    // After an accepted Return at 10000, one at 10400 is refused and one at 10500 passes. Refused
    // ones do not move the stored time, so holding the key still gets through once per interval.
    if (now < g_lastReturnMs + kReturnIntervalMs || now < g_lastReturnMs) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] request attend too often, abort");
        return;
    }
    auto *attend = d->find<KivoToolButton>(QStringLiteral("btn_attend_history"));
    if (!attend)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    attend->click();
    // Stored only when the button was found and clicked. The value is the time read on entry, so
    // time spent inside click() counts towards the interval.
    g_lastReturnMs = now;
}

// Day and week pages -----------------------------------------------------------------------

void KivoConferenceHomeWindow::setDayScheduleModel(QAbstractItemModel *model)
{
    auto *table = d->find<QTableView>(QStringLiteral("table_day_schedule"));
    if (!table || !model)
        return;
    table->setModel(model);
    setColumnWidths(table, kScheduleColumns, 7);
    // The rule runs on changes only: a day page starts with the full table.
    connect(model, &QAbstractItemModel::dataChanged, table, [this]() { d->applyDayRule(); });
    connect(model, &QAbstractItemModel::modelReset, table, [this]() { d->applyDayRule(); });
}

void KivoConferenceHomeWindow::setWeekScheduleModel(QAbstractItemModel *model)
{
    auto *table = d->find<QTableView>(QStringLiteral("table_week_schedule"));
    if (!table || !model)
        return;
    table->setModel(model);
    setColumnWidths(table, kScheduleColumns, 7);
    followModel(model, table, [this]() { d->applyWeekRule(); });
}

void KivoConferenceHomeWindow::setWeekCalendarModel(QAbstractItemModel *model)
{
    auto *week = d->find<KivoWeekCalendar>(QStringLiteral("table_week_calender"));
    if (!week || !model)
        return;
    // The model goes in first, because row heights and column widths apply only to rows and
    // columns that exist. The heights are for two rows, 24 and 32 pixels.
    week->setModel(model);
    week->setRowHeight(0, 24);
    week->setRowHeight(1, 32);
    week->setUniformColumnWidth(100);
}

void KivoConferenceHomeWindow::setPreviousWeekAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_previous_week_date"), action);
}

void KivoConferenceHomeWindow::setNextWeekAction(QAction *action)
{
    d->attachTo(QStringLiteral("btn_next_week_date"), action);
}

void KivoConferenceHomeWindow::setWeekTitle(const QString &title)
{
    if (auto *label = d->find<QLabel>(QStringLiteral("label_week_calender_title")))
        label->setText(title);
}

QDate KivoConferenceHomeWindow::dayCalendarDate() const
{
    auto *calendar = d->find<KivoCalendarWindow>(QStringLiteral("day_calendar"));
    // Falls back to today by KivoHomeClock, the same clock resetDayCalendarToday uses, so both
    // agree on the day.
    return calendar ? calendar->selectedDate() : KivoHomeClock::today();
}

void KivoConferenceHomeWindow::resetDayCalendarToday()
{
    if (auto *calendar = d->find<KivoCalendarWindow>(QStringLiteral("day_calendar")))
        calendar->setSelectedDate(KivoHomeClock::today(), false);
}

void KivoConferenceHomeWindow::scrollToTop(int page)
{
    // Indexed by page, so the order has to follow the page stack. The range check keeps an unknown
    // page from reading outside the array.
    static const char *const tables[] = {"table_today_schedule", "table_day_schedule", "table_week_schedule"};
    if (page < HomePage || page > WeekPage)
        return;
    auto *table = d->find<QTableView>(QString::fromLatin1(tables[page]));
    // For an empty model index(0, 0) is invalid, and QTableView ignores a scroll to an invalid
    // index.
    if (table && table->model())
        table->scrollTo(table->model()->index(0, 0));
}

// Events -----------------------------------------------------------------------------------

void KivoConferenceHomeWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->placeFloatingArrange();
    // Centres the title bar's middle part by hand at each resize. In a window 1000 wide
    // rect().center().x() is 499, so a part 300 wide moves to x 349.
    if (auto *central = d->find<QWidget>(QStringLiteral("central_container")))
        central->move(rect().center().x() - central->width() / 2, 0);
}

void KivoConferenceHomeWindow::keyPressEvent(QKeyEvent *event)
{
    // Return joins only from the home page and only while the number field has focus. Clicking an
    // empty part of the page takes that focus away (see eventFilter), after which Return no longer
    // joins.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && d->pages->currentWidget() == d->homePage) {
        auto *box = d->find<KivoListViewEditor>(QStringLiteral("list_conference_history"));
        if (!box || box->lineEdit()->hasFocus()) {
            if (auto *attend = d->find<KivoToolButton>(QStringLiteral("btn_attend_history")))
                attend->click();
        }
    }
    QWidget::keyPressEvent(event);
}

void KivoConferenceHomeWindow::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // A press that no child accepts travels up to the window, so clicking beside an editor closes
    // its drop-down list.
    for (KivoListViewEditor *editor : findChildren<KivoListViewEditor *>())
        editor->popupWidget()->hide();
}

// Watches the child widgets that have this window installed as filter and mostly tells them apart
// by object name. It returns false on every path, so the watched widget still handles the event
// itself after the work done here.
bool KivoConferenceHomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched->parent() && watched->parent()->objectName() == QLatin1String("list_conference_history")
        && qobject_cast<QLineEdit *>(watched)) {
        // The meeting-number field paints every pixel of its own (opaque): first the card's
        // white around its rounded frame, then itself. So the blinking cursor repaints the field
        // alone, not the window, page and card behind it. Each polish of the field (the editor
        // polishes it again on every focus and text state) drops the attribute: every paint
        // sets it again, for the updates that follow.
        if (type == QEvent::Paint) {
            auto *field = static_cast<QWidget *>(watched);
            // The temporary painter is destroyed at the end of this statement. That matters
            // because the field opens its own painter on the same widget as soon as the filter
            // returns, and Qt allows one at a time.
            QPainter(field).fillRect(field->rect(), Qt::white);
            if (!field->testAttribute(Qt::WA_OpaquePaintEvent))
                field->setAttribute(Qt::WA_OpaquePaintEvent);
        }
    }
    const QString name = watched->objectName();
    // The background is painted before the title bar handles its own paint event, so it ends up
    // beneath anything drawn there. alignedRect centres the picture, and parts that reach past the
    // title bar are clipped.
    if (watched == d->titleContainer && type == QEvent::Paint) {
        QPainter painter(d->titleContainer);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSize size = KivoConferenceHomeWindowPrivate::logicalSize(d->titleBackground);
        painter.drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, d->titleContainer->rect()),
                           d->titleBackground);
    } else if (watched == d->titleContainer && type == QEvent::MouseButtonRelease) {
        // Releases on child widgets that accept the mouse do not arrive here, so the signal stands
        // for a click on the bar's free area.
        emit titleClick();
    } else if (name == QLatin1String("menu_tabbutton_conference") && type == QEvent::Hide) {
        // Reacting to Hide covers every way the menu can close, by choice, by a click elsewhere or
        // through hidePopupMenus. The matching up arrow is set where the menu is opened.
        if (auto *tab = d->find<KivoToolButton>(QStringLiteral("btn_conference_page")))
            tab->setMenuArrowIcon(kKivoIconHomeConferenceMenuDown);
        setCursor(Qt::ArrowCursor);
    } else if (name == QLatin1String("menu_account_misc") && type == QEvent::Hide) {
        if (auto *button = d->find<KivoToolButton>(QStringLiteral("btn_account_misc")))
            button->setMenuArrowIcon(kKivoIconAccountMiscMenuDown);
        setCursor(Qt::ArrowCursor);
    } else if (name == QLatin1String("day_calendar") && type == QEvent::Hide) {
        if (auto *table = d->find<KivoConferenceScheduleTable>(QStringLiteral("table_day_schedule")))
            table->setArrowIcon(kKivoIconDayScheduleArrowDown);
    } else if (name == QLatin1String("label_account_name") && type == QEvent::MouseButtonRelease) {
        onAccountMiscMenuClicked();
    } else if (watched == d->homePage && type == QEvent::MouseButtonPress) {
        // Takes focus from the number field, which keyPressEvent checks before it lets Return
        // join.
        d->homePage->setFocus(Qt::MouseFocusReason);
    } else if (name == QLatin1String("page_unit_account_bind_tip") && type == QEvent::MouseButtonRelease) {
        emit accountBindMobileRequest();
    } else if (name == QLatin1String("home_page_mask") && type == QEvent::MouseButtonRelease) {
        emit homePageMaskClicked();
    } else if (type == QEvent::KeyPress && watched->parent()
               && watched->parent()->objectName() == QLatin1String("list_conference_history")) {
        // The cast is valid because the event type was checked just above. This branch is reached
        // for the number field too, since the paint block at the top stands apart from this chain.
        d->pasteIntoJoinBox(watched, static_cast<QKeyEvent *>(event));
    }
    return false;
}
