#pragma once
// Helpers shared by the files that define the library's exports.

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdcengine.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcstate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Null texts read as empty.
inline QString kivoAppDCText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Parses a JSON object argument; empty object when it is none.
QJsonObject kivoAppDCObject(const char *json, bool *ok = nullptr);
QByteArray kivoAppDCCompact(const QJsonObject &object);
QByteArray kivoAppDCCompact(const QJsonArray &array);

// The answer of a request kind this build does not serve.
KivoAppDCResult kivoAppDCNotAvailable();
// The local store is open (after a successful start-up).
bool kivoAppDCStoreReady();

// Opening lines of a handler: "not ready" before a successful start-up ...
#define NEED_STORE() \
    if (!kivoAppDCStoreReady()) \
        return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_READY);
// ... and "not signed in" without an account; `var` holds the signed-in member.
#define NEED_MEMBER(var) \
    NEED_STORE() \
    const quint32 var = KivoAppDCSession::instance().memberId(); \
    if (var == 0) \
        return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_SIGNED_IN);

#define KIVO_APPDC_DEFINE_REG(function, CallbackType, kind) \
    extern "C" void function(CallbackType callback, void *userData) \
    { \
        KivoAppDCEngine::instance().registerCallback(#function, kind, reinterpret_cast<void *>(callback), userData); \
    }
