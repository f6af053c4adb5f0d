#pragma once
// Single-instance peer: one process per user and key holds a lock file and listens on a
// user-only local socket; every later process finds the lock taken and can send the holder
// a text message.
//
// Lock file: "<hash>.lock" in $XDG_RUNTIME_DIR (per-user data folder when unset), held with
// flock() for as long as the holder's process lives (the system drops the lock of a process
// that ends, however it ends), so nothing is synced to disk to take it; the file stays. Local
// socket: "<hash>.sock" in the same folder, created user-only (file mask 077). The
// hash is taken over the key and the user id. A message is a 32-bit big-endian length and the
// UTF-8 text; the holder answers "ack" once it has read the whole message.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

class KivoLocalPeer : public QObject
{
    Q_OBJECT

public:
    KivoLocalPeer(QObject *parent, const QString &appId);
    ~KivoLocalPeer() override;

    // True when another process holds the instance. Otherwise this peer takes the lock (once)
    // and listens for messages; later calls answer false again.
    bool isClient();
    // Sends the text to the holder: connecting is tried twice (timeout/2 each, 250 ms apart),
    // then writing and the holder's answer are each waited for up to timeout ms. False when
    // this process holds the instance itself or the holder did not answer.
    bool sendMessage(const QString &message, int timeout);

    // The message framing: a 32-bit big-endian length, then the UTF-8 text.
    enum class FrameState { Incomplete, Complete, Invalid };
    static QByteArray frame(const QString &message);
    // Reads the frame at the start of buffer: Incomplete until all of it has arrived, Invalid
    // for a length above the limit of 1 MiB (the connection is dropped then).
    static FrameState readFrame(const QByteArray &buffer, QString *message);

    QString applicationId() const;
    QString lockFilePath() const;
    QString socketName() const;

signals:
    void messageReceived(const QString &message);

private slots:
    void onNewConnection();

private:
    void readFrom(QLocalSocket *socket);

    QString m_appId;
    QString m_lockFilePath;
    QString m_socketName;
    int m_lockFd = -1;
    bool m_holder = false;
    QLocalServer *m_server = nullptr;
};
