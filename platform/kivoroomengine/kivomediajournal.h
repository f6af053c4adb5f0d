#pragma once
// The calls made into the media side of the engine, shown to the engine's seam
// (KivoRoomEngineInterceptor::mediaCalled) as they are made.

#include "platform/kivoroomengine/kivoroomoperations.h"

#include <QString>
#include <QVariantList>

class KivoMediaJournal
{
public:
    static void record(KivoRoomOperations::Operation call, const QVariantList &args = {});
    static void record(const QString &call, const QVariantList &args = {});
};
