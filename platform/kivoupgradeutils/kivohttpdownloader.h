#pragma once
// Downloads one file (http, https or file URL) into a folder, under the file name of the URL's
// path, with progress in percent and bytes. The transfer fails with downloadTimeout when no data
// arrives for a while, with diskIsFull or writeFileError when the file cannot be written, and
// with downloadError (the HTTP status from 400 on, else the network error number) otherwise.
// Exactly one of the end signals follows a download call, unless pause() comes first.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Kivo {
namespace Upgrade {

class KivoHttpDownloader : public QObject
{
    Q_OBJECT

public:
    explicit KivoHttpDownloader(QObject *parent = nullptr);
    ~KivoHttpDownloader() override;

    // The folder the file is written into.
    void setFileMode(const QString &folder);
    // Starts the transfer; an earlier one is dropped.
    void download(const QUrl &url);
    // Stops the transfer without any further signal; the part written so far stays.
    void pause();

    // The file name a URL is saved under: the last component of its path.
    static QString fileNameOf(const QUrl &url);
    // Milliseconds without data before a transfer counts as timed out (before scaling).
    static constexpr int kIdleTimeoutMs = 30000;

signals:
    void downloadComplete();
    void downloadError(int code);
    void diskIsFull();
    void writeFileError();
    void downloadTimeout();
    void progress(int percent);
    void progress_bytes(qint64 bytesReceived, qint64 bytesTotal);

private:
    void onReadyRead();
    void onFinished();
    void onIdle();
    // Ends the transfer and closes the file; no signal.
    void stop();
    // Writes what arrived; false (after the failure signal) when the file cannot take it.
    bool writeAvailable();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QTimer *m_idle = nullptr;
    QString m_folder;
    int m_lastPercent = -1;
};

} // namespace Upgrade
} // namespace Kivo
