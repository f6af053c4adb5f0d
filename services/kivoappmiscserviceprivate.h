#pragma once
// Private part of KivoAppMiscService: the library callbacks, the service event that carries them
// to the GUI thread, and the service's state.

#include "services/kivopendingcallback.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>

class KivoAppMiscService;
class KivoPreference;
class KivoProtocolParser;
class KivoRenderHelper;
class KivoSettingsController;
class KivoSwipeGestureRecognizer;
class KivoUpgradeChecker;
class QTranslator;

class KivoAppMiscServicePrivate : public QObject
{
    Q_OBJECT

public:
    // Keys of the service event.
    enum EventKey {
        KeyAppdcError = 0,
        KeyAppdcInit = 1,
        KeyLogUpload = 2,
        KeyRoomSdkInit = 3,
    };

    explicit KivoAppMiscServicePrivate(KivoAppMiscService *service);
    ~KivoAppMiscServicePrivate() override;

    void connectCallback();
    void disconnectCallback();

    // Library callbacks (library threads): copy the arguments and emit appMiscvent.
    static void kivo_room_sdk_init_callback(int code, void *userData);
    static void appdc_error_notify(int code, const char *description, void *userData);
    static void appdc_init_callback(int code, void *userData);
    static void appdc_upload_log_callback(KivoSeq seq, int code, void *userData);

    QTranslator *translator = nullptr;
    QPointer<QWidget> homeWindow;
    QPointer<QWidget> primaryRoomWindow;
    QPointer<QWidget> secondaryRoomWindow;
    bool roomWindowDestroyed = false;
    int checkTimerId = 0;
    QString appSign;
    bool pendingEnabled = false;
    QVector<QPair<int, QVariant>> pendingErrors;
    KivoProtocolParser *protocolParser = nullptr;
    KivoPreference *preference = nullptr;
    KivoRenderHelper *renderHelper = nullptr;
    KivoSwipeGestureRecognizer *swipeGestureRecognizer = nullptr;
    // Set once the recogniser is registered: Qt owns it then.
    Qt::GestureType swipeGestureType = Qt::GestureType(0);
    KivoSettingsController *settingsController = nullptr;
    KivoUpgradeChecker *upgradeChecker = nullptr;
    QMap<KivoSeq, std::function<void(int)>> uploadLogCallbacks;
    KivoAppMiscService *q;

signals:
    void appMiscvent(KivoSeq seq, int errorCode, int key, QVariant value);

private slots:
    void onAppMiscEvent(KivoSeq seq, int errorCode, int key, QVariant value);

private:
    void handleAppdcError(int code, const QVariant &value);
};
