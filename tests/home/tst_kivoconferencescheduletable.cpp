// The schedule table: rows and date headers built from meetings (one page or several), the
// values the model gives, the spans, heights and painter state the table sets after a change,
// hover and press, what a click means, and what the painter draws for the join button.

#include "app/kivouitexts.h"
#include "home/kivoconferencescheduletable.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivoconferencetabledelegate.h"
#include "home/kivohomeclock.h"
#include "services/kivoconferencemodel.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QtTest>

using ConferenceService::KivoConferenceModel;
using Model = KivoConferenceScheduleTableModel;

namespace {
// Monday 14 December 2026, 10:00.
const QDate kToday(2026, 12, 14);

// Every identifier derives from id: "m" gives instance "m_0", token "token-m" and "Subject m". The
// tests use status 1 for a meeting not started, 2 for one in progress and 4 for one that has
// ended. Without a valid creation time the meeting counts as created a day before it begins.
KivoConferenceModel meeting(const QString &id, const QDateTime &begin, int minutes, int status = 1,
                            const QDateTime &created = QDateTime())
{
    KivoConferenceModel m;
    m.id = id;
    m.instanceId = id + QStringLiteral("_0");
    m.tokenId = QStringLiteral("token-") + id;
    m.subject = QStringLiteral("Subject ") + id;
    m.beginTime = begin;
    m.createTime = created.isValid() ? created : begin.addDays(-1);
    m.setDurationMinutes(minutes);
    m.status = status;
    m.host.id = 42;
    m.host.name = QStringLiteral("Host");
    return m;
}

// Counts from kToday, not from the system date: at(1, 9) is 15 December 09:00 and at(-1, 23) is 13
// December 23:00.
QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

// "H <date>", "P" or "M <id>" per row.
QStringList shape(const Model &model)
{
    // Turns the rows into short strings so that a whole layout is compared at once and a failure
    // shows which row differs.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const KivoScheduleItem item = model.item(row);
        if (item.isHeader())
            rows << QStringLiteral("H ") + item.begin.date().toString(Qt::ISODate);
        else if (item.placeholder)
            rows << QStringLiteral("P");
        else
            rows << QStringLiteral("M ") + item.conferenceId;
    }
    return rows;
}

// A name just within the width limit in the host font, or just beyond it.
QString hostNameOfWidth(bool beyond)
{
    // Measured rather than written out, because the width of a letter depends on the fonts
    // installed. The size must stay the same as the 14 pixels the model gives for the host column.
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    QString name;
    // Stops at the longest run of "m" that fits in 240 pixels. One more letter would already pass
    // the limit, so the two added below are surely beyond it.
    while (metrics.horizontalAdvance(name + QLatin1Char('m')) <= 240)
        name += QLatin1Char('m');
    return beyond ? name + QStringLiteral("mm") : name;
}
} // namespace

// makeTable() fills the two members and cleanup() deletes them after each test and each data row,
// so a test must call makeTable() before it touches either.
class TestKivoConferenceScheduleTable : public QObject
{
    Q_OBJECT

private:
    // Neither object has a parent; cleanup() is what frees them.
    Model *m_model = nullptr;
    KivoConferenceScheduleTable *m_table = nullptr;

    // A shown day-page table with the pages' column widths.
    void makeTable(bool headers, const QDate &pageDate)
    {
        m_model = new Model();
        // A child of the model, so it is freed with it. It watches each later change and reports a
        // breach of the item model rules as a test failure.
        new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_model);
        m_model->setDateHeadersEnabled(headers);
        m_model->setPageDate(pageDate);
        m_table = new KivoConferenceScheduleTable();
        m_table->setModel(m_model);
        m_table->setArrowVisible(headers);
        // The widths add up to 820, the width the table is resized to below. Column 2 therefore
        // starts at x = 32, which the absolute positions in clicks_data() rely on.
        const int widths[] = {16, 16, 132, 390, 146, 104, 16};
        for (int column = 0; column < 7; ++column)
            m_table->setColumnWidth(column, widths[column]);
        m_table->resize(820, 600);
        m_table->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_table));
    }

    // In viewport coordinates, as the mouse clicks need; hover() has to map the point further.
    QPoint cellCentre(int row, int column) const
    {
        return m_table->visualRect(m_model->index(row, column)).center();
    }

    // Always points at column 3, the subject, so a test that hovers a row is never over its join
    // button.
    void hover(int row)
    {
        const QPoint pos = m_table->viewport()->mapTo(m_table, cellCentre(row, 3));
        QHoverEvent event(QEvent::HoverMove, pos, pos);
        QApplication::sendEvent(m_table, &event);
    }

