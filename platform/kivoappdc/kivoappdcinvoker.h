#pragma once
// Calls one registered client callback with the C arguments of its reply kind.

#include "platform/kivoappdc/kivoappdcanswer.h"

void kivoAppDCInvoke(KivoAppDCReply kind, void *callback, void *userData, KivoSeq seq,
                     const KivoAppDCAnswer &answer);
