/*
 * Speaks the client side of a WebSocket connection by hand: an HTTP upgrade, then masked frames
 * out and plain frames in. connectTo runs the steps in order (TCP, upgrade, hello), and what
 * arrives goes through onReadyRead, which cuts frames out of m_buffer and files text messages in
 * `received`. The waiting methods do not read the socket themselves: they run the event loop and
 * search `received` until something matches, `closed` is set or time runs out. Requests and
 * replies are paired by the id taken from nextId.
 */
#include "tests/support/kivotestrawwireclient.h"

#include "platform/kivoappdc/kivoappdcwire.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// One frame as a client sends it: final, masked with a random key.
QByteArray clientFrame(int opcode, const QByteArray &payload)
{
    QByteArray frame;
    // 0x80 is the final-frame bit: a text frame (opcode 1) starts with 0x81.
    frame.append(char(0x80 | opcode));
    const qint64 size = payload.size();
    // The length takes the shortest of three forms, with the mask bit (0x80) set in its first
    // byte. 300 bytes give 0xFE, 0x01, 0x2C: the marker 126 with the mask bit, then 300 as two
    // bytes, high byte first.
    if (size < 126) {
        frame.append(char(0x80 | size));
    } else if (size < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char((size >> 8) & 0xff));
        frame.append(char(size & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((size >> shift) & 0xff));
    }
    const quint32 key = QRandomGenerator::global()->generate();
    const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
    frame.append(mask, 4);
    // The mask index starts at 0 with the payload, not with the frame, so the receiver can undo it
    // with the four bytes just sent.
    for (qint64 i = 0; i < size; ++i)
        frame.append(char(payload.at(int(i)) ^ mask[i % 4]));
    return frame;
}

} // namespace

KivoTestRawWireClient::KivoTestRawWireClient()
{
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { onReadyRead(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
}

bool KivoTestRawWireClient::connectBare(quint16 port, const QHostAddress &from, int timeoutMs)
{
    // Binding before connecting fixes the source address the server sees; port 0 lets the system
    // choose the port.
    if (!socket.bind(from, 0))
        return false;
    socket.connectToHost(host, port);
    return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }, timeoutMs)
           && socket.state() == QAbstractSocket::ConnectedState;
}

bool KivoTestRawWireClient::connectTo(quint16 port, const QHostAddress &from, int timeoutMs, const QString &session)
{
    // Each of the three waits below gets the whole timeoutMs, so a slow success can take longer
    // than one timeoutMs.
    if (!connectBare(port, from, timeoutMs))
        return false;
    const QByteArray key = QByteArray::number(QRandomGenerator::global()->generate64()).toBase64();
    socket.write(QByteArrayLiteral("GET / HTTP/1.1\r\nHost: ") + host.toString().toLatin1() + ':' + QByteArray::number(port)
                 + QByteArrayLiteral("\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ") + key
                 + QByteArrayLiteral("\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    if (!QTest::qWaitFor([this] { return m_upgraded || closed; }, timeoutMs) || !m_upgraded)
        return false;
    sendText(KivoAppDCWire::hello(KivoAppDCWire::version(), session));
    return !waitFor([](const QJsonObject &o) { return o.contains(QStringLiteral("hello")); }, timeoutMs).isEmpty();
}

void KivoTestRawWireClient::onReadyRead()
{
    // TCP keeps no frame boundaries: a read may bring half a frame or several, so bytes gather
    // here and whatever is incomplete waits for the next call.
    m_buffer += socket.readAll();
    if (!m_upgraded) {
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        if (!m_buffer.startsWith("HTTP/1.1 101")) {
            socket.abort();
            closed = true;
            return;
        }
        m_upgraded = true;
        // Only the HTTP header goes; frames that came in the same read stay and are parsed below.
        m_buffer.remove(0, end + 4);
    }
    // Frames of the server: never masked, never fragmented by this server.
    while (m_buffer.size() >= 2) {
        const int opcode = quint8(m_buffer.at(0)) & 0x0f;
        qint64 size = quint8(m_buffer.at(1)) & 0x7f;
        int header = 2;
        if (size == 126) {
            if (m_buffer.size() < 4)
                return;
            // The bytes 0x01 0x2C give 1 * 256 + 44 = 300, and the payload then starts at byte 4.
            size = (qint64(quint8(m_buffer.at(2))) << 8) | quint8(m_buffer.at(3));
            header = 4;
        } else if (size == 127) {
            if (m_buffer.size() < 10)
                return;
            size = 0;
            for (int i = 2; i < 10; ++i)
                size = (size << 8) | quint8(m_buffer.at(i));
            header = 10;
        }
        if (m_buffer.size() < header + size)
            return;
        const QByteArray payload = m_buffer.mid(header, int(size));
        m_buffer.remove(0, header + int(size));
        if (opcode == 0x1) {
            const QJsonObject message = QJsonDocument::fromJson(payload).object();
            // Until the server's hello has come, messages are kept even with keepReceived off,
            // because connectTo looks for the hello in `received`.
            if (keepReceived || !m_greeted)
                received.append(message);
            if (message.contains(QStringLiteral("hello")))
                m_greeted = true;
            if (onMessage)
                onMessage(message);
        } else if (opcode == 0x8) {
            // The code is two bytes, high byte first: 0x03 0xE8 is 1000. 1005 is the protocol's
            // value for a close frame without a code.
            closeCode = payload.size() >= 2 ? (quint8(payload.at(0)) << 8) | quint8(payload.at(1)) : 1005;
            socket.write(clientFrame(0x8, payload.left(2)));
            // Qt sends what is still to be written before it closes, so the answering close frame
            // gets out.
            socket.disconnectFromHost();
        } else if (opcode == 0x9) {
            socket.write(clientFrame(0xA, payload));
        }
    }
}

void KivoTestRawWireClient::sendText(const QByteArray &payload)
{
    socket.write(clientFrame(0x1, payload));
}

qint64 KivoTestRawWireClient::send(const QString &function, const QVariantList &args)
{
    const qint64 id = nextId++;
    sendText(KivoAppDCWire::request(id, function, args));
    return id;
}

QJsonObject KivoTestRawWireClient::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs)
{
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
            // Searches from the oldest message and removes none, so a message that came before the
            // call matches too. The search precedes the look at `closed`, so a reply followed by a
            // close is still found.
            for (const QJsonObject &o : qAsConst(received)) {
                if (match(o)) {
                    found = o;
                    return true;
                }
            }
            return closed;
        },
        timeoutMs);
    return found;
}

QJsonObject KivoTestRawWireClient::replyTo(qint64 id, int timeoutMs)
{
    // A push is never taken for a reply, whatever id it carries. A missing id reads as 0, which is
    // not used while nextId counts up from 1. Replies are found only while keepReceived is on.
    return waitFor([id](const QJsonObject &o) { return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == id; },
                   timeoutMs);
}

QJsonObject KivoTestRawWireClient::call(const QString &function, const QVariantList &args, int timeoutMs)
{
    return replyTo(send(function, args), timeoutMs);
}

int KivoTestRawWireClient::code(const QString &function, const QVariantList &args, int timeoutMs)
{
    // A reply whose "error" is missing or not a number gives -1000 as well.
    return call(function, args, timeoutMs).value(QStringLiteral("error")).toInt(-1000);
}
