// The signed-in home screen: page switching and the floating arrange button, the join box
// (paste, history list, Return), the bind-phone tip, masks, loading and tips, the title-bar
// menus and the account display, and the empty-schedule rules of the three pages.

#include "app/kivouitexts.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivohomeclock.h"
#include "home/kivohomewindow.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountmodel.h"
#include "services/kivocoreservice.h"
#include "signin/kivolistvieweditor.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

namespace {
// Joined with an event's text to make the exact log line a test looks for, so a changed log format
// or method name breaks those checks, not the tracking itself.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");
// The moment the home clock reports in these tests, a Monday at 10:00. Past and present days are
// worked out from it, so results don't depend on the day the tests run.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0));

// Gives null both for a null widget and for a widget whose layout is not stacked, so the result of
// a child lookup can be passed in unchecked.
QStackedLayout *stackOf(QWidget *widget)
{
    return widget ? qobject_cast<QStackedLayout *>(widget->layout()) : nullptr;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // Watching a widget again sets its count back to 0. The widget is only borrowed: the map uses
    // its address as a key, and Qt drops the filter when either object is destroyed.
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        m_counts.insert(widget, 0);
    }
    // A widget that was not watched counts as 0, because a missing key yields the default int.
    int count(QWidget *widget) const { return m_counts.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because watch() installs this filter on widgets only.
        if (event->type() == QEvent::Paint)
            ++m_counts[static_cast<QWidget *>(watched)];
        // False lets the event go on to its widget; true would swallow it and stop the very
        // painting being counted.
        return false;
    }

private:
    QHash<QWidget *, int> m_counts;
};

// Tells which tip an empty view shows: the tests expect 0 when today is shown and 1 for a past
// day. It gives -1 when the tip container is missing or has no stacked layout. The view itself
// must not be null.
int tipRow(QWidget *emptyView)
{
    QStackedLayout *rows = stackOf(emptyView->findChild<QWidget *>("container_empty_schedule_tip"));
    return rows ? rows->currentIndex() : -1;
}
} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() with
// its own window. The clock source, application font, translators, cursor flash time and forced
// blur radius belong to the whole process, so a test that changes one has to put it back for those
// that follow.
class TestKivoConferenceHomeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesAndArrangeButton();
    void homePageButtonsShowTextAndIcon_data();
    void homePageButtonsShowTextAndIcon();
    void pasteIntoJoinBox_data();
    void pasteIntoJoinBox();
    void returnJoinsAtMostTwicePerSecond();
    void cursorBlinkRepaintsOnlyTheField();
    void joinBoxAndHistory();
    void bindTip();
    void masks();
    void titleBarIconsStandApart();
    void homePageMaskShadeStaysOnRepaints();
    void loadingAndTips();
    void accountMenu_data();
    void accountMenu();
    void accountDisplay();
    void accountMenuLinesAndAvatarShow();
    void conferenceMenu();
    void menusLeaveRoomForTheirShadow_data();
    void menusLeaveRoomForTheirShadow();
    void todayEmptyView();
    void dayEmptyView();
    void weekEmptyView();

private:
    // Searches the whole tree below the window by object name and type, and gives null when either
    // doesn't match. Object names are therefore part of what these tests rely on: renaming one in
    // the window breaks them even if nothing visible changes.
    template <typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    // Looked up afresh on each call, so it always belongs to the window of the running test.
    QLineEdit *joinEdit() const { return child<KivoListViewEditor>("list_conference_history")->lineEdit(); }

    // Owned here: made in init(), deleted in cleanup() and null in between.
    KivoConferenceHomeWindow *m_window = nullptr;
    KivoLogCapture m_log;
};

// Runs once before all tests. The texts are filled first, since windows and expectations both read
// them, and a failed check here keeps the tests from running at all.
void TestKivoConferenceHomeWindow::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAnalytics();
    // Replaces the real clock for the whole run; a test that sets another source has to return to
    // this one.
    KivoHomeClock::setSource([] { return kNow; });
}

// Leaves a shown window of a known size and no notices or log lines from earlier work.
void TestKivoConferenceHomeWindow::init()
{
    KivoUtilsTesting::clearNotices();
    m_window = new KivoConferenceHomeWindow(false);
    // The positions and sizes expected below are worked out from these 820 x 580 pixels.
    m_window->resize(820, 580);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Cleared last, so that lines logged while the window was built and shown cannot satisfy or
    // spoil a test's log checks.
    m_log.clear();
}

