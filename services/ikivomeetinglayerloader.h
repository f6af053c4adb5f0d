#pragma once
// Loads the meeting layer's library when a part of it is first needed (a room entered, the
// document service or the settings window made) before the program has loaded it. The program
// implements it (program/kivomeetinglayerloader) and registers it at start; the services ask it
// through IKivoMeetingParts::loaded(). GUI thread only.

class IKivoMeetingLayerLoader
{
public:
    virtual ~IKivoMeetingLayerLoader() = default;

    // Loads the layer on the first call; true when its parts are there. A failed load is not
    // tried again.
    virtual bool loadMeetingLayer() = 0;

    // The program's loader; null while none is registered (the layer is then there or not).
    static IKivoMeetingLayerLoader *registered();
    // Put in place by the program (null takes it out again). The object lives as long as the
    // program.
    static void setRegistered(IKivoMeetingLayerLoader *loader);
};
