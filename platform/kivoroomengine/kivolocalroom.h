#pragma once
// The engine's local room: keeps the room-wide parts (chat store, sharing modules) in step
// with the room manager's entering and leaving, and runs the simulated members.
//
// Simulated members are off by default. The deployment setting "room_simulated_members" or
// the environment variable RILO_SIMULATED_MEMBERS (a count, at most 25) switches them on: after
// entering, that many members join one after the other, and every 20 s one of them writes a
// chat line. They open the documents the local member shares as a member's client would: a
// short while after a courseware with a document appears (or after a member joins while one is
// open), each tells its creator with the open-sync command ({"cmd":"10001","data":
// {"module_id":"<id>"}}), so that the creator's open-sync count is reached. Real members are
// never answered for, and a room kept at a server has none.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class KivoRoomEngine;

class KivoLocalRoom : public QObject
{
    Q_OBJECT

public:
    explicit KivoLocalRoom(KivoRoomEngine *engine);
    ~KivoLocalRoom() override;

    // Configured number of simulated members (0 = off).
    static int simulatedMemberCount();
    // Adds n simulated members to the current room now; returns how many were added.
    int addSimulatedMembers(int n);

private:
    void onRoomChanged(const QSharedPointer<KivoRoomModelQt> &room);
    void onChatTick();
    void onModuleAdded(quint64 id, const QVariantMap &params);
    // The simulated member k reports the module opened, after its opening time.
    void reportOpenedLater(int k, quint64 id);

    KivoRoomEngine *m_engine;
    QTimer m_chatTimer;
    int m_simulated = 0;
    int m_chatLine = 0;
};