// Runs after a failed test too. Models and actions that a test keeps as locals are already gone by
// now, since its function has returned before the window is deleted.
void TestKivoConferenceHomeWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestKivoConferenceHomeWindow::pagesAndArrangeButton()
{
    QSignalSpy changed(m_window, &KivoConferenceHomeWindow::pageChanged);
    auto *arrange = child<KivoToolButton>("btn_arrange");
    m_window->setCurrentPage(KivoConferenceHomeWindow::HomePage);
    // The window starts on the home page, so asking for that page again is no change and must not
    // be announced.
    QCOMPARE(changed.count(), 0);
    QVERIFY(arrange->isHidden());
    // Weights are on Qt 5's scale, where 75 is bold and 50 is normal: the current page's tab is
    // the bold one.
    QCOMPARE(child<QWidget>("btn_home_page")->font().weight(), 75);

    m_window->setCurrentPage(KivoConferenceHomeWindow::DayPage);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<KivoConferenceHomeWindow::StackedIndex>(),
             KivoConferenceHomeWindow::DayPage);
    // The enum value and the index in the page stack are checked apart, as other code may use
    // either.
    QCOMPARE(m_window->currentStackedIndex(), 1);
    QVERIFY(arrange->isVisible());
    // The button's top-left corner stays 66 px from the right and bottom edges: (754, 514) at this
    // size and (834, 534) after the resize below.
    QCOMPARE(arrange->pos(), QPoint(820 - 66, 580 - 66));
    QCOMPARE(child<QWidget>("btn_conference_page")->font().weight(), 75);
    QCOMPARE(child<QWidget>("btn_home_page")->font().weight(), 50);
    m_window->resize(900, 600);
    QCOMPARE(arrange->pos(), QPoint(900 - 66, 600 - 66));
    auto *central = child<QWidget>("central_container");
    // Centred by whole-pixel arithmetic: at width 900 the rectangle's centre is 449, not 450,
    // because it runs from 0 to 899. Writing width() / 2 here would be one pixel off.
    QCOMPARE(central->pos(), QPoint(m_window->rect().center().x() - central->width() / 2, 0));

    arrange->click();
    // The tracked value names the page the button was clicked on, here the day page.
    QVERIFY(m_log.contains(kTrack + "Schedule, pro: current_page, value: meeting_page"));
}

// Each value completes the name of a translation resource, so the layout is tried with texts of
// different lengths.
void TestKivoConferenceHomeWindow::homePageButtonsShowTextAndIcon_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh_CN") << "zh_CN";
    QTest::newRow("en") << "en";
}

void TestKivoConferenceHomeWindow::homePageButtonsShowTextAndIcon()
{
    // Built in the program's 16-px font, texts and style: the cards' titles, the arrange button and the
    // all-meetings button show their whole text, and their icons are not cut at an edge.
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":locale/dovan_") + language));
    QCoreApplication::installTranslator(&translator);
    initUiTexts();
    // Runs even when a check returns early. The texts are filled again after the translator is
    // removed, or later tests would compare against translated ones.
    auto untranslate = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&translator);
        initUiTexts();
    });
    const QFont before = QApplication::font();
    QFont programFont = before;
    programFont.setPixelSize(16);
    QApplication::setFont(programFont);
    // Locals are destroyed in reverse order, so the window goes first, then the font is put back,
    // then the translator is taken out while it still exists.
    auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    // A window of its own, because init() built m_window before the font and the texts were
    // changed.
    KivoConferenceHomeWindow window(false);
    window.setStyleSheet(KivoThemer::instance()->queryStyleSheet(QStringLiteral("home_window")));
    window.resize(820, 580);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList names{QStringLiteral("btn_part_title"), QStringLiteral("btn_arrange_conference"),
                            QStringLiteral("btn_all_conference")};
    int seen = 0;
    // Walks all tool buttons of the page and picks by name, since a plain lookup by name would
    // return only one of several buttons sharing it.
    for (KivoToolButton *button : window.findChild<QWidget *>(QStringLiteral("home_page"))->findChildren<KivoToolButton *>()) {
        if (!names.contains(button->objectName()))
            continue;
        ++seen;
        const QString what = button->objectName() + QLatin1Char(' ') + button->text();
        QVERIFY2(!button->text().isEmpty(), qPrintable(what));
        // The shown text equals the full text only when nothing had to be shortened to fit.
        QVERIFY2(button->shownText() == button->text(), qPrintable(what + QStringLiteral(" shows ") + button->shownText()));
        QVERIFY2(button->rect().contains(button->iconRect()), qPrintable(what));
    }
    // Three names but four buttons, so a name is shared. The count also catches a renamed button,
    // which the loop would otherwise skip without a failure.
    QCOMPARE(seen, 4);
}

// The box holds "7" before each paste, so the expected text shows whether the paste replaced it,
// was added to it or did nothing.
void TestKivoConferenceHomeWindow::pasteIntoJoinBox_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    // A number written with dashes replaces the old text, and only its digits are kept.
    QTest::newRow("dashes") << "123-456-789" << "123456789";
    // From a link, only the value of rn is taken, and it too replaces the old text.
    QTest::newRow("link") << "https://h/j?rn=42" << "42";
    // Nothing usable as a number: the old text stays and the letters are not inserted.
    QTest::newRow("letters") << "abc" << "7";
    // The window sets nothing; the edit's own paste keeps 20 characters.
    QTest::newRow("21 digits") << "123456789012345678901" << "71234567890123456789";
    // Unlike the row above, nothing is inserted here and the old text is left alone.
    QTest::newRow("21 digits with dashes") << "123-456-789-012-345-678-901" << "7";
}

void TestKivoConferenceHomeWindow::pasteIntoJoinBox()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QLineEdit *edit = joinEdit();
    edit->setText("7");
    QApplication::clipboard()->setText(clipboard);
    // Goes through the real key path, so whatever handles the paste shortcut is part of the test;
    // setText would bypass it.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), expected);
}

