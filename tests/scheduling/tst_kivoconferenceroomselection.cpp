// The meeting form's room drop-down fed by the scheduling controller: the free rooms for the
// form's time, the preselected best fit, the placeholder when none can be offered, and the
// queries that follow time and attendee changes; the meeting-room picker opened from the form,
// its occupancy grid, its first scroll, and confirm or cancel writing back to the form; the
// grid and the room drop-down keep the item-model contract while the controller drives them.

#include "app/kivouitexts.h"
#include "home/kivohomeclock.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"
#include "scheduling/kivoconferenceroomdetailtable.h"
#include "scheduling/kivoconferenceroomdetailtablemodel.h"
#include "scheduling/kivoconferenceroomwindow.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferencewindow.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivolistvieweditor.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivoteststart.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using ConferenceService::KivoConferenceModel;
using ConferenceService::KivoConferenceRoom;

namespace {
KivoConferenceModel ownMeeting()
{
    KivoConferenceModel m;
    m.host.id = 10001;
    m.host.name = QStringLiteral("Demo User");
    m.host.email = QStringLiteral("demo@rilo.invalid");
    m.host.isUser = true;
    m.attendeeCount = 1;
    return m;
}

KivoConferenceFormOptions withRooms()
{
    KivoConferenceFormOptions options;
    options.serviceModeTwo = true;
    return options;
}

QByteArray roomList(const QList<int> &capacities)
{
    QByteArray json = R"({"room_list":[)";
    for (int i = 0; i < capacities.size(); ++i) {
        json += QStringLiteral(R"(%1{"real_id":%2,"id":%2,"name":"Room %2","capacity":%3})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i + 1)
                    .arg(capacities.at(i))
                    .toUtf8();
    }
    return json + "]}";
}

int freeRoomQueries()
{
    return KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_room_query_available")).size();
}
} // namespace

class TestConferenceRoomSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTexts();
        QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
        // The day the demo store was seeded on, as its weekly review (a day after it) tells: the
        // bookings lie a day and two days after it, even when the clock passed midnight since.
        const QVariant review = KivoLocalBackend::row(QStringLiteral("SELECT begin_ms FROM meetings WHERE number = '900000001'"))
                                    .value(QStringLiteral("begin_ms"));
        QVERIFY(review.isValid());
        m_seeded = QDateTime::fromMSecsSinceEpoch(review.toLongLong()).date().addDays(-1);
        // The forms read the clock for their first date and start time, the picker again when it
        // opens: the clock stands still at this minute, so that both read the same however long
        // the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime stopped(now.date(), QTime(now.time().hour(), now.time().minute()));
        KivoHomeClock::setSource([stopped] { return stopped; });
        m_controller = new KivoConferenceController;
        kivoSetTimeScale(0.01);
    }

    void cleanupTestCase()
    {
        kivoSetTimeScale(1.0);
        KivoHomeClock::setSource({});
        delete m_controller;
        KivoCoreService *core = KivoCoreService::instance();
        core->uninitConferenceService();
        core->uninitAccountService();
        finishScriptedLibrary();
        KivoTestStart::dropDeployment();
    }

    void init()
    {
        KivoAppDCTesting::clearScripts();
        KivoAppDCTesting::clearJournal();
    }

    void cleanup()
    {
        m_controller->closeAllWindows();
        deliver();
        QTRY_VERIFY(!m_controller->conferenceWindow());
        QTRY_VERIFY(!m_controller->roomSelectWindow());
    }

    void bestFit_data()
    {
        QTest::addColumn<QList<int>>("capacities");
        QTest::addColumn<int>("attendees");
        QTest::addColumn<int>("row");
        QTest::newRow("exact fit") << QList<int>{10, 6} << 6 << 1;
        QTest::newRow("fewest spare seats") << QList<int>{10, 8} << 6 << 1;
        QTest::newRow("fewest missing seats") << QList<int>{4, 5} << 6 << 1;
        QTest::newRow("first of a tie") << QList<int>{9, 12, 9} << 6 << 0;
        QTest::newRow("one room") << QList<int>{2} << 6 << 0;
        QTest::newRow("no room") << QList<int>{} << 6 << 0;
    }

    void bestFit()
    {
        QFETCH(QList<int>, capacities);
        QFETCH(int, attendees);
        QFETCH(int, row);
        QVector<KivoConferenceRoom> rooms;
        for (int capacity : capacities) {
            KivoConferenceRoom room;
            room.capacity = capacity;
            rooms << room;
        }
        QCOMPARE(KivoConferenceController::bestFitRoomIndex(rooms, attendees), row);
    }

    void freeRoomsFillTheDropDown()
    {
        // The embedded backend's demo rooms (8, 12 and 20 seats): one person fits best in 8.
        KivoConferenceWindow *form = openForm();
        KivoListViewEditor *rooms = form->roomEditor();
        QVERIFY(rooms);
        QCOMPARE(freeRoomQueries(), 1);
        QCOMPARE(rooms->tableView()->model()->rowCount(), 3);
        QVERIFY(rooms->text().startsWith(QStringLiteral("Room Aurora(8")));
        QVERIFY(rooms->isEnabled());
        QCOMPARE(rooms->lineEdit()->styleSheet(), QStringLiteral("color: #0f0f0f"));
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(rooms->tableView()->currentIndex().row(), rooms->currentIndex());

        // A new time asks again; so does a refused save's refresh.
        emit form->conferenceTimeChanged();
        m_controller->refreshFormRooms();
        deliver();
        QCOMPARE(freeRoomQueries(), 3);
    }

    void noRoomToOffer_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("none free") << QByteArray(R"({"room_list":[]})") << 0 << kText_no_available_room_p;
        QTest::newRow("query failed") << QByteArray("{}") << -102 << kText_query_room_failed_p;
    }

    void noRoomToOffer()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, error);
        QFETCH(QString, text);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRoomAvailable, KivoAppDCScript::payload(payload, error));
        KivoConferenceWindow *form = openForm();
        KivoListViewEditor *rooms = form->roomEditor();
        QCOMPARE(rooms->text(), text);
        QCOMPARE(rooms->lineEdit()->styleSheet(), QStringLiteral("color: #ff2b2b"));
        QVERIFY(!rooms->isEnabled());
        QCOMPARE(rooms->property("is_empty").toBool(), true);
        QVERIFY(!form->saveButton()->isEnabled());
        // An attendee change keeps save off while only the placeholder is listed.
        emit form->selectNumChanged();
        QVERIFY(!form->saveButton()->isEnabled());
    }

    void attendeeCountMovesTheChoice()
    {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRoomAvailable,
                                     KivoAppDCScript::payload(roomList({1, 10, 2})));
        KivoConferenceWindow *form = openForm();
        QCOMPARE(form->roomEditor()->currentIndex(), 0);
        form->addAttendeeChips({KivoAttendeeChipInfo{10003, QStringLiteral("Bob Li"), QStringLiteral("bob@rilo.invalid")}});
        form->updateSelectedCount();
        emit form->selectNumChanged();
        QCOMPARE(form->roomEditor()->currentIndex(), 2);
        QVERIFY(form->saveButton()->isEnabled());
    }

    void pickerConfirmWritesBackToTheForm()
    {
        KivoConferenceWindow *form = openForm();
        KivoConferenceRoomWindow *picker = openPicker(form);
        QCOMPARE(picker->dateText(), form->dateText());
        QCOMPARE(picker->startTimeText(), form->startTimeText());
        QCOMPARE(picker->durationHourIndex(), form->durationHourIndex());
        QCOMPARE(picker->durationMinuteIndex(), form->durationMinuteIndex());
        // Both drop-downs list the same rooms; the grid shows the seeded rooms with the form's
        // choice (the best fit for one person) marked.
        QCOMPARE(picker->roomEditor()->tableView()->model(), form->roomEditor()->tableView()->model());
        QCOMPARE(picker->pageIndex(), 0);
        auto *grid = qobject_cast<KivoConferenceRoomDetailTableModel *>(picker->roomListView()->model());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->selectedRow(), 0);
        QVERIFY(grid->index(0, 0).data(KivoConferenceRoomDetailTableModel::CheckRole).toBool());

        // Tomorrow 09:30 for an hour: the seeded review keeps "Room Borealis" busy.
        picker->setDateText(KivoConferenceRoomWindow::dateFieldText(m_seeded.addDays(1)));
        picker->setStartTime(QStringLiteral("09:30"));
        emit picker->conferenceTimeChanged();
        deliver();
        QVERIFY(grid->index(1, 0).data(KivoConferenceRoomDetailTableModel::ConflictRole).toBool());
        QVERIFY(!grid->index(2, 0).data(KivoConferenceRoomDetailTableModel::ConflictRole).toBool());

        // Choosing in the grid moves the drop-down, and the drop-down moves the grid's mark.
        emit picker->roomListView()->selectChanged(3, QStringLiteral("Room Cirrus"), 20);
        QCOMPARE(picker->roomEditor()->currentIndex(), 2);
        QCOMPARE(grid->selectedRow(), 2);
        picker->roomEditor()->setCurrentIndex(0);
        QCOMPARE(grid->selectedRow(), 0);
        picker->roomEditor()->setCurrentIndex(2);

        const int queries = freeRoomQueries();
        picker->confirmButton()->click();
        deliver();
        QTRY_VERIFY(!m_controller->roomSelectWindow());
        QCOMPARE(form->dateText(), KivoConferenceRoomWindow::dateFieldText(m_seeded.addDays(1)));
        QCOMPARE(form->startTimeText(), QStringLiteral("09:30"));
        QCOMPARE(form->roomEditor()->currentIndex(), 2);
        QVERIFY(form->roomEditor()->text().startsWith(QStringLiteral("Room Cirrus(20")));
        QCOMPARE(form->roomEditor()->lineEdit()->styleSheet(), QStringLiteral("color: #0f0f0f"));
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(freeRoomQueries(), queries);
    }

    void pickerCancelKeepsTheForm()
    {
        KivoConferenceWindow *form = openForm();
        form->roomEditor()->setCurrentIndex(1);
        const QString room = form->roomEditor()->text();
        const QString date = form->dateText();
        const QString start = form->startTimeText();
        KivoConferenceRoomWindow *picker = openPicker(form);
        QCOMPARE(picker->roomEditor()->text(), room);
        picker->roomEditor()->setCurrentIndex(2);
        picker->setDateText(KivoConferenceRoomWindow::dateFieldText(m_seeded.addDays(2)));
        picker->cancelButton()->click();
        deliver();
        QTRY_VERIFY(!m_controller->roomSelectWindow());
        QCOMPARE(form->dateText(), date);
        QCOMPARE(form->startTimeText(), start);
        QCOMPARE(form->roomEditor()->text(), room);
    }

    void pickerFirstScroll_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("scroll");
        QTest::newRow("working hours") << QStringLiteral("10:30") << 8 * 55;
        QTest::newRow("evening") << QStringLiteral("18:00") << 17 * 55;
    }

    void pickerFirstScroll()
    {
        QFETCH(QString, start);
        QFETCH(int, scroll);
        KivoConferenceRoomWindow *picker = openPicker(openForm());
        QScrollBar *lanes = picker->detailHorizontalScrollBar();
        // Only the first scroll moves the lanes; it follows the picker's time.
        picker->setDateText(KivoConferenceRoomWindow::dateFieldText(m_seeded.addDays(1)));
        picker->setStartTime(start);
        lanes->setValue(0);
        emit picker->conferenceTimeChanged();
        deliver();
        // A late start asks for more than the lanes can scroll at this window size.
        QTRY_COMPARE(lanes->value(), qMin(scroll, lanes->maximum()));
        QVERIFY(lanes->value() > 0);
    }

    // Each step as the picker's views and the controller drive the models: the grid's display
    // role is the room's {name, capacity, checked} list by design.
    void modelsKeepTheContract_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("pointer moves over the grid and leaves") << QStringLiteral("hover");
        QTest::newRow("a new time marks conflicts") << QStringLiteral("time");
        QTest::newRow("a row picked in the grid") << QStringLiteral("pick");
        QTest::newRow("the drop-down moves the mark") << QStringLiteral("dropdown");
        QTest::newRow("confirm closes the picker") << QStringLiteral("confirm");
    }

    void modelsKeepTheContract()
    {
        QFETCH(QString, step);
        KivoConferenceWindow *form = openForm();
        KivoConferenceRoomWindow *picker = openPicker(form);
        KivoConferenceRoomDetailTable *lanes = picker->roomListView();
        auto *grid = qobject_cast<KivoConferenceRoomDetailTableModel *>(lanes->model());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        KivoModelProbe gridProbe(grid, KivoModelProbe::AcceptStringListDisplay);
        KivoModelProbe roomsProbe(form->roomEditor()->tableView()->model());

        if (step == QLatin1String("hover")) {
            const QPoint cell = lanes->visualRect(grid->index(1, 0)).center();
            QMouseEvent move(QEvent::MouseMove, cell, lanes->viewport()->mapToGlobal(cell), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QSignalSpy changed(grid, &QAbstractItemModel::dataChanged);
            QCoreApplication::sendEvent(lanes->viewport(), &move);
            QCOMPARE(grid->hoverRow(), 1);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(lanes, &leave);
            QCOMPARE(grid->hoverRow(), -1);
            // Leaving repaints every cell of every view on the grid.
            QCOMPARE(changed.size(), 2);
            QCOMPARE(changed.last().at(0).toModelIndex(), grid->index(0, 0));
            QCOMPARE(changed.last().at(1).toModelIndex(), grid->index(grid->rowCount() - 1, grid->columnCount() - 1));
        } else if (step == QLatin1String("time")) {
            picker->setDateText(KivoConferenceRoomWindow::dateFieldText(m_seeded.addDays(1)));
            picker->setStartTime(QStringLiteral("09:30"));
            emit picker->conferenceTimeChanged();
            deliver();
        } else if (step == QLatin1String("pick")) {
            emit lanes->selectChanged(3, QStringLiteral("Room Cirrus"), 20);
            QCOMPARE(grid->selectedRow(), 2);
        } else if (step == QLatin1String("dropdown")) {
            picker->roomEditor()->setCurrentIndex(1);
            QCOMPARE(grid->selectedRow(), 1);
        } else {
            picker->confirmButton()->click();
            deliver();
            QTRY_VERIFY(!m_controller->roomSelectWindow());
        }
        QVERIFY2(gridProbe.check(), qPrintable(gridProbe.failures().join(QLatin1Char('\n'))));
        QVERIFY2(roomsProbe.check(), qPrintable(roomsProbe.failures().join(QLatin1Char('\n'))));
    }

private:
    KivoConferenceRoomWindow *openPicker(KivoConferenceWindow *form)
    {
        emit form->openRoomSelectWindow();
        deliver();
        return m_controller->roomSelectWindow();
    }

    KivoConferenceWindow *openForm()
    {
        m_controller->showConferenceWindow(ownMeeting(), 0, withRooms());
        deliver();
        return m_controller->conferenceWindow();
    }

    QTemporaryDir m_dir;
    QDate m_seeded;
    QPointer<KivoConferenceController> m_controller;
};

QTEST_MAIN(TestConferenceRoomSelection)
#include "tst_kivoconferenceroomselection.moc"
