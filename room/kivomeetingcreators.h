#pragma once
// The meeting layer's parts as the services make them (services/ikivomeetingparts.h): the room
// service's parts (login handler, courseware and video source factories, room controller and
// window managers) with their wiring and the document service. install() registers them and the
// settings' hooks into the meeting (room/kivomeetingsettingshooks); it runs by itself when the
// meeting library is loaded.

#include "services/ikivomeetingparts.h"

class KivoRoomLoginHandler;
class KivoRoomManager;

class KivoMeetingCreators : public IKivoMeetingParts
{
public:
    // Registers the layer's one object of each face. Idempotent.
    static void install();
    // Connects the room manager's answers to the login handler's protected slots.
    static void connectLoginHandler(KivoRoomManager *manager, KivoRoomLoginHandler *handler);

    void createRoomParts(KivoRoomService *owner, KivoRoomParts *parts) override;
    void releaseRoomWindows(KivoRoomParts *parts) override;
    void releaseRoomFactories(KivoRoomParts *parts) override;
    bool roomLoggedIn(const KivoRoomParts &parts) const override;
    void followRoom(KivoCoreService *core) override;
    KivoDocumentService *createDocumentService(KivoCoreService *core) override;
    void deleteDocumentService(KivoDocumentService *documents) override;
};

// The one function a program that loads the meeting library (program/kivomeetinglayerloader) calls:
// registers the layer's types, hands the document library its log and cache folders (empty or
// null: left as they are) and its uninitialisation to the services, and registers the layer's
// parts; true when they are in place.
extern "C" bool kivoMeetingLayerRegister(const char *logFolder, const char *cacheFolder);
