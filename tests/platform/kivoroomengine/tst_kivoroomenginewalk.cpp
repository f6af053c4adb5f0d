/*
 * Plays whole stretches of a meeting through the engine with its embedded room, checking that the
 * managers, the room model and the sharing modules agree along the way. One test goes from an
 * encoded token through entry, initialisation, members, lock and a shared module to leaving; the
 * others look at the simulated members, how many may join and what they report. Each test has its
 * own fixture, but the environment variable that sets the number of simulated members belongs to
 * the process, so the test that sets it has to remove it again.
 */
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivolocalroom.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>

class TestKivoRoomEngineWalk : public QObject
{
    Q_OBJECT

private slots:
    // One engine is carried through all steps, and each step needs the state left by the one
    // before: the members join the entered room, and leaving has to clear the room and the module
    // added last.
    void enterMembersLockShareLeave()
    {
        KivoRoomEngineFixture f;
        KivoRoomManager *manager = f.manager();
        QVERIFY(manager && f.engine->sharingModuleManager() && f.engine->customCommandInterface()
                && f.engine->messageInterface() && f.engine->userInterface());

        // No userId is set, so the token names no joining account besides the host, and the entry
        // is expected to give the host role.
        KivoLocalRoomToken token;
        token.meetingId = "meeting-1";
        token.number = "987654321";
        token.title = "Review";
        token.hostId = 5;
        token.hostName = "Hanna";
        token.hasPassword = true;
        token.beginMs = 1765700000000;
        // The spy exists before the request, and wait only returns true for a signal that comes
        // after it starts, so this also shows that the answer is not given inside enterWithToken.
        QSignalSpy entered(manager, &KivoRoomManager::enterResult);
        QVERIFY(manager->enterWithToken(token.encode(), 0, 0));
        QVERIFY(entered.wait(30000));
        QCOMPARE(entered.at(0).at(0).toInt(), 0);
        QCOMPARE(entered.at(0).at(1).toString(), QString("meeting-1"));
        const auto room = f.room();
        QCOMPARE(room->number(), QString("987654321"));
        QCOMPARE(room->title(), QString("Review"));
        QCOMPARE(manager->currentUser()->role(), int(KivoUserRoleHost));

        QSignalSpy initialized(manager, &KivoRoomManager::initializeFinished);
        manager->initializePostEnter();
        QVERIFY(initialized.wait(30000));
        QCOMPARE(initialized.at(0).at(0).toBool(), true);

        // All three signals write into one list, because their order across two objects matters
        // and separate spies would not show it.
        QStringList order;
        connect(manager, &KivoRoomManager::memberOnline, this, [&](QString, QString id, QString, int) { order << "online:" + id; });
        connect(room.data(), &KivoRoomModelQt::memberListUpdated, this, [&]() { order << "list"; });
        connect(room.data(), &KivoRoomModelQt::memberCountChanged, this, [&](uint n) { order << QString("count:%1").arg(n); });
        // No event loop runs before the next comparison, so the signals must come during this
        // call. For each member it is online, then list, then count; the count includes the own
        // member, hence 2 and 3.
        QCOMPARE(f.engine->localRoom()->addSimulatedMembers(2), 2);
        QCOMPARE(order, (QStringList{"online:sim-1", "list", "count:2", "online:sim-2", "list", "count:3"}));

        QSignalSpy lock(room.data(), &KivoRoomModelQt::roomLockChanged);
        // The lock is switched through the room's action, as a button would do it, and the answer
        // arrives later, hence the wait.
        room->action(kKivoRoomControlLockFlag)->trigger();
        QVERIFY(lock.wait(30000));
        QCOMPARE(lock.at(0), (QVariantList{true, true}));
        QVERIFY(room->isLocked());

        QSignalSpy added(f.engine->sharingModuleManager(), &KivoSharingModuleManager::added);
        // The extra info travels as JSON text inside the module's parameters;
        // extraInfoParams("sharing_params") further down reads the nested object back out of that
        // text.
        const QString extra = QString::fromUtf8(QJsonDocument(QJsonObject{
            {"sharing_params", QJsonObject{{"creator_id", "sim-1"}, {"stream_id", ""}}}}).toJson(QJsonDocument::Compact));
        // The injected module is announced before the call returns, so the spy is read without
        // waiting, and the returned id must be the one in the signal.
        const quint64 id = f.testing->injectModuleAdded({{kKivoSharingModuleType, 1002u},
                                                         {kKivoSharingModuleSubType, 10u},
                                                         {kKivoSharingModuleTitle, "Whiteboard 1"},
                                                         {kKivoSharingModuleExtraInfo, extra}},
                                                        "sim-1");
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toULongLong(), id);
        QCOMPARE(added.at(0).at(1).toMap().value(kKivoSharingModuleTitle).toString(), QString("Whiteboard 1"));
        const SharingModuleModel module = f.engine->sharingModuleManager()->queryModule(id);
        QCOMPARE(module->subType(), 10u);
        QCOMPARE(module->extraInfoParams("sharing_params").value("creator_id").toString(), QString("sim-1"));

