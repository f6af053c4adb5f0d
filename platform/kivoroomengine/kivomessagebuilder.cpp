#include "platform/kivoroomengine/kivomessagebuilder.h"

#include "platform/kivoroomengine/kivotextmessagemodel.h"

QSharedPointer<KivoMessageModelQt> KivoMessageBuilder::create(KivoMessageType type)
{
    if (type == KivoMessageTypeText)
        return QSharedPointer<KivoMessageModelQt>(new KivoTextMessageModel());
    return QSharedPointer<KivoMessageModelQt>(new KivoMessageModelQt(type));
}
