#pragma once
// The recorder's process, owned in a thread of its own; the recording controller reaches it
// only through queued signals. Commands go to the recorder's standard input, one line each.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class KivoRecordProcess : public QObject
{
    Q_OBJECT

public:
    explicit KivoRecordProcess(QObject *parent = nullptr);
    ~KivoRecordProcess() override;

public slots:
    void init(QString workDir, QString program, QStringList args);
    void write(QByteArray message);
    void start();
    void uninit();

signals:
    void processStarted();
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError err);
    void processLanuched(bool succ);
    // The started recorder's process id (only its connection is taken by the local server).
    void processIdKnown(qint64 pid);

private:
    QProcess *m_process = nullptr;
};
