// The current sharing module controller in a meeting on the room engine's and the whiteboard
// library's test faces: other members' documents join the list and become current, rows switch
// the room's current module, members without rights get the permission tip, unknown modules
// are replaced only where allowed, and closing a courseware moves the room to the next one.

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmoduleview.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivotestroom.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Plays a whole meeting against the room engine's test face: modules, members and permissions are
// injected there, and the controller's list, signals and current module are compared with what the
// room itself holds. Each test starts in a freshly entered room with a controller whose view
// phases have run, and cleanup() takes this down in reverse. The helpers look up the engine, the
// factory and the room on each call instead of keeping them, since these change from one test to
// the next. Module ids are numbers at the engine and strings in the controller, so tests convert
// between the two.
KivoRoomEngineTesting *csmcFace()
{
    return KivoRoomEngineTesting::instance();
}

// Null while there is no room service; init() fails on that, and cleanup() asks again before it
// uses the factory.
KivoCoursewareFactory *csmcFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->coursewareFactory() : nullptr;
}

QSharedPointer<KivoRoomModelQt> csmcRoom()
{
    return KivoTestRoom::engine()->roomManager()->currentRoom();
}

// Content and extra info travel as JSON text inside the module's map, so nested maps are turned
// into one compact string here.
QString csmcJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A document module as another member publishes it.
QVariantMap csmcDocument(const QString &fileId, const QString &creator, const QString &title)
{
    const QVariantMap sharing{{"creator_id", creator},
                              {"creator_name", creator.toUpper()},
                              {"creator_role", 2},
                              {"default_style", QVariantMap{{"scroll_mode", 1}, {"payload", "PDF"}}}};
    // Grows by one with each document made, through all tests, so no two share a creation time.
    // The list puts the newest first, and equal times would leave that order open.
    static quint64 created = 1700000000000;
    const QVariantMap content{
        {"file_metadata", QVariantMap{{"file_id", fileId}, {"docs_file_id", "k-" + fileId}, {"page_count", 3}}}};
    // Type, title, position and size are plain values, while content and sharing parameters are
    // JSON text. A test can replace a single entry, as endingAWhiteboardNamesIt() does with the
    // content.
    return {{kKivoSharingModuleType, 1002u},
            {kKivoSharingModuleSubType, 10u},
            {kKivoSharingModuleTitle, title},
            {kKivoSharingModuleContent, csmcJson(content)},
            {kKivoSharingModuleExtraInfo, csmcJson({{"sharing_params", sharing}})},
            {kKivoSharingModuleReserved, 0u},
            {kKivoSharingModuleCreatedTime, ++created},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModulePosition, QPoint(0, 0)},
            {kKivoSharingModuleSize, QSize(640, 360)}};
}

// Opens the controller's phases to the test.
class CsmcController : public KivoCurrentSharingModuleController
{
public:
    using KivoCurrentSharingModuleController::loadView;
    using KivoCurrentSharingModuleController::onCurrentSharingListClicked;
    using KivoCurrentSharingModuleController::viewDidLoad;
    using KivoCurrentSharingModuleController::viewWillUninit;
};

} // namespace

