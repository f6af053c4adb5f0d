#pragma once
// Makes chat messages by type.

#include "platform/kivoroomengine/kivomessagemodelqt.h"

class KivoMessageBuilder
{
public:
    // Type 1 (text) gives a KivoTextMessageModel; other types a plain message.
    static QSharedPointer<KivoMessageModelQt> create(KivoMessageType type);
};