// Idle at the home screen the meeting-number field blinks its cursor: each blink repaints the
// field alone, none of the widgets behind it (the cursor flashes faster here, same path).
void TestKivoConferenceHomeWindow::cursorBlinkRepaintsOnlyTheField()
{
    const int flash = QApplication::cursorFlashTime();
    // The flash time is an application-wide setting, so it is put back even if a check fails.
    auto restore = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    // This is the length of a full on and off cycle in milliseconds, so the cursor changes about
    // each 20 ms and the wait below stays short.
    QApplication::setCursorFlashTime(40);
    // As the program shows it: in the home frame, under its style sheets.
    auto *frame = new KivoHomeWindow;
    auto dropFrame = qScopeGuard([frame] { delete frame; });
    auto *screen = new KivoConferenceHomeWindow(false);
    frame->attachWindow(screen, 0);
    frame->show();
    frame->activateWindow();
    // A line edit blinks only while it has focus in the active window, so both have to hold before
    // anything can be counted.
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QLineEdit *edit = screen->findChild<KivoListViewEditor *>(QStringLiteral("list_conference_history"))->lineEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The focus change itself repaints; what follows is only the blinking.
    QCoreApplication::processEvents();
    // Declared after the guard that deletes the frame, so the counter is destroyed first and does
    // not see the frame being torn down.
    PaintCounter counter;
    counter.watch(edit);
    // Follows the parents up to the top-level window, the widgets that would repaint if the
    // field's update spread to what lies behind it.
    for (QWidget *w = edit->parentWidget(); w; w = w->parentWidget())
        counter.watch(w);
    // Waits for several blinks, so that a parent repainting only now and then has a chance to show
    // up.
    QTRY_VERIFY_WITH_TIMEOUT(counter.count(edit) >= 6, 10000);
    QStringList painted;
    for (QWidget *w = edit->parentWidget(); w; w = w->parentWidget()) {
        // Gathers all offenders with class, name and paint count, so one failed run shows how far
        // the repaint spread.
        if (counter.count(w) > 0)
            painted << QStringLiteral("%1 \"%2\" %3x").arg(w->metaObject()->className(), w->objectName()).arg(counter.count(w));
    }
    QVERIFY2(painted.isEmpty(), qPrintable(painted.join(QStringLiteral(", "))));
}

// Checks the limit on joining with Return by moving the clock by hand: a try at 0 ms joins, one at
// 499 ms is refused and one at 500 ms joins again.
void TestKivoConferenceHomeWindow::returnJoinsAtMostTwicePerSecond()
{
    QAction join(QStringLiteral("join"), nullptr);
    QSignalSpy joined(&join, &QAction::triggered);
    m_window->setAttendAction(&join);
    // Searched below the home page, so the shortcut has to belong to that page and not to the
    // window as a whole.
    auto *shortcut = child<QWidget>("home_page")->findChild<QShortcut *>();
    QVERIFY(shortcut);
    QCOMPARE(shortcut->key(), QKeySequence(Qt::Key_Return));

    // Starts 100 seconds after the fixed time, well clear of any moment the window may have noted
    // while it was built.
    qint64 at = kNow.toMSecsSinceEpoch() + 100000;
    KivoHomeClock::setSource([&at] { return QDateTime::fromMSecsSinceEpoch(at); });
    // Raising the signal directly leaves keyboard focus and window activation out of the test.
    emit shortcut->activated();
    at += 499;
    emit shortcut->activated();
    QCOMPARE(joined.count(), 1);
    // A refused try leaves exactly one log line and does not trigger the action.
    QCOMPARE(m_log.matching("request attend too often, abort").size(), 1);
    // Now 500 ms after the first try but only 1 ms after the refused one. That this joins shows
    // that the interval runs from the last accepted try and a refusal doesn't extend it.
    at += 1;
    emit shortcut->activated();
    QCOMPARE(joined.count(), 2);
    // A clock that went back is refused too.
    at -= 10;
    emit shortcut->activated();
    QCOMPARE(joined.count(), 2);
    KivoHomeClock::setSource([] { return kNow; });
}

void TestKivoConferenceHomeWindow::joinBoxAndHistory()
{
    auto *box = child<KivoListViewEditor>("list_conference_history");
    QCOMPARE(box->size(), QSize(262, 30));
    // The same limit that cuts the 21-digit paste to 20 characters.
    QCOMPARE(joinEdit()->maxLength(), 20);
    QCOMPARE(joinEdit()->placeholderText(), kText_input_conference_id_plz);

    KivoConferenceHistoryListModel history;
    history.setRecords({{"123-456-789", "10:00"}, {"987-654-321", "11:00"}});
    m_window->setHistoryModel(&history);
    QCOMPARE(box->tableView()->columnWidth(1), 95);
    QCOMPARE(box->tableView()->columnWidth(3), 154);
    QSignalSpy removed(m_window, &KivoConferenceHomeWindow::historyRemoveRequest);
    QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
    QVERIFY(box->popupWidget()->isVisible());
    QTableView *table = box->tableView();
    // Column 4 of the second row asks for that record to be removed. The window only emits the
    // request and the box stays empty, so this click must not also count as choosing the entry.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 4)).center());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(joinEdit()->text(), QString());
    // The test did not act on the removal request, so the second record is still there. Clicking
    // its number fills the box without the dashes: 987-654-321 becomes 987654321.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 1)).center());
    QCOMPARE(m_window->joinInputText(), QString("987654321"));

    // A press on the window takes the list down.
    QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
    QVERIFY(box->popupWidget()->isVisible());
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 300));
    QVERIFY(!box->popupWidget()->isVisible());

    // Filling from outside switches to the home page and may join.
    QAction home(QStringLiteral("home"), nullptr);
    // Stands in for the program's handler of the home action, which is what turns a triggered
    // action into a page switch.
    connect(&home, &QAction::triggered, m_window,
            [this]() { m_window->setCurrentPage(KivoConferenceHomeWindow::HomePage); });
    m_window->setHomePageAction(&home);
    QAction join(QStringLiteral("join"), nullptr);
    QSignalSpy joined(&join, &QAction::triggered);
    m_window->setAttendAction(&join);
    // Leaves the home page first; otherwise the switch made by the next call could not be seen.
    m_window->setCurrentPage(KivoConferenceHomeWindow::WeekPage);
    // The second argument asks for joining at once, hence the single trigger of the join action
    // checked below.
    m_window->fillJoinInput("555", true);
    QCOMPARE(m_window->currentStackedIndex(), 0);
    QCOMPARE(m_window->joinInputText(), QString("555"));
    QCOMPARE(joined.count(), 1);
    m_window->clearJoinBox();
    QCOMPARE(m_window->joinInputText(), QString());
}