private slots:
    void initTestCase()
    {
        initUiTexts(); // no translator: every text is its key
        // The tests depend on what is today and what is past, so the clock stands still at 10:00
        // on kToday whatever day they run.
        KivoHomeClock::setSource([] { return QDateTime(kToday, QTime(10, 0)); });
    }

    // An empty source takes the fixed time away again once the last test is done.
    void cleanupTestCase() { KivoHomeClock::setSource({}); }

    void cleanup()
    {
        // The table goes before the model it displays. The null pointers make a second cleanup
        // harmless, as deleting null does nothing.
        delete m_table;
        m_table = nullptr;
        delete m_model;
        m_model = nullptr;
    }

    void rowsAndHeaders_data()
    {
        QTest::addColumn<bool>("headers");
        QTest::addColumn<QDate>("pageDate");
        QTest::addColumn<QVector<KivoConferenceModel>>("meetings");
        QTest::addColumn<QStringList>("rows");

        // Given in the wrong order on purpose: "M a" before "M b" in the expected rows shows that
        // the model sorts.
        const QVector<KivoConferenceModel> tomorrow{meeting("b", at(1, 14), 30), meeting("a", at(1, 9), 30)};
        // The page's own day keeps its header even without meetings. A placeholder row follows it
        // only if later days have meetings; with none at all the header stands alone, as in the
        // third case.
        QTest::newRow("day page, meetings only the next day")
            << true << kToday << tomorrow
            << QStringList{"H 2026-12-14", "P", "H 2026-12-15", "M a", "M b"};
        QTest::newRow("day page, meetings that day and two days later")
            << true << kToday << QVector<KivoConferenceModel>{meeting("c", at(2, 8), 30), meeting("a", at(0, 11), 30)}
            << QStringList{"H 2026-12-14", "M a", "H 2026-12-16", "M c"};
        QTest::newRow("day page, no meetings") << true << kToday << QVector<KivoConferenceModel>()
                                               << QStringList{"H 2026-12-14"};
        // All three are on the same day. "first" begins at 08:00; the other two tie at 09:00, and
        // "early" wins because it was created on 12 December, "late" on the 13th.
        QTest::newRow("week page: sorted by begin, then by creation")
            << false << QDate()
            << QVector<KivoConferenceModel>{meeting("late", at(0, 9), 30, 1, at(-1, 12)),
                                            meeting("early", at(0, 9), 30, 1, at(-2, 12)), meeting("first", at(0, 8), 5)}
            << QStringList{"M first", "M early", "M late"};
    }

    void rowsAndHeaders()
    {
        QFETCH(bool, headers);
        QFETCH(QDate, pageDate);
        QFETCH(QVector<KivoConferenceModel>, meetings);
        QFETCH(QStringList, rows);
        makeTable(headers, pageDate);
        // Attached before the schedule is set, so it counts that change alone: one request per
        // change, however many rows it makes.
        QSignalSpy updates(m_model, &Model::sourceUpdateRequest);
        m_model->setSchedule(meetings);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(shape(*m_model), rows);

        // A header begins with its first meeting; the page's own header at its midnight.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (!m_model->isHeaderRow(row))
                continue;
            const QDateTime begin = m_model->index(row, 2).data(Model::BeginRole).toDateTime();
            // Only the page's own header above a placeholder has no meeting to take its time from,
            // so it gets midnight. A header in the last row has nothing after it to compare and is
            // skipped.
            if (begin.date() == pageDate && m_model->isPlaceholderRow(row + 1))
                QCOMPARE(begin.time(), QTime(0, 0));
            else if (row + 1 < m_model->rowCount())
                QCOMPARE(begin, m_model->item(row + 1).begin);
            QCOMPARE(m_model->index(row, 2).data().toString(), Model::dateLabel(begin.date()));
            // The label sits in column 2 and spans the five columns 2 to 6, so the columns it
            // covers carry no text.
            QVERIFY(!m_model->index(row, 3).data().isValid());
            QCOMPARE(m_table->rowHeight(row), 40);
            QCOMPARE(m_table->columnSpan(row, 2), 5);
        }
        // Rows other than headers are 64 pixels high in a table with date headers and 72 in one
        // without; the placeholder follows the same rule.
        const bool anyHeader = rows.first().startsWith(QLatin1Char('H'));
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (!m_model->isHeaderRow(row))
                QCOMPARE(m_table->rowHeight(row), anyHeader ? 64 : 72);
        }
        QCOMPARE(m_table->headerDate(), headers ? pageDate : QDate());
        // -1 means there is no empty day. "H, M, H, M" gives -1 and "H, P, H, M, M" gives 1. A
        // header alone also gives 1, although the model has no such row then.
        QCOMPARE(m_table->tableDelegate()->placeholderRow(),
                 m_model->rowCount() > 1 && !m_model->isPlaceholderRow(1) ? -1 : 1);
        if (m_model->isPlaceholderRow(1))
            QCOMPARE(m_table->columnSpan(1, 2), 5);
    }

    void laterPagesKeepEarlierMeetings()
    {
        makeTable(true, kToday);
        m_model->setSchedule({meeting("a", at(1, 9), 30)});
        // The page number is set by the caller; appendSchedule() leaves it alone, as the check on
        // page() shows.
        m_model->setPage(2);
        QSignalSpy updates(m_model, &Model::sourceUpdateRequest);
        // "b" has to land between "a" and "c" under the header that already exists, so appending
        // sorts old and new meetings together instead of adding rows at the end.
        m_model->appendSchedule({meeting("c", at(2, 9), 30), meeting("b", at(1, 10), 30)});
        QCOMPARE(updates.count(), 1);
        QCOMPARE(shape(*m_model),
                 (QStringList{"H 2026-12-14", "P", "H 2026-12-15", "M a", "M b", "H 2026-12-16", "M c"}));
        QCOMPARE(m_model->page(), 2);

        // The rows are rebuilt at once from the meetings held, with no new setSchedule(). The
        // headers go, but the placeholder of the empty day stays.
        m_model->setDateHeadersEnabled(false);
        QCOMPARE(shape(*m_model), (QStringList{"P", "M a", "M b", "M c"}));
    }

    void rowValues()
    {
        makeTable(false, QDate());
        // Runs from 23:00 for 120 minutes, so it ends at 01:00 on the next day, and its host name
        // just fits.
        KivoConferenceModel late = meeting("late", at(0, 23), 120, 2);
        late.room.occupied = true;
        late.host.name = hostNameOfWidth(false);
        KivoConferenceModel ended = meeting("ended", at(0, 8), 60, 4);
        ended.host.name = hostNameOfWidth(true);
        // Sorting by begin puts "ended" (08:00) in row 0 and "late" (23:00) in row 1, the reverse
        // of the order given here.
        m_model->setSchedule({late, ended});

        const KivoScheduleItem item = m_model->item(1);
        QCOMPARE(item.timeRange, QStringLiteral("23:00 - 01:00"));
        // The cell's value carries full dates for begin and end, while timeRange holds the hours
        // only.
        QCOMPARE(m_model->index(1, 2).data().toStringList(),
                 (QStringList{"2026-12-14 23:00", "2026-12-15 01:00"}));
        QCOMPARE(m_model->index(1, 3).data().toString(), QStringLiteral("Subject late"));
        QCOMPARE(m_model->index(1, 4).data().toString(), late.host.name);
        // The custom roles answer in column 0 too, so a caller can use whichever cell of the row
        // it has.
        QCOMPARE(m_model->index(1, 0).data(Model::ConferenceIdRole).toString(), QStringLiteral("late"));
        QCOMPARE(m_model->index(1, 0).data(Model::TokenIdRole).toString(), QStringLiteral("token-late"));
        QCOMPARE(m_model->index(1, 0).data(Model::InstanceIdRole).toString(), QStringLiteral("late_0"));
        QCOMPARE(m_model->index(1, 0).data(Model::BeginRole).toDateTime(), at(0, 23));
        QCOMPARE(m_model->index(1, 0).data(Model::StatusRole).toInt(), 2);
        QCOMPARE(m_model->index(1, 0).data(Model::RoomOccupiedRole).toBool(), true);
        QCOMPARE(m_model->index(1, 0).data(Model::HostIdRole).toInt(), 42);
        QCOMPARE(m_model->index(1, 0).data(Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(m_model->index(1, 4).data(Qt::FontRole).value<QFont>().pixelSize(), 14);
        QCOMPARE(m_model->index(1, 3).data(Qt::FontRole).value<QFont>().pixelSize(), 16);
        QCOMPARE(m_model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor("#0f0f0f"));
        QCOMPARE(m_model->index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor("#2f488b"));
        QCOMPARE(m_model->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor("#2953ff"));
        // The seven columns are 0 to 6, so column 7 gives an invalid index and no value.
        QVERIFY(!m_model->index(1, 7).data().isValid());

        // An ended meeting is greyed; a host name wider than 240 px is cut to 80 px.
        QCOMPARE(m_model->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor("#afb6be"));
        QCOMPARE(m_model->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor("#b0bee4"));
        QFont hostFont;
        // Must be the size used in hostNameOfWidth(), or the 80 pixel limit would be measured in
        // another font.
        hostFont.setPixelSize(14);
        const QString shortened = m_model->index(0, 4).data().toString();
        QVERIFY(shortened != ended.host.name);
        QVERIFY(QFontMetrics(hostFont).horizontalAdvance(shortened) <= 80);

        // The end of a meeting that runs past midnight is marked "+1".
        QCOMPARE(m_table->tableDelegate()->dayMarkers(m_model->index(1, 2)), (QStringList{"", "+1"}));
        QCOMPARE(m_table->tableDelegate()->dayMarkers(m_model->index(0, 2)), (QStringList{"", ""}));
    }

    void todayListMarksAgainstToday()
    {
        makeTable(false, QDate());
        // Markers now count from today instead of from the day the meeting begins. "overnight"
        // runs from 13 December 23:00 to 14 December 01:00, so its begin gets "-1" and its end,
        // being today, gets nothing; counted from its own begin it would be "" and "+1".
        m_model->setMarkRelativeToToday(true);
        m_model->setSchedule({meeting("overnight", at(-1, 23), 120, 2), meeting("now", at(0, 9), 90, 2)});
        QCOMPARE(m_table->tableDelegate()->dayMarkers(m_model->index(0, 2)), (QStringList{"-1", ""}));
        QCOMPARE(m_table->tableDelegate()->dayMarkers(m_model->index(1, 2)), (QStringList{"", ""}));
    }

    void clicks_data()
    {
        QTest::addColumn<QDate>("pageDate");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Needed for the header, whose cell spans several columns: x = 40 lies on the label near
        // its left edge at 32, and x = 780 is still in the cell but past label and arrow.
        QTest::addColumn<int>("x"); // absolute x when >= 0
        QTest::addColumn<QString>("expected");

        const QDate past = kToday.addDays(-1);
        QTest::newRow("arrange on an empty day") << kToday << 1 << 1 << 3 << -1 << "arrange";
        // Nothing can be arranged on a past day, so the same click is reported as an ordinary one
        // on row 1.
        QTest::newRow("empty day in the past") << past << 1 << 1 << 3 << -1 << "other 1";
        QTest::newRow("a meeting's subject") << kToday << 2 << 3 << 3 << -1 << "other 3";
        QTest::newRow("join a meeting in progress") << kToday << 2 << 3 << 5 << -1 << "attend";
        // An empty text expects no signal at all: this click does not even count as an ordinary
        // one.
        QTest::newRow("join column of a meeting not started") << kToday << 1 << 3 << 5 << -1 << "";
        QTest::newRow("header label and arrow") << kToday << 1 << 0 << 2 << 40 << "arrow";
        QTest::newRow("header outside the label and arrow") << kToday << 1 << 0 << 2 << 780 << "other 0";
    }

    void clicks()
    {
        QFETCH(QDate, pageDate);
        QFETCH(int, status);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, x);
        QFETCH(QString, expected);
        makeTable(true, pageDate);
        // Rows: page header, empty day, next day's header, the meeting.
        m_model->setSchedule({meeting("m", QDateTime(pageDate.addDays(1), QTime(9, 0)), 60, status)});
        QCOMPARE(m_model->rowCount(), 4);

        // Collects the signals in order. Comparing the whole list also proves that no second
        // signal came with the expected one.
        QStringList got;
        connect(m_table, &KivoConferenceScheduleTable::arrowClicked, this, [&] { got << "arrow"; });
        connect(m_table, &KivoConferenceScheduleTable::arrangeClicked, this, [&] { got << "arrange"; });
        connect(m_table, &KivoConferenceScheduleTable::otherClicked, this,
                [&](const QModelIndex &index) { got << QStringLiteral("other %1").arg(index.row()); });
        // Joining is announced by the model, while the other three signals come from the table.
        connect(m_model, &Model::attendConferenceRequest, this,
                [&](const QString &token, const QString &instance, const QString &from, int hostId) {
                    QCOMPARE(token, QStringLiteral("token-m"));
                    QCOMPARE(instance, QStringLiteral("m_0"));
                    QCOMPARE(from, QStringLiteral("page_list"));
                    QCOMPARE(hostId, 42);
                    got << "attend";
                });
        QPoint pos = cellCentre(row, column);
        if (x >= 0)
            pos.setX(x);
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QCOMPARE(got, expected.isEmpty() ? QStringList() : QStringList{expected});
        // Holds for each case, the header and the click without a signal included: the pressed
        // state lasts after the button is released.
        QVERIFY(m_model->isPressed());
    }

    void hoverAndPress()
    {
        makeTable(true, kToday);
        m_model->setSchedule({meeting("m", at(1, 9), 60, 2)});
        // Tomorrow's meeting gives the rows header, empty day, header, meeting, so row 3 is the
        // meeting.
        hover(3);
        QCOMPARE(m_model->hoverRow(), 3);
        QCOMPARE(m_model->index(3, 3).data(Qt::BackgroundRole).value<QColor>(), QColor("#f5f5f5"));
        QCOMPARE(m_model->index(2, 3).data(Qt::BackgroundRole).value<QColor>(), QColor("#ffffff"));
        QCOMPARE(m_table->cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 3));
        // The pressed shade replaces the hover shade on the same row.
        QCOMPARE(m_model->index(3, 3).data(Qt::BackgroundRole).value<QColor>(), QColor("#ebebeb"));

        // Headers are never hovered; the empty day of a day to come shows the pointing hand.
        hover(2);
        // Moving on to a header clears both the hovered row and the press left by the click.
        QCOMPARE(m_model->hoverRow(), -1);
        QVERIFY(!m_model->isPressed());
        hover(1);
        QCOMPARE(m_model->hoverRow(), 1);
        QCOMPARE(m_table->cursor().shape(), Qt::PointingHandCursor);

        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(m_table, &focusOut);
        QCOMPARE(m_model->hoverRow(), -1);

        // Hovered again because the focus loss has just cleared the row, and the leave event needs
        // one to clear.
        hover(3);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_table, &leave);
        QCOMPARE(m_model->hoverRow(), -1);
    }

    void hoverOnPageWithoutMeetingsOrInThePast()
    {
        makeTable(true, kToday);
        // With no meetings the page header is the sole row, and a header does not take the hover.
        m_model->setSchedule({});
        hover(0);
        QCOMPARE(m_model->hoverRow(), -1);

        // The page is now 11 December and its meeting is on the 13th, so row 1 is again the empty
        // day.
        m_model->setPageDate(kToday.addDays(-3));
        m_model->setSchedule({meeting("m", at(-1, 9), 60, 4)});
        QVERIFY(m_model->isPastDate());
        QVERIFY(!m_table->tableDelegate()->canArrange());
        hover(1);
        // The row is still hovered on a past day, but the cursor stays an arrow because nothing
        // can be arranged there.
        QCOMPARE(m_model->hoverRow(), 1);
        QCOMPARE(m_table->cursor().shape(), Qt::ArrowCursor);
    }

    void joinButtonFillsOnHover()
    {
        makeTable(false, QDate());
        m_model->setSchedule({meeting("m", at(0, 9), 60, 2), meeting("n", at(0, 11), 60, 2)});
        const QRect cell = m_table->visualRect(m_model->index(0, 5));
        const QRect button = KivoConferenceTableDelegate::joinButtonRect(cell, false);
        // Rows here are 72 pixels high, so a 30 pixel button is centred by an offset of (72 - 30)
        // / 2 = 21.
        QCOMPARE(button, QRect(cell.left() + 16, cell.top() + 21, 68, 30));
        const QPoint inside = button.topLeft() + QPoint(5, 4);
        // Four pixels above the button but well inside the cell, to show that the fill stops at
        // the button and the row's own hover shade surrounds it.
        const QPoint outside = button.topLeft() + QPoint(5, -4);

        QImage shot = m_table->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(inside)), QColor("#ffffff"));
        // The pointer is over the subject, not the button: hovering the row is enough to fill it.
        hover(0);
        shot = m_table->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(inside)), QColor("#2953ff"));
        QCOMPARE(QColor(shot.pixel(outside)), QColor("#f5f5f5"));
    }
};

// A QApplication is needed because the tests show real widgets and paint them.
QTEST_MAIN(TestKivoConferenceScheduleTable)
#include "tst_kivoconferencescheduletable.moc"
