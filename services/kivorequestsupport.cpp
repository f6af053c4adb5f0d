/*
 * Supports the library calls with one-time type registration and a bounded copy of text results.
 */
#include "services/kivorequestsupport.h"

#include "services/kivopendingcallback.h"

#include <QMetaType>
#include <QVariant>

#include <cstring>

void kivoRegisterServiceEventTypes()
{
    // A function-local static is initialised once, even with concurrent callers, so later calls
    // register nothing.
    static const bool registered = [] {
        qRegisterMetaType<KivoSeq>("KivoSeq");
        qRegisterMetaType<QVariant>("QVariant");
        return true;
    }();
    Q_UNUSED(registered);
}

QString kivoLibraryText(void (*getter)(char *buffer))
{
    if (!getter)
        return QString();
    char buffer[kKivoLibraryTextSize];
    // Zeroed so that a getter which writes nothing yields an empty text.
    std::memset(buffer, 0, sizeof(buffer));
    getter(buffer);
    // The getter may fill the whole buffer; never read past its end.
    return QString::fromUtf8(buffer, static_cast<int>(::strnlen(buffer, sizeof(buffer))));
}
