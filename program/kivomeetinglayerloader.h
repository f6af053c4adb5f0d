#pragma once
// The meeting layer's library (librilomeeting.so, beside the program's other client libraries):
// the program does not link it. It is loaded once, after the first window is shown, or earlier on
// the first use that needs it (a room entered, the settings window built, the document service
// made), which the services ask for through the loader registered by install()
// (services/ikivomeetinglayerloader.h). Loading calls the library's one registration function,
// kivoMeetingLayerRegister, which registers the layer's parts with the layers below and takes the
// folders of the document library. A library that is missing or broken is logged and the user is
// told once; the parts it would bring stay out and the rest of the program goes on. GUI thread
// only.

#include "services/ikivomeetinglayerloader.h"

#include <QString>

class KivoMeetingLayerLoader : public IKivoMeetingLayerLoader
{
public:
    // The folders handed to the layer when it is loaded.
    static void setLogFolder(const QString &folder);
    static void setCacheFolder(const QString &folder);
    // Registers the loader: the services load the layer on its first use.
    static void install();
    // Loads the layer on the first call (a program or test that links it gets the same library);
    // true when its parts are there. A failed load is not tried again.
    static bool load();
    // Loads the library at path and registers it; false (logged, the user told) when that fails.
    static bool loadFrom(const QString &path);
    // Beside the program's own libraries (empty when that folder is unknown).
    static QString libraryPath();

    // What the services call: load().
    bool loadMeetingLayer() override;
};
