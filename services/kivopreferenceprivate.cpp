/*
 * Brings the library's answers from its own threads to the GUI thread and matches them with what
 * is waiting. The static receivers copy each answer into a QVariant and emit preferenceEvent; a
 * queued connection hands it to onPreferenceEvent, which branches on the key. Updates and server
 * configurations become signals of the owner, while share links and local data are matched by
 * sequence number with the kept room request or a pending entry. The hashes have no lock, so they
 * must be touched on the GUI thread alone. The object's address is the library's userData, so the
 * registrations end with the object.
 */
#include "services/kivopreferenceprivate.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivopreference.h"
#include "services/kivorequestsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
constexpr const char *kModule = "Preference";

// fromUtf8 makes a deep copy, so the text outlives the library's buffer once a receiver returns; a
// null pointer becomes a null string.
QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

KivoPreferencePrivate::KivoPreferencePrivate(KivoPreference *owner)
    : QObject(owner)
    , owner(owner)
{
    kivoRegisterServiceEventTypes();
    // Queued, so that the slot runs in this object's thread. A direct connection would run it on
    // the emitting library thread, where it would change the hashes and call completions.
    connect(this, &KivoPreferencePrivate::preferenceEvent, this, &KivoPreferencePrivate::onPreferenceEvent,
            Qt::QueuedConnection);
    connectCallback();
}

KivoPreferencePrivate::~KivoPreferencePrivate()
{
    // Cuts both ends: first the signal from the slot, then the library from this object, whose
    // address it holds as userData.
    disconnect(this, &KivoPreferencePrivate::preferenceEvent, this, &KivoPreferencePrivate::onPreferenceEvent);
    disconnectCallback();
}

void KivoPreferencePrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_preference_reg_update_callback(&KivoPreferencePrivate::kivo_appdc_preference_update_callback, this);
    kivo_appdc_preference_reg_sharelink_callback(&KivoPreferencePrivate::kivo_appdc_preference_sharelink_callback,
                                                 this);
    kivo_appdc_base_reg_local_data_callback(&KivoPreferencePrivate::kivo_appdc_base_get_local_data_callback, this);
    kivo_appdc_preference_reg_server_config_callback(&KivoPreferencePrivate::serverConfigCallback, this);
}

void KivoPreferencePrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_preference_reg_update_callback(nullptr, nullptr);
    kivo_appdc_preference_reg_sharelink_callback(nullptr, nullptr);
    // The local-data answers have several receivers (the key-value cache registers its own);
    // remove only this one.
    kivo_appdc_base_reg_local_data_callback(nullptr, this);
    kivo_appdc_preference_reg_server_config_callback(nullptr, nullptr);
}

void KivoPreferencePrivate::kivo_appdc_preference_update_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (!userData)
        return;
    emit static_cast<KivoPreferencePrivate *>(userData)->preferenceEvent(seq, error, KeyPreferenceUpdate,
                                                                         QVariant());
}

void KivoPreferencePrivate::kivo_appdc_preference_sharelink_callback(KivoSeq seq, int error, const char *link,
                                                                     void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, link:%s", seq, error, link ? link : "");
    if (!userData)
        return;
    emit static_cast<KivoPreferencePrivate *>(userData)->preferenceEvent(seq, error, KeyShareLink,
                                                                         QVariant(utf8(link)));
}

void KivoPreferencePrivate::kivo_appdc_base_get_local_data_callback(KivoSeq seq, int error, const char *key,
                                                                    const char *data, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, key: %s. local data:%s", seq, error, key ? key : "",
             data ? data : "");
    if (!userData)
        return;
    // The signal carries a single value, so key and data travel in one map; onPreferenceEvent
    // takes them out under the same two names.
    QVariantMap value;
    value.insert(QStringLiteral("key"), utf8(key));
    value.insert(QStringLiteral("localData"), utf8(data));
    emit static_cast<KivoPreferencePrivate *>(userData)->preferenceEvent(seq, error, KeyLocalData, value);
}

// Passes the JSON on unparsed; parsing and storing happen in onPreferenceEvent, on the GUI thread.
void KivoPreferencePrivate::serverConfigCallback(KivoSeq seq, int error, const char *json, void *userData)
{
    if (!userData)
        return;
    emit static_cast<KivoPreferencePrivate *>(userData)->preferenceEvent(seq, error, KeyServerConfig,
                                                                         QVariant(utf8(json)));
}

void KivoPreferencePrivate::onPreferenceEvent(uint seq, int errorCode, int key, QVariant value)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%d", static_cast<int>(seq), errorCode, key);
    switch (key) {
    case KeyPreferenceUpdate:
        emit owner->updated(errorCode == 0);
        break;
    case KeyShareLink: {
        // The meeting's own request is tested first and has no completion. With
        // roomShareLinkRequest at 7, an answer numbered 7 updates the kept link, while one
        // numbered 8 is looked up among the pending entries.
        if (seq == roomShareLinkRequest) {
            // A failed answer keeps the link as it was.
            if (errorCode == 0)
                roomShareLink = value.toString();
            break;
        }
        auto it = pendingShareLinks.find(seq);
        if (it == pendingShareLinks.end()) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] CALLBACK IS NOT FOUND!!!");
            break;
        }
        // Copied and erased before the call: the completion may ask for another link, and an
        // insertion into the hash could invalidate the iterator. It also means that an entry is
        // answered once at most.
        const ShareLinkCallback entry = it.value();
        pendingShareLinks.erase(it);
        // The QPointer turns null when the caller is destroyed, and the completion may use that
        // object, so it is dropped. A request stored with a null caller therefore gets no answer
        // either.
        if (entry.caller.isNull() || !entry.callback) {
            const QByteArray name = entry.caller.isNull() ? QByteArrayLiteral("nullptr")
                                                          : entry.caller->objectName().toUtf8();
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] CALLBACK IS NOT VALID!!! caller is %s", name.constData());
            break;
        }
        // A caller waiting for a link always gets an answer, also when there is none.
        entry.callback(errorCode == 0 ? value.toString() : QString(), errorCode);
        break;
    }
    case KeyLocalData: {
        // An unknown number is passed over without a warning, unlike for share links: these
        // answers have several receivers, so it may belong to another one.
        auto it = pendingLocalData.find(seq);
        if (it == pendingLocalData.end())
            break;
        const LocalDataCallback callback = it.value();
        pendingLocalData.erase(it);
        const QVariantMap map = value.toMap();
        if (callback)
            callback(seq, errorCode, map.value(QStringLiteral("key")).toString(),
                     map.value(QStringLiteral("localData")).toString());
        break;
    }
    case KeyServerConfig: {
        QJsonParseError error;
        const QJsonDocument document = KivoJsonReader::read(value.toString().toUtf8(), &error);
        // Only an answer without error that is an object replaces what there was.
        if (errorCode != 0)
            KIVO_LOG(kModule, "[%s][%s] server config not given: %d", errorCode);
        else if (error.error != QJsonParseError::NoError)
            KIVO_LOG(kModule, "[%s][%s] json parse error:%s", error.errorString().toUtf8().constData());
        else if (!document.isObject())
            KIVO_LOG(kModule, "[%s][%s] server config is no object");
        else
            serverConfig = document.object().toVariantMap();
        // Emitted after a failed or unreadable answer too; listeners then read the configuration
        // stored before.
        emit owner->serverConfigReceived();
        break;
    }
    default:
        break;
    }
}
