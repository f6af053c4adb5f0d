#pragma once
// The road a member's media signalling takes to the media server: requests of Janus's API as
// the client words them go out through send() (the remote room carries them over the member's
// own rilo-server connection, which relays them to Janus as this member's), and what Janus
// answers or tells the member's session comes back as received(). The client never reaches
// Janus's API itself; only the media (ICE, DTLS-SRTP) flows between it and Janus.
//
// The sender is a function given at construction (none: nothing is sent); deliver() is called
// with every message that comes back. Both on the GUI thread.

#include <QJsonObject>
#include <QObject>

#include <functional>

class KivoMediaRelay : public QObject
{
    Q_OBJECT
public:
    using Sender = std::function<void(const QJsonObject &message)>;

    explicit KivoMediaRelay(Sender sender, QObject *parent = nullptr);

    void send(const QJsonObject &message);
    void deliver(const QJsonObject &message);

signals:
    void received(const QJsonObject &message);

private:
    Sender m_sender;
};