class TestKivoCurrentSharingModuleController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CsmcController> m_controller;
    // Watches the list while each test drives the controller.
    std::unique_ptr<KivoModelProbe> m_probe;

    // Adds another member's document and waits until the controller lists it; its module id.
    QString addDocument(const QString &fileId, const QString &creator, const QString &title)
    {
        // Counted before the module is injected, because the list may already grow during that
        // call.
        const int rows = m_controller->listModel()->rowCount();
        const quint64 id = csmcFace()->injectModuleAdded(csmcDocument(fileId, creator, title), creator);
        // Waits for exactly one more row. If none comes in time the returned id is empty, which
        // callers check before going on.
        if (!QTest::qWaitFor([&] { return m_controller->listModel()->rowCount() == rows + 1; }, 5000))
            return QString();
        return QString::number(id);
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        // The spies store courseware pointers as QVariant, which needs the type registered before
        // the first signal is recorded.
        KivoCoursewareModel::registerMetaType();
        initUiTexts();
    }

    void init()
    {
        KivoWhiteboardTesting::reset();
        // Set before the room is entered, so the user starts with rights;
        // membersWithoutRightsGetTheTip() takes them away later.
        csmcFace()->setSelfPermissions(1);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        QVERIFY(csmcFactory());
        // The spy has to exist before initialization starts, since the signal may come during the
        // call.
        QSignalSpy done(csmcFactory(), &KivoCoursewareFactory::initializeFinished);
        csmcFactory()->initializePostEnter();
        // wait() only sees signals that come after it is called, so one that has already arrived
        // is checked first; otherwise this would time out.
        QVERIFY(!done.isEmpty() || done.wait(5000));
        // The second member is the creator of the documents that the tests inject.
        csmcFace()->addMember(QStringLiteral("u2"), QStringLiteral("U2"));
        m_controller.reset(new CsmcController);
        // The phases have to run in this order, with the main view first, then loading, then
        // viewDidLoad(); they stand in for the calls that the controller's owner makes.
        m_controller->mainView(true);
        m_controller->loadView(1, 0);
        m_controller->loadView(3, 0);
        m_controller->viewDidLoad(3, 0);
        // Comes last because the probe needs the list model, which belongs to the controller. It
        // must also be gone before the controller is, see cleanup().
        m_probe.reset(new KivoModelProbe(m_controller->listModel()));
    }

    void cleanup()
    {
        // The verdict is only stored here. A failing QVERIFY2 returns at once, and at this point
        // it would skip the teardown and leave the room entered for the next test. Without a
        // probe, as when init() stopped early, there is nothing to report.
        const bool kept = !m_probe || m_probe->check();
        const QString failures = m_probe ? m_probe->failures().join(QLatin1Char('\n')) : QString();
        // Dropped before the controller, whose list model it watches.
        m_probe.reset();
        if (m_controller)
            m_controller->viewWillUninit();
        m_controller.reset();
        // Has to come before the room is left, as the factory is reached through the room service.
        if (csmcFactory())
            csmcFactory()->uninitialize();
        KivoTestRoom::leave();
        QVERIFY2(kept, qPrintable(failures));
    }

    void destroyedWithItsViewStillInstalled()
    {
        // Torn down without the view phase first (as at a failed entry): the view goes with the main
        // view and must not reach back into the controller.
        const QString first = addDocument(QStringLiteral("d1"), QStringLiteral("u2"), QStringLiteral("Plan"));
        QVERIFY(!first.isEmpty());
        // Guarded pointers turn null when their objects are destroyed, so the checks after the
        // reset never touch freed memory.
        QPointer<KivoCurrentSharingModuleView> view = m_controller->view();
        QVERIFY(view);
        QPointer<QWidget> main = m_controller->mainView(false);
        // cleanup() still runs after this and therefore has to cope with an empty controller.
        m_controller.reset();
        QVERIFY(!main);
        QVERIFY(!view);
        // Builds and shows unrelated tables after the teardown, so that anything the destroyed
        // view left behind in the application would meet new widgets and their events.
        for (int i = 0; i < 3; ++i) {
            QTableView table;
            QStandardItemModel model(4, 2);
            table.setModel(&model);
            table.show();
            QVERIFY(QTest::qWaitForWindowExposed(&table));
        }
    }

    void othersDocumentsBecomeCurrent()
    {
        QVERIFY(m_controller->view());
        QSignalSpy courseware(m_controller.get(), &KivoCurrentSharingModuleController::currentSharingModuleUpdateToCourseware);
        QSignalSpy tips(m_controller.get(), &KivoCurrentSharingModuleController::showSharingTip);
        const QString first = addDocument(QStringLiteral("d1"), QStringLiteral("u2"), QStringLiteral("Plan"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(courseware.count(), 1);
        // The signal hands over the courseware itself; its id is the module's id as a string.
        QCOMPARE(courseware.first().first().value<QSharedPointer<KivoCoursewareModel>>()->id(), first);
        QCOMPARE(m_controller->currentSharingModuleId(), first);
        QCOMPARE(m_controller->currentSharingModuleTitle(), QStringLiteral("Plan"));
        QCOMPARE(tips.count(), 1);
        const QSharedPointer<KivoCoursewareModel> model = csmcFactory()->queryCourseware(first);
        // The tip is put together from the member's name, the fixed text and the courseware's
        // display name. That name is asked from the courseware, as it can differ from the raw
        // title.
        QCOMPARE(tips.first().at(0).toString(), QStringLiteral("U2") + kText_is_sharing_module + model->displayName());
        QCOMPARE(tips.first().at(1).toBool(), false);
        QCOMPARE(tips.first().at(2).toBool(), false);

        // The newest module comes first and becomes current too.
        const QString second = addDocument(QStringLiteral("d2"), QStringLiteral("u2"), QStringLiteral("Budget"));
        // The list starts with the newest module, so the one just added is row 0 and the older one
        // moves to row 1.
        QCOMPARE(m_controller->listModel()->moduleAt(0)->idString(), second);
        QCOMPARE(m_controller->currentSharingModuleId(), second);

        // The room naming a module nobody holds changes nothing.
        courseware.clear();
        csmcFace()->injectCurrentModule(QStringLiteral("987654"), QStringLiteral("u2"), QStringLiteral("U2"));
        QVERIFY(courseware.isEmpty());
        QCOMPARE(m_controller->currentSharingModuleId(), second);

        // The other member closes the current one: a tip that may end the sharing, then the next one.
        tips.clear();
        // Both sides have to follow: the controller takes the remaining document as current, and
        // the room is told so too, which the last line checks.
        QVERIFY(csmcFace()->injectModuleRemoved(second.toULongLong()));
        QCOMPARE(m_controller->listModel()->rowCount(), 1);
        QCOMPARE(tips.count(), 1);
        QCOMPARE(tips.first().at(2).toBool(), true);
        QCOMPARE(m_controller->currentSharingModuleId(), first);
        QCOMPARE(csmcRoom()->currentSharingModuleId(), first);
    }

    void rowsSwitchTheRoomsModule()
    {
        const QString first = addDocument(QStringLiteral("d1"), QStringLiteral("u2"), QStringLiteral("Plan"));
        const QString second = addDocument(QStringLiteral("d2"), QStringLiteral("u2"), QStringLiteral("Budget"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // The second document is newer, so it is current at row 0 and the first is at row 1; the
        // row numbers below depend on this.
        QCOMPARE(m_controller->listModel()->currentRow(), 0);
        QSignalSpy sharing(m_controller.get(), &KivoCurrentSharingModuleController::requestSharing);

        // The current row while not sharing only asks for the sharing scene.
        csmcRoom()->setSharingState(false);
        m_controller->onCurrentSharingListClicked(0);
        QCOMPARE(sharing.count(), 1);
        // An empty map asks for the scene only, without naming a module to share.
        QVERIFY(sharing.first().first().toMap().isEmpty());
        QCOMPARE(m_controller->currentSharingModuleId(), second);

        // Another row asks for the scene and switches the room's module.
        emit m_controller->listModel()->activateTriggered(1);
        // The count goes from 1 to 2 because the spy was not cleared. Here the model's signal
        // starts the switch, while the step before called the slot directly.
        QCOMPARE(sharing.count(), 2);
        QCOMPARE(m_controller->currentSharingModuleId(), first);
        QCOMPARE(csmcRoom()->currentSharingModuleId(), first);

        // While sharing the current row does nothing.
        csmcFace()->injectSharingState(true);
        // The injected state reaches the room model later, and clicking too early would still
        // count as not sharing and ask for the scene.
        QTRY_VERIFY(csmcRoom()->sharingState() != 0);
        sharing.clear();
        m_controller->onCurrentSharingListClicked(m_controller->listModel()->currentRow());
        QVERIFY(sharing.isEmpty());
    }

    void membersWithoutRightsGetTheTip()
    {
        const QString first = addDocument(QStringLiteral("d1"), QStringLiteral("u2"), QStringLiteral("Plan"));
        const QString second = addDocument(QStringLiteral("d2"), QStringLiteral("u2"), QStringLiteral("Budget"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Clears all permission bits of the user's own member entry while the meeting runs, so the
        // change has to reach parts that already exist.
        KivoRoomEngineTesting::instance()->setMemberState(KivoTestRoom::engine()->roomManager()->currentUser()->id(),
                                                          {{QStringLiteral("permissions"), 0u}});
        // Read-only has to arrive in three places: the list model, the view and each courseware.
        // Only the first is waited for; the others must have followed by then.
        QTRY_VERIFY(m_controller->listModel()->isReadOnly());
        QVERIFY(m_controller->view()->isReadOnly());
        QVERIFY(!csmcFactory()->queryCourseware(first)->isEnabled());

        QSignalSpy tips(m_controller.get(), &KivoCurrentSharingModuleController::showSharingTip);
        QSignalSpy sharing(m_controller.get(), &KivoCurrentSharingModuleController::requestSharing);
        m_controller->onCurrentSharingListClicked(1);
        emit m_controller->listModel()->mediaFilePauseTriggered(0);
        emit m_controller->listModel()->activateTriggered(1);
        // One tip for each refused action: the click on a row, pausing a media file and activating
        // a row. None of them may ask for the scene or switch the module.
        QCOMPARE(tips.count(), 3);
        for (const QList<QVariant> &tip : tips)
            QCOMPARE(tip.first().toString(), kText_meetingRoom_no_permission_tips);
        QVERIFY(sharing.isEmpty());
        QCOMPARE(m_controller->currentSharingModuleId(), second);
    }

    void unknownModulesAreReplacedOnlyWhenAllowed()
    {
        QSignalSpy empty(m_controller.get(), &KivoCurrentSharingModuleController::currentSharingModuleUpdateToEmpty);
        // Without leave to replace, an unknown id is refused and nothing is emitted, so the
        // current state stays as it was.
        QVERIFY(!m_controller->updateCurrentSharingModule(QStringLiteral("424242"), 0, false));
        QVERIFY(empty.isEmpty());
        // With leave to replace but an empty list there is nothing to fall back on: the result is
        // still false, but the controller reports the empty state.
        QVERIFY(!m_controller->updateCurrentSharingModule(QStringLiteral("424242"), 0, true));
        QCOMPARE(empty.count(), 1);
        QVERIFY(m_controller->currentSharingModuleId().isEmpty());

        const QString first = addDocument(QStringLiteral("d1"), QStringLiteral("u2"), QStringLiteral("Plan"));
        QVERIFY(!first.isEmpty());
        QSignalSpy courseware(m_controller.get(), &KivoCurrentSharingModuleController::currentSharingModuleUpdateToCourseware);
        // The same unknown id now succeeds because a listed document can take its place. The
        // signal names that document again, and the room gets its id instead of the unknown one.
        QVERIFY(m_controller->updateCurrentSharingModule(QStringLiteral("424242"), 0, true));
        QCOMPARE(courseware.count(), 1);
        QCOMPARE(csmcRoom()->currentSharingModuleId(), first);
    }

    void endingModules()
    {
        const QString first = addDocument(QStringLiteral("d1"), QStringLiteral("u2"), QStringLiteral("Plan"));
        const QString second = addDocument(QStringLiteral("d2"), QStringLiteral("u2"), QStringLiteral("Budget"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        // Nothing to close, or a kind of module that cannot be ended here.
        QList<int> results;
        const auto record = [&results](int result) { results << result; };
        m_controller->endUpSharingModule(SharingModuleModel(), true, record);
        // A module of another type than the documents: the engine knows it, but it gets no row in
        // the list. That is why one row is left below after one of two documents is closed.
        const quint64 other = csmcFace()->injectModuleAdded({{kKivoSharingModuleType, 1001u},
                                                             {kKivoSharingModuleSubType, 5u},
                                                             {kKivoSharingModuleTitle, QStringLiteral("cam")}},
                                                            QStringLiteral("u2"));
        m_controller->endUpSharingModule(KivoTestRoom::engine()->sharingModuleManager()->queryModule(other), true,
                                         record);
        // Both refusals reach the callback as -1, and at once, since nothing is waited for here.
        QCOMPARE(results, QList<int>({-1, -1}));

        // Closing the current courseware from its menu moves the room to the next one.
        QSignalSpy progress(m_controller.get(), &KivoCurrentSharingModuleController::endUpSharingModuleStateUpdate);
        // Read before closing, because the factory may no longer know the courseware afterwards.
        const QString title = csmcFactory()->queryCourseware(second)->displayName();
        m_controller->onCoursewareMenuCloseRequested(csmcFactory()->queryCourseware(second));
        // Two reports are expected: one with true when the closing starts and one with false when
        // it is done, the latter with the result 0.
        QTRY_COMPARE(progress.count(), 2);
        QCOMPARE(progress.at(0), QList<QVariant>({second, title, true, 0}));
        QCOMPARE(progress.at(1).at(2).toBool(), false);
        QCOMPARE(progress.at(1).at(3).toInt(), 0);
        QCOMPARE(m_controller->listModel()->rowCount(), 1);
        QCOMPARE(m_controller->currentSharingModuleId(), first);
        QCOMPARE(csmcRoom()->currentSharingModuleId(), first);

        // Without switching, the room keeps its module.
        const QString third = addDocument(QStringLiteral("d3"), QStringLiteral("u2"), QStringLiteral("Notes"));
        QVERIFY(!third.isEmpty());
        // Remembers what the room holds after the third document joined, to compare once the older
        // one is closed.
        const QString room = csmcRoom()->currentSharingModuleId();
        // Drops the two -1 results from above, so the comparison below sees this call alone.
        results.clear();
        // Closes a document that is not the newest, with switching turned off: the callback gets 0
        // and one row remains, but the room's current id must not move.
        m_controller->endUpSharingModule(KivoTestRoom::engine()->sharingModuleManager()->queryModule(first.toULongLong()),
                                         false, record);
        QTRY_COMPARE(results, QList<int>{0});
        QCOMPARE(csmcRoom()->currentSharingModuleId(), room);
        QCOMPARE(m_controller->listModel()->rowCount(), 1);
    }

    // Closing a blank whiteboard names it as the list does ("Whiteboard 2"), not by its bare number.
    void endingAWhiteboardNamesIt()
    {
        QVariantMap board = csmcDocument(QString(), QStringLiteral("u2"), QStringLiteral("2"));
        // Replaces the file content with whiteboard data, so the module keeps the document's type
        // but carries a canvas name and no file.
        board.insert(kKivoSharingModuleContent,
                     csmcJson({{"whiteboard_metadata", QVariantMap{{"canvas_name", "c2"}}}}));
        const int rows = m_controller->listModel()->rowCount();
        const quint64 id = csmcFace()->injectModuleAdded(board, QStringLiteral("u2"));
        QTRY_COMPARE(m_controller->listModel()->rowCount(), rows + 1);
        const QString moduleId = QString::number(id);
        // The row and the courseware may appear at different moments, and the name is taken from
        // the courseware, so both are waited for.
        QTRY_VERIFY(csmcFactory()->queryCourseware(moduleId));
        QSignalSpy progress(m_controller.get(), &KivoCurrentSharingModuleController::endUpSharingModuleStateUpdate);
        m_controller->endUpSharingModule(KivoTestRoom::engine()->sharingModuleManager()->queryModule(id), true,
                                         [](int) {});
        // The first report is sent during the call itself, so it is checked without waiting for
        // the closing to finish.
        QVERIFY(!progress.isEmpty());
        // The module's title is only "2"; the report has to put the whiteboard's name in front of
        // it.
        QCOMPARE(progress.first().at(1).toString(), QStringLiteral("%1 2").arg(kText_whiteboard_name));
    }
};

QTEST_MAIN(TestKivoCurrentSharingModuleController)
#include "tst_kivocurrentsharingmodulecontroller.moc"