        QSignalSpy left(manager, &KivoRoomManager::leaveResult);
        QVERIFY(manager->leave("", false));
        QVERIFY(left.wait(30000));
        // The leave answer carries code 0 and the meeting id from the token. By then the room and
        // its modules must be gone, which the next two checks rely on.
        QCOMPARE(left.at(0), (QVariantList{0, "meeting-1"}));
        QVERIFY(!manager->currentRoom());
        QVERIFY(!f.engine->sharingModuleManager()->hasSharingModule());
    }

    void simulatedMembersJoinWhenSwitchedOn()
    {
        // The variable is set before the fixture is made, so that the room entered below already
        // brings the simulated members.
        qputenv("RILO_SIMULATED_MEMBERS", "3");
        QCOMPARE(KivoLocalRoom::simulatedMemberCount(), 3);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        // The members may come after the entry, so the count is polled: 3 simulated and the own
        // one make 4.
        QTRY_COMPARE(f.room()->memberCount(), 4u);
        // The room takes members up to a full gallery page: 25 simulated and the local one.
        QCOMPARE(f.engine->localRoom()->addSimulatedMembers(30), 22);
        // Of the 30 asked for, only 25 - 3 = 22 still fit; with the own member that makes 26.
        QCOMPARE(f.room()->memberCount(), 26u);
        // A full room is no error: the call adds nobody and returns 0.
        QCOMPARE(f.engine->localRoom()->addSimulatedMembers(1), 0);
        // Text that is no number counts as no simulated members.
        qputenv("RILO_SIMULATED_MEMBERS", "many");
        QCOMPARE(KivoLocalRoom::simulatedMemberCount(), 0);
        // Up to the gallery's largest page of 25 seats, no more.
        qputenv("RILO_SIMULATED_MEMBERS", "25");
        QCOMPARE(KivoLocalRoom::simulatedMemberCount(), 25);
        // A number above the limit is cut to 25 rather than rejected.
        qputenv("RILO_SIMULATED_MEMBERS", "40");
        QCOMPARE(KivoLocalRoom::simulatedMemberCount(), 25);
        // Left set, the variable would bring extra members into the rooms of later tests in this
        // process and upset their counts and ids.
        qunsetenv("RILO_SIMULATED_MEMBERS");
    }

    // Simulated members tell the opener of a document that they opened it (open-sync command),
    // as a member's client does once the document is drawn; whiteboards and others' documents
    // get no such word from them.
    void simulatedMembersReportOpenedDocuments()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        QCOMPARE(f.engine->localRoom()->addSimulatedMembers(2), 2);
        QSignalSpy received(f.engine->customCommandInterface(), &KivoCustomCommandInterface::receive);
        KivoSharingModuleManager *modules = f.engine->sharingModuleManager();
        // Whiteboard and document get the same type and subtype and differ only in the metadata
        // key of their content, so that key is what has to tell them apart.
        auto moduleParams = [](bool document) {
            QJsonObject content;
            if (document)
                content.insert("file_metadata", QJsonObject{{"name", "deck.pdf"}, {"docs_id", "0123"}});
            else
                content.insert("whiteboard_metadata", QJsonObject{{"name", "board"}});
            return QVariantMap{{kKivoSharingModuleType, kKivoSharingModuleTypeCourseware},
                               {kKivoSharingModuleSubType, 10u},
                               {kKivoSharingModuleContent,
                                QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}};
        };
        // Stays 0 until the create callback delivers the module id; the value returned by create
        // is only checked for being non-zero.
        quint64 document = 0;
        QVERIFY(modules->create(moduleParams(false), 0, 0, nullptr) != 0);
        QVERIFY(modules->create(moduleParams(true), 0, 0, [&](uint, int error, quint64 id, QVariant) {
            if (error == 0)
                document = id;
        }) != 0);
        // The same document content, but opened by sim-1, so it must not lead to a report to the
        // own member.
        f.testing->injectModuleAdded(moduleParams(true), "sim-1");
        QTRY_VERIFY(document != 0);
        // Two members and one own document make two reports; a report on the whiteboard or on
        // sim-1's document would push the count past 2.
        QTRY_COMPARE(received.count(), 2);
        // Compared as exact text, so key order and the missing spaces count, and the id is a JSON
        // string: module 7 would read "module_id":"7".
        const QString expected = QString("{\"cmd\":\"10001\",\"data\":{\"module_id\":\"%1\"}}").arg(document);
        QCOMPARE(received.at(0), (QVariantList{"sim-1", "Ada", expected}));
        QCOMPARE(received.at(1), (QVariantList{"sim-2", "Bruno", expected}));

        // A member who joins later opens it too.
        QCOMPARE(f.engine->localRoom()->addSimulatedMembers(1), 1);
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(2), (QVariantList{"sim-3", "Chen", expected}));
        // Nothing for the whiteboard or for sim-1's own document: their reports would have come
        // before the late member's (they were due earlier).
        QCOMPARE(received.count(), 3);
    }
};

QTEST_MAIN(TestKivoRoomEngineWalk)
#include "tst_kivoroomenginewalk.moc"
