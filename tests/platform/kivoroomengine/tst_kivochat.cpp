/*
 * Drives the chat and the custom commands of a room engine through a fixture whose testing face
 * plays the other members and scripts replies. A request returns a sequence number at once, and
 * its outcome comes later to a result function, so the tests wait for answers before reading them.
 * Incoming lines, notices and history all arrive through the same receive signal, whose first
 * argument tells history from new messages. Each test that uses the room builds its own fixture
 * and enters the room first, since requests made outside it are refused.
 */
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using Messages = QVector<QSharedPointer<KivoMessageModelQt>>;

class TestKivoChat : public QObject
{
    Q_OBJECT

private slots:
    void sendAnswersWithTheNextId()
    {
        KivoRoomEngineFixture f;
        KivoMessageInterface *chat = f.engine->messageInterface();
        // Counts calls of result functions that must never run: those of the send outside the room
        // and of the scripted refusal. It has to stay 0 to the end.
        int results = 0;
        // Outside a room: refused, the result function is never called.
        const uint refused = chat->send(1, 1, "hi", [&](uint, int, bool, QString, qint64) { ++results; });
        // Both 0 and 0xFFFFFFFF count as "not sent" here.
        QVERIFY(refused == 0 || refused == 0xFFFFFFFFu);
        QVERIFY(f.enterRoom());
        KivoCallGuard guard;
        QStringList ids;
        QList<uint> seqs;
        // Set around both sends, so that an answer given from inside send can be told from one
        // that comes later, as it must.
        guard.inCall = true;
        const uint s1 = chat->send(1, 1, "first", [&](uint seq, int err, bool big, QString id, qint64 time) {
            guard.answered();
            QCOMPARE(err, 0);
            QVERIFY(!big);
            QVERIFY(time > 0);
            ids << id;
            seqs << seq;
        });
        const uint s2 = chat->send(1, 1, "second", [&](uint seq, int, bool, QString id, qint64) {
            guard.answered();
            ids << id;
            seqs << seq;
        });
        guard.inCall = false;
        QVERIFY(s1 != 0 && s1 != 0xFFFFFFFFu && s2 != s1);
        QTRY_COMPARE(guard.answers, 2);
        QCOMPARE(guard.wrongPlace, 0);
        // Answers come in the order of the sends, each with the number its own send returned.
        QCOMPARE(seqs, (QList<uint>{s1, s2}));
        // Ids are handed out without gaps, so the second message's id is the first one's plus 1.
        QCOMPARE(ids.at(1).toULongLong(), ids.at(0).toULongLong() + 1);
        QCOMPARE(results, 0);

        // Scripted refusal and failure.
        f.testing->scriptOnce(KivoRoomOperations::ChatSend, {KivoScriptedReply::Refuse, 0, {}, -1});
        QCOMPARE(chat->send(1, 1, "x", [&](uint, int, bool, QString, qint64) { ++results; }), 0u);
        // Unlike a refusal, an error still gives the request a sequence number; the code 5 then
        // reaches the result function.
        f.testing->scriptOnce(KivoRoomOperations::ChatSend, {KivoScriptedReply::Error, 5, {}, -1});
        int failed = 0;
        QVERIFY(chat->send(1, 1, "x", [&](uint, int err, bool, QString, qint64) { failed = err; }) != 0);
        QTRY_COMPARE(failed, 5);
        QCOMPARE(results, 0);
    }

    void attendeesMayNotChatWhenTheRoomForbidsIt()
    {
        KivoRoomEngineFixture f;
        // Set before entering, so the attendee finds the chat already closed. The send is then
        // answered with an error through its result function.
        f.testing->setRoomSwitch("allow_control_chat", false);
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        int error = -1;
        f.engine->messageInterface()->send(1, 1, "x", [&](uint, int err, bool, QString, qint64) { error = err; });
        QTRY_COMPARE(error, int(kKivoErrorNoPermission));
    }

