#pragma once
// The process-wide layout mode of the meeting (gallery, speech, side by side, embed ...).
//
// Least form for now: the local mode only (no synchronisation with the room yet); the mode
// in force is the local one.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QObject>
#include <QString>

class KivoRoomLayoutManager : public QObject
{
    Q_OBJECT

public:
    static KivoRoomLayoutManager *instance();

    // The layout mode in force, 0 to 6.
    RoomService::LayoutMode remoteLayoutMode() const;
    RoomService::LayoutMode layoutMode() const;
    // The user's choice: 3, 4 and 5 are remembered as the sharing layout, 1 and 2 as the
    // layout without sharing; the mode becomes current and layoutModeChanged is emitted.
    void setLayoutMode(RoomService::LayoutMode mode);
    RoomService::LayoutMode rememberedLayoutMode(bool sharing) const;

signals:
    void layoutModeChanged(RoomService::LayoutMode mode);
    void remoteSyncingStateChanged(bool syncing, QString modifyUserId);

private:
    KivoRoomLayoutManager();

    RoomService::LayoutMode m_mode = RoomService::LayoutMode(0);
    RoomService::LayoutMode m_withoutSharing = RoomService::LayoutMode(1);
    RoomService::LayoutMode m_withSharing = RoomService::LayoutMode(3);
};
