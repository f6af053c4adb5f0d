// The participants controller, its panel and roster on the local room (room engine test face;
// the data-collection library's deterministic test face): roster and count, sorting while the
// panel shows, the participant requests' replies, the hover strip, the row painter; the row
// menu, the actions on one member and the host's room controls.
#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivomemberlistcontrollerprivate.h"
#include "chat/kivomemberlistdelegate.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlistwidget.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivohovertableview.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivomodelprobeset.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotestshownicons.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

#include <thread>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE declare a function by the resource's name, so they have
// to expand at global scope. That is why this helper is static and sits before the unnamed
// namespace: moved inside it, the macros would name a function that does not exist there. init()
// passes false and cleanup() passes true, so a test runs with the resource taken out.
static void useMemberListRoomFeatures(bool on)
{
    if (on)
        Q_INIT_RESOURCE(kivoroomfeatures);
    else
        Q_CLEANUP_RESOURCE(kivoroomfeatures);
}

namespace {

// This id goes into the login token, so the roster row that carries it is the own user's. Members
// a test adds need other ids, and displayTexts() looks up the own row's text by it.
const QString kSelfId = QStringLiteral("8");

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// init() calls instance() before a test and cleanup() calls destroy() after it, so the pointer is
// asked for anew here and must not be kept from one test to the next.
KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::active();
}

// Goes through the room service on each call, because init() and cleanup() set that service up and
// take it down around every test. A cached pointer would belong to the previous test's room.
KivoRoomControllerManager *manager()
{
    return core()->roomService()->roomControllerManager();
}

KivoRoomManager *roomManager()
{
    return core()->roomService()->roomEngine()->roomManager();
}

QString roomToken()
{
    return KivoTestRoom::token(kSelfId, QStringLiteral("Otto"));
}

// Rows that hold a clearly painted pixel of the sound-level colour.
int levelRows(const QImage &image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three limits leave out transparent background and faint antialiased edges: a
            // pixel with alpha 0 fails at once, and one that is half covered or less does not
            // count as painted either.
            if (c.alpha() > 128 && c.blue() > 200 && c.red() < 60) {
                ++rows;
                // Leaves the inner loop, so a row adds one to the count however many of its pixels
                // match.
                break;
            }
        }
    }
    return rows;
}

// The leftmost column of the area that holds a dark (text) pixel, or -1.
int firstInkColumn(const QImage &image, const QRect &area)
{
    // Keeps pixelColor() inside the image. When the area misses the image altogether the
    // intersection is empty, its right edge lies left of its left edge, the loops do not run and
    // the result is -1.
    const QRect inside = area.intersected(image.rect());
    // Columns form the outer loop, so the first dark pixel met lies in the leftmost inked column,
    // whatever its height in the area.
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (image.pixelColor(x, y).lightness() < 110)
                return x;
        }
    }
    return -1;
}

} // namespace

