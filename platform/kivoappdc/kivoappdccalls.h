#pragma once
// The data-collection library's requests by name: what a server runs when a client names one,
// and which of them a client sends to a server at all. Arguments are the ones the library
// records for the call (texts as strings, numbers, records as maps), in the order of the C
// function's parameters.

#include "platform/kivoappdc/kivoappdc.h"

#include <QString>
#include <QVariantList>

class KivoAppDCCalls
{
public:
    enum class Served {
        Unknown, // no request of the library
        Local,   // answered on the client's own device (its cache, logs, upgrade, deployment)
        Open,    // by the backend, also without a signed-in session (sign-in, codes, joining)
        Member   // by the backend, for a signed-in member only
    };
    static Served servedBy(const QString &function);
    // Runs the library function with the arguments; 0 when it refused them or is unknown.
    static KivoSeq invoke(const QString &function, const QVariantList &args);
    // The backend calls served without a session.
    static QStringList openCalls();
    // Every request function of the library, in the order of its header.
    static QStringList names();
};