    // The room holds a, b, c, d with ids 1 to 4. Anchor 0 without "after" means the latest
    // messages, so a count of 2 gives c and d. Any other anchor is itself left out: before 3 gives
    // a and b, after 2 gives c and d. Lists run from oldest to newest.
    void historyReturnsTheStoredMessages_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<uint>("count");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("latest two") << 0 << 2u << false << QStringList{"c", "d"};
        QTest::newRow("before id 3") << 3 << 5u << false << QStringList{"a", "b"};
        QTest::newRow("after id 2") << 2 << 50u << true << QStringList{"c", "d"};
        QTest::newRow("after the last") << 4 << 50u << true << QStringList{};
    }
    void historyReturnsTheStoredMessages()
    {
        QFETCH(int, anchor);
        QFETCH(uint, count);
        QFETCH(bool, after);
        QFETCH(QStringList, texts);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoMessageInterface *chat = f.engine->messageInterface();
        QSignalSpy received(chat, &KivoMessageInterface::receive);
        // Lines of other members are said in the room; the chat hears of them from it.
        f.testing->addMember("u2", "Uma");
        f.testing->addMember("u3", "Udo");
        QCOMPARE(f.testing->injectChat("u2", "a"), 0);
        QCOMPARE(f.testing->injectChat("u2", "b"), 0);
        int sent = 0;
        chat->send(1, 1, "c", [&](uint, int, bool, QString, qint64) { ++sent; });
        // The answer is awaited before the next line is injected, so that c surely gets id 3 and d
        // id 4.
        QTRY_COMPARE(sent, 1);
        QCOMPARE(f.testing->injectChat("u3", "d"), 0);
        // Nobody outside the room says anything in it.
        QCOMPARE(f.testing->injectChat("u9", "e"), int(RiloRoomProtocol::NotInRoom));
        // These are a, b and d: the client's own c is reported to its result function and not by
        // this signal, and the outsider's e never got in.
        QCOMPARE(received.count(), 3);
        QCOMPARE(received.at(0).at(0).toBool(), false);
        received.clear();
        chat->getHistory(anchor, count, after);
        // History is not delivered from inside the call. Even an empty result is announced by one
        // signal, so a caller is not left waiting.
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toBool(), true);
        const Messages list = received.at(0).at(1).value<Messages>();
        QStringList got;
        for (const auto &m : list)
            got << m.staticCast<KivoTextMessageModel>()->text();
        QCOMPARE(got, texts);
    }

    void messagesOrderAndBuild()
    {
        auto a = KivoMessageBuilder::create(KivoMessageTypeText);
        auto b = KivoMessageBuilder::create(KivoMessageTypeText);
        auto c = KivoMessageBuilder::create(KivoMessageTypeText);
        QVERIFY(a.dynamicCast<KivoTextMessageModel>());
        // By time, then in the order the messages were made.
        a->setTime(5);
        b->setTime(3);
        c->setTime(5);
        // With times a 5, b 3 and c 5, b comes before a and c, and a precedes c because it was
        // made first. The null pointer checks that the ordering copes with one and puts it in
        // front.
        Messages list{c, a, b, QSharedPointer<KivoMessageModelQt>()};
        std::sort(list.begin(), list.end(), KivoMessageLess());
        QCOMPARE(list, (Messages{QSharedPointer<KivoMessageModelQt>(), b, a, c}));
        // std::sort needs a strict ordering, in which no message comes before itself.
        QVERIFY(!(a < a));
        QVERIFY(a < c && !(c < a));
        // Learning the id or the send status does not move a message.
        c->setId(1);
        a->setId(99);
        a->setStatus(eMessageSendFailed);
        QVERIFY(a < c && !(c < a));
        // The time is built as local time and must be shown as local time, so 09:05 holds in
        // whatever time zone the test runs.
        a->setTime(QDateTime(QDate(2026, 1, 2), QTime(9, 5)).toMSecsSinceEpoch());
        QCOMPARE(KivoMessageModelQt::timeString(a, "HH:mm"), QString("09:05"));
    }

    void systemNoticesAndEarlierMessages()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoMessageInterface *chat = f.engine->messageInterface();
        QSignalSpy received(chat, &KivoMessageInterface::receive);
        // Written before this client entered: only history returns them. The room's first
        // message has id 1.
        f.testing->seedHistory("u2", "Uma", {"x", "y"});
        QCOMPARE(received.count(), 0);
        const auto notice = f.testing->injectSystemNotice(2000, "Muted");
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(1).value<Messages>(), Messages{notice});
        QCOMPARE(notice->category(), int(KivoMessageCategorySystem));
        // The seeded lines x and y have ids 1 and 2, so the notice takes the next one although it
        // is not stored in the room.
        QCOMPARE(notice->id(), quint64(3));
        QVERIFY(notice->time() > 0);
        // Compared as parsed objects, so key order and spacing in the text do not matter.
        QCOMPARE(QJsonDocument::fromJson(notice.staticCast<KivoTextMessageModel>()->text().toUtf8()).object(),
                 (QJsonObject{{"code", 2000}, {"content", "Muted"}}));

        received.clear();
        chat->getHistory(0, 50, false);
        QTRY_COMPARE(received.count(), 1);
        // The room's lines: the notice is this client's own.
        const Messages history = received.at(0).at(1).value<Messages>();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.first()->id(), quint64(1));
        QCOMPARE(history.first().staticCast<KivoTextMessageModel>()->text(), QString("x"));
        // 64-bit anchors: nothing lies beyond an id above 2^32.
        received.clear();
        // The low 32 bits of 2^33 are all zero, so an anchor cut to 32 bits would become 0 and no
        // longer lie beyond the stored ids.
        chat->getHistory(qint64(1) << 33, 50, true);
        QTRY_COMPARE(received.count(), 1);
        QVERIFY(received.at(0).at(1).value<Messages>().isEmpty());
    }

    void moreMessagesAndCustomCommands()
    {
        KivoRoomEngineFixture f;
        KivoCustomCommandInterface *commands = f.engine->customCommandInterface();
        QCOMPARE(commands->send({{"u2", "Uma", 2}}, "{}", [](uint, int) {}), 0u);
        QVERIFY(f.enterRoom());
        QSignalSpy more(f.engine->messageInterface(), &KivoMessageInterface::moreMessages);
        f.testing->injectMoreMessages(3, 9);
        // Read without waiting, since the signal is emitted during the injection itself.
        QCOMPARE(more.at(0), (QVariantList{qulonglong(3), qulonglong(9)}));

        f.testing->addMember("u2", "Uma");
        const QString content = QString::fromUtf8(QJsonDocument(QJsonObject{
            {"cmd", "10001"}, {"data", QJsonObject{{"module_id", "12"}}}}).toJson(QJsonDocument::Compact));
        KivoCallGuard guard;
        int error = -1;
        guard.inCall = true;
        const uint seq = commands->send({{"u2", "Uma", 2}}, content, [&](uint s, int err) {
            guard.answered();
            QVERIFY(s != 0);
            error = err;
        });
        guard.inCall = false;
        QVERIFY(seq != 0);
        QTRY_COMPARE(guard.answers, 1);
        QCOMPARE(guard.wrongPlace, 0);
        QCOMPARE(error, 0);
        // The content must reach the engine's operation unchanged, character for character.
        QCOMPARE(f.testing->lastCall(KivoRoomOperations::CommandSend).args.at(1).toString(), content);
        // An addressee who left cannot be reached.
        error = -1;
        // The request is accepted and the missing addressee is reported through the result
        // function. Error was set back to -1 first, so the wait cannot end on the earlier value.
        commands->send({{"gone", "Gone", 2}}, content, [&](uint, int err) { error = err; });
        QTRY_COMPARE(error, int(kKivoErrorNotFound));

        QSignalSpy received(commands, &KivoCustomCommandInterface::receive);
        f.testing->injectCustomCommand("u2", "Uma", content);
        QCOMPARE(received.at(0), (QVariantList{"u2", "Uma", content}));
    }
};

QTEST_MAIN(TestKivoChat)
#include "tst_kivochat.moc"
