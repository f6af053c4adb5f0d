#pragma once
// The server's media rooms' link to the fuzz targets' stand-in Janus inside the process (a line
// of KivoFuzzJanus): the rooms read and write the same messages as over Janus's WebSocket, each
// handed over on the event loop, without a socket's round trips. The line opens on the loop
// after open(); the stand-in dropping its connections closes it as a remote close would.

#include "server/rilojanuslink.h"

class KivoFuzzJanus;

class KivoFuzzJanusLink : public RiloJanusLink
{
    Q_OBJECT
public:
    explicit KivoFuzzJanusLink(KivoFuzzJanus *janus, QObject *parent = nullptr);
    ~KivoFuzzJanusLink() override;

    void open(const QNetworkRequest &request) override;
    bool isClosed() const override;
    void sendText(const QString &text) override;
    void abort() override;
    QString errorString() const override;

private:
    enum class State
    {
        Closed,
        Opening,
        Open,
    };
    KivoFuzzJanus *m_janus;
    State m_state = State::Closed;
    quint64 m_line = 0;
    quint64 m_opening = 0; // which open() is under way
    QString m_error;
};
