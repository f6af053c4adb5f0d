/*
 * Carries library callbacks over to the service object's own thread and turns them into service
 * signals or completions. Each static callback gets the object back from its user data and emits
 * appMiscvent with a key; the queued connection made in the constructor then runs onAppMiscEvent,
 * which picks the action by that key. The constructor does not register the callbacks:
 * connectCallback does, and the destructor withdraws them.
 */
#include "services/kivoappmiscserviceprivate.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivorequestsupport.h"

namespace {
constexpr const char *kModule = "AppService";
}

KivoAppMiscServicePrivate::KivoAppMiscServicePrivate(KivoAppMiscService *service)
    : QObject(service)
    , q(service)
{
    // Qt queues a signal only if its argument types are known to the meta-type system, so this
    // comes before the queued connect.
    kivoRegisterServiceEventTypes();
    connect(this, &KivoAppMiscServicePrivate::appMiscvent, this, &KivoAppMiscServicePrivate::onAppMiscEvent,
            Qt::QueuedConnection);
}

KivoAppMiscServicePrivate::~KivoAppMiscServicePrivate()
{
    disconnect(this, &KivoAppMiscServicePrivate::appMiscvent, this, &KivoAppMiscServicePrivate::onAppMiscEvent);
    disconnectCallback();
    // Held notices and stored completions go with the members, uncalled.
}

void KivoAppMiscServicePrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoPlatformSeam::registerRoomInitCallback(&KivoAppMiscServicePrivate::kivo_room_sdk_init_callback, this);
    kivo_appdc_base_reg_app_error_notify(&KivoAppMiscServicePrivate::appdc_error_notify, this);
    kivo_appdc_reg_init_callback(&KivoAppMiscServicePrivate::appdc_init_callback, this);
    kivo_appdc_log_reg_upload_callback(&KivoAppMiscServicePrivate::appdc_upload_log_callback, this);
}

// Overwrites each registration with null for function and user data. The signal connection stays,
// so events already queued are still delivered while the object lives.
void KivoAppMiscServicePrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoPlatformSeam::registerRoomInitCallback(nullptr, nullptr);
    kivo_appdc_base_reg_app_error_notify(nullptr, nullptr);
    kivo_appdc_reg_init_callback(nullptr, nullptr);
    kivo_appdc_log_reg_upload_callback(nullptr, nullptr);
}

void KivoAppMiscServicePrivate::kivo_room_sdk_init_callback(int code, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] code:%d", code);
    if (!userData)
        return;
    emit static_cast<KivoAppMiscServicePrivate *>(userData)->appMiscvent(0, code, KeyRoomSdkInit, QVariant());
}

void KivoAppMiscServicePrivate::appdc_error_notify(int code, const char *description, void *userData)
{
    if (!userData)
        return;
    KIVO_LOG(kModule, "[%s][%s] error: %d, description:%s", code, description ? description : "");
    // Copied here because the event is handled later, when the library's buffer may be gone; a
    // null description becomes an empty text.
    const QString text = description ? QString::fromUtf8(description) : QString();
    emit static_cast<KivoAppMiscServicePrivate *>(userData)->appMiscvent(0, code, KeyAppdcError, QVariant(text));
}

void KivoAppMiscServicePrivate::appdc_init_callback(int code, void *userData)
{
    if (!userData)
        return;
    emit static_cast<KivoAppMiscServicePrivate *>(userData)->appMiscvent(0, code, KeyAppdcInit, QVariant());
}

void KivoAppMiscServicePrivate::appdc_upload_log_callback(KivoSeq seq, int code, void *userData)
{
    if (!userData)
        return;
    // The seq is the key of the completion in uploadLogCallbacks; the other callbacks have none
    // and pass 0.
    emit static_cast<KivoAppMiscServicePrivate *>(userData)->appMiscvent(seq, code, KeyLogUpload, QVariant());
}

void KivoAppMiscServicePrivate::onAppMiscEvent(KivoSeq seq, int errorCode, int key, QVariant value)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%d", static_cast<int>(seq), errorCode, key);
    switch (key) {
    case KeyAppdcError:
        handleAppdcError(errorCode, value);
        break;
    case KeyAppdcInit:
        emit q->appdcInitFinished(errorCode);
        break;
    case KeyLogUpload: {
        // An answer whose seq has no entry, such as a second one for the same upload, is dropped.
        auto it = uploadLogCallbacks.find(seq);
        if (it == uploadLogCallbacks.end())
            break;
        // Taken out before it runs, so it runs at most once.
        const std::function<void(int)> completion = std::move(it.value());
        uploadLogCallbacks.erase(it);
        if (completion)
            completion(errorCode);
        break;
    }
    case KeyRoomSdkInit:
        emit q->roomSDKInitFinished(errorCode);
        break;
    default:
        break;
    }
}

// Holds back codes 20 and 1 while pendingEnabled is set, one entry per code with its first value.
// If 20, 1, 20, 5 arrive, 20 and 1 are stored, the second 20 is dropped and 5 is signalled at
// once.
void KivoAppMiscServicePrivate::handleAppdcError(int code, const QVariant &value)
{
    if (!pendingEnabled || (code != 20 && code != 1)) {
        emit q->appdcErrorNotify(code, value.toString());
        return;
    }
    for (const auto &held : qAsConst(pendingErrors)) {
        if (held.first == code) {
            KIVO_LOG(kModule, "[%s][%s] key(%d) is exist in pendings logined appdc error", code);
            return;
        }
    }
    KIVO_LOG(kModule, "[%s][%s] not logined, pending appdc error %d", code);
    pendingErrors.append(qMakePair(code, value));
}