void TestKivoConferenceHomeWindow::bindTip()
{
    auto *schedule = child<QWidget>("page_unit_schedule");
    QLayout *layout = child<QWidget>("home_page")->layout();
    // The width is the window's 820 less the 16 px margins on both sides.
    QCOMPARE(schedule->size(), QSize(788, 358));
    m_window->showAccountBindTip(true);
    // Showing the tip takes 36 px from the schedule's height, 358 to 322, and halves the top
    // margin. Both have to come back when the tip goes.
    QCOMPARE(schedule->size(), QSize(788, 322));
    QCOMPARE(layout->contentsMargins(), QMargins(16, 8, 16, 16));
    // Index 0 puts the tip above the rest of the page.
    QCOMPARE(layout->indexOf(child<QWidget>("container_account_bind_tip")), 0);

    // A release on the tip asks for binding and still reaches the tip.
    QSignalSpy bind(m_window, &KivoConferenceHomeWindow::accountBindMobileRequest);
    auto *inner = child<QWidget>("page_unit_account_bind_tip");
    QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, QPoint(400, 10));
    QCOMPARE(bind.count(), 1);
    // The button is a second way to the same request: click() sends no mouse event to the tip, so
    // the count rises by one only.
    child<QAbstractButton>("btn_account_bind_mobile")->click();
    QCOMPARE(bind.count(), 2);

    m_window->showAccountBindTip(false);
    QCOMPARE(schedule->size(), QSize(788, 358));
    QCOMPARE(layout->contentsMargins(), QMargins(16, 16, 16, 16));
    // Checked without running the event loop, so the tip must be out of the window's children as
    // soon as the call returns, not merely hidden.
    QVERIFY(!child<QWidget>("container_account_bind_tip"));
    // After being taken away the tip can be made again.
    m_window->showAccountBindTip(true);
    QVERIFY(child<QWidget>("container_account_bind_tip"));
}

void TestKivoConferenceHomeWindow::masks()
{
    QSignalSpy maskClicked(m_window, &KivoConferenceHomeWindow::homePageMaskClicked);
    m_window->enableHomePageMask(true, false);
    // Looked up only after the mask was switched on, so the test doesn't require it to exist
    // earlier.
    auto *mask = child<QWidget>("home_page_mask");
    QVERIFY(mask && mask->isVisible());
    // The mask covers the page only; the title bar's controls are blocked by disabling their
    // container.
    QVERIFY(!child<QWidget>("title_container")->isEnabled());
    QTest::mouseClick(mask, Qt::LeftButton);
    QCOMPARE(maskClicked.count(), 1);
    m_window->enableHomePageMask(false, false);
    // The same pointer is used again, so switching the mask off must hide it and not delete it.
    QVERIFY(!mask->isVisible());
    QVERIFY(child<QWidget>("title_container")->isEnabled());
    QVERIFY(m_log.contains("[ConferenceHome][KivoConferenceHomeWindow::enableHomePageMask] enabled:false"));

    // The window mask leaves the title bar's minimise and close buttons uncovered.
    m_window->enableWindowMask(true);
    auto *title = child<QWidget>("title_mask");
    auto *page = child<QWidget>("page_mask");
    QVERIFY(title->isVisible() && page->isVisible());
    auto *bar = child<KivoTitleBar>("schedule_title");
    for (int type : {KivoTitleBar::MinimizeButton, KivoTitleBar::CloseButton}) {
        QWidget *button = bar->getButton(type);
        // Masks and buttons have different parents, so the button's rectangle is first turned into
        // window coordinates to be comparable.
        const QRect area(button->mapTo(m_window, QPoint(0, 0)), button->size());
        QVERIFY(!title->geometry().intersects(area));
        // Stronger than the check above: no other widget may lie over the button's centre either,
        // as the topmost child found there is the button itself.
        QCOMPARE(m_window->childAt(area.center()), button);
    }
    // The names must match the object names letter for letter, including the spelling of the last
    // one.
    for (const char *name : {"btn_refresh_conference", "btn_account_misc", "btn_home_page", "lable_logo"}) {
        auto *covered = child<QWidget>(name);
        const QPoint centre = covered->mapTo(m_window, covered->rect().center());
        QVERIFY2(title->geometry().contains(centre), name);
    }
    // QRect::bottom() is the last row inside the rectangle, so the row after it is where the page
    // mask begins, with no gap and no overlap.
    QCOMPARE(page->geometry().top(), child<QWidget>("title_container")->geometry().bottom() + 1);
    m_window->enableWindowMask(false);
    QVERIFY(!title->isVisible() && !page->isVisible());
}

