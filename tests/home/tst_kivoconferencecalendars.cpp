// The calendars of the home screen and of scheduling: the meeting-day hint (its requests, its
// answers and its dots), the month calendar pop-up and the week strip with its model and
// painter.

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivocalendarwidget.h"
#include "home/kivocalendarwindow.h"
#include "home/kivoconferencecalendarhint.h"
#include "home/kivohomeclock.h"
#include "home/kivoweekcalendar.h"
#include "home/kivoweekcalendardelegate.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "scheduling/kivoconferencecontroller.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractButton>
#include <QPainter>
#include <QTableView>
#include <QtTest>

namespace {
// Wednesday 16 December 2026.
const QDate kToday(2026, 12, 16);

// One helper makes the local start of a day for the scripted records, the expected sets and the
// request bounds, so they agree in whatever time zone the tests run.
QDateTime dayStart(const QDate &date)
{
    return date.startOfDay();
}

// The strip paints the model's week with its own delegate, as the home screen sets it up.
void showWeekIn(KivoWeekCalendar &strip, KivoWeekCalendarModel &model)
{
    // A view does not take ownership of the delegate set on it, so the strip is also made its
    // parent and deletes it.
    auto *delegate = new KivoWeekCalendarDelegate(&strip);
    delegate->setView(&strip);
    strip.setItemDelegate(delegate);
    strip.setModel(&model);
}

// Must run before the request it answers. Each day travels as the milliseconds since the epoch of
// its local start. An error is sent along with the days, so a test can check that they are
// ignored.
void answerDays(const QList<QDate> &days, int error = 0)
{
    KivoAppDCAnswer answer;
    answer.error = error;
    for (const QDate &day : days)
        answer.records.append(dayStart(day).toMSecsSinceEpoch());
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceScheduleDays, KivoAppDCScript::with(answer));
}

// A set, because neither the order nor a repetition of the days matters; the keys are day starts,
// as in the scripted records.
QSet<QDateTime> daySet(const QList<QDate> &days)
{
    QSet<QDateTime> set;
    for (const QDate &day : days)
        set.insert(dayStart(day));
    return set;
}
} // namespace

