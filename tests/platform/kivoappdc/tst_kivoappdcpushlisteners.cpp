// The push listeners of the remote face with a context: replies that come on another thread
// while the context goes away on its own reach neither it nor the memory it leaves. Without a
// connection a room intent is answered at once, on the thread that sent it, which gives a
// stream of replies from a thread of the test's own.

#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

class TestKivoAppDCPushListeners : public QObject
{
    Q_OBJECT

private slots:
    void aContextGoingWhileRepliesComeIsNeverReached();
};

void TestKivoAppDCPushListeners::aContextGoingWhileRepliesComeIsNeverReached()
{
    const QString kind = QLatin1String(KivoAppDCRemote::kRoomPushes);
    // As the remote room goes at quit while the replies to its last intents come: this thread
    // makes and destroys the listener's contexts, another one's intents bring replies. The
    // contexts live in places whose memory is spoilt once they are gone, so a reply posted to
    // one already freed crashes.
    struct alignas(QObject) Place
    {
        unsigned char bytes[sizeof(QObject)];
    };
    std::vector<Place> places(64);
    for (Place &place : places)
        std::memset(place.bytes, 0xa5, sizeof place.bytes);
    std::atomic<int> heard{0};
    std::atomic<bool> stop{false};
    std::atomic<int> replies{0};
    std::thread sender([&] {
        while (!stop) {
            KivoAppDCRemote::sendRoom(QStringLiteral("room_chat"), {{"text", "hello"}});
            ++replies;
        }
    });
    for (int made = 0; made < 200000 || replies < 20000; ++made) {
        Place &place = places[made % places.size()];
        auto *context = new (place.bytes) QObject;
        KivoAppDCRemote::setPushListener(kind, [&heard](const QJsonObject &) { ++heard; }, context);
        context->~QObject();
        std::memset(place.bytes, 0xa5, sizeof place.bytes);
    }
    stop = true;
    sender.join();
    // What was posted to a context went with it.
    QCoreApplication::processEvents();
    QCOMPARE(heard.load(), 0);

    // A living context hears its reply, the network error, on its own thread.
    QObject living;
    QJsonObject reply;
    KivoAppDCRemote::setPushListener(kind, [&reply](const QJsonObject &m) { reply = m; }, &living);
    const qint64 id = KivoAppDCRemote::sendRoom(QStringLiteral("room_chat"), {{"text", "hello"}});
    QTRY_VERIFY(!reply.isEmpty());
    QCOMPARE(reply.value(QStringLiteral("id")).toDouble(), double(id));
    QCOMPARE(reply.value(QStringLiteral("error")).toInt(), KivoAppDCRemote::kNetworkError);
    KivoAppDCRemote::setPushListener(kind, {});
    // Without a connection there is nothing to hand a frame to.
    QVERIFY(!KivoAppDCTesting::receiveRemoteFrame("{\"push\":\"room\"}"));
}

QTEST_GUILESS_MAIN(TestKivoAppDCPushListeners)
#include "tst_kivoappdcpushlisteners.moc"
