#pragma once
// Layout mode of the meeting (one process-wide object, attached to a room by init and detached
// by uninit). It combines the own screen sharing, sharing in the room, the multi-screen mode
// and the room's layout synchronisation with the user's last normal and sharing choices, and
// emits the mode to show. A host, administrator or assistant can synchronise the own layout to
// the room; every client follows a layout the room synchronises. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

class KivoRoomModelQt;

class KivoRoomLayoutManager : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(int error)>;

    static KivoRoomLayoutManager *instance();

    // Follows the current room's synchronisation, sharing state and local speaker.
    void init();
    // Stops following the room and goes back to the initial state.
    void uninit();

    // The user's choice.
    void setLayoutMode(RoomService::LayoutMode mode);
    // The user's synchronisation switch.
    void setSyncingStateToRemote(bool syncing);
    // Sends the own syncing flag, mode and the room's local speaker; false when nothing was sent
    // for a reason other than the room already holding the same state.
    bool syncLayoutStateToRemote(Completion completion);

    // The mode to show for the room's synchronisation.
    RoomService::LayoutMode remoteLayoutMode() const;
    // The mode last emitted, and the user's last sharing (3 to 5) or normal (1, 2) mode.
    RoomService::LayoutMode layoutMode() const;
    RoomService::LayoutMode rememberedLayoutMode(bool sharing) const;
    bool isSyncingToRemote() const;
    // The room synchronises a layout (as far as this manager follows it).
    bool isRemoteSyncing() const;

    // The mode used while the meeting spreads over several screens.
    static RoomService::LayoutMode multiScreenMode(int mode);
    static bool isSharingMode(int mode);

public slots:
    void setIsMultiScreen(bool multiScreen);
    void setIsSharing(bool sharing);
    void setIsScreenSharing(bool sharing, bool self);
    void syncLocalSpeakerToRemote(QString speaker);
    void onSyncingLayoutStateChangedByRemote(bool syncing, int layoutMode, QString speaker, QString modifyUserId);
    // Recomputes the mode and emits it.
    void updateLayoutMode();

signals:
    void layoutModeChanged(RoomService::LayoutMode mode);
    void remoteSyncingStateChanged(bool syncing, QString modifyUserId);

private:
    KivoRoomLayoutManager();
    void reset();
    // Takes over, without a tip, a synchronisation the room was in before it was followed.
    void adoptRoomSynchronisation(const QSharedPointer<KivoRoomModelQt> &room);
    // Follows the room's layout synchronisation; `announce`: a change by another member is
    // told on every window (not when taking over the state the room was in before).
    void followRemoteSyncing(bool syncing, int layoutMode, const QString &speaker, const QString &modifyUserId,
                             bool announce);
    // Emits the mode; when syncing to remote it is sent to the room.
    void applyMode(int mode);

    bool m_selfScreenSharing = false;
    bool m_sharing = false;
    bool m_multiScreen = false;
    bool m_remoteSyncing = false;
    bool m_syncingToRemote = false;
    QString m_modifier;
    int m_currentMode = RoomService::LayoutModeNone;
    int m_remoteMode = RoomService::LayoutModeNone;
    int m_lastNormalMode = RoomService::LayoutModeGallery;
    int m_lastSharingMode = RoomService::LayoutModeSideBySide;
    QList<QMetaObject::Connection> m_roomConnections;
};
