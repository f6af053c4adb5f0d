#pragma once
// Hidden state of the preference service: the library registrations, the reply dispatcher and
// the values kept between replies. GUI thread, except the static receivers (library threads).

#include "platform/kivoappdc/kivoappdc.h"
#include "services/kivoadverconfig.h"
#include "services/kivopendingcallback.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoPreference;

class KivoPreferencePrivate : public QObject
{
    Q_OBJECT

public:
    // Reply kinds of the service event.
    enum Key { KeyPreferenceUpdate = 0, KeyShareLink = 1, KeyLocalData = 2, KeyServerConfig = 3 };

    // Completion of a share-link request: the link first, the error code second.
    struct ShareLinkCallback
    {
        QPointer<QObject> caller;
        std::function<void(QString link, int errorCode)> callback;
    };
    using LocalDataCallback = std::function<void(uint seq, int errorCode, QString key, QString localData)>;

    explicit KivoPreferencePrivate(KivoPreference *owner);
    ~KivoPreferencePrivate() override;

    void connectCallback();
    void disconnectCallback();

    // Library receivers; they only copy their arguments and emit preferenceEvent.
    static void kivo_appdc_preference_update_callback(KivoSeq seq, int error, void *userData);
    static void kivo_appdc_preference_sharelink_callback(KivoSeq seq, int error, const char *link, void *userData);
    static void kivo_appdc_base_get_local_data_callback(KivoSeq seq, int error, const char *key, const char *data,
                                                        void *userData);
    static void serverConfigCallback(KivoSeq seq, int error, const char *json, void *userData);

    KivoPreference *owner = nullptr;
    uint roomShareLinkRequest = 0xFFFFFFFFu;
    QString roomShareLink;
    QHash<uint, ShareLinkCallback> pendingShareLinks;
    uint appIdCache = 0;
    QString appSignCache;
    QVariantMap serverConfig;
    QHash<uint, LocalDataCallback> pendingLocalData;
    bool weekDayAdvertVisible = false;
    bool homeAdvertVisible = false;
    bool accountAdvertVisible = false;
    // Banners parsed this run, by banner index (0 head, 1 account).
    QVector<KivoAdverConfig> advertisements[2];

signals:
    void preferenceEvent(uint seq, int errorCode, int key, QVariant value);

protected slots:
    void onPreferenceEvent(uint seq, int errorCode, int key, QVariant value);
};
