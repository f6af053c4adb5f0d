/*
 * Serves scripted answers to HTTP requests on a loopback port. Each connection collects bytes in
 * its own buffer until the request header is complete, then takes the next answer from the shared
 * queue and counts the request. File and error answers end the connection once they are sent.
 */
#include "tests/upgrader/kivoupgradehttpserver.h"

#include <QTcpSocket>

KivoUpgradeHttpServer::KivoUpgradeHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &KivoUpgradeHttpServer::onConnection);
}

bool KivoUpgradeHttpServer::start()
{
    // Port 0 lets the system choose a free port, so url() gives a usable address after this call
    // has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl KivoUpgradeHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path));
}

void KivoUpgradeHttpServer::setFile(const QByteArray &content)
{
    m_file = content;
}

void KivoUpgradeHttpServer::script(const QList<Answer> &answers)
{
    for (Answer answer : answers)
        m_answers.enqueue(answer);
}

int KivoUpgradeHttpServer::requestCount() const
{
    return m_requests;
}

void KivoUpgradeHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            // A header may arrive in several pieces; the blank line marks its end.
            if (!request->contains("\r\n\r\n") || request->isNull())
                return;
            request->clear();
            const Answer answer = m_answers.isEmpty() ? Answer::File : m_answers.dequeue();
            // Counted before the answer is chosen, so a request met with silence counts too.
            emit requestReceived(++m_requests);
            if (answer == Answer::Silence)
                return;
            const QByteArray body = answer == Answer::File ? m_file : QByteArray("failed");
            const QByteArray status = answer == Answer::File ? "200 OK" : "500 Internal Server Error";
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes after the pending bytes are written, so the body is not cut off.
            socket->disconnectFromHost();
        });
    }
}
