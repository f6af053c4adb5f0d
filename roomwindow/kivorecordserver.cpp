/*
 * Listens on a local socket and passes framed messages between the client and one accepted
 * recorder connection. onConnect() sorts incoming sockets by peerState(): it adopts them, parks
 * them in m_waiting until setPeerProcessId() supplies the process id, or rejects them. After
 * adoption readData() gathers bytes in m_buffer and emits one socketData per frame, while
 * sendData() frames what goes out. uninit() drops the connection and the listener but keeps the
 * name and the process id.
 */
#include "roomwindow/kivorecordserver.h"

#include "platform/oscompat/kivolog.h"
#include "services/kivorecorderlink.h"

#include <QDateTime>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
const char *const kModule = "RecordServer";
} // namespace

KivoRecordServer::KivoRecordServer(const QString &baseName, QObject *parent)
    : QObject(parent)
    , m_baseName(baseName)
{
}

KivoRecordServer::~KivoRecordServer() = default;

QString KivoRecordServer::name() const
{
    // The first callers may come from different threads; under the lock one of them makes the name
    // and the others get the same one.
    QMutexLocker lock(&m_nameMutex);
    // With base "app", time 1700000000 and random value 0x2a the name is
    // "app_1700000000_0000002a".
    if (m_name.isEmpty()) {
        // The time keeps the form the recorder knows; the random part keeps the name from being
        // guessed before the server listens.
        m_name = QStringLiteral("%1_%2_%3")
                     .arg(m_baseName)
                     .arg(QDateTime::currentSecsSinceEpoch())
                     .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    }
    return m_name;
}

bool KivoRecordServer::init()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &KivoRecordServer::onConnect);
    const QString serverName = name();
    // On Unix a socket file left behind by a crashed process would make listen() fail because the
    // address is in use.
    QLocalServer::removeServer(serverName);
    if (!m_server->listen(serverName)) {
        KIVO_LOG(kModule, "[%s][%s] Unable to start the server: %s", m_server->errorString().toUtf8().constData());
        m_server->close();
        return false;
    }
    return true;
}

void KivoRecordServer::setPeerProcessId(qint64 pid)
{
    m_peerPid = pid;
    // Copied and cleared first, so a slot that runs on a signal from adopt() finds no
    // half-processed list.
    const QList<QPointer<QLocalSocket>> waiting = m_waiting;
    m_waiting.clear();
    for (const QPointer<QLocalSocket> &socket : waiting) {
        if (!socket)
            continue;
        // The first match is adopted and the rest are rejected, further matches included. With
        // waiting peers 500 and 700 and a given id of 700, the first is refused and the second
        // adopted. An id of zero or less matches nobody, so then all are refused.
        if (!m_clientConnection && peerState(socket) == 1)
            adopt(socket);
        else
            reject(socket, "not the recorder");
    }
}

int KivoRecordServer::peerState(QLocalSocket *socket) const
{
    // These credentials are recorded by the kernel when the peer connects; the peer does not send
    // them itself.
    struct ucred cred = {};
    socklen_t length = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    // Checked before the process id, so another user's socket is refused at once and never parked
    // as "not known yet".
    if (cred.uid != getuid())
        return -1;
    if (m_peerPid <= 0)
        return 0;
    return cred.pid == m_peerPid ? 1 : -1;
}

void KivoRecordServer::onConnect()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Several connections can be pending when the signal arrives, so the queue is emptied here.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        const int state = m_clientConnection ? -1 : peerState(socket);
        if (state == 1)
            adopt(socket);
        else if (state == 0)
            m_waiting.append(socket);
        else
            reject(socket, m_clientConnection ? "a connection is held" : "not the recorder");
    }
}

void KivoRecordServer::reject(QLocalSocket *socket, const char *why)
{
    KIVO_LOG(kModule, "[%s][%s] connection refused: %s", why);
    socket->abort();
    socket->deleteLater();
}

void KivoRecordServer::adopt(QLocalSocket *socket)
{
    m_clientConnection = socket;
    // A partial frame left from an earlier connection would be read as the start of this one's
    // stream.
    m_buffer.clear();
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        KIVO_LOG(kModule, "[%s][%s] disconnected happen");
        // Compared because the disconnect may belong to a socket that is no longer the current
        // one; the state of a newer connection then stays as it is.
        if (m_clientConnection == socket) {
            m_connected = false;
            m_clientConnection = nullptr;
        }
        socket->deleteLater();
        emit disconnectCilent();
    });
    // Read after the notification has returned.
    connect(socket, &QLocalSocket::readyRead, this, &KivoRecordServer::readData, Qt::QueuedConnection);
    m_connected = true;
    emit connecteClient();
    // Bytes that came in while the socket was parked raised readyRead before it was connected
    // above. Without this call they would lie unread until more data arrived.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &KivoRecordServer::readData, Qt::QueuedConnection);
}

void KivoRecordServer::readData()
{
    // Both ways in are queued, so the connection may have ended between the notification and this
    // call.
    if (!m_connected || !m_clientConnection || !m_clientConnection->isValid())
        return;
    // Appended rather than replaced, because a read can end in the middle of a frame. A 4-byte
    // payload takes 8 bytes on the wire: 00 00 00 04, then the payload.
    m_buffer.append(m_clientConnection->readAll());
    bool broken = false;
    const QList<QByteArray> frames = KivoRecorderLink::takeFrames(&m_buffer, &broken);
    for (const QByteArray &payload : frames) {
        KIVO_LOG(kModule, "[%s][%s] read block size: %d ", int(payload.size()));
        emit socketData(payload);
    }
    if (broken) {
        // A negative length: nothing after it can be framed any more.
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] bad block size, the rest is dropped");
        // Frames taken ahead of the bad length have been emitted already. Aborting a connected
        // socket emits disconnected, and the handler set in adopt() then resets the connection
        // state.
        m_buffer.clear();
        m_clientConnection->abort();
    }
}

void KivoRecordServer::sendData(QByteArray msg)
{
    if (!m_connected)
        return;
    if (!m_clientConnection || !m_clientConnection->isValid()) {
        KIVO_LOG(kModule, "[%s][%s] m_clientConnection is null or not valid");
        return;
    }
    if (m_clientConnection->state() != QLocalSocket::ConnectedState) {
        KIVO_LOG(kModule, "[%s][%s] uncoonnetc m_clientConnection state: %d ", int(m_clientConnection->state()));
        return;
    }
    const QByteArray block = KivoRecorderLink::frame(msg);
    if (!block.isEmpty())
        m_clientConnection->write(block);
    m_clientConnection->flush();
}

bool KivoRecordServer::uninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    for (const QPointer<QLocalSocket> &socket : qAsConst(m_waiting)) {
        if (socket)
            socket->deleteLater();
    }
    m_waiting.clear();
    if (m_clientConnection) {
        if (m_connected)
            m_clientConnection->disconnectFromServer();
        // With the pointer cleared, a disconnect reported later no longer matches in adopt()'s
        // handler, which then just deletes the socket and emits disconnectCilent.
        m_clientConnection = nullptr;
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_connected = false;
    return true;
}
