// The client's end of the recorder's socket, in its own thread as the controller runs it:
// framing in both directions, frames that arrive in pieces or together, negative sizes, and
// which connections it takes.

#include "roomwindow/kivorecordserver.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>
#include <QtTest>

namespace {
constexpr int kWaitMs = 30000;

QByteArray sized(qint32 size)
{
    QByteArray out(4, '\0');
    qToBigEndian<qint32>(size, out.data());
    return out;
}
} // namespace

class TestKivoRecordServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void takeFrames_data();
    void takeFrames();
    void framesBothWays();
    void onlyTheRecorderIsTaken();

private:
    void call(const char *method);

    KivoRecordServer *m_server = nullptr;
    QThread *m_thread = nullptr;
};

void TestKivoRecordServer::init()
{
    m_server = new KivoRecordServer(QStringLiteral("RiloTest"));
    m_thread = new QThread;
    m_server->moveToThread(m_thread);
    m_thread->start();
}

void TestKivoRecordServer::cleanup()
{
    call("uninit");
    // Deleted by its own thread as it ends (a deleteLater posted before quit() may never run).
    connect(m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->quit();
    QVERIFY(m_thread->wait(kWaitMs));
    delete m_thread;
}

void TestKivoRecordServer::call(const char *method)
{
    QVERIFY(QMetaObject::invokeMethod(m_server, method, Qt::BlockingQueuedConnection));
}

void TestKivoRecordServer::takeFrames_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<bool>("broken");
    QTest::newRow("size only") << sized(3) << QList<QByteArray>() << sized(3) << false;
    QTest::newRow("part of a payload") << sized(3) + "ab" << QList<QByteArray>() << sized(3) + "ab" << false;
    QTest::newRow("two together and a part")
        << sized(2) + "ab" + sized(0) + sized(1) << QList<QByteArray>({"ab", ""}) << sized(1) << false;
    QTest::newRow("negative size") << sized(1) + "x" + sized(-4) + "abcd" << QList<QByteArray>({"x"})
                                   << sized(-4) + "abcd" << true;
}

void TestKivoRecordServer::takeFrames()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QByteArray, rest);
    QFETCH(bool, broken);
    bool wasBroken = false;
    QCOMPARE(KivoRecorderLink::takeFrames(&input, &wasBroken), frames);
    QCOMPARE(input, rest);
    QCOMPARE(wasBroken, broken);
}

void TestKivoRecordServer::framesBothWays()
{
    QSignalSpy data(m_server, &KivoRecordServer::socketData);
    QSignalSpy connected(m_server, &KivoRecordServer::connecteClient);
    QSignalSpy disconnected(m_server, &KivoRecordServer::disconnectCilent);
    // Nothing is sent while nobody is connected.
    QMetaObject::invokeMethod(m_server, "sendData", Qt::BlockingQueuedConnection, Q_ARG(QByteArray, "lost"));
    call("init");
    QVERIFY(m_server->name().startsWith(QStringLiteral("RiloTest_")));
    QMetaObject::invokeMethod(m_server, "setPeerProcessId", Qt::BlockingQueuedConnection,
                              Q_ARG(qint64, QCoreApplication::applicationPid()));

    QLocalSocket recorder;
    recorder.connectToServer(m_server->name());
    QVERIFY(recorder.waitForConnected(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kWaitMs);

    // A frame in two pieces, then two frames at once.
    recorder.write(sized(8) + "abc");
    recorder.flush();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.bytesToWrite() == 0, kWaitMs);
    recorder.write("defgh" + sized(1) + "i" + sized(2) + "jk");
    recorder.flush();
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 3, kWaitMs);
    QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("abcdefgh"));
    QCOMPARE(data.at(1).at(0).toByteArray(), QByteArray("i"));
    QCOMPARE(data.at(2).at(0).toByteArray(), QByteArray("jk"));

    QMetaObject::invokeMethod(m_server, "sendData", Qt::QueuedConnection, Q_ARG(QByteArray, QByteArray(28, '\1')));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.bytesAvailable(), qint64(32), kWaitMs);
    QCOMPARE(recorder.readAll(), sized(28) + QByteArray(28, '\1'));

    // A negative size is never delivered; the connection is dropped.
    recorder.write(sized(-1) + "zz");
    recorder.flush();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, kWaitMs);
    QCOMPARE(data.count(), 3);
}

void TestKivoRecordServer::onlyTheRecorderIsTaken()
{
    QSignalSpy connected(m_server, &KivoRecordServer::connecteClient);
    QSignalSpy data(m_server, &KivoRecordServer::socketData);
    call("init");

    // Connections that come before the recorder's process id is known wait for it; with the id
    // of another process they are closed.
    QLocalSocket early;
    early.connectToServer(m_server->name());
    QVERIFY(early.waitForConnected(kWaitMs));
    QMetaObject::invokeMethod(m_server, "setPeerProcessId", Qt::BlockingQueuedConnection,
                              Q_ARG(qint64, QCoreApplication::applicationPid() + 100000));
    QTRY_COMPARE_WITH_TIMEOUT(early.state(), QLocalSocket::UnconnectedState, kWaitMs);

    QLocalSocket recorder;
    QMetaObject::invokeMethod(m_server, "setPeerProcessId", Qt::BlockingQueuedConnection,
                              Q_ARG(qint64, QCoreApplication::applicationPid()));
    recorder.connectToServer(m_server->name());
    QVERIFY(recorder.waitForConnected(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kWaitMs);

    // While one is held, a second one is closed at once and never read.
    QLocalSocket second;
    second.connectToServer(m_server->name());
    QVERIFY(second.waitForConnected(kWaitMs));
    second.write(sized(1) + "s");
    second.flush();
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QLocalSocket::UnconnectedState, kWaitMs);
    recorder.write(sized(1) + "r");
    recorder.flush();
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, kWaitMs);
    QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("r"));
    QCOMPARE(connected.count(), 1);

    // uninit closes the held connection; a new init listens again under the same name.
    const QString name = m_server->name();
    call("uninit");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.state(), QLocalSocket::UnconnectedState, kWaitMs);
    call("init");
    QCOMPARE(m_server->name(), name);
    QLocalSocket again;
    again.connectToServer(name);
    QVERIFY(again.waitForConnected(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, kWaitMs);
}

QTEST_MAIN(TestKivoRecordServer)
#include "services/kivorecorderlink.h"
#include "tst_kivorecordserver.moc"