class TestKivoConferenceCalendars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initUiTexts(); // no translator: every text is its key
        // A fixed clock keeps the expected dates valid on whatever day the tests run. It stands at
        // 9:30 and not at midnight, so a request that began at the current time instead of the
        // day's start would be noticed.
        KivoHomeClock::setSource([] { return QDateTime(kToday, QTime(9, 30)); });
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    void cleanupTestCase() { KivoHomeClock::setSource({}); }

    void hintAsksForTheComingYearAndKeepsDaysOnError()
    {
        startScriptedLibrary();
        KivoCoreService *core = KivoCoreService::instance();
        // The account service comes up before the conference service, and the end of the test
        // takes them down in reverse order.
        core->initAccountService();
        core->initConferenceService();
        KivoConferenceCalendarHint *hint = KivoConferenceCalendarHint::instance();
        QCOMPARE(KivoConferenceCalendarHint::instance(), hint);

        const QList<QDate> days{kToday, kToday.addDays(3)};
        answerDays(days);
        hint->start();
        // The scripted answer reaches the hint during deliver(), so the days are read only after
        // it.
        deliver();
        QCOMPARE(hint->days(), daySet(days));
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_schedule_days"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args.value(0).toLongLong(), dayStart(kToday).toMSecsSinceEpoch());
        // The range ends 365 days after its start, here on 16 December 2027, again at the start of
        // the day.
        QCOMPARE(calls.first().args.value(1).toLongLong(), dayStart(kToday).addDays(365).toMSecsSinceEpoch());

        // Started again by a second home window: still one refresh per successful operation.
        answerDays(days);
        hint->start();
        deliver();
        // The create flag is off, so this finds only a controller that is already registered and
        // makes none for the test.
        auto *controller = kivoAccountControllerManager()->controller<KivoConferenceController>(false);
        QVERIFY(controller);
        // The journal is emptied so that the count covers this one operation. A second connection
        // made by the second start() would show up as two requests.
        KivoAppDCTesting::clearJournal();
        KivoLogCapture log;
        // The failing answer carries a day of its own. If the hint took the records without
        // looking at the error, that day would replace the two known ones.
        answerDays({kToday.addDays(9)}, 20001);
        emit controller->conferenceOperateSucc();
        deliver();
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_schedule_days")).size(), 1);
        QCOMPARE(hint->days(), daySet(days));
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoConferenceCalendarHint::updateData")));
        QVERIFY(log.contains(QStringLiteral("get conference shchedule failed, err: 20001")));

        // A successful answer replaces the whole set instead of adding to it: today and the day
        // three days later are gone afterwards.
        answerDays({kToday.addDays(9)});
        emit controller->conferenceOperateSucc();
        deliver();
        QCOMPARE(hint->days(), daySet({kToday.addDays(9)}));

        core->uninitConferenceService();
        core->uninitAccountService();
        finishScriptedLibrary();
    }

    void hintDots_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QString>("colour"); // empty: nothing drawn

        const QDate meetingDay = kToday.addDays(2);
        // In the month calendar, type 0, the selected day gets a white dot and another day a blue
        // one. In the week strip, type 1, the dot is blue on the selected day as well.
        QTest::newRow("month, selected day") << 0 << meetingDay << meetingDay << "#ffffff";
        QTest::newRow("month, other day") << 0 << meetingDay << kToday << "#2953ff";
        QTest::newRow("week strip, selected day") << 1 << meetingDay << meetingDay << "#2953ff";
        QTest::newRow("no meeting that day") << 0 << kToday << kToday << "";
    }

    void hintDots()
    {
        QFETCH(int, type);
        QFETCH(QDate, date);
        QFETCH(QDate, selected);
        QFETCH(QString, colour);
        startScriptedLibrary();
        KivoCoreService::instance()->initConferenceService();
        answerDays({kToday.addDays(2)});
        // The refresh is called directly, without start(), so this test needs no account service.
        KivoConferenceCalendarHint::instance()->updateData();
        deliver();

        QImage image(40, 40, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Black differs from both dot colours, so a pixel
        // that is still black means that nothing was drawn there.
        image.fill(Qt::black);
        QPainter painter(&image);
        KivoConferenceCalendarHint::instance()->paintHint(type, &painter, QRect(0, 0, 40, 40), date, selected);
        painter.end();
        // The dot sits in the middle of the cell and 4 px above its bottom: x = 40 / 2 = 20 and y
        // = 40 - 4 = 36.
        const QColor centre = image.pixelColor(20, 36);
        QCOMPARE(centre, colour.isEmpty() ? QColor(Qt::black) : QColor(colour));

        KivoCoreService::instance()->uninitConferenceService();
        finishScriptedLibrary();
    }

    // Every day of the month page lies inside the pop-up's content and takes a click, the
    // Saturdays too, with the program's font (a CJK font's widest glyph is far wider than a
    // digit), in both calendar languages, with and without the shadow of a compositing desktop.
    void monthCalendarShowsTheWholeWeek_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("shadow");
        QTest::newRow("Chinese, no compositor") << 0 << 0;
        QTest::newRow("Chinese, compositor") << 0 << 8;
        QTest::newRow("English, no compositor") << 2 << 0;
        QTest::newRow("English, compositor") << 2 << 8;
    }

    void monthCalendarShowsTheWholeWeek()
    {
        QFETCH(int, language);
        QFETCH(int, shadow);
        kivoSettingsModel()->setCurrentLanguage(language);
        const QFont oldFont = QApplication::font();
        QApplication::setFont(KivoThemer::instance()->applicationFont());
        // The radius is forced only while the window is being built, so the window has to settle
        // its margin in the constructor.
        KivoUtilsTesting::forceBlurRadius(shadow);
        KivoCalendarWindow window;
        KivoUtilsTesting::forceBlurRadius(-1);
        window.setSelectedDate(kToday, true);
        window.show();
        // The geometry is read only once the window is on screen, when its layout has been
        // applied.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A shadow of 8 on each side gives 236 + 16 = 252 by 226 + 16 = 242; without a shadow the
        // window is as large as its content.
        QCOMPARE(window.size(), QSize(236 + 2 * shadow, 226 + 2 * shadow));
        KivoCalendarWidget *calendar = window.calendarWidget();
        QWidget *content = calendar->parentWidget();
        QCOMPARE(content->geometry(), QRect(shadow, shadow, 236, 226));
        // QCalendarWidget shows its page in an inner QTableView, which is found here by its type.
        auto *days = calendar->findChild<QTableView *>();
        QVERIFY(days);
        // The table's viewport in content coordinates, cut to the content. Without the cut, a
        // table wider than the pop-up would pass although its last column could not be seen.
        const QRect seen = QRect(days->viewport()->mapTo(content, QPoint(0, 0)), days->viewport()->size())
                               .intersected(content->rect());
        // the weekday names' row, then six weeks of seven days
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                const QRect cell = days->visualRect(days->model()->index(row, column));
                // visualRect() answers in viewport coordinates, so the cell is mapped to the
                // content before it is compared with the visible part.
                const QRect inContent(days->viewport()->mapTo(content, cell.topLeft()), cell.size());
                QVERIFY2(!cell.isEmpty() && seen.contains(inContent),
                         qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
            }
        }

        // The last Saturday of the page is picked with a click.
        QSignalSpy selected(&window, &KivoCalendarWindow::dateSelected);
        // Row 0 holds the weekday names, so row 6 is the sixth week, and column 6 is Saturday. The
        // December 2026 page starts on Sunday 29 November, and 41 days later is 9 January 2027.
        const QRect saturday = days->visualRect(days->model()->index(6, 6));
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, saturday.center());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toDate(), QDate(2027, 1, 9));
        QApplication::setFont(oldFont);
    }

    void monthCalendarSelection()
    {
        KivoCalendarWindow window;
        KivoCalendarWidget *calendar = window.calendarWidget();
        QVERIFY(calendar);
        QCOMPARE(calendar->objectName(), QStringLiteral("qt_calendar"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        // Counted from the fixed clock, this is 16 December 2036.
        QCOMPARE(calendar->maximumDate(), kToday.addYears(10));
        QSignalSpy selected(&window, &KivoCalendarWindow::dateSelected);
        QSignalSpy calendarSignals(calendar, &QCalendarWidget::selectionChanged);

        // With true the calendar does not report the change. Its signals must not stay blocked
        // afterwards, or the user's own choices would go unnoticed. With false the change is
        // reported as usual.
        window.setSelectedDate(kToday.addDays(-40), true);
        QCOMPARE(window.selectedDate(), kToday.addDays(-40));
        QCOMPARE(calendarSignals.count(), 0);
        QVERIFY(!calendar->signalsBlocked());
        window.setSelectedDate(kToday.addDays(-30), false);
        QCOMPARE(calendarSignals.count(), 1);

        // Without hide-on-select the today button only moves the selection.
        window.show();
        auto *today = window.findChild<QAbstractButton *>(QStringLiteral("btn_to_today"));
        QVERIFY(today);
        today->click();
        QCOMPARE(window.selectedDate(), kToday);
        QVERIFY(window.isVisible());
        QCOMPARE(selected.count(), 0);

        // The selection is moved away from today first, so the button has something to change
        // again.
        window.setSelectedDate(kToday.addDays(-30), true);
        window.setHideOnSelect(true);
        today->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(selected.count(), 1);
        // takeFirst() also empties the spy, so the next count starts from zero.
        QCOMPARE(selected.takeFirst().at(0).toDate(), kToday);

        // A click on a date always closes and reports it.
        window.setHideOnSelect(false);
        window.show();
        // The signal is emitted by hand in place of a mouse click. Hide-on-select is off here,
        // which shows that this setting does not hold back a click on a date.
        emit calendar->clicked(kToday.addDays(5));
        QVERIFY(!window.isVisible());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.takeFirst().at(0).toDate(), kToday.addDays(5));
    }

    void monthCalendarLocale_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("locale");
        QTest::newRow("simplified Chinese") << 0 << int(QLocale::Chinese);
        // Language 0 alone gives a Chinese calendar; the other four, traditional Chinese among
        // them, get English.
        QTest::newRow("traditional Chinese") << 1 << int(QLocale::English);
        QTest::newRow("English") << 2 << int(QLocale::English);
        QTest::newRow("Japanese") << 3 << int(QLocale::English);
        QTest::newRow("Korean") << 4 << int(QLocale::English);
    }

    void monthCalendarLocale()
    {
        QFETCH(int, language);
        QFETCH(int, locale);
        KivoSettingsModel *settings = kivoSettingsModel();
        QVERIFY(settings);
        // The language is set before the window is built, so the calendar can take its locale
        // during construction.
        settings->setCurrentLanguage(language);
        KivoCalendarWindow window;
        QCOMPARE(int(window.calendarWidget()->locale().language()), locale);
    }

    void monthCalendarPaintsHintsForEveryDay()
    {
        KivoCalendarWindow window;
        window.setSelectedDate(kToday, true);
        QList<QDate> painted;
        connect(window.calendarWidget(), &KivoCalendarWidget::requestPaintHint, this,
                [&](int type, QPainter *, const QRect &, const QDate &date, const QDate &selectDate) {
                    // A failing QCOMPARE returns from the lambda alone, but the test is still
                    // marked as failed.
                    QCOMPARE(type, 0);
                    QCOMPARE(selectDate, kToday);
                    painted << date;
                });
        window.show();
        // grab() paints the window at once, so the list is filled without waiting for a paint
        // event.
        window.grab();
        // The list is searched and not compared as a whole, since a date can be painted more than
        // once and the page also shows days of the neighbouring months.
        QVERIFY(painted.contains(kToday));
        QVERIFY(painted.contains(QDate(2026, 12, 1)));
    }

    void weekModel_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("sunday");
        QTest::newRow("a Sunday starts its own week") << QDate(2026, 12, 13) << QDate(2026, 12, 13);
        QTest::newRow("a Saturday: six days earlier") << QDate(2026, 12, 19) << QDate(2026, 12, 13);
        QTest::newRow("a Wednesday") << QDate(2026, 12, 16) << QDate(2026, 12, 13);
        // 1 January 2027 is a Friday, so its week began five days earlier, in the old year.
        QTest::newRow("across the year") << QDate(2027, 1, 1) << QDate(2026, 12, 27);
    }

    void weekModel()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, sunday);
        KivoWeekCalendarModel model;
        KivoModelProbe tester(&model);
        QCOMPARE(model.selectedDate(), kToday);
        model.setWeek(date);
        QCOMPARE(model.columnCount(), 7);
        // Row 0 holds the weekday names and row 1 the days.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.week().first(), sunday);
        QCOMPARE(model.index(1, 6).data(KivoWeekCalendarModel::DateRole).toDate(), sunday.addDays(6));
        QCOMPARE(model.index(1, 0).data().toInt(), sunday.day());
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("conference_sunday"));
        // The column is the number of days since the week's Sunday: Wednesday 16 December is 3
        // days after the 13th, so its index is (1, 3).
        QCOMPARE(model.indexOfDate(date), model.index(1, sunday.daysTo(date)));
        // The following Sunday lies just outside the week and gives an invalid index, not a
        // wrapped column.
        QVERIFY(!model.indexOfDate(sunday.addDays(7)).isValid());
        QCOMPARE(model.index(1, 0).data(Qt::FontRole).value<QFont>().pixelSize(), 20);
        // 132 is Qt::AlignCenter: AlignHCenter (4) plus AlignVCenter (128).
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), 132);
    }

    void weekFlipsKeepTheWeekday()
    {
        KivoWeekCalendarModel model;
        KivoModelProbe tester(&model);
        QSignalSpy changed(&model, &KivoWeekCalendarModel::selectedDateChanged);
        // Today is already the selected date, so making its cell current must not report a change.
        model.setCurrentIndex(model.indexOfDate(kToday));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor("#2953ff"));
        QCOMPARE(model.index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor("#0f0f0f"));

        // Flipping forward adds seven days, from the 16th to the 23rd, and reports one change. The
        // week then starts on the 20th and the current cell stays in column 3.
        model.flipWeek(true);
        QCOMPARE(model.selectedDate(), kToday.addDays(7));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.week().first(), QDate(2026, 12, 20));
        QCOMPARE(model.currentIndex().column(), 3);
        QCOMPARE(model.index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor("#2953ff"));

        // The week now runs from 20 to 26 December, so column 5 is Friday the 25th. Flipping back
        // from there gives Friday the 18th.
        model.setCurrentIndex(model.index(1, 5));
        QCOMPARE(model.selectedDate(), QDate(2026, 12, 25));
        QCOMPARE(changed.count(), 2);

        model.flipWeek(false);
        QCOMPARE(model.selectedDate(), QDate(2026, 12, 18));
        model.resetToToday();
        QCOMPARE(model.selectedDate(), kToday);
        QCOMPARE(model.currentIndex(), model.indexOfDate(kToday));
        QCOMPARE(changed.last().at(0).toDate(), kToday);
    }

    void weekStrip()
    {
        KivoWeekCalendar strip;
        strip.setUniformColumnWidth(50);
        KivoWeekCalendarModel model;
        showWeekIn(strip, model);
        // The width was set before the strip had a model, so it must be kept and applied once the
        // columns exist.
        QCOMPARE(strip.columnWidth(6), 50);
        QCOMPARE(model.currentIndex(), model.indexOfDate(kToday));
        strip.setUniformColumnWidth(60);
        QCOMPARE(strip.columnWidth(0), 60);
        strip.resize(420, 120);
        strip.setRowHeight(0, 40);
        strip.setRowHeight(1, 60);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));

        QSignalSpy changed(&model, &KivoWeekCalendarModel::selectedDateChanged);
        // The week is 13 to 19 December, so column 5 is Friday the 18th. The click goes to the
        // viewport, because visualRect() uses its coordinates.
        QTest::mouseClick(strip.viewport(), Qt::LeftButton, Qt::NoModifier,
                          strip.visualRect(model.index(1, 5)).center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.selectedDate(), QDate(2026, 12, 18));

        QList<QDate> painted;
        connect(&strip, &KivoWeekCalendar::requestPaintHint, this,
                [&](int type, QPainter *, const QRect &, const QDate &date, const QDate &selectDate) {
                    QCOMPARE(type, 1);
                    QCOMPARE(selectDate, QDate(2026, 12, 18));
                    painted << date;
                });
        strip.viewport()->grab();
        // A day may be painted more than once. std::unique drops only neighbouring duplicates, so
        // the list is sorted first, which also puts it in the order of the week.
        std::sort(painted.begin(), painted.end());
        painted.erase(std::unique(painted.begin(), painted.end()), painted.end());
        QCOMPARE(painted, QList<QDate>(model.week().cbegin(), model.week().cend()));
    }

    // In the week strip as the home screen sets it up (60 px high), the day of the month stays
    // clear of the meeting dot painted 4 px above its row's bottom.
    void weekStripDayNumberClearsTheDot()
    {
        // (the program's font: a CJK font's line is far taller than its digits)
        const QFont before = QApplication::font();
        QApplication::setFont(KivoThemer::instance()->applicationFont());
        KivoWeekCalendar strip;
        strip.setUniformColumnWidth(60);
        KivoWeekCalendarModel model;
        showWeekIn(strip, model);
        strip.setFixedSize(420, 60);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // Takes the day after the selected one, wrapping from Saturday to Sunday. The selected
        // number is drawn in #2953ff, with a lightness of 148, so the search for dark pixels would
        // miss it; the other days use #0f0f0f, with a lightness of 15.
        const int column = (model.currentIndex().column() + 1) % 7;
        const QRect cell = strip.visualRect(model.index(1, column));
        const QImage shot = strip.viewport()->grab().toImage();
        // Stays at -1 if no dark pixel is found, so that a blank cell fails the test instead of
        // passing it.
        int lowestInk = -1;
        // The rows are scanned downwards, so the last one stored is the lowest row with ink.
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (shot.pixelColor(x, y).lightness() < 100)
                    lowestInk = y;
            }
        }
        QVERIFY(lowestInk >= 0);
        // The dot lies 4 px above the bottom of the row, and 2 more px lead to its top. For a row
        // ending at 60 that gives 54, so the digits may reach down to 52 at most.
        const int dotTop = cell.y() + cell.height() - 4 - 2;
        // The font is put back before the final comparison, because a failing check leaves the
        // function at once.
        QApplication::setFont(before);
        QVERIFY2(lowestInk < dotTop - 1, qPrintable(QString("digits to %1, dot from %2").arg(lowestInk).arg(dotTop)));
    }
};

QTEST_MAIN(TestKivoConferenceCalendars)
#include "tst_kivoconferencecalendars.moc"