// The minimise and close icons of the title bar lie inside it, 10 px apart: the bar's picture
// shows two groups of inked columns with that gap between them.
void TestKivoConferenceHomeWindow::titleBarIconsStandApart()
{
    auto *bar = child<KivoTitleBar>("schedule_title");
    QVERIFY(bar && bar->isVisible());
    QWidget *minimise = bar->getButton(KivoTitleBar::MinimizeButton);
    QWidget *close = bar->getButton(KivoTitleBar::CloseButton);
    for (QWidget *button : {minimise, close})
        QVERIFY(bar->rect().contains(button->geometry()));
    // QRect::right() is the last column inside, hence the extra 1: a button covering columns 0 to
    // 19 and another starting at 30 are 30 - 19 - 1 = 10 px apart.
    QCOMPARE(close->x() - minimise->geometry().right() - 1, 10);

    const QImage picture = bar->grab().toImage();
    // The corner pixel is taken as the background. Only pixels more than 40 grey levels away from
    // it count as ink, so faint edge smoothing is ignored.
    const QRgb ground = picture.pixel(0, 0);
    // One flag per column, set as soon as any pixel of that column is inked.
    QVector<bool> inked(picture.width(), false);
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(ground)) > 40)
                inked[x] = true;
    // the widest run of blank columns between the first and the last inked one
    const int first = inked.indexOf(true);
    const int last = inked.lastIndexOf(true);
    // With fewer than two inked columns there is no gap to measure, and a blank picture would pass
    // unnoticed.
    QVERIFY(first >= 0 && last > first);
    int gap = 0;
    int run = 0;
    for (int x = first; x <= last; ++x) {
        // An inked column ends the run. For ink, blank, blank, ink, blank, ink the run goes 0, 1,
        // 2, 0, 1, 0 and the widest gap is 2.
        run = inked.at(x) ? 0 : run + 1;
        gap = qMax(gap, run);
    }
    // At least 10 rather than exactly 10, since an icon need not fill its button to the edge.
    QVERIFY2(gap >= 10, qPrintable(QStringLiteral("the icons are %1 px apart").arg(gap)));
}

// The home page's shade is laid once: repainting parts of the window (a meeting's panel over
// it, a button elsewhere) leaves the shade between them as it was.
void TestKivoConferenceHomeWindow::homePageMaskShadeStaysOnRepaints()
{
    // The program's home screen gives the mask its colour.
    QString sheet;
    QVERIFY(KivoThemer::instance()->queryStyleSheet(QStringLiteral("home_window"), sheet));
    m_window->setStyleSheet(sheet);
    const QPoint probe(400, 300);
    // Reads what is on the screen after pending events are handled. QWidget::grab() would render
    // the window anew and so hide a shade that had piled up from partial repaints.
    const auto shadeAt = [this](const QPoint &point) {
        QCoreApplication::processEvents();
        return qGray(m_window->screen()->grabWindow(m_window->winId()).toImage().pixel(point));
    };
    m_window->repaint();
    const int bare = shadeAt(probe);
    m_window->enableHomePageMask(true, true);
    m_window->repaint();
    const int shaded = shadeAt(probe);
    // Shows first that the mask darkens the probe at all; without that the comparisons below would
    // prove nothing.
    QVERIFY2(shaded < bare, qPrintable(QStringLiteral("%1 / %2").arg(shaded).arg(bare)));
    // Two parts apart, the probe between them.
    const QRegion parts = QRegion(QRect(430, 52, 390, 100)) + QRegion(QRect(10, 400, 20, 20));
    // Repeated because extra layers add up, so a slight darkening grows with each round.
    for (int i = 0; i < 3; ++i) {
        m_window->repaint(parts);
        QCOMPARE(shadeAt(probe), shaded);
    }
}

void TestKivoConferenceHomeWindow::loadingAndTips()
{
    auto *container = child<QWidget>("container");
    m_window->setLoading(true, true);
    // The busy state borrows the same page mask that enableWindowMask() uses.
    QVERIFY(child<QWidget>("page_mask")->isVisible());
    m_window->setLoading(false, true);
    QVERIFY(!child<QWidget>("page_mask")->isVisible());
    QVERIFY(container->isEnabled());

    m_window->showTip("hello", false);
    // With no prompt open the tip is recorded as a top_tip; with the prompt open, further down, it
    // is a text_hud.
    QList<KivoNoticeRecord> tips = KivoUtilsTesting::notices("top_tip");
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first().text, QString("hello"));
    QCOMPARE(tips.first().duration, 3000);

    // With the password prompt shown, tips and the busy state go to the prompt.
    QSignalSpy attend(m_window, &KivoConferenceHomeWindow::attendConferenceRequested);
    m_window->showPasswordPrompt("900000002", true, true);
    QWidget *prompt = nullptr;
    // The prompt is a top-level window, so it is found by class name among those visible, which
    // needs no header for its type.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("KivoConferencePasswordWindow") && top->isVisible())
            prompt = top;
    }
    QVERIFY(prompt);
    QCOMPARE(prompt->geometry().center(), m_window->mapToGlobal(m_window->rect().center()));
    // Drops the earlier tip, so that first() below can only be a notice made while the prompt is
    // open.
    KivoUtilsTesting::clearNotices();
    m_window->showTip("prompt tip", false);
    QCOMPARE(KivoUtilsTesting::notices("text_hud").first().target.data(), prompt);
    m_window->showProgressTip("busy", false);
    m_window->setLoading(true, true);
    // The prompt already carries an indicator: nothing happens, the window stays unmasked.
    QVERIFY(!child<QWidget>("page_mask") || !child<QWidget>("page_mask")->isVisible());
    m_window->hideLoadingTip(false);
    // An empty number with the flag off closes the prompt. The pointer is read right after, so it
    // may be hidden but not destroyed at once.
    m_window->showPasswordPrompt(QString(), false, false);
    QVERIFY(!prompt->isVisible());
    // Neither opening nor closing the prompt may ask for a join on its own.
    QCOMPARE(attend.count(), 0);
}

