// The meeting-room picker and its occupancy grid: scale and hour labels, the planned band and
// booking bars painted on a lane, conflicts and the choice by the mark, hover rows, and the
// picker's date, start-time and duration rules.

#include "app/kivouitexts.h"
#include "home/kivocalendarwindow.h"
#include "home/kivohomeclock.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "scheduling/kivoconferenceroomdetailtable.h"
#include "scheduling/kivoconferenceroomdetailtabledelegate.h"
#include "scheduling/kivoconferenceroomdetailtablemodel.h"
#include "scheduling/kivoconferenceroomwindow.h"
#include "scheduling/kivoconferencetimemodel.h"
#include "scheduling/kivotimeselecteditor.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivolistvieweditor.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivoteststart.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using ConferenceService::KivoConferenceRoomBooking;
using ConferenceService::KivoConferenceRoomSchdule;

namespace {

// Every fixture time counts from this fixed day, and init() sets the clock to it, so the expected
// texts and pixels stay the same whatever the real date is.
const QDate kToday(2026, 12, 14);

// The same number serves as id and realId, so a test can choose and report a room by one id. Each
// pair in spans becomes one booking; an empty list gives a room that is free all day.
KivoConferenceRoomSchdule room(int id, const QString &name, int capacity, const QVector<QPair<QDateTime, QDateTime>> &spans)
{
    KivoConferenceRoomSchdule r;
    r.id = id;
    r.realId = id;
    r.name = name;
    r.capacity = capacity;
    for (const auto &span : spans)
        r.bookings.append(KivoConferenceRoomBooking{span.first, span.second, QStringLiteral("Host")});
    return r;
}

// A negative dayOffset goes back before kToday: at(22, 0, -1) is 22:00 on 13 December, and at(3,
// 0, 1) is 03:00 on 15 December.
QDateTime at(int hour, int minute = 0, int dayOffset = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

// One lane (row, column 1) painted as the occupancy view paints it.
QImage paintLane(const KivoConferenceRoomDetailTableModel &model, int row)
{
    const int width = model.hours() * KivoConferenceRoomDetailTableDelegate::kHourWidth;
    QImage image(width, KivoConferenceRoomDetailTableDelegate::kRowHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this fill the checks for white and for "not
    // this colour" would read garbage.
    image.fill(Qt::white);
    QPainter painter(&image);
    KivoConferenceRoomDetailTableDelegate delegate(nullptr, KivoRoomDetailViewOccupancy);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // The delegate is called directly, without a view, so the lane's coordinates start at the
    // image's origin and no scrolling or header shifts the pixels under test.
    delegate.paint(&painter, option, model.index(row, 1));
    return image;
}

// QColor::name() yields lowercase #rrggbb without alpha, so the expected names must be written in
// lowercase and a difference in opacity alone goes unnoticed.
bool isColour(const QImage &image, int x, int y, const char *name)
{
    return image.pixelColor(x, y).name() == QLatin1String(name);
}

} // namespace

// The grid tests compute rows with detailItems, put them into a model directly or through the
// window, and then read roles, widths or painted pixels. The picker tests drive the window through
// its own signals and setters, with the clock held at 14:07. Only the last test signs in and takes
// its rooms from the service.
class TestConferenceRoomWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The texts are set up before any test compares a label with a kText_ string. The deployment
    // is written to m_dir here, and seededBookingsOnTheGrid signs in from that same directory.
    void initTestCase()
    {
        initUiTexts();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\nlocal_demo_password=test-pass-1\n"));
    }
    // Runs before each test, so a window built in the test already finds 14:07 as the present
    // minute. The start-time rules depend on it: 14:07 is refused and 14:08 accepted.
    void init() { KivoHomeClock::setSource([] { return QDateTime(kToday, QTime(14, 7)); }); }
    void cleanup() { KivoHomeClock::setSource({}); }

    // Hours of the scale: a meeting ending the next day adds that day's hours.
    void scaleHours_data()
    {
        QTest::addColumn<QTime>("begin");
        QTest::addColumn<QTime>("length");
        QTest::addColumn<int>("hours");
        // Ending on the same day gives 25 hours, one more than the day has.
        QTest::newRow("10:00 + 1 h") << QTime(10, 0) << QTime(1, 0) << 25;
        // The end falls exactly on midnight, which already counts as the next day: 25 plus its end
        // hour 0 plus 1 gives 26.
        QTest::newRow("22:00 + 2 h") << QTime(22, 0) << QTime(2, 0) << 26;
        // The end is 02:30 the next day, and the hour that has begun counts in full: 25 + 2 + 1 =
        // 28.
        QTest::newRow("23:30 + 3 h") << QTime(23, 30) << QTime(3, 0) << 28;
        // The end is 23:59, one minute short of midnight, so nothing is added.
        QTest::newRow("22:00 + 1 h 59") << QTime(22, 0) << QTime(1, 59) << 25;
    }

    void scaleHours()
    {
        QFETCH(QTime, begin);
        QFETCH(QTime, length);
        QFETCH(int, hours);
        QCOMPARE(KivoConferenceRoomDetailTableModel::scaleHours(QDateTime(kToday, begin), length), hours);
    }

    // 22:00 + 2 h: 26 labels, 00:00 to 23:00 then 00:00 and 01:00; the views take the widths.
    void timeScaleOfANightMeeting()
    {
        KivoConferenceRoomWindow window(nullptr, 2);
        KivoConferenceRoomDetailTableModel scale;
        KivoConferenceRoomDetailTableModel rooms;
        // The window writes into the models it is handed here, so this comes before
        // updateGridScale; the hours read from scale below were put there by the window.
        window.setGridModels(&scale, &rooms);
        window.updateGridScale(at(22), QTime(2, 0));
        QCOMPARE(scale.hours(), 26);
        QCOMPARE(scale.rowCount(), 1);
        QCOMPARE(scale.columnCount(), 1);
        // The labels are not display data of the cell; the delegate draws them while painting,
        // which is why the test has to compare images.
        QVERIFY(!scale.index(0, 0).data().isValid());
        // 26 hours of 55 px less 25 px, which makes 1405 px.
        QCOMPARE(window.timeScaleView()->width(), 26 * 55 - 25);

        // The labels as painted: compare with text drawn the same way at the 26th column.
        QImage image(26 * 55, 36, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            KivoConferenceRoomDetailTableDelegate delegate(nullptr, KivoRoomDetailViewTimeScale);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            delegate.paint(&painter, option, scale.index(0, 0));
        }
        // Cuts out the first 30 px of an hour's column. Comparing two cuts from the same image
        // keeps the test independent of the font in use.
        const auto labelAt = [&image](int column) { return image.copy(column * 55, 0, 30, 36); };
        QCOMPARE(labelAt(24), labelAt(0));
        QCOMPARE(labelAt(25), labelAt(1));
        // Had nothing been painted, the two equalities above would hold between blank cuts; this
        // difference shows that labels were really drawn.
        QVERIFY(labelAt(23) != labelAt(0));
    }

    // 10:00 + 1 h: the band starts 550 px into the lane and is 54 px wide, blue when free, red
    // on a conflict; a booking ending exactly at the begin does not conflict.
    void plannedBand()
    {
        const QVector<KivoConferenceRoomSchdule> rooms{
            room(1, QStringLiteral("Free"), 8, {{at(8), at(10)}}),
            room(2, QStringLiteral("Busy"), 12, {{at(9, 30), at(10, 15)}}),
        };
        // The last argument is the id of the chosen room, so room 1 comes back checked. Tests that
        // want no choice pass -1, which matches none of their rooms.
        const QVector<KivoRoomDetailItem> items =
            KivoConferenceRoomDetailTableModel::detailItems(rooms, at(10), QTime(1, 0), 1);
        QVERIFY(!items.at(0).conflict);
        QVERIFY(items.at(0).checked);
        QVERIFY(items.at(1).conflict);
        KivoConferenceRoomDetailTableModel model;
        // Midnight is the lane's origin and 25 its number of hours; x positions count from there,
        // so 10:00 lies at 10 * 55 = 550.
        model.setRoomDetails(items, at(10), QTime(1, 0), QDateTime(kToday, QTime(0, 0)), 25);

        const QImage free = paintLane(model, 0);
        // The band covers x 550 to 603, that is 54 px, and both of its outermost pixels carry the
        // edge colour. The pixels at 549 and 604 pin down that it is not one wider on either side.
        QVERIFY(isColour(free, 550, 20, "#2953ff"));
        QVERIFY(isColour(free, 603, 20, "#2953ff"));
        QVERIFY(!isColour(free, 549, 20, "#2953ff"));
        QVERIFY(!isColour(free, 604, 20, "#2953ff"));
        QVERIFY(!isColour(free, 576, 20, "#ffffff")); // the tinted band between the edges
        // At y = 9 the lane is still white inside the band's columns, so the band does not begin
        // at the top of the row.
        QVERIFY(isColour(free, 560, 9, "#ffffff"));
        // The earlier booking, 08:00 to 10:00, as a grey bar.
        QVERIFY(isColour(free, 8 * 55 + 20, 25, "#f0f0f0"));

        const QImage busy = paintLane(model, 1);
        // The booking from 09:30 to 10:15 runs from about x 522 to 563 and so crosses the band's
        // left edge, which must still show red there.
        QVERIFY(isColour(busy, 550, 20, "#ff2b2b"));
        QVERIFY(isColour(busy, 603, 20, "#ff2b2b"));
    }

    // A booking that began the day before sits at its hour minus 24 and is clipped to the
    // lane; a booking over a day long is drawn its full length (clipped), not wrapped.
    void bookingsAcrossDays()
    {
        // "Night" runs from 22:00 the day before to 02:00, and "Long" from 01:00 to 03:00 the next
        // day, which is 26 hours.
        const QVector<KivoConferenceRoomSchdule> rooms{
            room(1, QStringLiteral("Night"), 4, {{at(22, 0, -1), at(2)}}),
            room(2, QStringLiteral("Long"), 4, {{at(1), at(3, 0, 1)}}),
        };
        KivoConferenceRoomDetailTableModel model;
        model.setRoomDetails(KivoConferenceRoomDetailTableModel::detailItems(rooms, at(10), QTime(1, 0), -1), at(10),
                             QTime(1, 0), QDateTime(kToday, QTime(0, 0)), 25);
        // The second value of a span is its length in seconds; 26 * 3600 shows that it is kept
        // beyond one day.
        QCOMPARE(model.bookingSpans(1).first().second, qint64(26 * 3600));
        const QImage night = paintLane(model, 0);
        // The bar would start at (22 - 24) * 55 = -110 and ends at 110. So x = 50 lies inside it,
        // and x = 120 just past its end.
        QVERIFY(isColour(night, 50, 25, "#f0f0f0"));
        QVERIFY(!isColour(night, 2 * 55 + 10, 25, "#f0f0f0"));
        const QImage longOne = paintLane(model, 1);
        // The bar starts at 55, and 26 hours carry it past the lane's end at 1375. Wrapped at 24
        // hours it would be 2 hours long and stop at 165, leaving all three of these points
        // without grey.
        QVERIFY(isColour(longOne, 5 * 55, 25, "#f0f0f0"));
        QVERIFY(isColour(longOne, 20 * 55, 25, "#f0f0f0"));
        QVERIFY(isColour(longOne, 24 * 55 + 20, 25, "#f0f0f0"));
    }

    // The meeting being edited does not conflict with its own booking in its old room.
    void ownBookingLeavesTheTest()
    {
        const QVector<KivoConferenceRoomSchdule> rooms{
            room(3, QStringLiteral("Mine"), 6, {{at(10), at(11)}, {at(15), at(16)}}),
        };
        // After the chosen room 3 come the edited meeting's old room and its old begin and end.
        // The booking matching them is taken out before the conflict test, so only 15:00 to 16:00
        // remains.
        const auto kept = KivoConferenceRoomDetailTableModel::detailItems(rooms, at(10, 30), QTime(1, 0), 3, 3, at(10),
                                                                          at(11));
        QVERIFY(!kept.first().conflict);
        QCOMPARE(kept.first().bookings.size(), 1);
        // Without the old room and times, the 10:00 to 11:00 booking counts as somebody else's and
        // overlaps the plan from 10:30 to 11:30.
        const auto other = KivoConferenceRoomDetailTableModel::detailItems(rooms, at(10, 30), QTime(1, 0), 3);
        QVERIFY(other.first().conflict);
    }

    // Choosing by the mark: a free row becomes the only checked one and is reported; a row in
    // conflict or the chosen row changes nothing; selectRoom follows the drop-down.
    void choiceByTheMark()
    {
        const QVector<KivoConferenceRoomSchdule> rooms{
            room(1, QStringLiteral("A"), 8, {}),
            room(2, QStringLiteral("B"), 10, {}),
            room(3, QStringLiteral("C"), 12, {{at(10), at(12)}}),
        };
        KivoConferenceRoomWindow window(nullptr, 2);
        KivoConferenceRoomDetailTableModel scale;
        KivoConferenceRoomDetailTableModel model;
        window.setGridModels(&scale, &model);
        // The scale is set before the rooms, since updateGridRooms is given no number of hours;
        // the lane width checked below comes from the 25 hours set here.
        window.updateGridScale(at(10), QTime(1, 0));
        window.updateGridRooms(KivoConferenceRoomDetailTableModel::detailItems(rooms, at(10), QTime(1, 0), 1), at(10),
                               QTime(1, 0));
        QCOMPARE(model.selectedRow(), 0);
        // 25 * 55 - 54 = 1321 px wide and 3 rows of 52 px high. Column 0 is squeezed to nothing in
        // this view, so the lane takes the whole width.
        QCOMPARE(window.occupancyView()->size(), QSize(25 * 55 - 54, 3 * 52));
        QCOMPARE(window.occupancyView()->columnWidth(0), 0);
        QCOMPARE(window.occupancyView()->columnWidth(1), 25 * 55 - 54);
        KivoConferenceRoomDetailTable *list = window.roomListView();
        QSignalSpy chosen(list, &KivoConferenceRoomDetailTable::selectChanged);
        // Both spies are created after the grid is filled, so only what the clicks cause is
        // counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        emit list->clicked(model.index(2, 0)); // in conflict
        emit list->clicked(model.index(0, 0)); // already chosen
        emit list->clicked(model.index(1, 1)); // not the mark
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(reset.count(), 0);

        emit list->clicked(model.index(1, 0));
        QCOMPARE(chosen.count(), 1);
        // The signal carries the room's id, name and capacity.
        QCOMPARE(chosen.first(), (QVariantList{2, QStringLiteral("B"), 10}));
        // The role uses the values of Qt::CheckState, 0 for unchecked and 2 for checked. Both rows
        // are looked at because choosing B must also release A.
        QCOMPARE(model.index(0, 0).data(KivoConferenceRoomDetailTableModel::CheckRole).toInt(), 0);
        QCOMPARE(model.index(1, 0).data(KivoConferenceRoomDetailTableModel::CheckRole).toInt(), 2);
        QCOMPARE(model.index(1, 0).data().toStringList(), (QStringList{"B", QStringLiteral("10") + kText_room_people_p, "1"}));
        QCOMPARE(model.selectedRow(), 1);
        QCOMPARE(reset.count(), 1);
        // The views keep their sections over the reset.
        QCOMPARE(list->columnWidth(0), 36);
        QCOMPARE(list->columnWidth(1), 134);
        QCOMPARE(window.hoverView()->columnWidth(1), 20);
        QCOMPARE(window.occupancyView()->columnWidth(1), 25 * 55 - 54);

        // Unlike a click, selectRoom accepts a room in conflict: room 3 was refused above and
        // becomes the selected row here.
        model.selectRoom(3);
        QCOMPARE(model.selectedRow(), 2);
        QCOMPARE(model.index(1, 0).data(KivoConferenceRoomDetailTableModel::CheckRole).toInt(), 0);
        QVERIFY(model.index(2, 1).data(KivoConferenceRoomDetailTableModel::ConflictRole).toBool());
        // In the lane's column this row has no check state to read, and setData refuses to write
        // one.
        QVERIFY(!model.index(2, 1).data(KivoConferenceRoomDetailTableModel::CheckRole).isValid());
        QVERIFY(!model.setData(model.index(2, 1), 2, KivoConferenceRoomDetailTableModel::CheckRole));
    }

    // The hover row is shared by every room view and cleared on leaving.
    void hoverRow()
    {
        KivoConferenceRoomDetailTableModel model;
        model.setRoomDetails(KivoConferenceRoomDetailTableModel::detailItems(
                                 {room(1, "A", 2, {}), room(2, "B", 2, {})}, at(10), QTime(1, 0), -1),
                             at(10), QTime(1, 0), QDateTime(kToday, QTime(0, 0)), 25);
        // The spy starts after the fill, so its count of 2 is one dataChanged for each setHover
        // call.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setHover(1, 0);
        // The hover was set in column 0 and is read in column 1: the background goes by row, so
        // views showing different columns highlight together.
        QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#f5f5f5"));
        QCOMPARE(model.index(0, 1).data(Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#ffffff"));
        model.setHover(-1, -1);
        QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#ffffff"));
        // Leaving names every cell, so that every view repaints.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.last().at(1).toModelIndex(), model.index(1, 1));
    }

    // The picker's start: today, now, 2 h 0 min, page 0; pages and the empty label.
    void pickerStartsOnTodayAndPages()
    {
        KivoConferenceRoomWindow window(nullptr, 2);
        QCOMPARE(window.dateText(), KivoConferenceRoomWindow::dateFieldText(kToday));
        // The field has three blanks after its first ten characters.
        QCOMPARE(window.dateText().mid(10, 3), QStringLiteral("   "));
        QCOMPARE(window.startTimeText(), QStringLiteral("14:07"));
        QCOMPARE(window.duration(), QTime(2, 0));
        QCOMPARE(window.durationHourIndex(), 2);
        QCOMPARE(window.pageIndex(), 0);
        QVERIFY(window.emptyRoomLabel()->isHidden());
        // The start keeps the present minute as it is, 14:07, and is not rounded to a step.
        QCOMPARE(window.startDateTime(), at(14, 7));
        window.switchPageIndex(1);
        QCOMPARE(window.pageIndex(), 1);
        QCOMPARE(window.emptyRoomLabel()->text(), kText_query_room_failed_p);
        window.switchPageIndex(2);
        QCOMPARE(window.emptyRoomLabel()->text(), kText_current_time_no_leisure_room);
        QSignalSpy retry(&window, &KivoConferenceRoomWindow::updateView);
        window.retryButton()->click();
        QCOMPARE(retry.count(), 1);
        // Days are numbered as in QDate::dayOfWeek, with 7 for Sunday; 0, which QDate gives for an
        // invalid date, yields an empty text.
        QCOMPARE(KivoConferenceRoomWindow::weekdayText(0), QString());
        QCOMPARE(KivoConferenceRoomWindow::weekdayText(7), kText_conference_sunday);
    }

    // Today's current minute is no start; one minute later is; any valid time on a later day.
    void startTimeRules_data()
    {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("now") << 0 << "14:07" << false;
        QTest::newRow("one minute later") << 0 << "14:08" << true;
        QTest::newRow("earlier hour") << 0 << "13:59" << false;
        // On a later day the clock plays no part, and an hour of one digit is accepted.
        QTest::newRow("later day, one-digit hour") << 1 << "7:05" << true;
        QTest::newRow("no time") << 1 << "24:00" << false;
        QTest::newRow("minute out of range") << 1 << "10:60" << false;
    }

    void startTimeRules()
    {
        QFETCH(int, dayOffset);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        KivoConferenceRoomWindow window(nullptr, 2);
        // The date goes in first, because the same text is judged differently by day: 13:59 is
        // refused only because the day is today.
        window.setDateText(KivoConferenceRoomWindow::dateFieldText(kToday.addDays(dayOffset)));
        QCOMPARE(window.isStartTimeValid(text), valid);
        emit window.startTimeEditor()->editTextFinished(text);
        // A valid text is kept as typed, so "7:05" gets no leading zero. After a refused one the
        // field shows 14:07 for today and 09:00 for a later day.
        QCOMPARE(window.startTimeText(), valid ? text : (dayOffset ? QStringLiteral("09:00") : QStringLiteral("14:07")));
    }

    // A past day or today chosen in the calendar shows today; a later day shows itself.
    void calendarChoice()
    {
        KivoConferenceRoomWindow window(nullptr, 2);
        QSignalSpy changed(&window, &KivoConferenceRoomWindow::conferenceTimeChanged);
        emit window.calendar()->dateSelected(kToday.addDays(-3));
        QCOMPARE(window.dateText(), KivoConferenceRoomWindow::dateFieldText(kToday));
        // The calendar's own selection is moved back as well, so it cannot go on showing the past
        // day beside a field that says today.
        QCOMPARE(window.calendar()->selectedDate(), kToday);
        // Only that the change is announced matters here; how many signals one choice causes is
        // left open.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(window.startTimeText(), QStringLiteral("14:07"));
        emit window.calendar()->dateSelected(kToday.addDays(2));
        QCOMPARE(window.dateText(), KivoConferenceRoomWindow::dateFieldText(kToday.addDays(2)));
        // Moving from today to a later day replaces the current time with 09:00.
        QCOMPARE(window.startTimeText(), QStringLiteral("09:00"));
    }

    // Durations read the number before a unit; no unit gives 0.
    void durationParts()
    {
        KivoConferenceRoomWindow window(nullptr, 2);
        window.setDurationHourIndex(1);
        window.setDurationMinuteIndex(3);
        // Hour index 1 and minute index 3 read as 1 h 15 min.
        QCOMPARE(window.duration(), QTime(1, 15));
        // A bare "3" has no unit, so the hours become 0 while the minutes keep their 15.
        window.durationHourEditor()->lineEdit()->setText(QStringLiteral("3"));
        QCOMPARE(window.duration(), QTime(0, 15));
    }

    // Confirm disables itself; Return then emits nothing more; Escape cancels and closes.
    void confirmAndKeys()
    {
        // Created with new because closing the window deletes it; an object on the stack would be
        // destroyed twice. The guard turns null when that happens.
        auto *window = new KivoConferenceRoomWindow(nullptr, 2);
        QPointer<KivoConferenceRoomWindow> guard(window);
        window->show();
        QSignalSpy finished(window, &KivoConferenceRoomWindow::selectRoomFinished);
        QSignalSpy canceled(window, &KivoConferenceRoomWindow::selectRoomCanceled);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window->confirmButton()->isEnabled());
        QTest::keyClick(window, Qt::Key_Enter);
        QCOMPARE(finished.count(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(canceled.count(), 1);
        // The deletion may come only after events have run, so it is awaited and not checked at
        // once.
        QTRY_VERIFY(!guard);
    }

    // The embedded backend's seeded bookings reach the grid: the weekly review in "Room
    // Borealis" tomorrow 09:00-10:00 conflicts with a meeting planned at 09:30.
    void seededBookingsOnTheGrid()
    {
        // The seeded bookings lie relative to the real date, so the pinned clock is released and
        // the plan is built from QDate::currentDate().
        KivoHomeClock::setSource({});
        QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
        const QDateTime planned(QDate::currentDate().addDays(1), QTime(9, 30));
        const QDateTime dayStart(planned.date(), QTime(0, 0));
        QObject caller;
        // Starting at -1 keeps a callback that never ran apart from one that reported success with
        // 0.
        int error = -1;
        QVector<KivoConferenceRoomSchdule> rooms;
        QVERIFY(KivoCoreService::instance()->conferenceService()->queryRoomSchedule(
            dayStart, dayStart.addDays(1), &caller, [&](int e, QVector<KivoConferenceRoomSchdule> v) {
                error = e;
                rooms = v;
            }));
        // The callback writes into error and rooms by reference, so the pending work is pumped out
        // before they are read.
        kivoPumpUntilIdle([] { return KivoAppDCTesting::pump(); });
        QCOMPARE(error, 0);
        QCOMPARE(rooms.size(), 3);

        KivoConferenceRoomWindow window(nullptr, 2);
        KivoConferenceRoomDetailTableModel scale;
        KivoConferenceRoomDetailTableModel model;
        window.setGridModels(&scale, &model);
        window.updateGridScale(planned, QTime(1, 0));
        window.updateGridRooms(KivoConferenceRoomDetailTableModel::detailItems(rooms, planned, QTime(1, 0), -1), planned,
                               QTime(1, 0));
        QStringList busy;
        int borealis = -1;
        for (int row = 0; row < model.rows().size(); ++row) {
            if (model.rowAt(row).conflict) {
                busy << model.rowAt(row).name;
                borealis = row;
            }
        }
        // Demands exactly one conflict, so borealis is the row of that room. With no conflict the
        // test ends here, before a lane is painted for row -1.
        QCOMPARE(busy, QStringList{QStringLiteral("Room Borealis")});
        const QImage lane = paintLane(model, borealis);
        QVERIFY(isColour(lane, 9 * 55 + 10, 25, "#f0f0f0"));
        // 09:30 lies at 9.5 * 55 = 522.5, so the band's left edge is looked for at 523. The grey
        // point above, at 505, is inside the booking but still before the band.
        QVERIFY(isColour(lane, 9 * 55 + 28, 20, "#ff2b2b"));
        kivo_appdc_uninit();
    }
};

QTEST_MAIN(TestConferenceRoomWindow)
#include "tst_kivoconferenceroomwindow.moc"
