/*
 * Doubles the retry pause from 2000 ms to 60000, returned scaled.
 */
#include "server/rilobackoff.h"

#include "platform/oscompat/kivotimescale.h"

#include <QtGlobal>

int RiloBackoff::next()
{
    ms = ms == 0 ? kFirstMs : qMin(ms * 2, kLongestMs);
    pending = true;
    return kivoScaledMs(ms);
}
