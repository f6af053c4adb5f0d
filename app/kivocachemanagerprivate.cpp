/*
 * Carries store answers from the library's thread to the object's own thread and settles them
 * there. The static callback copies the C strings into a signal, the queued connection delivers
 * it, and onQueryEvent() updates memory and then serves the caller waiting under that sequence
 * number. This path takes no lock, so the manager has to be used from that same thread. After a
 * folder clear, onClearFinished() resets the known keys in store and memory before it tells the
 * owner's listeners.
 */
#include "app/kivocachemanagerprivate.h"

#include "app/kivocachekeys.h"
#include "app/kivocachemanager.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"

#include <QDir>

namespace {
const char *const kModule = "Cache";
}

// The key constants are globals of another source file, so this must not run during static
// initialisation, when they may not exist yet.
KivoCacheManagerPrivate::KivoCacheManagerPrivate(KivoCacheManager *owner)
    : QObject(nullptr)
    , q(owner)
    , m_keys({kKivoCacheKeyStreamEconomizeRoomId, kKivoCacheKeyCanvasToolHandCloseTime,
              kKivoCacheKeyCanvasToolUnitTime, kKivoCacheKeyUpgradePopupLocalVersion})
{
    connect(this, &KivoCacheManagerPrivate::queryEvent, this, &KivoCacheManagerPrivate::onQueryEvent,
            Qt::QueuedConnection);
    kivo_appdc_base_reg_local_data_callback(&KivoCacheManagerPrivate::localDataCallback, this);
}

KivoCacheManagerPrivate::~KivoCacheManagerPrivate()
{
    // Other owners of the store's answers keep their registration.
    kivo_appdc_base_reg_local_data_callback(nullptr, this);
}

void KivoCacheManagerPrivate::localDataCallback(KivoSeq seq, int error, const char *key, const char *value,
                                                void *userData)
{
    if (!userData)
        return;
    auto *self = static_cast<KivoCacheManagerPrivate *>(userData);
    emit self->queryEvent(seq, error, QString::fromUtf8(key ? key : ""), QString::fromUtf8(value ? value : ""));
}

void KivoCacheManagerPrivate::readAllKeyValue()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    for (const QString &key : qAsConst(m_keys))
        kivo_appdc_cache_query(key.toUtf8().constData());
}

void KivoCacheManagerPrivate::onQueryEvent(uint seq, int errorCode, QString key, QString value)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%s, value:%s", static_cast<int>(seq), errorCode,
             key.toUtf8().constData(), value.toUtf8().constData());
    // A failed answer leaves memory as it was, yet the waiting callback below still runs with the
    // value that came.
    if (errorCode == 0) {
        if (m_values.contains(key)) {
            KIVO_LOG(kModule, "[%s][%s] %s's value replace from %s to %s", key.toUtf8().constData(),
                     m_values.value(key).toUtf8().constData(), value.toUtf8().constData());
        }
        m_values.insert(key, value);
    }
    const auto it = m_pendingQueries.find(seq);
    if (it != m_pendingQueries.end()) {
        const std::function<void(QString)> callback = it.value();
        // Taken out before the call, so a callback that starts another query can change the map
        // freely.
        m_pendingQueries.erase(it);
        if (callback)
            callback(value);
    }
}

void KivoCacheManagerPrivate::onClearFinished()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    for (const QString &key : qAsConst(m_keys)) {
        kivo_appdc_cache_set(key.toUtf8().constData(), "");
        // Memory follows the store, so a later read does not bring back a cleared value.
        m_values.remove(key);
    }
    if (!m_basePath.isEmpty() && !QDir(m_basePath).exists()) {
        const bool ok = kivoMakePrivateFolder(m_basePath);
        KIVO_LOG(kModule, "[%s][%s] create cache folder:%s, result:%s", m_basePath.toUtf8().constData(),
                 ok ? "true" : "false");
    }
    emit q->clearFinished();
}

QString KivoCacheManagerPrivate::formatSize(qint64 bytes, int decimals)
{
    // Built once; a later change of language does not alter it.
    static const QStringList units = {tr("KB"), tr("MB"), tr("GB"), tr("TB"),
                                      tr("PB"), tr("EB"), tr("ZB"), tr("YB")};
    // Starts at KB, so 512 bytes give "0.50 KB" at two decimals, and 1572864 bytes become 1536,
    // then 1.5, shown as "1.50 MB".
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', decimals).arg(units.at(unit));
}
