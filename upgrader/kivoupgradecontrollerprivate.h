#pragma once
// State and steps of one upgrade flow (see KivoUpgradeController).

#include "platform/kivoupgradeutils/kivoonlineversionreader.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class KivoUpgradeController;
class KivoUpgradeInstaller;
class KivoUpgradeWindow;

namespace Kivo {
namespace Upgrade {
class KivoHttpDownloader;
}
}

class KivoUpgradeControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoUpgradeControllerPrivate(KivoUpgradeController *owner);
    ~KivoUpgradeControllerPrivate() override;

    // Value handed to the window's constructor.
    int windowFlags = 62;
    QPointer<KivoUpgradeWindow> window;
    QAction cancelAction;
    QAction finishAction;
    int checkTickCount = 0;
    QTimer checkTimer;
    KivoUpgradeInstaller *installer = nullptr;
    Kivo::Upgrade::KivoOnlineVersionReader versionReader;
    QString packageFolder;
    int downloadFailureCount = 0;
    Kivo::Upgrade::KivoHttpDownloader *downloader = nullptr;
    QString sdkVersion;
    QString engineVersion;
    QString caller;
    QString installedDir;
    QString responseJson;
    QStringList processList;
    QString downloadPage;
    // The installers' backup of the installed folder; empty: the running program's folder.
    QString backupDir;
    KivoUpgradeController *owner;

    // Scheduled retries of the update check in this process; never reset.
    static int updateCheckRetryCount;

    // The main application name, with ".exe" on request.
    static QString appName(bool withExe = false);
    QString packageFilePath() const;

    void showWindow();
    bool regAppDCCheckUpdateCallback(bool reg);
    void tryCheckAppIsRunning();
    bool requestCheckUpgrade();
    bool retryRequestCheckUpgrade();
    void startDownload();
    bool isLocalPackageExist() const;
    void installPackage();
    void confirmCancel();
    void enableControl(bool on);
    void uninitialize();
    void showTip(const QString &text, bool openWebsite);

signals:
    void checkAppRunningFinished(bool running);
    void upgradeCheckFinished(int error_code, const QString &json, QPrivateSignal);

public slots:
    void onCancelTriggered(bool checked);
    void onFinishTriggered(bool checked);
    void onCheckAppRunningFinished(bool running);
    void onCheckAppIsRunningRequest();
    void onDownloadError(int code);
    void onDownloadWriteFileError();
    void onDownloadDiskIsFull();
    void onDownloadTimeout();
    void onDownloadFinished();
    void onInstallBegin();
    void onInstallFinished(int code, int subCode);

private slots:
    void onAppDCCheckUpdateFinish(int error_code, const QString &json);

private:
    static void checkUpdateCallback(uint32_t seq, int error, const char *json, void *context);
    // Detaches the current downloader from the flow; pauses it unless the download completed.
    void releaseDownloader(bool pause);
    // Counts a failed attempt and starts the download again, or shows the tip after the last.
    void restartOrShow(const QString &text);
    void runClient();

    friend class KivoUpgradeController;
};
