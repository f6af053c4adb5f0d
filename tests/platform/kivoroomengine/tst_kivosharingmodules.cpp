/*
 * Exercises the life of shared modules in a room, from creation through listing and property
 * changes to removal, against a room the fixture can script. Each test builds its own fixture, so
 * no module, member or scripted answer passes from one test to the next. Requests of the own
 * member go through the module manager and are answered by a callback, which the tests wait for;
 * what other members do is injected and compared at once, without a wait. Outcomes are read from
 * the callback's values, the manager's signals, the module's model and, in one test, a copy of the
 * room's own state.
 */
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Keeps the answers to requests in the order they arrive, one list per answer: index 0 is the
// request number, 1 the error, 2 the module id and 3 the value. The tests read answers by these
// positions, so the order used in reply() has to stay as it is.
struct ReplyLog
{
    KivoCallGuard guard;
    QList<QVariantList> replies;
    // The callback holds a bare pointer to this log, so the log must stay where it is and outlive
    // every request it was handed to. One log may serve several requests: createThenDestroy passes
    // it to three and reads their answers as entries 0, 1 and 2.
    KivoSharingModuleManager::Reply reply()
    {
        return [this](uint seq, int error, quint64 id, QVariant value) {
            guard.answered();
            replies.append({seq, error, id, value});
        };
    }
};