// The optional account entry accounts for the 36 px between the two heights.
void TestKivoConferenceHomeWindow::accountMenu_data()
{
    QTest::addColumn<bool>("accountEntry");
    QTest::addColumn<int>("height");
    QTest::newRow("with account entry") << true << 274;
    QTest::newRow("without") << false << 238;
}

void TestKivoConferenceHomeWindow::accountMenu()
{
    QFETCH(bool, accountEntry);
    QFETCH(int, height);
    // The entry is chosen by the constructor's argument, and m_window was built without it, so
    // this test needs its own window.
    KivoConferenceHomeWindow window(accountEntry);
    window.resize(820, 580);
    window.show();
    auto *menu = window.findChild<QFrame *>("menu_account_misc");
    QCOMPARE(menu->height(), height);
    QCOMPARE(menu->width(), 260);
    // The menu is built together with the window and only shown later, which is why its size can
    // be checked before it is opened.
    QCOMPARE(menu->isHidden(), true);
    QCOMPARE(window.findChild<QWidget *>("container_account_menu_self_account") != nullptr, accountEntry);

    QSignalSpy shown(&window, &KivoConferenceHomeWindow::accountMenuShow);
    QLabel *avatar = window.findChild<QLabel *>("label_account_name");
    // The avatar opens the menu just as its button does.
    QTest::mouseClick(avatar, Qt::LeftButton);
    QCOMPARE(shown.count(), 1);
    QVERIFY(menu->isVisible());
    // The menu ends 4 px from the window's right edge: 820 - 260 - 4 = 556. Being a window of its
    // own, it is placed in global coordinates.
    QCOMPARE(menu->pos(), window.mapToGlobal(QPoint(0, 0)) + QPoint(820 - 260 - 4, 36));
    QCOMPARE(window.findChild<KivoToolButton *>("btn_account_misc")->menuArrowRect().isNull(), false);
    menu->hide();

    QAction settings(kText_system_settings, nullptr);
    QSignalSpy settingsTriggered(&settings, &QAction::triggered);
    // The entry takes its text from the action it is given and passes its clicks on to it.
    window.setSettingsAction(&settings);
    auto *entry = window.findChild<KivoToolButton *>("btn_account_settings");
    QCOMPARE(entry->text(), kText_system_settings);
    entry->click();
    QCOMPARE(settingsTriggered.count(), 1);
}

void TestKivoConferenceHomeWindow::accountDisplay()
{
    auto account = QSharedPointer<AccountService::KivoAccountModel>::create();
    account->m_name = QStringLiteral("Al");
    account->m_companyName = QStringLiteral("Rilo Demo");
    m_window->setAccount(account);
    auto *button = child<KivoToolButton>("btn_account_misc");
    const int shortWidth = QFontMetrics(button->font()).horizontalAdvance("Al");
    QCOMPARE(button->text(), QString("Al"));
    // The name's width plus 16 px, measured in the button's own font so that the check holds with
    // whatever font is installed.
    QCOMPARE(button->width(), shortWidth + 16);
    QCOMPARE(child<QLabel>("label_account_name")->text(), account->avatarText());
    QCOMPARE(child<QLabel>("label_account_name")->toolTip(), QString("Al"));
    QCOMPARE(child<QLabel>("menu_account_organization")->text(), QString("Rilo Demo"));
    auto *block = child<QWidget>("container_menu_account_display");
    QCOMPARE(qobject_cast<QVBoxLayout *>(block->layout())->indexOf(child<QWidget>("container_menu_account_organization")),
             2);

    account->m_name = QStringLiteral("Bartholomew Montgomery-Smythe");
    m_window->setAccount(account);
    // The name is limited to 60 px, and with the same 16 px this gives 76. What doesn't fit is cut
    // with dots and kept whole in the tooltip.
    QCOMPARE(button->width(), 76);
    QCOMPARE(button->toolTip(), account->m_name);
    QCOMPARE(button->text(), QFontMetrics(button->font()).elidedText(account->m_name, Qt::ElideRight, 60));
    // Setting an account again reuses the company row instead of adding a second one.
    QCOMPARE(m_window->findChildren<QWidget *>("container_menu_account_organization").size(), 1);
    // A null account is ignored: the last name stays on display.
    m_window->setAccount(nullptr);
    QCOMPARE(button->toolTip(), account->m_name);
}

