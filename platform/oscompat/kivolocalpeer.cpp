#include "platform/oscompat/kivolocalpeer.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kModule = "AppEntry";
const QByteArray kAck = QByteArrayLiteral("ack");
constexpr int kConnectAttempts = 2;
constexpr int kConnectRetryPauseMs = 250;
// Longest message a holder accepts; the instance message is a few dozen bytes.
constexpr quint32 kMaxMessageBytes = 1 << 20;
// Leaves room below the 108 bytes of a socket address.
constexpr int kMaxSocketPathLength = 100;
const char *const kBufferProperty = "kivoPeerBuffer";

QString peerFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return kivoUserDataFolder();
}
} // namespace

KivoLocalPeer::KivoLocalPeer(QObject *parent, const QString &appId)
    : QObject(parent)
    , m_appId(appId)
{
    const QByteArray seed = appId.toUtf8() + '|' + QByteArray::number(static_cast<qulonglong>(::getuid()));
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
    const QString folder = peerFolder();
    m_lockFilePath = folder + QLatin1Char('/') + hash + QStringLiteral(".lock");
    m_socketName = folder + QLatin1Char('/') + hash + QStringLiteral(".sock");
    // A folder too deep for a socket address: a plain name (Qt puts it in the temporary folder).
    if (m_socketName.toLocal8Bit().size() > kMaxSocketPathLength)
        m_socketName = QStringLiteral("rilo-") + hash;
}

KivoLocalPeer::~KivoLocalPeer()
{
    if (m_server)
        m_server->close();
    // The file stays: removing it could let a process that opened it just before hold a lock
    // on a file nobody else sees any more.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool KivoLocalPeer::isClient()
{
    if (m_holder)
        return false;
    // Only a live process holds the lock: a file left by a crashed one is simply locked again.
    const QByteArray path = QFile::encodeName(m_lockFilePath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // No lock file can be made at all: run alone rather than not at all.
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] lock file %s not usable, error:%d", path.constData(), errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return true;
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] lock file %s not usable, error:%d", path.constData(), error);
        return false;
    }
    // Nothing is written to the file: writing (or truncating) it would wait for the disk, and
    // the lock itself tells who holds it (/proc/locks).
    m_lockFd = fd;
    m_holder = true;

    m_server = new QLocalServer(this);
    // We hold the lock, so a socket left under this name belongs to a process that is gone.
    QLocalServer::removeServer(m_socketName);
    // The socket is the user's alone from the moment it exists: made under a user-only file
    // mask rather than in a temporary folder that is then removed, which waits for the disk.
    // (The mask is the process's: a file another thread made in that instant would be
    // user-only too.)
    const mode_t mask = ::umask(077);
    const bool listening = m_server->listen(m_socketName);
    ::umask(mask);
    if (!listening) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] listen failed: %s",
                      m_server->errorString().toUtf8().constData());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &KivoLocalPeer::onNewConnection);
    return false;
}

bool KivoLocalPeer::sendMessage(const QString &message, int timeout)
{
    if (m_holder)
        return false;

    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(m_socketName);
        connected = socket.waitForConnected(timeout / 2);
        if (connected || attempt + 1 == kConnectAttempts)
            break;
        QThread::msleep(kConnectRetryPauseMs);
    }
    if (!connected)
        return false;

    socket.write(frame(message));
    if (!socket.waitForBytesWritten(timeout))
        return false;

    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (answer.size() < kAck.size()) {
        const qint64 left = timeout - clock.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            break;
        answer += socket.read(kAck.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == kAck;
}

QString KivoLocalPeer::applicationId() const
{
    return m_appId;
}

QString KivoLocalPeer::lockFilePath() const
{
    return m_lockFilePath;
}

QString KivoLocalPeer::socketName() const
{
    return m_socketName;
}

void KivoLocalPeer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

QByteArray KivoLocalPeer::frame(const QString &message)
{
    const QByteArray text = message.toUtf8();
    QByteArray result(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), result.data());
    result.append(text);
    return result;
}

KivoLocalPeer::FrameState KivoLocalPeer::readFrame(const QByteArray &buffer, QString *message)
{
    if (buffer.size() < 4)
        return FrameState::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMaxMessageBytes)
        return FrameState::Invalid;
    if (static_cast<quint32>(buffer.size()) - 4 < length)
        return FrameState::Incomplete;
    *message = QString::fromUtf8(buffer.mid(4, static_cast<int>(length)));
    return FrameState::Complete;
}

void KivoLocalPeer::readFrom(QLocalSocket *socket)
{
    const QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    QString message;
    const FrameState state = readFrame(buffer, &message);
    if (state == FrameState::Invalid) {
        socket->abort();
        return;
    }
    if (state == FrameState::Incomplete) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    socket->setProperty(kBufferProperty, QByteArray());
    socket->disconnect(this);
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(message);
}
