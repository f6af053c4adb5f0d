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
    void enterMembersLockShareLeave()
    {
        KivoRoomEngineFixture f;
        KivoRoomManager *manager = f.manager();
        QVERIFY(manager && f.engine->sharingModuleManager() && f.engine->customCommandInterface()
                && f.engine->messageInterface() && f.engine->userInterface());

        KivoLocalRoomToken token;
        token.meetingId = "meeting-1";
        token.number = "987654321";
        token.title = "Review";
        token.hostId = 5;
        token.hostName = "Hanna";
        token.hasPassword = true;
        token.beginMs = 1765700000000;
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

        QStringList order;
        connect(manager, &KivoRoomManager::memberOnline, this, [&](QString, QString id, QString, int) { order << "online:" + id; });
        connect(room.data(), &KivoRoomModelQt::memberListUpdated, this, [&]() { order << "list"; });
        connect(room.data(), &KivoRoomModelQt::memberCountChanged, this, [&](uint n) { order << QString("count:%1").arg(n); });
        QCOMPARE(f.engine->localRoom()->addSimulatedMembers(2), 2);
        QCOMPARE(order, (QStringList{"online:sim-1", "list", "count:2", "online:sim-2", "list", "count:3"}));

        QSignalSpy lock(room.data(), &KivoRoomModelQt::roomLockChanged);
        room->action(kKivoRoomControlLockFlag)->trigger();
        QVERIFY(lock.wait(30000));
        QCOMPARE(lock.at(0), (QVariantList{true, true}));
        QVERIFY(room->isLocked());

        QSignalSpy added(f.engine->sharingModuleManager(), &KivoSharingModuleManager::added);
        const QString extra = QString::fromUtf8(QJsonDocument(QJsonObject{
            {"sharing_params", QJsonObject{{"creator_id", "sim-1"}, {"stream_id", ""}}}}).toJson(QJsonDocument::Compact));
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
        QCOMPARE(left.at(0), (QVariantList{0, "meeting-1"}));
        QVERIFY(!manager->currentRoom());
        QVERIFY(!f.engine->sharingModuleManager()->hasSharingModule());
    }

    void simulatedMembersJoinWhenSwitchedOn()
    {
        qputenv("RILO_SIMULATED_MEMBERS", "3");
        QCOMPARE(KivoLocalRoom::simulatedMemberCount(), 3);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        QTRY_COMPARE(f.room()->memberCount(), 4u);
        qputenv("RILO_SIMULATED_MEMBERS", "many");
        QCOMPARE(KivoLocalRoom::simulatedMemberCount(), 0);
        qunsetenv("RILO_SIMULATED_MEMBERS");
    }
};

QTEST_MAIN(TestKivoRoomEngineWalk)
#include "tst_kivoroomenginewalk.moc"
