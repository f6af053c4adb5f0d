#pragma once
// The parts the services own that belong to the layers above them. The services create, wire and
// take down these parts through the creators below and know their classes by name only: each
// upper library fills its own creators when it is loaded (KivoSettingsCreators for the settings
// layer, KivoMeetingCreators for the meeting layer, KivoHomeCreators for the home layer). A creator
// left empty leaves its part out (a test of the services alone has no room window manager), and
// a read left empty answers as if nothing were stored.

#include <QtGlobal>

#include <functional>

class KivoAccountControllerManager;
class KivoAccountService;
class KivoAppMiscService;
class KivoCoreService;
class KivoCoursewareFactory;
class KivoDocumentService;
class KivoRenderHelper;
class KivoRoomControllerManager;
class KivoRoomLoginHandler;
class KivoRoomService;
class KivoRoomWindowManager;
class KivoRoomWindows;
class KivoSettingsController;
class KivoVideoSourceFactory;
class KivoWhiteboardManager;
class QString;

// The room service's parts, created when the room service initialises and taken down in order
// when it uninitialises.
struct KivoRoomParts
{
    KivoRoomLoginHandler *loginHandler = nullptr;
    KivoCoursewareFactory *coursewareFactory = nullptr;
    KivoVideoSourceFactory *videoSourceFactory = nullptr;
    KivoRoomWindowManager *roomWindowManager = nullptr;
    // The same object as roomWindowManager, as the layers below the meeting see it.
    KivoRoomWindows *roomWindows = nullptr;
    KivoRoomControllerManager *roomControllerManager = nullptr;
    // The whiteboard manager, attached to the room engine's drawings when the parts are made.
    KivoWhiteboardManager *whiteboardManager = nullptr;
};

struct KivoServiceCreators
{
    // Home layer: the account-bound controllers' manager of the account service, told about
    // sign-in answers, sign-outs and preference updates, deleted with the service.
    std::function<KivoAccountControllerManager *(KivoAccountService *owner)> accountControllerManager;
    std::function<void(KivoAccountControllerManager *)> deleteAccountControllerManager;
    std::function<bool(const KivoAccountControllerManager *)> accountSignedIn;
    std::function<void(KivoAccountControllerManager *, int errorCode)> accountLoginAnswered;
    std::function<void(KivoAccountControllerManager *)> accountWillLogout;
    std::function<void(KivoAccountControllerManager *)> accountLoggedOut;
    std::function<void(KivoCoreService *)> followPreferenceWithAccountControllers;

    // Settings layer: the render-refresh timer and the settings controller of the app-misc service.
    std::function<KivoRenderHelper *()> renderHelper;
    std::function<void(KivoRenderHelper *)> deleteRenderHelper;
    std::function<KivoSettingsController *(KivoAppMiscService *owner)> settingsController;
    // Uninitialises and deletes it.
    std::function<void(KivoSettingsController *)> deleteSettingsController;

    // Settings layer: reads of the settings store.
    std::function<bool()> languageChinese;
    std::function<bool()> languageChineseVariant;
    std::function<int(const QString &bannerKey)> advertisementsId;
    std::function<quint64(const QString &closeGroup)> advertisementsTimeStamp;

    // Meeting layer: the room service's parts. createRoomParts creates those still missing and
    // wires them; releaseRoomWindows leaves the room and deletes the controller manager, the
    // window manager and the login handler; releaseRoomFactories uninitialises the whiteboard
    // manager and uninitialises and deletes the courseware and video source factories.
    std::function<void(KivoRoomService *owner, KivoRoomParts *parts)> createRoomParts;
    std::function<void(KivoRoomParts *parts)> releaseRoomWindows;
    std::function<void(KivoRoomParts *parts)> releaseRoomFactories;
    std::function<bool(const KivoRoomParts &parts)> roomLoggedIn;
    // Connects the room controllers to preference updates and the document service to the room.
    std::function<void(KivoCoreService *)> followRoom;

    // Meeting layer: the document service of the core service locator.
    std::function<KivoDocumentService *(KivoCoreService *core)> documentService;
    std::function<void(KivoDocumentService *)> deleteDocumentService;

    // Program: loads the meeting layer when a part of it is first needed (a room entered, the
    // document service or the settings window made) before the program has loaded it; false when
    // it cannot.
    std::function<bool()> loadMeetingLayer;

    // Whether every entry of a layer is there (a layer installs its entries as a unit; a table
    // with some of them only is refused by the services, which then leave the parts out). The
    // name of the first missing entry goes to `missing`.
    bool hasSettingsEntries(const char **missing = nullptr) const;
    bool hasHomeEntries(const char **missing = nullptr) const;
    bool hasMeetingEntries(const char **missing = nullptr) const;
};

// The one table of the program.
KivoServiceCreators &kivoServiceCreators();

// True when the meeting layer's entries are there, after asking loadMeetingLayer when they are not.
bool kivoLoadMeetingLayer();
