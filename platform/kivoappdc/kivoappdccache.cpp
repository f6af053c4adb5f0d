// The client's key-value cache, kept in the local store across runs.
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/localbackend/kivolocalbackend.h"

extern "C" {

void kivo_appdc_cache_set(const char *key, const char *value)
{
    const QString k = kivoAppDCText(key);
    const QString v = kivoAppDCText(value);
    KivoAppDCEngine::instance().journalCall(__func__, {k, v});
    // An empty key still reaches journalCall() above, but nothing is stored under it.
    if (k.isEmpty())
        return;
    // A closed store short-circuits, so no write is tried; both failures end in the same warning,
    // since a void function cannot return one.
    if (!KivoLocalBackend::isOpen() || !KivoLocalBackend::setValue(QStringLiteral("kv"), k, v))
        KIVO_APPDC_WARN("cache not stored, key: %s", key);
}

KivoSeq kivo_appdc_cache_query(const char *key)
{
    const QString k = kivoAppDCText(key);
    return KivoAppDCEngine::instance().request(__func__, {k}, KivoAppDCReply::LocalData, [k] {
        KivoAppDCResult r;
        // The key is set before the store check, so a not-ready answer also tells which key was
        // asked for.
        r.answer.text = k.toUtf8();
        if (!kivoAppDCStoreReady()) {
            r.answer.error = KIVO_APPDC_ERR_NOT_READY;
            return r;
        }
        r.answer.text2 = KivoLocalBackend::value(QStringLiteral("kv"), k).toUtf8();
        return r;
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_base_reg_local_data_callback, KivoAppDCLocalDataCallback, KivoAppDCReply::LocalData)

} // extern "C"
