#pragma once
// The application-level service: starts and stops the data-collection library, turns its start-up
// result, error notices and log-upload results (and the meeting-room library's start-up result)
// into signals on the GUI thread, owns the application-wide objects every screen reaches through
// it, knows the home and meeting windows, runs the meeting-window watchdog, and tells who the
// client is and where it keeps its files.
//
// The core service locator creates the one instance; the application object calls initialize()
// once during start-up. GUI thread only.

#include <QObject>
#include <QString>

#include <functional>

class KivoAppMiscServicePrivate;
class KivoPreference;
class KivoProtocolParser;
class KivoRenderHelper;
class KivoSettingsController;
class KivoSwipeGestureRecognizer;
class KivoUpgradeChecker;
class QTranslator;
class QWidget;

class KivoAppMiscService : public QObject
{
    Q_OBJECT

public:
    explicit KivoAppMiscService(QObject *parent = nullptr);
    ~KivoAppMiscService() override;

    // Creates the owned objects and starts the data-collection library.
    void initialize();

    // Owned objects; null before initialize().
    KivoProtocolParser *protocolParser() const;
    KivoPreference *preference() const;
    KivoSettingsController *settingsController() const;
    KivoUpgradeChecker *upgradeChecker() const;
    KivoRenderHelper *renderHelper() const;
    KivoSwipeGestureRecognizer *swipeGestureRecognizer() const;
    // The gesture type of the swipe recogniser, registered with Qt on the first call and kept
    // for the rest of the program (Qt owns the recogniser from then on); 0 before initialize().
    Qt::GestureType swipeGestureType();

    // Windows, kept weakly: the getters give null once a window is destroyed.
    void setHomeWindow(QWidget *window);
    QWidget *homeWindow() const;
    void setPrimaryRoomWindow(QWidget *window);
    QWidget *primaryRoomWindow() const;
    void setSecondaryRoomWindow(QWidget *window);
    QWidget *secondaryRoomWindow() const;
    // Brings the primary meeting window to the front (keeps it maximised or full screen).
    void activatePrimaryRoomWindow();
    // The product translator of this run (null until the application object installed it).
    void setTranslator(QTranslator *translator);
    QTranslator *translator() const;

    // Meeting-window watchdog: primaryRoomWindowDestroyed() is emitted once, from the 50 ms timer,
    // on the first tick after the destroyed flag was set.
    void checkRoomWindowDestroyed();
    void setRoomWindowDestroyedFlag(bool destroyed);

    // Holding of the library's error notices 1 and 20 until the signed-in screen is shown.
    void enablePendingAppdcLoginedErrorCode(bool enabled);
    void flushAppDcErrorAfterAccoutLogined();

    // Asks the library to upload the logs; the completion gets the result code once
    // (0 success; -1 when the library refused the request).
    void uploadLog(std::function<void(int)> completion);

    // Identity and data folder.
    QString appName() const;
    QString appVersion() const;
    QString buildTag() const;
    QString productDisplayName() const;
    QString appDataFolder() const;
    unsigned int distributionNumber() const;
    QString distributionName() const;
    QString deviceGuid() const;
    void getAppSign();
    QString appSign() const;
    void setAppInfo(const QString &deviceName, const QString &language, const QString &systemVersion,
                     const QString &storageInfo, const QString &mac);
    QString getUploadZipPath() const;
    QString uploadFileName() const;

    // The build's packed version (bits 31-28 major, 27-24 minor, 23-20 patch, 19-0 build).
    static unsigned int packedBuildVersion();
    // "%1.%2.%3.%4" of a packed version.
    static QString versionText(unsigned int packed);
    // Channel number of a distribution file; 1 (with a log line) when it cannot be read.
    static unsigned int readDistributionNumber(const QString &path);
    // "offical", "baidu", "toutiao", "zhihu" or "unknown_<n>".
    static QString distributionNameOf(unsigned int number);

signals:
    void primaryRoomWindowDestroyed();
    void appdcInitFinished(int errorCode);
    void appdcErrorNotify(int errorCode, QString description);
    void roomSDKInitFinished(int error_code);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class KivoAppMiscServicePrivate;
    KivoAppMiscServicePrivate *d;
};
