/*
 * Puts the C interface in front of the one KivoMeetingRoomBase, which holds the state behind all
 * but two fixed texts. Functions that change state first report themselves to the current
 * interceptor, so a call is recorded before it takes effect; getters are not reported. Version
 * texts are returned as pointers into static slots filled by keep().
 */
#include "platform/kivomeetingroom/kivomeetingroom.h"

#include "platform/kivomeetingroom/kivomeetingroombase.h"
#include "platform/kivomeetingroom/kivomeetingroominterceptor.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Returned texts stay valid until the next call of the same function on any thread.
const char *keep(QByteArray &slot, const QByteArray &text)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // An unchanged text is not assigned again, so pointers handed out earlier stay valid while the
    // version stays the same.
    if (slot != text)
        slot = text;
    return slot.constData();
}

} // namespace

extern "C" {

const char *kivo_base_get_sdk_version(void)
{
    static QByteArray slot;
    return keep(slot, KivoMeetingRoomBase::instance().sdkVersion());
}

const char *kivo_base_get_engine_version(void)
{
    static QByteArray slot;
    return keep(slot, KivoMeetingRoomBase::instance().engineVersion());
}

void kivo_base_reg_init_callback(kivo_base_init_callback callback, void *user_data)
{
    KivoMeetingRoomInterceptor::current()->called(callback ? QStringLiteral("kivo_base_reg_init_callback")
                                                    : QStringLiteral("kivo_base_reg_init_callback(null)"));
    // Blocks while a callback runs on another thread, so the caller must not hold a lock which
    // that callback needs.
    KivoMeetingRoomBase::instance().setInitCallback(callback, user_data);
}

uint32_t kivo_base_get_appid(void)
{
    return KivoMeetingRoomBase::instance().appId();
}

int kivo_base_set_business_type(int type)
{
    KivoMeetingRoomInterceptor::current()->called(QStringLiteral("kivo_base_set_business_type(%1)").arg(type));
    KivoMeetingRoomBase::instance().setBusinessType(type);
    return 0;
}

int kivo_base_init(uint32_t app_id, const unsigned char *sign, int sign_len)
{
    KivoMeetingRoomInterceptor::current()->called(QStringLiteral("kivo_base_init(%1,%2)").arg(app_id).arg(sign_len));
    // The local base checks no signature: any start is accepted.
    const QByteArray signature = (sign && sign_len > 0)
        ? QByteArray(reinterpret_cast<const char *>(sign), sign_len) : QByteArray();
    // Gives 0 even when the interceptor wants the start never answered; a failure code reaches the
    // client only through the init callback.
    return KivoMeetingRoomBase::instance().start(app_id, signature);
}

void kivo_base_uninit(void)
{
    KivoMeetingRoomInterceptor::current()->called(QStringLiteral("kivo_base_uninit"));
    // The base keeps the id: after init with 7 and this call the id reads 0, and a later init with
    // 0 reports 7 again.
    KivoMeetingRoomBase::instance().stop();
}

int kivo_video_external_render_enable(int enable, int flag)
{
    KivoMeetingRoomInterceptor::current()->called(QStringLiteral("kivo_video_external_render_enable(%1,%2)").arg(enable).arg(flag));
    KivoMeetingRoomBase::instance().setExternalRender(enable != 0);
    return 0;
}

const char *kivo_base_get_ct1(void)
{
    return "rilo-ct1";
}

const char *kivo_base_get_ct2(void)
{
    return "rilo-ct2";
}

} // extern "C"