// In the program's skin the account menu's two lines show as the same fine light line on the
// menu's white, and the avatar's letters stand white on its blue.
void TestKivoConferenceHomeWindow::accountMenuLinesAndAvatarShow()
{
    KivoConferenceHomeWindow window(true);
    window.setStyleSheet(KivoThemer::instance()->queryStyleSheet(QStringLiteral("home_window")));
    window.resize(820, 580);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The slot is called by its name, so a renamed slot makes invokeMethod() return false and is
    // caught here, not at compile time.
    QVERIFY(QMetaObject::invokeMethod(&window, "onAccountMiscMenuClicked"));
    auto *menu = window.findChild<QFrame *>(QStringLiteral("menu_account_misc"));
    QVERIFY(menu && menu->isVisible());
    auto *inner = menu->findChild<QWidget *>(QStringLiteral("container_account_misc_menu"));
    QVERIFY(inner);
    // The menu's content is drawn into a picture, because the colour that reaches the screen
    // depends on the style sheet and the frame's shape together.
    const QImage picture = inner->grab().toImage();
    int lines = 0;
    for (QWidget *holder : inner->findChildren<QWidget *>(QStringLiteral("menu_account_line"))) {
        auto *line = holder->findChild<QFrame *>();
        QVERIFY(line && line->isVisible());
        // The middle of the line's top pixel row, in the picture's coordinates.
        const QPoint middle = line->mapTo(inner, QPoint(line->width() / 2, 0));
        const QColor shown = picture.pixelColor(middle);
        const QString what = QStringLiteral("line %1 at %2,%3 is %4").arg(lines).arg(middle.x()).arg(middle.y()).arg(shown.name());
        // neither lost in the white nor a hard black stroke
        QVERIFY2(shown.lightness() < 245 && shown.lightness() > 180, qPrintable(what));
        ++lines;
    }
    // Without this count the loop would pass even if no line were found.
    QCOMPARE(lines, 2);
    auto *avatar = inner->findChild<QLabel *>(QStringLiteral("menu_account_icon"));
    QVERIFY(avatar);
    // Compares the palette's text colour, not pixels, as smoothed letters contain blends of white
    // and blue.
    QCOMPARE(avatar->palette().color(QPalette::WindowText), QColor(Qt::white));
}

void TestKivoConferenceHomeWindow::conferenceMenu()
{
    auto *menu = child<QFrame>("menu_tabbutton_conference");
    QCOMPARE(menu->size(), QSize(190, 181));
    QAction day(QStringLiteral("day"), nullptr);
    day.setCheckable(true);
    day.setChecked(true);
    // The label copies the action's checked state when the action is set and again whenever it
    // changes, as a dynamic property.
    m_window->setDayViewAction(&day);
    auto *dayLabel = child<QLabel>("label_menu_day_view");
    QCOMPARE(dayLabel->property("checked").toBool(), true);
    day.setChecked(false);
    QCOMPARE(dayLabel->property("checked").toBool(), false);

    // The page action takes the tab's click; its arrow still opens the menu.
    QAction page(QStringLiteral("page"), nullptr);
    m_window->setConferencePageAction(&page);
    auto *tab = child<KivoToolButton>("btn_conference_page");
    QVERIFY(tab->isMenuArrowEnabled());
    // The arrow has its own signal, which keeps opening the menu although a plain click now
    // belongs to the page action.
    emit tab->menuArrowClicked();
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), m_window->mapToGlobal(QPoint(422, 32)));
    // Opens the account menu as well, so the click on the check box can be seen to close both.
    QMetaObject::invokeMethod(m_window, "onAccountMiscMenuClicked");
    QVERIFY(child<QFrame>("menu_account_misc")->isVisible());

    QSignalSpy all(m_window, &KivoConferenceHomeWindow::requestDisplayAllConference);
    child<QCheckBox>("check_display_all_conference")->click();
    QCOMPARE(all.count(), 1);
    QCOMPARE(all.first().first().toBool(), true);
    QVERIFY(!menu->isVisible());
    QVERIFY(!child<QFrame>("menu_account_misc")->isVisible());
    // A change made by code is announced just like the user's click, so a listener that calls this
    // in reply has to expect another signal.
    m_window->setDisplayAllChecked(false);
    QCOMPARE(all.count(), 2);
    QCOMPARE(child<QCheckBox>("check_display_all_conference")->property("style_platform").toString(), QString("win"));
}

void TestKivoConferenceHomeWindow::menusLeaveRoomForTheirShadow_data()
{
    QTest::addColumn<int>("shadow");
    QTest::newRow("no shadow") << 0;
    QTest::newRow("shadow") << 8;
}

// With a shadow the menus grow by its margins instead of cutting their content short; the
// content stays where it would be without one.
void TestKivoConferenceHomeWindow::menusLeaveRoomForTheirShadow()
{
    QFETCH(int, shadow);
    // Set before the window is built, because the menus' sizes are checked before they are opened.
    // A radius of -1 ends the forcing.
    KivoUtilsTesting::forceBlurRadius(shadow);
    const auto restore = qScopeGuard([] { KivoUtilsTesting::forceBlurRadius(-1); });
    KivoConferenceHomeWindow window(true);
    window.resize(820, 580);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One entry per menu: its frame, its content, the content's size without a shadow, the slot
    // that opens it and where the content must appear in the window.
    const struct {
        const char *menu;
        const char *content;
        QSize size;
        const char *slot;
        QPoint place;
    } menus[] = {{"menu_account_misc", "container_account_misc_menu", QSize(260, 274), "onAccountMiscMenuClicked",
                  QPoint(820 - 260 - 4, 36)},
                 {"menu_tabbutton_conference", "page_menu_container", QSize(190, 181), "onConferencePageMenuClicked",
                  QPoint(422, 32)}};
    for (const auto &each : menus) {
        auto *menu = window.findChild<QFrame *>(QString::fromLatin1(each.menu));
        auto *content = window.findChild<QWidget *>(QString::fromLatin1(each.content));
        QVERIFY2(menu && content, each.menu);
        // The margin is added on both sides: with a shadow of 8 the account menu grows from 260 x
        // 274 to 276 x 290.
        QCOMPARE(menu->size(), each.size + QSize(2 * shadow, 2 * shadow));
        QVERIFY(QMetaObject::invokeMethod(&window, each.slot));
        QVERIFY(menu->isVisible());
        QCOMPARE(content->size(), each.size);
        QCOMPARE(content->geometry(), QRect(QPoint(shadow, shadow), each.size));
        // For the content to stay put, the frame itself has to move up and left by the shadow's
        // width.
        QCOMPARE(content->mapToGlobal(QPoint(0, 0)), window.mapToGlobal(each.place));
        menu->hide();
    }
}

