// The single-instance peer: one holder per key and user, messages from a later peer reach the
// holder's signal, the lock and the socket are private to the user, and a lock left by a peer
// that is gone is taken over.

#include "platform/oscompat/kivolocalpeer.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <sys/stat.h>

namespace {
// A later process's peer: sendMessage blocks, so it runs beside the holder's event loop.
QFuture<bool> sendFromOtherPeer(const QString &key, const QString &message, int timeout)
{
    return QtConcurrent::run([key, message, timeout]() {
        KivoLocalPeer other(nullptr, key);
        if (!other.isClient())
            return false;
        return other.sendMessage(message, timeout);
    });
}

bool waitFor(const QFuture<bool> &future)
{
    QFutureWatcher<bool> watcher;
    QSignalSpy done(&watcher, &QFutureWatcher<bool>::finished);
    watcher.setFuture(future);
    if (!future.isFinished())
        done.wait(15000);
    return future.isFinished() && future.result();
}
} // namespace

class TestKivoLocalPeer : public QObject
{
    Q_OBJECT
private slots:
    void holderReceivesMessages();
    void namesArePrivate();
    void keysAreSeparate();
    void lockOfGonePeerIsTakenOver();
    void noHolderMeansNoAnswer();
    void framing_data();
    void framing();
};

void TestKivoLocalPeer::holderReceivesMessages()
{
    const QString key = QStringLiteral("{peer-test-messages}");
    KivoLocalPeer holder(nullptr, key);
    QVERIFY(!holder.isClient());
    // Asking again does not make the holder its own client.
    QVERIFY(!holder.isClient());
    QVERIFY(!holder.sendMessage(QStringLiteral("to myself"), 500));

    QSignalSpy spy(&holder, &KivoLocalPeer::messageReceived);
    QVERIFY(waitFor(sendFromOtherPeer(key, QStringLiteral("message from other instance."), 5000)));
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("message from other instance."));

    // Text beyond Latin-1 and a second connection after the first.
    const QString text = QStringLiteral("rilo://quickjoin?rn=123 \u4f1a\u8bae");
    QVERIFY(waitFor(sendFromOtherPeer(key, text, 5000)));
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), text);
}

void TestKivoLocalPeer::namesArePrivate()
{
    KivoLocalPeer holder(nullptr, QStringLiteral("{peer-test-names}"));
    QVERIFY(!holder.isClient());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(QFileInfo(holder.lockFilePath()).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    QVERIFY(QFileInfo::exists(holder.lockFilePath()));
    QVERIFY(holder.lockFilePath().endsWith(".lock"));
    // The key does not appear in the names; only its hash does.
    QVERIFY(!holder.socketName().contains("peer-test-names"));

    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(holder.socketName()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 077, 0u);
}

void TestKivoLocalPeer::keysAreSeparate()
{
    KivoLocalPeer first(nullptr, QStringLiteral("{peer-test-a}"));
    KivoLocalPeer second(nullptr, QStringLiteral("{peer-test-b}"));
    QVERIFY(!first.isClient());
    QVERIFY(!second.isClient());
    QVERIFY(first.socketName() != second.socketName());

    KivoLocalPeer later(nullptr, QStringLiteral("{peer-test-a}"));
    QVERIFY(later.isClient());
}

void TestKivoLocalPeer::lockOfGonePeerIsTakenOver()
{
    const QString key = QStringLiteral("{peer-test-takeover}");
    QString lockFile;
    {
        KivoLocalPeer gone(nullptr, key);
        QVERIFY(!gone.isClient());
        lockFile = gone.lockFilePath();
    }
    // The lock file stays, here with what a crashed holder of another program left in it: the
    // lock is the system's, not the file's.
    QFile left(lockFile);
    QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    left.write("1\nsomething else\n");
    left.close();
    // The holder's socket file may be left behind by a crash; the next holder replaces it.
    KivoLocalPeer next(nullptr, key);
    QVERIFY(!next.isClient());
    QSignalSpy spy(&next, &KivoLocalPeer::messageReceived);
    QVERIFY(waitFor(sendFromOtherPeer(key, QStringLiteral("hello"), 5000)));
    QTRY_COMPARE(spy.size(), 1);
}

void TestKivoLocalPeer::noHolderMeansNoAnswer()
{
    // A peer that never asked to hold the instance has no one to talk to.
    KivoLocalPeer lonely(nullptr, QStringLiteral("{peer-test-lonely}"));
    QVERIFY(!lonely.sendMessage(QStringLiteral("anyone?"), 400));
}

void TestKivoLocalPeer::framing_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    const int incomplete = int(KivoLocalPeer::FrameState::Incomplete);
    const int complete = int(KivoLocalPeer::FrameState::Complete);
    QTest::newRow("empty") << QByteArray() << incomplete << QString();
    QTest::newRow("part of the length") << QByteArray("\0\0", 2) << incomplete << QString();
    QTest::newRow("empty message") << QByteArray(4, '\0') << complete << QString();
    QTest::newRow("part of the text") << QByteArray("\0\0\0\5abc", 7) << incomplete << QString();
    QTest::newRow("whole") << KivoLocalPeer::frame(QString::fromUtf8("héllo")) << complete << QString::fromUtf8("héllo");
    QTest::newRow("bytes after the frame") << QByteArray("\0\0\0\2hiXYZ", 9) << complete << QStringLiteral("hi");
    QTest::newRow("length above 1 MiB") << QByteArray("\0\x10\0\1", 4) << int(KivoLocalPeer::FrameState::Invalid) << QString();
    QTest::newRow("largest length") << QByteArray("\xff\xff\xff\xff", 4) << int(KivoLocalPeer::FrameState::Invalid) << QString();
}

void TestKivoLocalPeer::framing()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, state);
    QFETCH(QString, message);
    QString read;
    QCOMPARE(int(KivoLocalPeer::readFrame(buffer, &read)), state);
    QCOMPARE(read, message);
}

QTEST_GUILESS_MAIN(TestKivoLocalPeer)
#include "tst_kivolocalpeer.moc"
