#pragma once
// One run of the recorder: reads its command line, connects to the client's local socket,
// records until the client sends "stop" (or its standard input closes), then finishes the file.
//
// Command line: -savepath=<file> -mode=<0 screen, 1 window> -wndhandle=<window id>
// -resolution=0 -ipc=<local server name> -screenindex=<screen>. Standard input: one compact JSON
// command a line, {"data": text, "type": number}: 0 stop, 4 recorded target {"mode","wndhandle"},
// 5 user data. On "stop" it takes the audio frames until the client closes the socket (a few
// seconds at most), then finishes the file. Socket frames (4-byte big-endian length, payload of big-endian 32-bit integers):
// from the client 1 audio (sequence, rate, channels, bits, time, length, PCM); to the client
// 2 state (1 recording, 0 not) and 3 error (code). A frame size below 0 or above 1 MiB closes
// the link (nothing after it can be framed).
//
// Error codes the recorder reports, as soon as the step fails: 2 the file cannot be created,
// 3 no encoder (or encoding failed), 7 writing the file failed (a full disk). After an error the
// recorder records no more, keeps what the file holds, waits for "stop" and exits with 0.
// Exit codes: 0 done, 2 bad command line, 3 the client's socket cannot be reached, 4 the file
// could not be completed.

#include "tools/record/kivorecordencoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

class KivoRecordSession : public QObject
{
    Q_OBJECT

public:
    enum ErrorCode { FileError = 2, EncoderError = 3, WriteError = 7 };
    enum ExitCode { ExitDone = 0, ExitBadArguments = 2, ExitNoClient = 3, ExitUnfinished = 4 };

    explicit KivoRecordSession(QObject *parent = nullptr);
    ~KivoRecordSession() override;

    // Reads the arguments (without the program name); false when one is missing or bad.
    bool parseArguments(const QStringList &args);
    // Connects to the client and starts recording; ends the program's loop when done.
    void start();

private:
    void onSocketData();
    void onStandardInput();
    void onCommand(const QByteArray &line);
    void onTick();
    void handleFrame(const QByteArray &payload);
    void sendFrame(const QList<qint32> &values);
    void reportError(int code, const QString &text);
    void stopRequested();
    void finish(int exitCode);
    QImage grab() const;
    QSize initialSize() const;

    QString m_savePath;
    int m_mode = 0;
    quint64 m_window = 0;
    int m_screenIndex = 0;
    QString m_ipc;

    QLocalSocket *m_socket = nullptr;
    QSocketNotifier *m_input = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_socketBuffer;
    QByteArray m_inputBuffer;
    KivoRecordEncoder m_encoder;
    QElapsedTimer m_clock;
    QImage m_lastPicture;
    bool m_recording = false;
    bool m_finished = false;
    bool m_stopping = false;
    bool m_userData = false;
    qint32 m_lastSequence = -1;
};
