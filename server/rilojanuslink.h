#pragma once
// The connection the media rooms (RiloJanusRooms) hold to Janus: Janus's WebSocket API
// (subprotocol "janus-protocol"), one text message a request, answer or event. This class is
// that WebSocket, as the program uses it; a subclass may carry the same messages another way
// (the fuzz targets reach their stand-in Janus inside the process, without a socket), the rooms
// reading and writing them alike.
//
// open() starts connecting (connected() once it is open, failed() when it cannot be made);
// textReceived() brings every message; disconnected() tells that an open connection closed;
// abort() drops it at once. Signals come on the thread the link lives on.

#include <QObject>
#include <QString>

class QNetworkRequest;
class QWebSocket;

class RiloJanusLink : public QObject
{
    Q_OBJECT
public:
    explicit RiloJanusLink(QObject *parent = nullptr);
    ~RiloJanusLink() override;

    virtual void open(const QNetworkRequest &request);
    // Neither open nor being opened.
    virtual bool isClosed() const;
    virtual void sendText(const QString &text);
    virtual void abort();
    // Why the connection failed or closed; empty when it closed normally.
    virtual QString errorString() const;

signals:
    void connected();
    void disconnected();
    void failed();
    void textReceived(const QString &text);

private:
    QWebSocket *m_socket = nullptr;
};