void TestKivoConferenceHomeWindow::todayEmptyView()
{
    QStandardItemModel today(0, 7);
    m_window->setTodayScheduleModel(&today);
    auto *table = child<QTableView>("table_today_schedule");
    QStackedLayout *body = stackOf(table->parentWidget());
    // Index 0 is the empty view and 1 is the table. The stack follows rows being added and removed
    // with no further call to the window.
    QCOMPARE(body->currentIndex(), 0);
    QCOMPARE(table->columnWidth(3), 370);
    today.appendRow(new QStandardItem("x"));
    QCOMPARE(body->currentIndex(), 1);
    today.removeRow(0);
    QCOMPARE(body->currentIndex(), 0);

    QSignalSpy arrange(m_window, &KivoConferenceHomeWindow::requestArrangeConference);
    auto *view = qobject_cast<QWidget *>(body->widget(0));
    QCOMPARE(tipRow(view), 0);
    QLabel *link = nullptr;
    // The label with the link is known only by the markup in its text.
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->text().contains("href"))
            link = label;
    }
    QVERIFY(link);
    QVERIFY(link->text().contains(kText_conference_emtpy));
    emit link->linkActivated("arrange");
    // An unknown link target must be ignored, so the two emits yield one request.
    emit link->linkActivated("other");
    QCOMPARE(arrange.count(), 1);
    QVERIFY(m_log.contains(kTrack + "Schedule, pro: current_page, value: home_page_default"));
}

void TestKivoConferenceHomeWindow::dayEmptyView()
{
    KivoConferenceScheduleTableModel day;
    // Headers make the model report a row even for a day without meetings, so emptiness can't be
    // judged from rowCount() being 0.
    day.setDateHeadersEnabled(true);
    m_window->setDayScheduleModel(&day);
    auto *table = child<QTableView>("table_day_schedule");
    QCOMPARE(table->size(), QSize(820, 493));
    QWidget *page = child<QWidget>("page_day_conference");

    day.setPageDate(kNow.date().addDays(-1));
    day.setSchedule({});
    QCOMPARE(day.rowCount(), 1);
    auto *view = page->findChild<QWidget *>("container_empty_schedule");
    QVERIFY(view);
    QCOMPARE(tipRow(view), 1);
    // The table shrinks to its 40 px date header and the empty view takes the rest: 40 + 453 is
    // the table's former 493.
    QCOMPARE(table->size(), QSize(820, 40));
    QCOMPARE(view->size(), QSize(820, 453));

    day.setPageDate(kNow.date());
    day.setSchedule({});
    // Looked up again instead of reusing the earlier pointer, as setting a schedule may replace
    // the view.
    QCOMPARE(tipRow(page->findChild<QWidget *>("container_empty_schedule")), 0);

    ConferenceService::KivoConferenceModel meeting;
    meeting.id = "c1";
    meeting.tokenId = "900000001";
    meeting.subject = "Review";
    // Begins at 11:00 on the day shown, one hour after the fixed time.
    meeting.beginTime = kNow.addSecs(3600);
    meeting.setDurationMinutes(60);
    day.setSchedule({meeting});
    QVERIFY(day.rowCount() > 1);
    QCOMPARE(table->size(), QSize(820, 493));
    // Waits because the view may be removed only once the event loop runs, while the table's size
    // is already right.
    QTRY_VERIFY(!page->findChild<QWidget *>("container_empty_schedule"));
}

void TestKivoConferenceHomeWindow::weekEmptyView()
{
    KivoWeekCalendarModel week;
    m_window->setWeekCalendarModel(&week);
    QStandardItemModel schedule(0, 7);
    m_window->setWeekScheduleModel(&schedule);
    QStackedLayout *stack = stackOf(child<QWidget>("week_schedule_container"));
    QCOMPARE(stack->currentIndex(), 0);
    auto *view = qobject_cast<QWidget *>(stack->widget(0));

    week.setWeek(kNow.date().addDays(-14));
    // Moves both the week and the selected day two weeks back, to 30 November 2026.
    week.setCurrentIndex(week.indexOfDate(kNow.date().addDays(-14)));
    // The schedule is still empty and has nothing to report, so the change signal is sent by hand
    // to make the window choose its tip again for the newly selected day.
    emit schedule.dataChanged(QModelIndex(), QModelIndex());
    QCOMPARE(tipRow(view), 1);
    // Back on the current day the tip is again the one for a day that isn't past.
    week.resetToToday();
    emit schedule.dataChanged(QModelIndex(), QModelIndex());
    QCOMPARE(tipRow(view), 0);
    schedule.appendRow(new QStandardItem("x"));
    QCOMPARE(stack->currentIndex(), 1);
    m_window->setWeekTitle("Week 51");
    QCOMPARE(child<QLabel>("label_week_calender_title")->text(), QString("Week 51"));
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestKivoConferenceHomeWindow)
#include "tst_kivoconferencehomewindow.moc"
