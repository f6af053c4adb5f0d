#pragma once
// The client's end of the recorder's local socket. It lives in a thread of its own: the
// recording controller reaches it only through queued signals.
//
// Every frame in either direction is a 4-byte signed big-endian payload length and the payload.
// The server is a user-only local socket under a name the recorder learns from its command line;
// it accepts one connection: the first one whose peer is this user's recorder process (the
// process id given with setPeerProcessId). Every other connection is closed at once.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

class KivoRecordServer : public QObject
{
    Q_OBJECT

public:
    // baseName: the application's build name; the server's name is made from it once.
    explicit KivoRecordServer(const QString &baseName, QObject *parent = nullptr);
    ~KivoRecordServer() override;

    // The name the server listens under: "<base>_<seconds since 1970>_<8 random hex digits>".
    // Any thread; made on first use (the first init or the first call) and kept.
    QString name() const;

public slots:
    bool init();
    bool uninit();
    void sendData(QByteArray msg);
    // The recorder's process id; a connection is taken only from that process.
    void setPeerProcessId(qint64 pid);

private slots:
    void onConnect();
    void readData();

signals:
    void socketData(QByteArray msg);
    void connecteClient();
    void disconnectCilent();

private:
    // 1 this user's recorder, 0 not known yet (no process id), -1 someone else.
    int peerState(QLocalSocket *socket) const;
    void adopt(QLocalSocket *socket);
    void reject(QLocalSocket *socket, const char *why);

    QString m_baseName;
    mutable QMutex m_nameMutex;
    mutable QString m_name;
    QLocalServer *m_server = nullptr;
    QPointer<QLocalSocket> m_clientConnection;
    QList<QPointer<QLocalSocket>> m_waiting;
    QByteArray m_buffer;
    bool m_connected = false;
    qint64 m_peerPid = 0;
};
