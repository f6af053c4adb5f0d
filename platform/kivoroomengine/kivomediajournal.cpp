#include "platform/kivoroomengine/kivomediajournal.h"

#include "platform/kivoroomengine/kivoroomengineinterceptor.h"

void KivoMediaJournal::record(const QString &call, const QVariantList &args)
{
    KivoRoomEngineInterceptor::current()->mediaCalled(call, args);
}

void KivoMediaJournal::record(KivoRoomOperations::Operation call, const QVariantList &args)
{
    record(KivoRoomOperations::name(call), args);
}