// Qt Test runs initTestCase() once, then the test slots in the order they are declared, with
// init() before and cleanup() after each data row; a slot ending in _data supplies the rows for
// its namesake. A typical test sets the own role and room switches on the engine's test face,
// calls enterWithList(), adds members and then drives the controller or its widgets. The members
// below carry state from the helpers to the tests and are renewed for each test as it enters the
// room.
class TestKivoMemberList : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment and the analytics state file. It is removed with the test object, so it
    // has to live as long as the services that initTestCase() starts on it.
    QTemporaryDir m_dir;
    // Set by enterWithList() from the controller manager. A test deletes it itself only after
    // removeController(), and then sets it back to null.
    KivoMemberListController *m_list = nullptr;
    // The roster's model while the controller follows the room.
    KivoModelProbeSet m_probes;
    // Index into the list of tracked analytics records from which manageOperations() starts
    // reading.
    int m_analyticsMark = 0;

    // Logs in, waits for the room to be prepared and fetches the controller with its panel. The
    // own role and the room switches are set on the test face before this call, so the controller
    // meets them when it is created. False means that the room or the panel did not come about,
    // and tests wrap the call in QVERIFY.
    bool enterWithList()
    {
        QSignalSpy ended(manager(), &KivoRoomControllerManager::endPrepareRoom);
        KivoTestRoom::answerDocumentListings();
        // wait() counts emissions from the moment it is called, so endPrepareRoom has to arrive
        // through the event loop after login() has returned. One emitted inside login() would end
        // in the 30-second timeout.
        if (!core()->roomService()->loginHandler()->login(roomToken()) || !ended.wait(30000))
            return false;
        m_list = manager()->controller<KivoMemberListController>(true);
        // The order matters: mainView(true) asks for the panel to be built before widget() is
        // checked here and model() is handed to the probes below.
        if (!m_list || !m_list->mainView(true) || !widget())
            return false;
        m_probes.attach(model());
        return true;
    }

    // The meeting windows exist (notices and dialogs go to the primary one).
    QWidget *primaryWindow()
    {
        windows()->showRoomWindow();
        return core()->appMiscService()->primaryRoomWindow();
    }

    // Reads through m_list without a null check, so it may be called only between a successful
    // enterWithList() and the point where a test deletes the controller. The same holds for
    // model().
    KivoMemberListWidget *widget() const
    {
        return m_list->privatePart()->memberListWidget.data();
    }

    KivoMemberListModel *model() const
    {
        return m_list->privatePart()->memberListModel.data();
    }

    // The panel shows with the hover strip over that member's row.
    bool hoverOver(const QString &id)
    {
        // Rebuilds the roster directly instead of waiting for the room's notice, so a member added
        // just before has a row to find. The result is false when no row has the id or when the
        // strip stays hidden, as it does over the own row.
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        if (!QTest::qWaitForWindowExposed(m_list->mainView(false)))
            return false;
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->memberAt(model()->index(row, 0))->id() == id) {
                // Calls the slot with the row number, so the strip comes up without a real pointer
                // position that the test machine would have to provide.
                widget()->onHoverItemChanged(row, 0);
                return widget()->hoverView()->isVisible();
            }
        }
        return false;
    }

    // The open row menu as entry names ("|" for a separator).
    QStringList menuEntries() const
    {
        // Both texts of a two-way entry map to one name, so the expected strings in rowMenu_data()
        // say which entries are offered, not which state they are in. A text missing from the map
        // is returned as it is and so shows up in a failed comparison.
        const QMap<QString, QString> names{
            {kText_member_list_close_camera_p, "camera"}, {kText_member_list_open_camera_p, "camera"},
            {kText_member_list_set_assis_host_p, "assistant"}, {kText_member_list_unset_assis_host_p, "assistant"},
            {kText_member_list_set_member_waiting_p, "waiting"}, {kText_member_list_unset_member_waiting_p, "waiting"},
            {kText_member_list_speaker_enable_p, "speaker"}, {kText_member_list_speaker_disable_p, "speaker"},
            {kText_meeting_remove, "remove"}};
        QStringList entries;
        QMenu *menu = m_list->privatePart()->rowMenu.data();
        // Without an open menu the loop runs over an empty list and the result has no entries,
        // which differs from a menu that holds a lone separator.
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            entries << (action->isSeparator() ? QStringLiteral("|") : names.value(action->text(), action->text()));
        return entries;
    }

    // Finds an entry by its exact text, so a two-way entry is found only under the text of its
    // current state. The result is null when there is no menu or no such entry; rowMenu() uses
    // that to tell whether an entry is offered.
    QAction *menuEntry(const QString &text) const
    {
        QMenu *menu = m_list->privatePart()->rowMenu.data();
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    KivoRoomWindowManager *windows() const
    {
        return core()->roomService()->roomWindowManager();
    }

    // Pumps the data-collection library until it reports nothing more to do. assistantResults()
    // and lockReplies() call it on both sides of a request: before scripting the reply, so that
    // earlier work does not mix with it, and after the action, to let the reply through.
    static int settleLibrary()
    {
        return kivoPumpUntilIdle([] { return KivoAppDCTesting::pump(); });
    }

    // The "Meetingroom_Manage" operations tracked since markAnalytics().
    void markAnalytics()
    {
        // The records are not cleared, only counted. With 12 records tracked so far the mark is
        // 12, and mid(12) later starts at the thirteenth.
        m_analyticsMark = SensorsAnalyticsTesting::tracked().size();
    }

    QStringList manageOperations() const
    {
        QStringList operations;
        for (const SensorsAnalyticsTesting::Record &record : SensorsAnalyticsTesting::tracked().mid(m_analyticsMark)) {
            // Other events may be tracked in between, so only the manage event is kept, in the
            // order of tracking. No new record gives an empty list.
            if (record.event == QLatin1String("Meetingroom_Manage"))
                operations << record.properties.value("meetingroom_manage_operation").toString();
        }
        return operations;
    }

private slots:
    // Sets up what lasts for the whole run; the room service is left to init(). The deployment has
    // to be in place before the misc service starts, and that service before the rest. A QVERIFY
    // failing here returns at once and Qt Test then runs none of the tests.
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
        core()->initConferenceService();
        // This is the one reset of the tracked records. They pile up over the tests from here on,
        // which is why a test counts from its own markAnalytics().
        SensorsAnalyticsTesting::reset();
        core()->initAnalytics();
        core()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
    }

    void init()
    {
        useMemberListRoomFeatures(false);
        KivoUtilsTesting::clearNotices();
        KivoAppDCTesting::clearScripts();
        // The test face is created before the room service is set up, and cleanup() goes the other
        // way round: first the service, then the face. The service thus has the face for its whole
        // life.
        KivoRoomEngineTesting::instance();
        core()->appMiscService()->protocolParser()->setAttendType(8);
        core()->initRoomService();
        // The spy needs the login handler, which exists only after initRoomService(). Waiting for
        // canLogin here lets enterWithList() call login() without a wait of its own.
        QSignalSpy canLogin(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
    }

    void cleanup()
    {
        // The probes are asked first, while the roster's model is still in place, but the verdict
        // is given in the last line. A failing QVERIFY2 returns from the function, and returning
        // early would skip the teardown and leave this test's room service and engine face to the
        // next test.
        const bool kept = m_probes.check();
        const QString failures = m_probes.failures().join(QLatin1Char('\n'));
        m_probes.clear();
        m_list = nullptr;
        core()->uninitRoomService();
        core()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
        useMemberListRoomFeatures(true);
        QVERIFY2(kept, qPrintable(failures));
    }

    // The roster follows the room: names logged 50 to a line, skipped members left out, the
    // count is the engine's count less the skipped ones.
    void rosterAndCount()
    {
        QVERIFY(enterWithList());
        // Attached before members arrive, so the model's signals and indexes are checked during
        // the updates below. A breach of the item model's rules is reported as a test failure.
        QAbstractItemModelTester tester(model());
        // These 119 members and the own user make 120 listed rows; the recorder added next is
        // skipped. At 50 names to a line that gives lines of 50, 50 and 20.
        for (int i = 0; i < 119; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        face()->addMember(QStringLiteral("i-rp-1"), QStringLiteral("Recorder"), KivoUserRoleAttendee,
                          {{"skip", true}});
        // The capture starts after the members were added, and the roster is updated by a direct
        // call. No event loop runs before the lines are checked, so they come from this one
        // update.
        KivoLogCapture log;
        m_list->onMemberListUpdated();
        const QStringList lines = log.matching("[MemberList][KivoMemberListController::onMemberListUpdated] all member name: ");
        QCOMPARE(lines.size(), 3);
        // Every name is followed by the separator, the last one in a line too, so 50 names count
        // as 50 and not as 49.
        QCOMPARE(lines[0].count("; "), 50);
        QCOMPARE(lines[1].count("; "), 50);
        QCOMPARE(lines[2].count("; "), 20);
        QVERIFY(log.contains("[MemberList][KivoMemberListController::onMemberListUpdated] Recorder is skip"));
        QCOMPARE(model()->rowCount(), 120);
        const auto room = roomManager()->currentRoom();
        // The expected figure comes from the room and not from the number of rows, so the label is
        // held to the engine's own count.
        const int count = int(room->memberCount()) - int(room->skipMemberListCount());
        QCOMPARE(widget()->memberCountLabel()->text(), kText_conference_attendees_count_p.arg(count));

        // A member leaving updates the roster through the room's notice.
        face()->removeMember(QStringLiteral("m3"));
        // The roster is not updated by hand here. The event loop has to turn for the leave notice
        // to arrive, so the comparison is retried until 120 rows have become 119.
        QTRY_COMPARE(model()->rowCount(), 119);
    }

    // While the panel shows, a member's microphone or camera switched changes the icons of that
    // member's row on the screen (the roster's rows read the member anew whenever they are painted).
    void rowFollowsTheMemberWhileShown()
    {
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), KivoUserRoleAttendee, {{"muted", true}, {"video", false}});
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list->mainView(false)));
        QTableView *table = widget()->tableView();
        QVERIFY(table);
        // Looks the row up again on each call, because the roster may have been rebuilt or
        // reordered in between. The text is two flags, microphone on and then camera on, and "no
        // row" makes a missing member readable in a failed comparison.
        const auto shown = [&] {
            for (int row = 0; row < model()->rowCount(); ++row)
                if (model()->memberAt(model()->index(row, 0))->id() == QLatin1String("7"))
                    return KivoTestShownIcons::memberRow(table, model()->index(row, 0));
            return QStringLiteral("no row");
        };
        QTRY_COMPARE(shown(), QStringLiteral("0 0"));
        // Each step changes one state and keeps the other, so the flags walk from "0 0" through "1
        // 0", "1 1" and "0 1" back to "0 0". onMemberListUpdated() is not called in the loop: the
        // change has to reach the screen through the panel's own repaint.
        for (const auto &[key, value, icons] : {std::make_tuple("muted", false, "1 0"), std::make_tuple("video", true, "1 1"),
                                                std::make_tuple("muted", true, "0 1"), std::make_tuple("video", false, "0 0")}) {
            QVERIFY(face()->setMemberState(QStringLiteral("7"), {{QString::fromLatin1(key), value}}));
            QTRY_COMPARE(shown(), QString::fromLatin1(icons));
        }
        m_list->mainView(false)->hide();
    }

    // A thousand members entering one by one while the panel shows: one roster rebuild for the
    // burst, not one per notice.
    void thousandMembers()
    {
        QVERIFY(enterWithList());
        m_list->mainView(false)->show();
        // The capture starts once the panel shows, so an update made on showing it is not counted
        // below.
        KivoLogCapture log;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        // The loop above does not return to the event loop, so the notices of the whole burst can
        // be gathered into one update. The result is 1000 members and the own user.
        QTRY_COMPARE(model()->rowCount(), 1001);
        qInfo("1000 members entered and listed in %lld ms", timer.elapsed());
        QCOMPARE(log.matching("[MemberList][KivoMemberListController::onMemberListUpdated] member list count:").size(), 1);
    }

    // Showing the panel suspends the engine's sorting and refreshes the lock action; hiding
    // resumes it.
    void sortingWhileShown()
    {
        face()->setSelfRole(KivoUserRoleHost);
        face()->setRoomSwitch(QStringLiteral("locked"), true);
        QVERIFY(enterWithList());
        // Drops the calls made while entering, so the two counts below belong to showing and
        // hiding the panel.
        face()->clearJournal();
        m_list->mainView(false)->show();
        QCOMPARE(face()->callCount(KivoRoomOperations::RoomSuspendSortMember), 1);
        // The room was locked before entering, so the action is checked and its text names what
        // the next click does, which is to unlock.
        QVERIFY(m_list->lockAction()->isChecked());
        QCOMPARE(m_list->lockAction()->text(), kText_unlock_conference);
        m_list->mainView(false)->hide();
        QCOMPARE(face()->callCount(KivoRoomOperations::RoomResumeSortMember), 1);
    }

    // Replies of the participant requests reach the room manager on the GUI thread, whatever
    // thread the library calls back on; none arrive once the controller is gone.
    void repliesOnTheGuiThread()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        // Takes the thread on which the reply's callback was recorded. It stays null if the
        // callback is not reached, and then the comparison with the current thread fails.
        QThread *seenOn = nullptr;
        // The direct connection is essential: the lambda has to run on whichever thread emits the
        // signal. A queued or automatic connection would carry it over to this object's thread,
        // and the test would see the GUI thread even if the reply had come in on another one.
        connect(face(), &KivoRoomEngineTesting::callRecorded, this,
                [&seenOn](KivoRoomOperations::Operation operation) {
                    if (operation == KivoRoomOperations::ManagerOnSetAssistantHostCallback)
                        seenOn = QThread::currentThread();
                },
                Qt::DirectConnection);
        int completed = -1;
        // The backend grants the assistant role.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::RoomSetAssistant, KivoAppDCScript::error(0));
        QVERIFY(roomManager()->setAssistantHost(roomManager()->currentRoomId(), QStringLiteral("7"), QStringLiteral("Jon"), true,
                                                [&completed](int code, QString, QVariant) { completed = code; }));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_room_set_assistant").size(), 1);
        // The reply is delivered from a thread other than the GUI's. By the time join() returns
        // the library has called back, and QTRY_COMPARE then turns the event loop that brings the
        // result over to this thread.
        std::thread library([] { KivoAppDCTesting::pump(); });
        library.join();
        QTRY_COMPARE(completed, 0);
        QCOMPARE(seenOn, QThread::currentThread());

        const int before = face()->callCount(KivoRoomOperations::ManagerOnSetAssistantHostCallback);
        // The manager gives the controller up first and only then is it deleted, so the manager is
        // not left holding a dead pointer.
        manager()->removeController(m_list);
        delete m_list;
        m_list = nullptr;
        // A reply that comes in after the controller has gone, again from another thread.
        // processEvents() gives a call that was queued after all the chance to run and be counted;
        // without it the unchanged count would prove nothing.
        KivoAppDCTesting::inject(KivoAppDCReply::RoomSetAssistant, KivoAppDCAnswer(), 77);
        std::thread late([] { KivoAppDCTesting::pump(); });
        late.join();
        QCoreApplication::processEvents();
        QCOMPARE(face()->callCount(KivoRoomOperations::ManagerOnSetAssistantHostCallback), before);
    }

    // Taking the controller down deletes the whole panel it built, the part it took out of its
    // window included.
    void teardownDeletesThePanel()
    {
        QVERIFY(enterWithList());
        auto *window = qobject_cast<KivoWindow *>(m_list->mainView(false));
        QVERIFY(window);
        // The guarded pointers turn null when their widget is deleted. They are taken, and the
        // panel is seen to lie inside this window, before the teardown, so that a null afterwards
        // really means a deletion.
        QPointer<QWidget> central = window->centralWidget();
        QPointer<QWidget> panel = widget();
        QPointer<QWidget> view = window;
        QVERIFY(central && panel && panel->window() == window);
        manager()->removeController(m_list);
        // Checked straight after removeController(), without an event loop turn and before m_list
        // is deleted. The widgets therefore have to be gone when the call returns; a deferred
        // deletion would still leave the pointers set.
        QVERIFY(!view);
        QVERIFY(!panel);
        QVERIFY(!central);
        delete m_list;
        m_list = nullptr;
    }

    // The hover strip covers the hovered row of another member, also after scrolling; the own
    // row shows none.
    void hoverStrip()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        for (int i = 0; i < 20; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list->mainView(false)));
        KivoHoverTableView *table = widget()->tableView();
        KivoMemberListHoverView *strip = widget()->hoverView();
        // The own row's place depends on the sorting, so it is searched for and not assumed to be
        // the first.
        int ownRow = -1;
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->memberAt(model()->index(row, 0))->isCurrentUser())
                ownRow = row;
        }
        QVERIFY(ownRow >= 0);
        // the pointer over the own row
        const QPoint overOwnRow(60, table->rowViewportPosition(ownRow) + 20);
        QMouseEvent move(QEvent::MouseMove, overOwnRow, table->viewport()->mapToGlobal(overOwnRow), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
        QVERIFY(!strip->isVisible());
        // The own row under the pointer keeps a light ground (not the style's solid selection
        // colour), with its name and state icons on it as on the other rows.
        QVERIFY(table->selectionModel()->isRowSelected(ownRow, QModelIndex()));
        const QImage painted = table->viewport()->grab().toImage();
        const int rowTop = table->rowViewportPosition(ownRow);
        // grab() returns device pixels, so the logical point has to be scaled: at a ratio of 2, a
        // row starting at 80 is sampled at (8, 168) and not at (4, 84). The point lies in the
        // row's corner, where the ground is expected and not the name or an icon.
        const QColor ground = painted.pixelColor(QPoint(4, rowTop + 4) * painted.devicePixelRatio());
        QVERIFY2(ground.lightness() >= 220, qPrintable(QStringLiteral("hovered own row painted %1").arg(ground.name())));
        QVERIFY(ground != table->palette().color(QPalette::Highlight));

        // Picks a row that is not the own one: row 0, or row 1 when the own user is listed first.
        const int other = ownRow == 0 ? 1 : 0;
        const QPoint origin = widget()->mapToGlobal(table->pos());
        widget()->onHoverItemChanged(other, 0);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->pos(), origin + QPoint(0, 40 * other));
        QCOMPARE(strip->index().row(), other);

        widget()->scrollBar()->setValue(60);
        widget()->onHoverItemChanged(5, 0);
        // The strip has to follow the scrolled position and not the row number alone. With the bar
        // at 60, row 5 begins 200 - 60 = 140 pixels below the table's top. The value is read back
        // from the bar, so the check does not depend on the bar taking 60 exactly.
        QCOMPARE(strip->pos(), origin + QPoint(0, 40 * 5 - widget()->scrollBar()->value()));
        QVERIFY(strip->permissionButton()->isVisibleTo(strip));
        QVERIFY(strip->microphoneButton()->isVisibleTo(strip));
    }

    // A member's name starts at the same place in the row and in the hover strip over the row, so
    // that it does not jump when the mouse comes over the row.
    void nameStaysPutUnderTheStrip()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("m1"), QStringLiteral("Member"));
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list->mainView(false)));
        KivoHoverTableView *table = widget()->tableView();
        int row = -1;
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (model()->memberAt(model()->index(r, 0))->id() == QLatin1String("m1"))
                row = r;
        }
        QVERIFY(row >= 0);
        // Taken before hoverOver(), so the row is measured as it looks without the strip.
        const QImage rows = table->grab().toImage();
        // The grab shows the whole table, while row positions are relative to its viewport, so the
        // row's top is mapped first. The area then leaves out 4 pixels at the row's top and
        // bottom, where a neighbour's line could pass for ink.
        const int top = table->viewport()->mapTo(table, QPoint(0, table->rowViewportPosition(row))).y();
        const int inRow = firstInkColumn(rows, QRect(0, top + 4, 150, 32));
        QVERIFY(hoverOver(QStringLiteral("m1")));
        // (the strip's texts are the untranslated keys here, too long for its name to show: the
        // name field's place stands for the name)
        const auto *field = widget()->hoverView()->findChild<QLineEdit *>(QStringLiteral("hover_view_name_eidt"));
        QVERIFY(field);
        const int inStrip = field->mapTo(widget()->hoverView(), QPoint(0, 0)).x();
        // A letter starts a little to the right of its field's edge, so up to 6 pixels are
        // allowed: a field at 50 accepts ink from 50 to 56. If no ink was found, inRow is -1 and
        // the check fails for a field inside the strip.
        QVERIFY2(inRow >= inStrip && inRow <= inStrip + 6, qPrintable(QString("row %1, strip %2").arg(inRow).arg(inStrip)));
    }

    // What each role sees of the panel, and the room switch that hides the mass microphone
    // buttons even from the host.
    void roleControls_data()
    {
        // In these rows managerControls depends on the role alone, while bottomBar also needs the
        // room switch. The last row tells the two apart: the host keeps the lock button but loses
        // the bar.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("allMicSwitch");
        QTest::addColumn<bool>("managerControls");
        QTest::addColumn<bool>("bottomBar");
        QTest::newRow("host") << int(KivoUserRoleHost) << true << true << true;
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << true << true << true;
        QTest::newRow("attendee") << int(KivoUserRoleAttendee) << true << false << false;
        QTest::newRow("host, no mass microphone switch") << int(KivoUserRoleHost) << false << true << false;
    }

    void roleControls()
    {
        QFETCH(int, role);
        QFETCH(bool, allMicSwitch);
        QFETCH(bool, managerControls);
        QFETCH(bool, bottomBar);
        face()->setSelfRole(role);
        face()->setRoomConfig(QStringLiteral("enable_all_turn_on_off_mic"), allMicSwitch ? 1 : 0);
        QVERIFY(enterWithList());
        QWidget *panel = widget();
        // The panel is not shown in this test. isVisibleTo() answers whether the widget would be
        // visible if the panel were, where isVisible() would be false for every role.
        QCOMPARE(widget()->lockButton()->isVisibleTo(panel), managerControls);
        QCOMPARE(widget()->openAllMicrophoneButton()->parentWidget()->isVisibleTo(panel), bottomBar);
        auto *title = m_list->mainView(false)->findChild<QLabel *>(QStringLiteral("title_label"));
        QVERIFY(title);
        QCOMPARE(title->text(), managerControls ? kText_manage_attendee : kText_attendee);

        // The hover strip's buttons for an attendee's row.
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), KivoUserRoleAttendee, {{"permissions", 0u}});
        m_list->onMemberListUpdated();
        int row = 0;
        // The search has no end test. It relies on member 7 being in the roster, which the direct
        // update above sees to.
        while (model()->memberAt(model()->index(row, 0))->id() != QLatin1String("7"))
            ++row;
        KivoMemberListHoverView *strip = widget()->hoverView();
        widget()->refreshHoverView(model()->index(row, 0));
        QCOMPARE(strip->permissionButton()->isVisibleTo(strip), managerControls);
        QCOMPARE(strip->microphoneButton()->isVisibleTo(strip), managerControls);
        QVERIFY(strip->moreButton()->isVisibleTo(strip));
        QCOMPARE(strip->permissionButton()->text(), kText_member_list_set_member_permission_p);
        const int nameWidth = strip->nameField()->width();
        // A member in the waiting room loses both buttons, and the name field takes over their
        // room. For an attendee there were no buttons to begin with, so the width must not grow;
        // hence the comparison with managerControls.
        face()->setMemberState(QStringLiteral("7"), {{"wait_state", 1u}});
        widget()->refreshHoverView(model()->index(row, 0));
        QVERIFY(!strip->permissionButton()->isVisibleTo(strip));
        QVERIFY(!strip->microphoneButton()->isVisibleTo(strip));
        QCOMPARE(strip->nameField()->width() > nameWidth, managerControls);
    }

    // The more button opens the pop-up above itself with the room's switches (without switching
    // them) and closes it again.
    void morePopup()
    {
        face()->setSelfRole(KivoUserRoleHost);
        // The two switches get opposite values, so boxes that were mixed up or left at a common
        // default would be noticed.
        face()->setRoomSwitch(QStringLiteral("allow_control_chat"), false);
        face()->setRoomSwitch(QStringLiteral("allow_control_camera"), true);
        QVERIFY(enterWithList());
        m_list->mainView(false)->show();
        face()->clearJournal();
        KivoToolButton *more = widget()->moreButton();
        more->click();
        QVERIFY(widget()->allowCameraCheckBox()->isChecked());
        QVERIFY(!widget()->allowChatCheckBox()->isChecked());
        QWidget *shown = widget()->allowChatCheckBox()->window();
        QVERIFY(shown->isVisible());
        // The button's position is relative to its parent, so the parent's position is added
        // before mapping from the panel. With that corner at (500, 700) the pop-up has to open at
        // (332, 554).
        const QPoint corner = widget()->mapToGlobal(more->pos() + more->parentWidget()->pos());
        QCOMPARE(shown->pos(), corner - QPoint(168, 146));
        // Opening the pop-up sets its boxes from the room. That must not count as a click on them,
        // or looking at the switches would send a request to the room.
        QCOMPARE(face()->callCount(KivoRoomOperations::RoomAllowControlChat), 0);
        more->click();
        QVERIFY(!shown->isVisible());
    }

    // A wheel turn over the strip scrolls one row; with more than 8 rows the strip hides first.
    // A roster update hides a strip whose member left.
    void wheelAndLeaving()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        for (int i = 0; i < 20; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        KivoMemberListHoverView *strip = widget()->hoverView();
        widget()->onHoverItemChanged(1, 0);
        QVERIFY(strip->isVisible());
        const int before = widget()->scrollBar()->value();
        // An angle of -120 is one notch of an ordinary wheel, turned towards the user. The event
        // is sent to the strip itself, because the strip lies over the table and is what the
        // pointer would hit.
        QWheelEvent down(QPointF(5, 5), strip->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(strip, &down);
        QVERIFY(!strip->isVisible());
        // One notch moves the list by one row height, 40 pixels. The 21 rows here are more than 8,
        // so the strip is hidden as well.
        QCOMPARE(widget()->scrollBar()->value(), before + 40);

        // Another member leaves: the strip stays over its row, refreshed for who is there now.
        widget()->onHoverItemChanged(3, 0);
        QVERIFY(strip->isVisible());
        face()->removeMember(model()->memberAt(model()->index(5, 0))->id());
        m_list->onMemberListUpdated();
        QVERIFY(strip->isVisible());
        // The strip may not keep the data it was opened with: after the rebuild it has to agree
        // with whoever is in row 3 now.
        QCOMPARE(strip->memberData().value("id").toString(), model()->memberAt(model()->index(3, 0))->id());

        // The member under the strip was the last row and leaves: the strip hides.
        const int last = model()->rowCount() - 1;
        if (model()->memberAt(model()->index(last, 0))->isCurrentUser())
            QSKIP("the own row sorts last");
        widget()->onHoverItemChanged(last, 0);
        QVERIFY(strip->isVisible());
        face()->removeMember(model()->memberAt(model()->index(last, 0))->id());
        m_list->onMemberListUpdated();
        QVERIFY(!strip->isVisible());
    }

    // Sound level 2 or below draws nothing, 9 or more the whole 7-pixel capsule, between them a
    // part of it; the capsule stands on the bottom of the microphone's bar area.
    void soundLevelBar()
    {
        QMap<int, int> heights;
        for (int level : {1, 2, 5, 9, 20}) {
            QImage image(20, 20, QImage::Format_ARGB32);
            // A new QImage has undefined contents, so it is filled before painting; otherwise
            // leftover memory could be counted as painted rows.
            image.fill(Qt::transparent);
            {
                // The inner block ends the painter before levelRows() reads the image and before
                // the image itself is destroyed.
                QPainter painter(&image);
                // The level is passed less 2, so the five levels become -1, 0, 3, 7 and 18. The
                // first two must paint nothing, 7 fills the 7-pixel capsule, and 18 has to be cut
                // down to the same height.
                KivoMemberListDelegate::drawSoundLevel(&painter, 2, level - 2, 8, 6, 3, 7);
            }
            heights.insert(level, levelRows(image));
        }
        QCOMPARE(heights.value(1), 0);
        QCOMPARE(heights.value(2), 0);
        // One row more than 7 is accepted, as a smoothed edge may spill into the next pixel row.
        QVERIFY2(heights.value(9) >= 7 && heights.value(9) <= 8, qPrintable(QString::number(heights.value(9))));
        QCOMPARE(heights.value(20), heights.value(9));
        QVERIFY(heights.value(5) > 0 && heights.value(5) < heights.value(9));
    }

    // Display texts: suffixes by role, the own attendee row, another attendee's bare name.
    void displayTexts()
    {
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        face()->addMember(QStringLiteral("5"), QStringLiteral("Hanna"), KivoUserRoleHost);
        m_list->onMemberListUpdated();
        QMap<QString, QString> texts;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            texts.insert(model()->memberAt(index)->id(), index.data().toString());
        }
        QCOMPARE(texts.value(kSelfId), QStringLiteral("Otto ") + kText_name_suffix_self);
        // The name is followed by a space and then the suffix, so an attendee with no suffix still
        // ends in a space. Trimming the text would break this comparison.
        QCOMPARE(texts.value("7"), QStringLiteral("Jon "));
        QCOMPARE(texts.value("5"), QStringLiteral("Hanna ") + kText_name_suffix_host);
        const QVariantMap data = model()->index(0, 0).data(KivoMemberListModel::MemberDataRole).toMap();
        // A QVariantMap returns its keys in sorted order, so the expected list is alphabetical. A
        // key added to the model's data has to be entered here at its sorted place.
        QCOMPARE(data.keys(), (QStringList{"camera", "id", "isSelf", "isWaiting", "microphone", "name", "permission",
                                           "role", "speakerMute"}));
    }

    // The row menu by own role, target role, waiting state, waiting-room support and the
    // room's permission to switch others' cameras on.
    void rowMenu_data()
    {
        // The rows pin down who is offered what. Someone else's camera can be switched off when it
        // is on, and switched on only if the room allows it. Host and administrator may name
        // assistants; an assistant may not, and can remove attendees only. A waiting attendee
        // keeps just the waiting and remove entries. An attendee gets the speaker entry alone.
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("supportWait");
        QTest::addColumn<bool>("othersCamera");
        QTest::addColumn<bool>("targetVideo");
        QTest::addColumn<QString>("entries");
        // Plain ints, because the columns are declared as int and Qt Test requires a streamed
        // value to have exactly its column's type; the enumerators themselves would not match.
        const int host = KivoUserRoleHost, admin = KivoUserRoleAdministrator, assistant = KivoUserRoleAssistant,
                  attendee = KivoUserRoleAttendee;
        QTest::newRow("host over attendee") << host << attendee << false << true << true << false
                                            << "camera,assistant,waiting,speaker,|,remove";
        QTest::newRow("host over attendee, no waiting room") << host << attendee << false << false << true << false
                                                             << "camera,assistant,speaker,|,remove";
        QTest::newRow("host over attendee, camera off, not allowed") << host << attendee << false << true << false
                                                                     << false << "assistant,waiting,speaker,|,remove";
        QTest::newRow("host over attendee, camera on, not allowed") << host << attendee << false << true << false
                                                                    << true << "camera,assistant,waiting,speaker,|,remove";
        QTest::newRow("host over waiting attendee") << host << attendee << true << true << true << false
                                                    << "waiting,|,remove";
        // The separator belongs to the remove entry, so it is there even when no entry precedes
        // it.
        QTest::newRow("host over waiting attendee, no waiting room") << host << attendee << true << false << true
                                                                     << false << "|,remove";
        QTest::newRow("admin over host") << admin << host << false << true << true << false << "camera,speaker";
        QTest::newRow("host over admin, camera off") << host << admin << false << true << false << false << "speaker";
        // The waiting state is true here and yet the menu is the usual one, without a waiting
        // entry: that state counts for attendees, not for an assistant.
        QTest::newRow("host over assistant") << host << assistant << true << true << true << false
                                             << "camera,assistant,speaker,|,remove";
        QTest::newRow("admin over assistant") << admin << assistant << false << true << false << true
                                              << "camera,assistant,speaker,|,remove";
        QTest::newRow("assistant over attendee") << assistant << attendee << false << true << true << false
                                                 << "camera,waiting,speaker,|,remove";
        QTest::newRow("assistant over waiting attendee") << assistant << attendee << true << true << true << false
                                                         << "waiting,|,remove";
        QTest::newRow("assistant over assistant") << assistant << assistant << false << true << true << false
                                                  << "camera,speaker";
        QTest::newRow("assistant over host, camera off") << assistant << host << false << true << false << false
                                                         << "speaker";
        QTest::newRow("attendee over host") << attendee << host << false << true << true << true << "speaker";
        QTest::newRow("attendee over waiting attendee") << attendee << attendee << true << true << true << true
                                                        << "speaker";
    }

    void rowMenu()
    {
        QFETCH(int, own);
        QFETCH(int, target);
        QFETCH(bool, waiting);
        QFETCH(bool, supportWait);
        QFETCH(bool, othersCamera);
        QFETCH(bool, targetVideo);
        QFETCH(QString, entries);
        face()->setSelfRole(own);
        face()->setRoomSwitch(QStringLiteral("support_wait"), supportWait);
        // The own member is in the meeting (an attendee let in before), not in the waiting room.
        face()->setSelfWaitState(0);
        if (othersCamera)
            face()->setRoomConfig(QStringLiteral("host_control_others_camera"), 1);
        QVERIFY(enterWithList());
        // The speaker starts muted, so the menu offers the text for switching it on, which the
        // checks below look up.
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), target,
                          {{"wait_state", waiting ? 1u : 0u}, {"video", targetVideo}, {"speaker_muted", true}});
        QVERIFY(hoverOver(QStringLiteral("7")));
        m_list->onMenuRequest();
        QCOMPARE(menuEntries().join(','), entries);
        QMenu *menu = m_list->privatePart()->rowMenu.data();
        QCOMPARE(menu->width(), 140);
        // Check marks and texts follow the target's state.
        if (QAction *speaker = menuEntry(kText_member_list_speaker_enable_p))
            QVERIFY(speaker->isChecked());
        // Closes a gap in the check before it, which passes silently when the entry is absent:
        // here the entry has to be there exactly when the row expects it.
        QCOMPARE(menuEntry(kText_member_list_speaker_enable_p) != nullptr, entries.contains("speaker"));
        // The text depends on the state: a waiting member gets the checked entry that lets it in,
        // any other the unchecked one that sends it out. Where the menu has no waiting entry, the
        // comparison of the entry list above has already covered it.
        if (QAction *wait = menuEntry(waiting ? kText_member_list_unset_member_waiting_p
                                              : kText_member_list_set_member_waiting_p))
            QCOMPARE(wait->isChecked(), waiting);
        if (target == KivoUserRoleAssistant && menuEntries().contains("assistant")) {
            QVERIFY(menuEntry(kText_member_list_unset_assis_host_p));
            QVERIFY(menuEntry(kText_member_list_unset_assis_host_p)->isChecked());
        }
        if (targetVideo && menuEntries().contains("camera"))
            QVERIFY(menuEntry(kText_member_list_close_camera_p)->isChecked());
    }

    // Opened by the hover strip's more button, the menu draws no check mark before its entries,
    // checked ones included: the area left of each text holds only the menu's background.
    void rowMenuShowsNoCheckMarks()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), KivoUserRoleAssistant,
                          {{"video", true}, {"speaker_muted", true}});
        QVERIFY(hoverOver(QStringLiteral("7")));
        KivoToolButton *more = widget()->hoverView()->moreButton();
        // A real click on the button, where other tests call onMenuRequest() directly, so the
        // connection from the strip to the controller is tried as well.
        QTest::mouseClick(more, Qt::LeftButton, Qt::NoModifier, more->rect().center());
        QTRY_VERIFY(m_list->privatePart()->rowMenu && m_list->privatePart()->rowMenu->isVisible());
        QMenu *menu = m_list->privatePart()->rowMenu.data();
        QCOMPARE(menuEntries().join(','), QStringLiteral("camera,assistant,speaker,|,remove"));
        QVERIFY(menuEntry(kText_member_list_close_camera_p)->isChecked());
        QVERIFY(menuEntry(kText_member_list_unset_assis_host_p)->isChecked());
        const QImage shot = menu->grab().toImage();
        const QFontMetrics metrics(menu->font());
        for (QAction *action : menu->actions()) {
            // A separator is itself a drawn line and would be counted as a mark.
            if (action->isSeparator())
                continue;
            const QRect item = menu->actionGeometry(action);
            // The text starts after the item's 20 px padding; nothing is drawn before it.
            int marks = 0;
            // Scans 17 columns left of the text and leaves out the item's outermost pixels, where
            // a border may run. A pixel counts as drawn when its grey value is below 160.
            for (int y = item.top() + 1; y < item.bottom(); ++y)
                for (int x = item.left() + 1; x < item.left() + 18; ++x)
                    if (qGray(shot.pixel(x, y)) < 160)
                        ++marks;
            QVERIFY2(marks == 0, qPrintable(action->text()));
            // And the text itself is drawn.
            int ink = 0;
            // The counterpart to the empty margin: without it, a menu that painted nothing at all
            // would pass. The scan covers the width the text takes in the menu's font.
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = item.left() + 18; x < item.left() + 18 + metrics.horizontalAdvance(action->text()); ++x)
                    if (qGray(shot.pixel(x, y)) < 160)
                        ++ink;
            QVERIFY2(ink > 0, qPrintable(action->text()));
        }
        menu->close();
    }

    // A second menu closes the first; the first one's end leaves the second held. The menu
    // opens 8 px left of and 22 px below the strip's more button.
    void rowMenuReplacesTheOpenOne()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        QVERIFY(hoverOver(QStringLiteral("7")));
        m_list->onMenuRequest();
        // A guarded pointer, so that the first menu's deletion can be seen once the second one has
        // taken its place.
        QPointer<QMenu> first = m_list->privatePart()->rowMenu.data();
        QVERIFY(first && first->isVisible());
        KivoMemberListHoverView *strip = widget()->hoverView();
        QCOMPARE(first->pos(), strip->mapToGlobal(strip->moreButton()->pos()) + QPoint(-8, 22));
        m_list->onMenuRequest();
        QTRY_VERIFY(!first);
        // Checked only after the first menu is gone. A handler for that menu's end which cleared
        // the held pointer without looking at whose end it was would drop the second menu at just
        // this moment.
        QVERIFY(m_list->privatePart()->rowMenu);
        QVERIFY(m_list->privatePart()->rowMenu->isVisible());
    }

    // Removal asks first; the member's hidden companion leaves in the same request; a companion
    // of another member and a listed member whose id only looks like one stay.
    void removalTakesTheCompanion()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        KivoAppDCTesting::setDeterministic(true);
        // The four ids try the companion rule from each side. For member 7 the companion is the
        // skipped "i-rp-7"; "i-rp-9" has the form but another number, and "i-rp-i-rp-7" ends alike
        // but is listed and not skipped.
        const UserModel jon = face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        face()->addMember(QStringLiteral("i-rp-7"), QStringLiteral("Jon's recorder"), KivoUserRoleAttendee, {{"skip", true}});
        face()->addMember(QStringLiteral("i-rp-9"), QStringLiteral("Other recorder"), KivoUserRoleAttendee, {{"skip", true}});
        face()->addMember(QStringLiteral("i-rp-i-rp-7"), QStringLiteral("Lookalike"));
        QWidget *window = primaryWindow();
        QVERIFY(window);
        QSignalSpy cleared(m_list, &KivoMemberListController::clearSharingsWindowByKickOut);
        face()->clearJournal();

        // The first round is cancelled, to show that the question alone sends nothing to the room.
        m_list->onKickOutRequested(jon);
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_cancel, window));
        QCOMPARE(face()->callCount(KivoRoomOperations::ManagerKickoutMember), 0);

        m_list->onKickOutRequested(jon);
        // The last record is read, since the cancelled dialog of the first round is recorded too.
        QCOMPARE(KivoUtilsTesting::notices("dialog").constLast().text, kText_meeting_remove_tips.arg("Jon"));
        QCOMPARE(KivoUtilsTesting::notices("dialog").constLast().buttons, (QStringList{kText_cancel, kText_confirm}));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm, window));
        const QList<KivoEngineCall> sent = face()->calls(KivoRoomOperations::ManagerKickoutMember);
        QCOMPARE(sent.size(), 1);
        // One request with a single argument, the list of both ids. Two separate requests could
        // leave the companion in the room if the second one failed.
        QCOMPARE(sent.first().args, (QVariantList{QStringList{"7", "i-rp-7"}}));
        QTRY_COMPARE(cleared.count(), 1);
        QCOMPARE(cleared.first().first().toString(), QStringLiteral("7"));
        const auto room = roomManager()->currentRoom();
        QVERIFY(!room->queryMember("7") && !room->queryMember("i-rp-7"));
        QVERIFY(room->queryMember("i-rp-9") && room->queryMember("i-rp-i-rp-7"));

        // Refused by the room: the failure notice, no signal.
        face()->replyError(KivoRoomOperations::ManagerKickoutMember, 2);
        m_list->onKickOutRequested(room->queryMember("i-rp-i-rp-7"));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm, window));
        QTRY_VERIFY(KivoUtilsTesting::noticeTexts("text_hud").contains(kText_meeting_remove_failed));
        QCOMPARE(cleared.count(), 1);
        QVERIFY(room->queryMember("i-rp-i-rp-7"));
    }

    // An attendee may not remove anybody: the local room does not send the request.
    void removalRefusedForAttendee()
    {
        QVERIFY(enterWithList());
        const UserModel jon = face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        QWidget *window = primaryWindow();
        // Cleared after the windows were opened, because the notices are compared below as a
        // complete list.
        KivoUtilsTesting::clearNotices();
        face()->clearJournal();
        m_list->onKickOutRequested(jon);
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm, window));
        QCOMPARE(face()->callCount(KivoRoomOperations::ManagerKickoutMember), 0);
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_meeting_remove_failed});
        QVERIFY(roomManager()->currentRoom()->queryMember("7"));
    }

    // Results of the assistant request and the notices of the role change that follows.
    void assistantResults_data()
    {
        // An invalid limit means that the room sets none, and the text then has to name 100. Code
        // 20026 leads to the limit text only while the role is being granted; when it is taken
        // back the same code gives the plain failure text.
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("notice");
        QTest::newRow("limit 3") << QVariant(3) << true << 20026 << kText_set_assist_host_tips_reach_top_limit_p.arg(3);
        QTest::newRow("limit unset") << QVariant() << true << 20026 << kText_set_assist_host_tips_reach_top_limit_p.arg(100);
        QTest::newRow("taking back at the limit") << QVariant(3) << false << 20026
                                                  << kText_member_list_disable_assistant_tips_failed;
        QTest::newRow("other failure") << QVariant() << true << 2 << kText_member_list_enable_assistant_tips_failed;
        QTest::newRow("made assistant") << QVariant() << true << 0
                                        << kText_member_list_enable_assistant_tips_placeholder_p.arg("Jon");
        QTest::newRow("role taken back") << QVariant() << false << 0
                                         << kText_member_list_disable_assistant_tips_placeholder_p.arg("Jon");
    }

    void assistantResults()
    {
        QFETCH(QVariant, limit);
        QFETCH(bool, set);
        QFETCH(int, code);
        QFETCH(QString, notice);
        face()->setSelfRole(KivoUserRoleHost);
        if (limit.isValid())
            face()->setRoomConfig(QStringLiteral("max_assistant_moderator_count"), limit);
        QVERIFY(enterWithList());
        KivoAppDCTesting::setDeterministic(true);
        settleLibrary();
        // The member starts in the opposite role, so a successful request has a change to make.
        const UserModel jon = face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"),
                                                set ? KivoUserRoleAttendee : KivoUserRoleAssistant);
        KivoUtilsTesting::clearNotices();
        // The answer is scripted before the request, so it is ready when settleLibrary() lets the
        // reply through.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::RoomSetAssistant, KivoAppDCScript::error(code));
        m_list->onAssistantChangeRequested(jon, set);
        settleLibrary();
        // Compares the complete list, so a second notice for the same change, one from the reply
        // and one from the role change, would fail as well.
        QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{notice});
        if (code == 0)
            QCOMPARE(jon->role(), set ? int(KivoUserRoleAssistant) : int(KivoUserRoleAttendee));
    }

    // The own user made assistant by another manager sees its own text.
    void ownAssistantNotice()
    {
        QVERIFY(enterWithList());
        QWidget *window = primaryWindow();
        KivoUtilsTesting::clearNotices();
        // The last argument tells the direction: 0 leads to the text for being made assistant, 1
        // to the text for losing the role.
        face()->injectAssistantNotice(kSelfId, QStringLiteral("Otto"), 0);
        face()->injectAssistantNotice(kSelfId, QStringLiteral("Otto"), 1);
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"),
                 (QStringList{kText_member_list_was_enabled_assistant_tips, kText_member_list_was_disabled_assistant_tips}));
        QCOMPARE(KivoUtilsTesting::notices("text_hud").first().target.data(), static_cast<QObject *>(window));
    }

    // The lock action follows the room's state and the conference service's answer.
    void lockReplies_data()
    {
        // Codes 20011 and 20012 say that the room already is as asked: the action ends up in the
        // requested state and no tip is shown. Other failures, and a request that could not be
        // sent, put the action back and show the failure tip.
        QTest::addColumn<bool>("startLocked");
        QTest::addColumn<QVariant>("answer"); // error code, or invalid: not sent
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("tips");
        QTest::newRow("lock") << false << QVariant(0) << "kivo_appdc_conference_lock" << true
                              << QStringList{kText_lock_conference_toast};
        QTest::newRow("already locked") << false << QVariant(20011) << "kivo_appdc_conference_lock" << true
                                        << QStringList();
        QTest::newRow("lock refused") << false << QVariant(2) << "kivo_appdc_conference_lock" << false
                                      << QStringList{kText_lock_conference_failed};
        QTest::newRow("lock not sent") << false << QVariant() << "kivo_appdc_conference_lock" << false
                                       << QStringList{kText_lock_conference_failed};
        QTest::newRow("unlock") << true << QVariant(0) << "kivo_appdc_conference_unlock" << false
                                << QStringList{kText_unlock_conference_toast};
        QTest::newRow("already unlocked") << true << QVariant(20012) << "kivo_appdc_conference_unlock" << false
                                          << QStringList();
        QTest::newRow("unlock refused") << true << QVariant(2) << "kivo_appdc_conference_unlock" << true
                                        << QStringList{kText_unlock_conference_failed};
    }

    void lockReplies()
    {
        QFETCH(bool, startLocked);
        QFETCH(QVariant, answer);
        QFETCH(QString, function);
        QFETCH(bool, locked);
        QFETCH(QStringList, tips);
        face()->setSelfRole(KivoUserRoleHost);
        face()->setRoomSwitch(QStringLiteral("locked"), startLocked);
        QVERIFY(enterWithList());
        KivoAppDCTesting::setDeterministic(true);
        settleLibrary();
        QAction *lock = m_list->lockAction();
        QCOMPARE(lock->isChecked(), startLocked);
        // Both journals are emptied after the room has settled, so the calls counted below come
        // from this one trigger.
        KivoAppDCTesting::clearJournal();
        face()->clearJournal();
        KivoAppDCTesting::scriptNext(startLocked ? KivoAppDCReply::ConferenceUnlock : KivoAppDCReply::ConferenceLock,
                                     answer.isValid() ? KivoAppDCScript::error(answer.toInt()) : KivoAppDCScript::refused());
        // The spy is in place before the trigger, since a request that cannot be sent may bring
        // its tip before trigger() returns.
        QSignalSpy shown(windows(), &KivoRoomWindowManager::showTipAllWindowRequest);
        markAnalytics();
        lock->trigger();
        settleLibrary();
        QTRY_COMPARE(lock->isChecked(), locked);
        QTRY_COMPARE(roomManager()->currentRoom()->isLocked(), locked);
        QCOMPARE(lock->text(), locked ? kText_unlock_conference : kText_lock_conference);
        // One call even where the action is set back after a refusal. Resetting the check mark
        // must not be taken for another click, or it would send the opposite request.
        QCOMPARE(KivoAppDCTesting::callsOf(function).size(), 1);
        QTRY_COMPARE(shown.count(), tips.size());
        for (int i = 0; i < tips.size(); ++i)
            QCOMPARE(shown.at(i).first().toString(), tips.at(i));
        // The operation is tracked for the attempt, so refused and unsent requests are recorded
        // like successful ones.
        QCOMPARE(manageOperations(), QStringList{startLocked ? "unlock_meeting" : "lock_meeting"});
        // With these two codes nothing changed at the backend, so the controller itself has to
        // bring the room's state into line; the last update call must carry the final value.
        if (answer == QVariant(20011) || answer == QVariant(20012))
            QCOMPARE(face()->lastCall(KivoRoomOperations::RoomUpdateLockStatus).args, (QVariantList{locked}));
    }

    // The room's state decides: a room locked elsewhere is unlocked by the next click.
    void lockFollowsTheRoom()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        KivoAppDCTesting::setDeterministic(true);
        face()->injectLock(true);
        QTRY_VERIFY(m_list->lockAction()->isChecked());
        KivoAppDCTesting::clearJournal();
        // setChecked() emits toggled() but not triggered(), so these two lines move the mark
        // without asking for anything. The count of 0 lock requests at the end proves it, and the
        // trigger then starts from the checked state again.
        m_list->lockAction()->setChecked(false);
        m_list->lockAction()->setChecked(true);
        m_list->lockAction()->trigger(); // unchecks: asks to unlock
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_unlock").size(), 1);
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_lock").size(), 0);
    }

    // Mute all on every client: an attendee is muted and told it was the host; the host who
    // sent it (through the confirmation) keeps the microphone. Unmute all unmutes the muted.
    void muteAllOnEveryClient()
    {
        QVERIFY(enterWithList());
        face()->setMemberState(kSelfId, {{"muted", false}});
        // A role change re-wires the handlers once.
        face()->changeRole(kSelfId, KivoUserRoleAssistant);
        face()->changeRole(kSelfId, KivoUserRoleAttendee);
        QSignalSpy shown(windows(), &KivoRoomWindowManager::showTipAllWindowRequest);
        face()->clearJournal();
        face()->injectMuteAll(true);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), kText_all_attendee_mic_off_by_host);
        QCOMPARE(face()->calls(KivoRoomOperations::UserSetMute).size(), 1);
        QVERIFY(roomManager()->currentUser()->isMuted());

        shown.clear();
        face()->injectMuteAll(false);
        QTRY_VERIFY(!roomManager()->currentUser()->isMuted());
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), kText_all_attendee_mic_on_by_host);
    }

    void muteAllByTheHost()
    {
        face()->setSelfRole(KivoUserRoleHost);
        // The own microphone starts on. Were it muted from the start, the later check that the
        // host stays unmuted could not be told from a default.
        face()->setSelfState({{"muted", false}});
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), KivoUserRoleAttendee, {{"muted", false}});
        QWidget *window = primaryWindow();
        QSignalSpy shown(windows(), &KivoRoomWindowManager::showTipAllWindowRequest);
        markAnalytics();
        face()->clearJournal();

        widget()->closeAllMicrophoneButton()->click();
        const KivoNoticeRecord dialog = KivoUtilsTesting::notices("dialog").constLast();
        QCOMPARE(dialog.text, kText_control_confirm_off_all_mic_tips);
        QCOMPARE(dialog.buttons, (QStringList{kText_cancel, kText_confirm}));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_cancel, window));
        QCOMPARE(face()->callCount(KivoRoomOperations::RoomMuteAll), 0);

        widget()->closeAllMicrophoneButton()->click();
        // The extra argument sets the dialog's option. It is off here, so the attendees also lose
        // the right to unmute themselves; the camera round below passes true and that right stays.
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm, false, window));
        QTRY_VERIFY(roomManager()->currentRoom()->queryMember("7")->isMuted());
        QTRY_VERIFY(!roomManager()->currentRoom()->isAllowControlMicrophone());
        QVERIFY(!widget()->allowMicrophoneCheckBox()->isChecked());
        QVERIFY(!roomManager()->currentUser()->isMuted());
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), kText_all_attendee_mic_off);
        // Both presses of the button are recorded, the cancelled one too, so the operation is
        // tracked when the dialog is asked for and not when it is confirmed.
        QCOMPARE(manageOperations(), (QStringList{"mute_all", "mute_all"}));

        // Cameras off: the option keeps attendees allowed to switch theirs on.
        face()->setMemberState(QStringLiteral("7"), {{"video", true}});
        widget()->closeAllVideoButton()->click();
        QCOMPARE(KivoUtilsTesting::notices("dialog").constLast().text, kText_control_confirm_off_all_camera_tips);
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm, true, window));
        QTRY_VERIFY(!roomManager()->currentRoom()->queryMember("7")->isVideoEnabled());
        QVERIFY(roomManager()->currentRoom()->isAllowControlCamera());
        QTRY_COMPARE(shown.last().first().toString(), kText_all_attendee_camera_off);
    }

    // The permission boxes send on a click only; another manager's chat switch moves the chat
    // box without sending anything back.
    void permissionBoxes()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        markAnalytics();
        face()->clearJournal();
        widget()->allowCameraCheckBox()->click();
        // Compares the room with the box instead of a fixed value, retried because the room's
        // answer takes an event loop turn.
        QTRY_COMPARE(roomManager()->currentRoom()->isAllowControlCamera(), widget()->allowCameraCheckBox()->isChecked());
        QCOMPARE(face()->callCount(KivoRoomOperations::RoomAllowControlCamera), 1);
        QCOMPARE(manageOperations(), QStringList{"forbid_attendee_camera_on_themselves"});

        markAnalytics();
        face()->injectAllowControlChat(false);
        QTRY_VERIFY(!widget()->allowChatCheckBox()->isChecked());
        // Moving the box for another manager's change may not send a request, or two managers'
        // clients would answer each other's switches.
        QCOMPARE(face()->callCount(KivoRoomOperations::RoomAllowControlChat), 0);
        QVERIFY(manageOperations().isEmpty());
    }

    // Mask buttons: one entry per button, dead entries dropped at the next attach; an attendee
    // with the camera off in a room that forbids cameras is masked until it is allowed.
    void maskButtons()
    {
        face()->setRoomSwitch(QStringLiteral("allow_control_camera"), false);
        QVERIFY(enterWithList());
        // The state is set inside the retried condition, so it is applied again until the own
        // camera is seen to be off. The mask below depends on that.
        QTRY_VERIFY(face()->setMemberState(kSelfId, {{"video", false}}) && !roomManager()->currentUser()->isVideoEnabled());
        // The buttons have no parent, so the test owns them and deletes both itself.
        auto *button = new KivoToolButton(QStringLiteral("camera"));
        auto *gone = new KivoToolButton(QStringLiteral("camera"));
        m_list->attachCameraMaskButton(button);
        m_list->attachCameraMaskButton(button);
        m_list->attachCameraMaskButton(gone);
        m_list->attachCameraMaskButton(nullptr);
        // Four calls leave two entries: the repeated button is not added again and null is
        // ignored.
        QCOMPARE(m_list->privatePart()->cameraMaskButtons.size(), 2);
        delete gone;
        m_list->attachCameraMaskButton(button);
        // Deleting a button leaves its entry behind until the next attach, so attaching the known
        // button again takes the list from 2 to 1.
        QCOMPARE(m_list->privatePart()->cameraMaskButtons.size(), 1);
        QVERIFY(button->isMaskEnabled());
        face()->injectAllowControlCamera(true);
        QVERIFY(!button->isMaskEnabled());
        face()->injectCloseAllCamera();
        QVERIFY(!button->isMaskEnabled()); // still allowed
        delete button;
    }

    // A host's actions on a member through the hover strip and the menu reach the local room.
    void memberActions()
    {
        face()->setSelfRole(KivoUserRoleHost);
        face()->setRoomSwitch(QStringLiteral("support_wait"), true);
        QVERIFY(enterWithList());
        // Muted, camera on and no permission: a start from which the actions below each have
        // something to change.
        const UserModel jon = face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), KivoUserRoleAttendee,
                                                {{"muted", true}, {"video", true}, {"permissions", 0u}});
        QVERIFY(hoverOver(QStringLiteral("7")));
        QSignalSpy shown(windows(), &KivoRoomWindowManager::showTipAllWindowRequest);
        markAnalytics();

        // The slot takes no member. It acts on the one under the strip, which is why hoverOver()
        // comes first.
        m_list->onUserMuteActionTrigger();
        QTRY_VERIFY(!jon->isMuted());

        // Refused sharing permission: no notice.
        face()->replyError(KivoRoomOperations::UsersSetMemberPermissions, 5);
        m_list->onUserPermissionActionTrigger();
        // Waits until the refused request has been made before the scripted error is dropped, so
        // the second attempt gets the room's normal answer. The single tip counted below then has
        // to come from that attempt.
        QTRY_COMPARE(face()->callCount(KivoRoomOperations::UsersSetMemberPermissions), 1);
        face()->clearScripts();
        m_list->onUserPermissionActionTrigger();
        QTRY_VERIFY(jon->permissions() != 0);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), kText_share_authorization_grant_placeholder_p.arg("Jon"));

        m_list->onMenuRequest();
        menuEntry(kText_member_list_close_camera_p)->trigger();
        QTRY_VERIFY(!jon->isVideoEnabled());
        // The menu's action hides the strip, so each of the following steps has to hover over the
        // row again before it opens the menu.
        QVERIFY(!widget()->hoverView()->isVisible());

        QVERIFY(hoverOver(QStringLiteral("7")));
        m_list->onMenuRequest();
        menuEntry(kText_member_list_speaker_disable_p)->trigger();
        QTRY_VERIFY(jon->isSpeakerMuted());

        QVERIFY(hoverOver(QStringLiteral("7")));
        m_list->onMenuRequest();
        QVERIFY(!menuEntries().contains("camera")); // camera off and no permission to switch it on
        menuEntry(kText_member_list_set_member_waiting_p)->trigger();
        QTRY_COMPARE(jon->waitState(), 1u);
        QTRY_VERIFY(KivoUtilsTesting::noticeTexts("text_hud").contains(
            kText_member_list_enable_conference_waiting_tips_placeholder_p.arg("Jon")));
        // This notice belongs to the participants panel and not to the primary meeting window,
        // which is the target in ownAssistantNotice().
        QCOMPARE(KivoUtilsTesting::notices("text_hud").constLast().target.data(),
                 static_cast<QObject *>(m_list->mainView(false)));

        // The share operation appears twice, because the refused attempt is tracked as well. The
        // speaker and waiting-room entries add nothing to this event.
        QCOMPARE(manageOperations(), (QStringList{"attendee_microphone_on", "attendee_share", "attendee_share",
                                                  "attendee_camera_off"}));

        // The own row's speaker is never switched here.
        m_list->onSpeakerMuteRequested(roomManager()->currentUser());
        QVERIFY(!roomManager()->currentUser()->isSpeakerMuted());
    }

    // An assistant moving a member is answered by the local room; an attendee is refused there.
    void waitingRoomRights()
    {
        face()->setRoomSwitch(QStringLiteral("support_wait"), true);
        // The own attendee was let in before: in the room, without the right to move others.
        face()->setSelfWaitState(0);
        QVERIFY(enterWithList());
        const UserModel jon = face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        m_list->mainView(false)->show();
        int err = -1;
        // The request is accepted for sending, hence true, and the refusal comes later through the
        // callback. err is captured by reference and the retry below waits for it inside this
        // scope.
        QVERIFY(jon->setWaitStateToRemote(1, [&err](int e, QString, uint) { err = e; }));
        QTRY_COMPARE(err, int(kKivoErrorNoPermission));
        QCOMPARE(jon->waitState(), 0u);
    }
};

// Supplies main() with an application object and runs the class. The moc file is included after it
// because a Q_OBJECT class defined in a source file needs its generated code compiled in that same
// file.
QTEST_MAIN(TestKivoMemberList)
#include "tst_kivomemberlist.moc"
