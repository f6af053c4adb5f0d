/*
 * Keeps what the controller's slots share during a recording: flags, the output path, the worker
 * objects with their threads, and two connections that are renewed for each recording.
 */
#pragma once
// State of the recording controller.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class KivoCheckAppThread;
class KivoRecordProcess;
class KivoRecordServer;
class QThread;
class QTimer;
class QWidget;

class KivoRecordControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoRecordControllerPrivate(QObject *parent = nullptr);
    ~KivoRecordControllerPrivate() override;

    // Read by the capture callback on the media engine's thread.
    std::atomic<int> state{0};
    // False from an accepted start until its finish is dealt with.
    bool ready = true;
    QPointer<QWidget> window;
    QString savePath;
    bool staleEnded = false;
    // Set once a finish code has gone out, so a clean exit adds no 0.
    bool finishReported = false;
    KivoRecordServer *server = nullptr;
    QThread *serverThread = nullptr;
    KivoRecordProcess *process = nullptr;
    QThread *processThread = nullptr;
    KivoCheckAppThread *checkThread = nullptr;
    QTimer *diskTimer = nullptr;
    QMetaObject::Connection suspendConnection;
    QMetaObject::Connection sharingConnection;
};
