#pragma once
// Room controller of local recording (controller name "record"). It drives the external recorder
// program: ends a left-over recorder, starts the local server and the recorder with its command
// line, forwards the captured audio, sends the user data and changes of the recorded window,
// watches the record folder's free space, keeps the primary window's minimise button in step,
// and turns every way a recording can end into one finish code (recordFinish):
//   0 normal end (with the file), 100 disk space, 1000 + N recorder exit code N, 9999 crash,
//   -1 system suspend, 10000 the recorder did not start, anything else the recorder's own error.
// GUI thread, except the audio capture callback.

#include "room/kivoroomcontroller.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class KivoRecordControllerPrivate;
class QWidget;

class KivoRecordController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoRecordController(QObject *parent = nullptr);
    ~KivoRecordController() override;

    // False when the start is not taken: no window, the last finish not handled yet, or the
    // last recorder still finishing its file.
    bool startRecord(QWidget *window);
    void stopRecord();
    // 1 recording, 0 not, as last reported by the recorder.
    int recordState() const;
    // The output file of the current or last recording.
    QString savePath() const;
    void setReady(bool ready);
    // While recording in window mode, the recorder follows that window.
    void updateRecordWindow(QWidget *window);
    QWidget *recordWindow() const;
    // The user text of a finish code.
    QString errorString(int code);

    // The recorder program: the deployment's "record_program_path", else "<program folder>/KivoRecord".
    static QString recorderProgram();
    // "<application name>_yyyyMMddHHmmss" and ".mp4" for format 0, ".flv" for any other.
    static QString recordFileName(const QString &appName, const QDateTime &time, int format);
    // One audio frame for the recorder: 1, sequence, p1..p4, length, then the PCM bytes (28 + length).
    static QByteArray audioFrame(qint32 sequence, const char *data, int length, int p1, int p2, int p3, int p4);
    // Whether the record folder's volume has room for recording: valid, and at least
    // 500,000,000 bytes free.
    static bool diskSpaceSufficient(bool valid, qint64 bytesAvailable);
    // The screen holding the largest part of rect (the first of equal ones); 0 when none does.
    int screenIndexFromRect(QRect rect, bool scaled);

    static void audioRecordCallback(const char *data, int length, int p1, int p2, int p3, int p4, void *userData);

signals:
    void recordStateChanged(int state);
    void recordFinish(int errCode, QString savePath = QString());
    void audioData(QByteArray audioData);
    void serverInit();
    void serverUnInit();
    void processInit(QString workDir, QString progamPath, QStringList args);
    void processStart();
    void processData(QByteArray message);
    void processUninit();

private slots:
    void startRecordImp(bool isLastProcess);
    void process_started();
    void process_finished(int exitCode, QProcess::ExitStatus exitStatus);
    void error_handle(QProcess::ProcessError err);
    void onSocketData(QByteArray dataByte);
    void onSelfScreenSharingStateChanged(QString sharingModuleId, bool begin);
    void onCheckDiskSpaceTimeOut();

private:
    void initIPC();
    void AsynCheckApp();
    void startProcess(QString workDir, QString program, QStringList args);
    void sendCmd(int type, QString data);
    void sendUserData();
    void handleTitleBar(bool recording);
    void releaseWorkers();
    QByteArray userData() const;

    QSharedPointer<KivoRecordControllerPrivate> d;
};
