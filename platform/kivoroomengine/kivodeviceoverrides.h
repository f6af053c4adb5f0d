#pragma once
// What a device manager shows besides or instead of the machine's devices: extra devices, kinds
// whose system devices are left out, and the default of a kind as named here. Kinds are
// "camera", "microphone" and "speaker". The manager only reads these; the test face
// (KivoRoomEngineMediaTesting) fills them in and tells the manager to list again.

#include <QMap>
#include <QSet>
#include <QString>

struct KivoDeviceOverrides
{
    QMap<QString, QMap<QString, QString>> extra; // kind -> id -> name
    QSet<QString> systemHidden;                  // kinds listed without the system's devices
    QMap<QString, QString> defaults;             // kind -> default id (empty: the system's own)
};
