#pragma once
// The room engine: one object per room service, created without parent and deleted after
// uninitialize(). It hands out the managers of the room and of the media; every accessor is
// valid while the engine exists (mediaPlayer() may be null).
// Its parts go in the reverse order of their making, each while the parts it uses are still
// there: the server's room with its media first (the media leaves through the stream manager
// and the room manager), the stream manager and the room manager last.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QByteArray>
#include <QObject>

class KivoRoomManager;
class KivoStreamManager;
class KivoDeviceManager;
class KivoUserInterface;
class KivoMessageInterface;
class KivoCustomCommandInterface;
class KivoSharingModuleManager;
class KivoMediaPlayer;
class KivoLocalRoom;
class KivoCanvasItemManager;
class KivoRemoteRoom;
class KivoRoomEvents;

class KivoRoomEngine : public QObject
{
    Q_OBJECT

public:
    KivoRoomEngine();
    ~KivoRoomEngine() override;

    // Starts the meeting-room base; its init callback (kivo_base_reg_init_callback) fires later.
    void initialize();
    void initialize(uint appId, const QByteArray &appSign, int bizType);
    void uninitialize();
    bool isInitialized() const;

    // Registers UserModel, SharingModuleModel, MessageModel, RoomService::LayoutMode and the
    // other value types for queued connections.
    static void registerMetaType();
    static void setLogFolder(const QString &folder);
    static QString logFolder();

    KivoRoomManager *roomManager() const;
    KivoStreamManager *streamManager() const;
    KivoDeviceManager *deviceManager() const;
    KivoUserInterface *userInterface() const;
    KivoMessageInterface *messageInterface() const;
    KivoCustomCommandInterface *customCommandInterface() const;
    KivoSharingModuleManager *sharingModuleManager() const;
    KivoMediaPlayer *mediaPlayer() const;
    KivoLocalRoom *localRoom() const;
    // The drawings the room keeps for its canvases.
    KivoCanvasItemManager *canvasItemManager() const;
    // The one way the room's events reach the models, for both faces.
    const KivoRoomEvents *roomEvents() const;

    // Pause and resume publishing the own media.
    void suspend();
    void resume();
    bool isSuspended() const;

signals:
    void suspendStateChanged(bool suspended);

private:
    void wireStreams();

    KivoRoomManager *m_roomManager = nullptr;
    KivoStreamManager *m_streamManager = nullptr;
    KivoDeviceManager *m_deviceManager = nullptr;
    KivoUserInterface *m_userInterface = nullptr;
    KivoMessageInterface *m_messageInterface = nullptr;
    KivoCustomCommandInterface *m_customCommandInterface = nullptr;
    KivoSharingModuleManager *m_sharingModuleManager = nullptr;
    KivoMediaPlayer *m_mediaPlayer = nullptr;
    KivoLocalRoom *m_localRoom = nullptr;
    KivoCanvasItemManager *m_canvasItemManager = nullptr;
    KivoRemoteRoom *m_remoteRoom = nullptr; // where the client uses a server
    KivoRoomEvents *m_roomEvents = nullptr;
    bool m_initialized = false;
    bool m_suspended = false;
};