// Content and extra info are JSON text inside the map, each holding a named group that
// contentParams() and extraInfoParams() look up later. The creator_id in sharing_params is payload
// only and does not decide who owns the module: when the own member creates a module from this
// map, the reply names "me" as creator, not "u2".
QVariantMap coursewareParams()
{
    QJsonObject sharing{{"creator_id", "u2"}, {"stream_id", "s-1"}};
    QJsonObject content{{"file_metadata", QJsonObject{{"name", "deck.pdf"}, {"pages", 12}}}};
    return {
        {kKivoSharingModuleType, kKivoSharingModuleTypeCourseware},
        {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeCourseware},
        {kKivoSharingModuleTitle, "Canvas_deck"},
        {kKivoSharingModulePosition, QPoint(10, 20)},
        {kKivoSharingModuleSize, QSize(640, 480)},
        {kKivoSharingModuleContent, QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))},
        {kKivoSharingModuleExtraInfo,
         QString::fromUtf8(QJsonDocument(QJsonObject{{"sharing_params", sharing}}).toJson(QJsonDocument::Compact))},
    };
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name.
class TestKivoSharingModules : public QObject
{
    Q_OBJECT

private slots:
    void createThenDestroy()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoSharingModuleManager *modules = f.engine->sharingModuleManager();
        QSignalSpy added(modules, &KivoSharingModuleManager::added);
        QSignalSpy removed(modules, &KivoSharingModuleManager::removed);
        QSignalSpy empty(modules, &KivoSharingModuleManager::listEmpty);
        ReplyLog log;
        // The flag is up exactly while create() is running, so a callback made inside the call
        // would meet it raised. The count read at the end of the test must still be 0.
        log.guard.inCall = true;
        const uint seq = modules->create(coursewareParams(), 1, 0, log.reply());
        log.guard.inCall = false;
        QVERIFY(seq != 0);
        QTRY_COMPARE(log.replies.size(), 1);
        QCOMPARE(log.replies[0][0].toUInt(), seq);
        QCOMPARE(log.replies[0][1].toInt(), 0);
        const quint64 id = log.replies[0][2].toULongLong();
        QVERIFY(id != 0);
        const QVariantMap params = log.replies[0][3].toMap();
        QCOMPARE(params.value(kKivoSharingModuleId).toULongLong(), id);
        QCOMPARE(params.value(kKivoSharingModuleCreatorId).toString(), QString("me"));
        // The announcement is waited for separately, because the reply alone does not show that it
        // has been sent.
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toULongLong(), id);
        QVERIFY(modules->hasSharingModule());
        const SharingModuleModel module = modules->queryModule(id);
        QVERIFY(module);
        QCOMPARE(module->idString(), QString::number(id));
        QCOMPARE(module->type(), kKivoSharingModuleTypeCourseware);
        QVERIFY(module->createdTime() > 0);

        // When the room answers the destruction it holds the module no more; the removal
        // notice follows the answer.
        bool heldAtReply = true;
        // Like heldAtReply, this starts at a value that fails the check below, so a callback that
        // never sets it cannot let the test pass.
        int removedAtReply = -1;
        const KivoSharingModuleManager::Reply logged = log.reply();
        // The state is sampled inside the callback because that is the moment in question: the
        // module is already gone while the removal count is still 0. Once the wait below has
        // returned, the count is 1.
        const uint destroySeq = modules->destroy(id, [&](uint seq, int error, quint64 which, QVariant value) {
            heldAtReply = modules->hasSharingModule() || modules->queryModule(id);
            removedAtReply = removed.count();
            logged(seq, error, which, value);
        });
        QVERIFY(destroySeq != 0);
        QTRY_COMPARE(log.replies.size(), 2);
        QVERIFY(!heldAtReply);
        QCOMPARE(removedAtReply, 0);
        QCOMPARE(log.replies[1][1].toInt(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(empty.count(), 1);
        QVERIFY(!modules->queryModule(id));
        // Destroying again: already gone.
        modules->destroy(id, log.reply());
        QTRY_COMPARE(log.replies.size(), 3);
        // A request for a module that no longer exists is still answered; only the error in the
        // reply tells the caller so.
        QCOMPARE(log.replies[2][1].toInt(), kKivoErrorModuleGone);
        QCOMPARE(log.guard.wrongPlace, 0);
    }

    // In each row, which selects the setter in send(), key names the entry in the module's params
    // that the setter changes, and operation is the room request to be scripted. A new property
    // needs both a row and a case with the same number, since an unmatched number ends in
    // setReserved().
    void propertyRequests_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<KivoRoomOperations::Operation>("operation");
        QTest::newRow("move") << 0 << kKivoSharingModulePosition << QVariant(QPoint(5, 6)) << KivoRoomOperations::ModuleMove;
        QTest::newRow("resize") << 1 << kKivoSharingModuleSize << QVariant(QSize(300, 200)) << KivoRoomOperations::ModuleResize;
        QTest::newRow("z-order") << 2 << kKivoSharingModuleZOrder << QVariant(77u) << KivoRoomOperations::ModuleSetZOrder;
        QTest::newRow("visible") << 3 << kKivoSharingModuleVisible << QVariant(false) << KivoRoomOperations::ModuleSetVisible;
        QTest::newRow("enable") << 4 << kKivoSharingModuleEnable << QVariant(false) << KivoRoomOperations::ModuleSetEnable;
        QTest::newRow("window state") << 5 << kKivoSharingModuleWindowState << QVariant(4) << KivoRoomOperations::ModuleSetWindowState;
        QTest::newRow("reserved") << 6 << kKivoSharingModuleReserved << QVariant(0x02000010u) << KivoRoomOperations::ModuleSetReserved;
    }
    // Takes one setter through failure, success, refusal and an unknown module, in that order.
    // Failure comes first so that the old value is still there to compare with. In the move row
    // the position is (10, 20) at the start, still (10, 20) after the failure, and (5, 6) after
    // the success.
    void propertyRequests()
    {
        QFETCH(int, which);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(KivoRoomOperations::Operation, operation);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoSharingModuleManager *m = f.engine->sharingModuleManager();
        const quint64 id = f.testing->injectModuleAdded(coursewareParams(), "u2");
        // Read from the model and not from coursewareParams(), which has entries for position and
        // size only; the other rows compare with whatever the module holds after it was added.
        const QVariant before = m->queryModule(id)->params().value(key);
        auto send = [&](quint64 target, ReplyLog &log) {
            switch (which) {
            case 0: return m->move(target, value.toPoint(), log.reply());
            case 1: return m->resize(target, value.toSize(), log.reply());
            case 2: return m->setZOrder(target, value.toUInt(), log.reply());
            case 3: return m->setVisible(target, value.toBool(), log.reply());
            case 4: return m->setEnable(target, value.toBool(), log.reply());
            case 5: return m->setWindowState(target, value.toInt(), log.reply());
            default: return m->setReserved(target, value.toUInt(), log.reply());
            }
        };
        // Failure: the reply carries the room's value, nothing changes.
        ReplyLog failed;
        // Applies to one request only, so the same call succeeds further down. The 9 has to come
        // back unchanged as the error, while the empty value scripted here must not reach the
        // caller: the reply carries the value the room holds.
        f.testing->scriptOnce(operation, KivoScriptedReply{KivoScriptedReply::Error, 9, QVariant(), -1});
        QVERIFY(send(id, failed));
        QTRY_COMPARE(failed.replies.size(), 1);
        QCOMPARE(failed.replies[0][1].toInt(), 9);
        QCOMPARE(failed.replies[0][3], before);
        QCOMPARE(m->queryModule(id)->params().value(key), before);
        // Success: the new value; no property signal for the own change.
        QSignalSpy pos(m, &KivoSharingModuleManager::posChanged);
        ReplyLog ok;
        QVERIFY(send(id, ok));
        QTRY_COMPARE(ok.replies.size(), 1);
        QCOMPARE(ok.replies[0][1].toInt(), 0);
        QCOMPARE(ok.replies[0][3], value);
        QCOMPARE(m->queryModule(id)->params().value(key), value);
        QCOMPARE(pos.count(), 0);
        // Refused: false and no reply.
        f.testing->setDeterministic(true);
        f.testing->refuse(operation);
        ReplyLog refused;
        QVERIFY(!send(id, refused));
        // Has to come before the next send, which uses the same operation and must be accepted.
        f.testing->clearScripts();
        // Unknown module: already gone.
        ReplyLog gone;
        // Unlike a refusal, this returns true: the request is taken, and the failure arrives as
        // the error of its reply.
        QVERIFY(send(id + 1000, gone));
        f.settle();
        QCOMPARE(gone.replies.size(), 1);
        QCOMPARE(gone.replies[0][1].toInt(), kKivoErrorModuleGone);
        // Compared only after settle(), so that a late answer to the refused request would have
        // had time to show up.
        QCOMPARE(refused.replies.size(), 0);
    }

    void remoteModulesAreParsedAndFollowed()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoSharingModuleManager *m = f.engine->sharingModuleManager();
        QSignalSpy added(m, &KivoSharingModuleManager::added);
        QSignalSpy moved(m, &KivoSharingModuleManager::posChanged);
        QSignalSpy zorder(m, &KivoSharingModuleManager::zOrderChanged);
        QSignalSpy windowState(m, &KivoSharingModuleManager::windowStateChanged);
        QSignalSpy removed(m, &KivoSharingModuleManager::removed);
        const quint64 id = f.testing->injectModuleAdded(coursewareParams(), "u2");
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(1).toMap().value(kKivoSharingModuleType).toUInt(), kKivoSharingModuleTypeCourseware);
        const SharingModuleModel module = m->queryModule(id);
        QCOMPARE(module->contentParams("file_metadata").value("name").toString(), QString("deck.pdf"));
        QCOMPARE(module->extraInfoParams("sharing_params").value("creator_id").toString(), QString("u2"));
        // A group that is not in the JSON gives an empty map, so a caller can look up keys in the
        // result without checking first.
        QVERIFY(module->contentParams("video_metadata").isEmpty());
        QVERIFY(module->extraInfoParams("unknown").isEmpty());
        // A parse function of the caller replaces the default.
        module->setParseExtraInfoParamsFunc([](const QString &, QMap<QString, QVariantMap> &groups) {
            groups.insert("sharing_params", {{"creator_id", "custom"}});
        });
        // The same group was already read above with the default parser, so setting a function
        // must also replace what that earlier parse gave.
        QCOMPARE(module->extraInfoParams("sharing_params").value("creator_id").toString(), QString("custom"));

        QSignalSpy reserved(module.data(), &KivoSharingModuleModelQt::reservedChanged);
        QSignalSpy content(module.data(), &KivoSharingModuleModelQt::contentChanged);
        QVERIFY(f.testing->injectModuleChanged(id, kKivoSharingModulePosition, QPoint(1, 2)));
        QVERIFY(f.testing->injectModuleChanged(id, kKivoSharingModuleZOrder, 9u));
        QVERIFY(f.testing->injectModuleChanged(id, kKivoSharingModuleWindowState, 2));
        QVERIFY(f.testing->injectModuleChanged(id, kKivoSharingModuleReserved, 5u));
        QVERIFY(f.testing->injectModuleChanged(id, kKivoSharingModuleContent, "{}"));
        // The manager's change signals carry the new value at index 2, whereas the model's own
        // reservedChanged carries it at index 1.
        QCOMPARE(moved.at(0).at(2).toPoint(), QPoint(1, 2));
        QCOMPARE(zorder.at(0).at(2).toUInt(), 9u);
        QCOMPARE(windowState.at(0).at(2).toInt(), 2);
        QCOMPARE(reserved.count(), 1);
        QCOMPARE(reserved.at(0).at(1).toUInt(), 5u);
        QCOMPARE(content.count(), 1);
        // The local setter announces each change.
        module->setReserved(6);
        module->setReserved(6);
        // One signal came from the injected 5 and one from the step from 5 to 6. The second
        // setReserved(6) changes nothing and stays silent.
        QCOMPARE(reserved.count(), 2);

        QList<QVariantMap> listed;
        // Starting at -1 makes the wait for 0 below end only after the callback has run.
        int listError = -1;
        QVERIFY(m->getSharingModuleList(kKivoSharingModuleTypeCourseware, [&](int err, QList<QVariantMap> list) {
            listError = err;
            listed = list;
        }));
        QTRY_COMPARE(listError, 0);
        QCOMPARE(listed.size(), 1);
        // Listing goes by type: the one module in the room is courseware, so asking for video
        // gives none.
        QCOMPARE(m->enumModuleList(kKivoSharingModuleTypeVideo).size(), 0);
        QVERIFY(f.testing->injectModuleRemoved(id));
        // Removing an id the room no longer holds returns false and sends no second signal, so the
        // count stays at 1.
        QVERIFY(!f.testing->injectModuleRemoved(id));
        QCOMPARE(removed.count(), 1);
    }

    void uniqueCreateReplacesTheOwnModule()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoSharingModuleManager *m = f.engine->sharingModuleManager();
        QVariantMap screen{{kKivoSharingModuleType, kKivoSharingModuleTypeVideo},
                           {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeScreen}};
        ReplyLog log;
        m->create(screen, 1, 1, log.reply());
        QTRY_COMPARE(log.replies.size(), 1);
        const quint64 first = log.replies[0][2].toULongLong();
        // Attached between the two creations, so what it records belongs to the second one: the
        // first module's removal, with the first module's id.
        QSignalSpy removed(m, &KivoSharingModuleManager::removed);
        m->create(screen, 1, 1, log.reply());
        QTRY_COMPARE(log.replies.size(), 2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toULongLong(), first);
        QCOMPARE(m->enumModuleList(kKivoSharingModuleTypeVideo).size(), 1);
        // The member's modules with the delete flag go when the member leaves.
        f.testing->addMember("u2", "Uma");
        const quint64 remote = f.testing->injectModuleAdded(screen, "u2");
        QVERIFY(m->queryModule(remote));
        f.testing->removeMember("u2");
        QVERIFY(m->queryModule(remote)); // remote modules carry no delete flag here
        m->setParentWindowSize(0, QSize(1280, 720));
        QCOMPARE(m->queryParentWindowSize(0), qMakePair(true, QSize(1280, 720)));
        // The first half of the pair says whether a size is known for that number; none was ever
        // set for 3.
        QCOMPARE(m->queryParentWindowSize(3).first, false);
        // No size is no registration; a module laid out before any size reports the current one.
        m->setParentWindowSize(0, QSize());
        QCOMPARE(m->queryParentWindowSize(0).second, QSize(1280, 720));
        QCOMPARE(m->queryParentWindowSizeByModuleId(first + 100000).second, QSize(1280, 720));
        // A size reported for the module itself wins over the current one: 1920x1080 comes back
        // for this module while number 0 still stands at 1280x720.
        QVERIFY(f.testing->injectModuleParentSize(remote, QSize(1920, 1080)));
        QCOMPARE(m->queryParentWindowSizeByModuleId(remote).second, QSize(1920, 1080));
    }

    // The room refuses requests that make no sense where it is.
    // The room alone holds the sharing side: what another member shares, changes and chooses
    // (the layout too), and the sharing state the own member switches without waiting for an answer, are the
    // room's (the own member's intents are decided on them), and the models follow the room.
    void theRoomHoldsTheSharingSide()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        const auto room = f.room();
        KivoSharingModuleManager *modules = f.engine->sharingModuleManager();
        // Copies the room's state anew on each call, so it must be called again after a change; a
        // result taken earlier, such as layout below, does not follow the room.
        const auto held = [&] {
            RiloRoom copy(QString(), 0, false);
            return room->roomCore()->copy(&copy) ? copy.sharing().snapshot() : QJsonObject();
        };
        QVERIFY(room->setSharingState(true));
        QCOMPARE(held().value("sharing").toBool(), true);
        // The layout a manager synchronised is the room's, and the model shows it from there.
        QSignalSpy synced(room.data(), &KivoRoomModelQt::synchronizeLayoutChanged);
        f.testing->injectLayoutSync(true, 2, QStringLiteral("u2"), QStringLiteral("u2"));
        const QJsonObject layout = held().value("layout").toObject();
        QCOMPARE(layout.value("mode").toInt(), 2);
        QCOMPARE(layout.value("syncing").toBool(), true);
        QCOMPARE(synced.count(), 1);
        QCOMPARE(room->remoteLayoutModeState().mode, 2);
        QCOMPARE(room->remoteLayoutModeState().modifyUserId, QString("u2"));

        const quint64 id = f.testing->injectModuleAdded(coursewareParams(), QStringLiteral("u2"));
        QVERIFY(id != 0);
        QCOMPARE(modules->queryModule(id)->creatorId(), QString("u2"));
        QVERIFY(f.testing->injectModuleChanged(id, kKivoSharingModulePosition, QPoint(5, 6)));
        QCOMPARE(modules->queryModule(id)->params().value(kKivoSharingModulePosition).toPoint(), QPoint(5, 6));
        const QJsonArray kept = held().value("modules").toArray();
        QCOMPARE(kept.size(), 1);
        // The snapshot stores a position as a JSON object with x and y, while the model's params
        // hold a QPoint, so the one move to (5, 6) is checked in both forms.
        QCOMPARE(kept.at(0).toObject().value(kKivoSharingModulePosition).toObject(), (QJsonObject{{"x", 5}, {"y", 6}}));
        f.testing->injectCurrentModule(QString::number(id), QStringLiteral("u2"), QStringLiteral("Uma"));
        QCOMPARE(held().value("current_module").toString(), QString::number(id));
        QCOMPARE(room->currentSharingModuleId(), QString::number(id));

        // The own member acts on what the room holds: the module another member shared.
        ReplyLog log;
        QVERIFY(modules->move(id, QPoint(9, 9), log.reply()));
        QTRY_COMPARE(log.replies.size(), 1);
        QCOMPARE(log.replies[0][1].toInt(), 0);
        QVERIFY(f.testing->injectModuleRemoved(id));
        QVERIFY(!modules->queryModule(id));
        QVERIFY(held().value("modules").toArray().isEmpty());
        // Nothing here resets the current module explicitly. Removing the module that was current
        // has to do it, or the room would go on naming a module it no longer holds.
        QCOMPARE(held().value("current_module").toString(), QString());
        QVERIFY(!f.testing->injectModuleRemoved(id));
    }

    // Begins before the room is entered: the manager already exists and takes the list request,
    // and being outside is reported through the callback's error.
    void refusalsOfTheRoom()
    {
        KivoRoomEngineFixture f;
        KivoSharingModuleManager *m = f.engine->sharingModuleManager();
        // Collects every error instead of keeping the last, so comparing the whole list also shows
        // that the callback ran once.
        QList<int> listErrors;
        QVERIFY(m->getSharingModuleList(kKivoSharingModuleTypeVideo,
                                        [&listErrors](int error, QList<QVariantMap>) { listErrors.append(error); }));
        ReplyLog outside;
        m->create({{kKivoSharingModuleType, kKivoSharingModuleTypeVideo}}, 0, 0, outside.reply());
        QTRY_COMPARE(listErrors, QList<int>({kKivoErrorNotInRoom}));
        QTRY_COMPARE(outside.replies.size(), 1);
        QCOMPARE(outside.replies[0][1].toInt(), kKivoErrorNotInRoom);

        QVERIFY(f.enterRoom());
        QSignalSpy added(m, &KivoSharingModuleManager::added);
        // Now that the room is entered, the error can no longer come from being outside and must
        // come from the type 7. A refused creation leaves nothing behind: the id is 0, no module
        // is announced and none is held.
        ReplyLog unknownType;
        m->create({{kKivoSharingModuleType, 7u}}, 0, 0, unknownType.reply());
        QTRY_COMPARE(unknownType.replies.size(), 1);
        QCOMPARE(unknownType.replies[0][1].toInt(), kKivoErrorInvalidParam);
        QCOMPARE(unknownType.replies[0][2].toULongLong(), 0u);
        QVERIFY(added.isEmpty());
        QVERIFY(!m->hasSharingModule());
    }
};

// The test class with Q_OBJECT is defined in a source file, so the moc output is included below,
// where the class is already complete.
QTEST_MAIN(TestKivoSharingModules)
#include "tst_kivosharingmodules.moc"
