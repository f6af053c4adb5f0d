#include "chat/kivochathistorylistmodel.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "tests/support/kivomodelprobe.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

using Message = QSharedPointer<KivoMessageModelQt>;
using Messages = QVector<Message>;

namespace {

Message makeMessage(quint64 id, const QString &text, int category = KivoMessageCategoryUser, qint64 time = 0)
{
    Message m = KivoMessageBuilder::create(KivoMessageTypeText);
    m->setId(id);
    m->setCategory(category);
    m->setTime(time);
    m->setUserId(QStringLiteral("u2"));
    m->setUserName(QStringLiteral("Uma"));
    m.staticCast<KivoTextMessageModel>()->setText(text);
    return m;
}

QStringList texts(const KivoChatHistoryListModel &model)
{
    QStringList list;
    for (int r = 0; r < model.rowCount(); ++r)
        list << model.data(model.index(r), Qt::UserRole).value<Message>().staticCast<KivoTextMessageModel>()->text();
    return list;
}

} // namespace

class TestKivoChatHistoryListModel : public QObject
{
    Q_OBJECT

private slots:
    void batchesFlagAllButTheLastAsHistory_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QList<bool>>("flags");
        QTest::newRow("history") << true << QList<bool>{true, true, false};
        QTest::newRow("live") << false << QList<bool>{false, false, false};
    }
    void batchesFlagAllButTheLastAsHistory()
    {
        QFETCH(bool, history);
        QFETCH(QList<bool>, flags);
        KivoChatHistoryListModel model;
        KivoModelProbe tester(&model);
        QSignalSpy arrived(&model, &KivoChatHistoryListModel::newMessageArrived);
        model.addChatMessages(history, {makeMessage(1, "a", 1, 1000), makeMessage(2, "b", 1, 2000),
                                        makeMessage(3, "c", 1, 3000)});
        QList<bool> got;
        for (const auto &args : arrived)
            got << args.at(0).toBool();
        QCOMPARE(got, flags);
        QCOMPARE(texts(model), (QStringList{"a", "b", "c"}));
    }

    void duplicatesAreDroppedByIdExceptSystemNotices()
    {
        KivoChatHistoryListModel model;
        KivoModelProbe tester(&model);
        QSignalSpy arrived(&model, &KivoChatHistoryListModel::newMessageArrived);

        model.addChatMessage(makeMessage(7, "first"));
        model.addChatMessage(makeMessage(7, "again"));
        QCOMPARE(arrived.count(), 1);
        // Ids are 64-bit: an id that shares its low 32 bits is another message.
        model.addChatMessage(makeMessage(7 + (quint64(1) << 32), "far"));
        // Local messages without an id are all kept.
        model.addChatMessage(makeMessage(0, "local 1"));
        model.addChatMessage(makeMessage(0, "local 2"));
        // System notices are not checked for duplicates.
        model.addChatMessage(makeMessage(9, "{}", KivoMessageCategorySystem));
        model.addChatMessage(makeMessage(9, "{}", KivoMessageCategorySystem));
        QCOMPARE(arrived.count(), 6);
        QCOMPARE(model.rowCount(), 6);

        // The same object again is announced but held once.
        const Message same = makeMessage(0, "same");
        model.addChatMessage(same);
        model.addChatMessage(same);
        QCOMPARE(arrived.count(), 8);
        QCOMPARE(model.rowCount(), 7);

        // The id of a sent message, once known, makes the engine's copy a duplicate.
        model.onMessageIdUpdate(42);
        model.addChatMessage(makeMessage(42, "echo"));
        QCOMPARE(arrived.count(), 8);
        QCOMPARE(model.tailId(), qint64(7 + (quint64(1) << 32)));
    }

    void messagesKeepTheirTimeAndSortByIt()
    {
        KivoChatHistoryListModel model;
        KivoModelProbe tester(&model);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const Message live = makeMessage(20, "live");
        model.addChatMessage(live);
        QVERIFY(live->time() >= before);

        // Own message: no id and no time yet; it goes after what is there.
        const Message own = makeMessage(0, "own");
        own->setTime(QDateTime::currentMSecsSinceEpoch() + 1);
        model.addChatMessage(own);
        // An older page of history keeps its times and goes before.
        const qint64 written = before - 3600 * 1000;
        model.addChatMessages(true, {makeMessage(3, "old 3", 1, written), makeMessage(4, "old 4", 1, written + 1)});
        QCOMPARE(texts(model), (QStringList{"old 3", "old 4", "live", "own"}));
        QCOMPARE(model.data(model.index(0), Qt::UserRole).value<Message>()->time(), written);

        // The send result gives the own message its id: it keeps its row.
        own->setId(21);
        model.onMessageIdUpdate(21);
        model.addChatMessage(makeMessage(0, "next", 1, own->time() + 1));
        QCOMPARE(texts(model), (QStringList{"old 3", "old 4", "live", "own", "next"}));
        QCOMPARE(model.headId(), qint64(3));
        QCOMPARE(model.tailId(), qint64(21));

        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::UserRole).isValid());
        QCOMPARE(model.data(model.index(0), Qt::UserRole).userType(), QMetaType::type("MessageModel"));
    }

    void headAndTailDecideWhetherMoreHistoryExists()
    {
        KivoChatHistoryListModel model;
        QCOMPARE(model.headId(), qint64(-1));
        QCOMPARE(model.tailId(), qint64(0));
        QVERIFY(!model.hasMoreHistory());
        // Messages without an id leave head and tail alone.
        model.addChatMessage(makeMessage(0, "notice", KivoMessageCategoryLocalNotice));
        QVERIFY(!model.hasMoreHistory());
        model.addChatMessages(true, {makeMessage(5, "e"), makeMessage(8, "h")});
        QCOMPARE(model.headId(), qint64(5));
        QCOMPARE(model.tailId(), qint64(8));
        QVERIFY(model.hasMoreHistory());
        // A head id of 1 is the room's first message: nothing is older.
        model.addChatMessages(true, {makeMessage(1, "a")});
        QCOMPARE(model.headId(), qint64(1));
        QVERIFY(!model.hasMoreHistory());
        // 0 is no id.
        model.onMessageIdUpdate(0);
        QCOMPARE(model.headId(), qint64(1));
    }

    void theThousandthMessageReplacesTheOldest()
    {
        KivoChatHistoryListModel model;
        Messages batch;
        for (quint64 id = 11; id < 11 + KivoChatHistoryListModel::kMaxMessages; ++id)
            batch << makeMessage(id, QString::number(id), 1, qint64(id) * 1000);
        model.addChatMessages(true, batch);
        QCOMPARE(model.rowCount(), 1000);
        QVERIFY(!model.hasMoreHistory());
        QCOMPARE(model.headId(), qint64(11));

        KivoModelProbe tester(&model);
        QStringList events;
        connect(&model, &KivoChatHistoryListModel::messageRemoved, this, [&](const Message &m) {
            events << "removed " + m.staticCast<KivoTextMessageModel>()->text();
        });
        connect(&model, &KivoChatHistoryListModel::newMessageArrived, this, [&](bool, const Message &m) {
            events << "arrived " + m.staticCast<KivoTextMessageModel>()->text();
        });
        model.addChatMessage(makeMessage(2000, "live"));
        QCOMPARE(events, (QStringList{"removed 11", "arrived live"}));
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.headId(), qint64(12));
        QCOMPARE(texts(model).constLast(), QString("live"));

        // An older history message is dropped without a word.
        events.clear();
        model.addChatMessages(true, {makeMessage(5, "old", 1, 5000)});
        QVERIFY(events.isEmpty());
        QCOMPARE(model.rowCount(), 1000);
    }
};

QTEST_MAIN(TestKivoChatHistoryListModel)
#include "tst_kivochathistorylistmodel.moc"
