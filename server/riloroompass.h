#pragma once
// The store's side of rilo-server's rooms (with setStore; without a store every change stands
// as made): every change of a room is written there before its intent is answered and its events
// are sent. The changes made during one pass of the event loop go in one transaction (each under
// a savepoint of its own) committed at the end of the pass, and everything the server sends
// meanwhile (answers, events, other replies) waits until that transaction is committed, so that
// nothing a member is told of is lost when the server dies. A store in a SQLite file commits the
// pass without waiting for the disk and puts it there on a thread of its own
// (RiloRoomStore::syncCommitted) while the event loop reads the next pass: what the pass told
// goes once it is on the disk, in order, ahead of what came after it.
//
// A change the store refuses (persist() false) is taken back by the caller and its intent
// answered with storeRefused(): nothing of it is told, and the room's later changes are written
// as before. When the pass's commit fails, the rooms it changed are written again at once, whole,
// in one more transaction (each under a savepoint of its own), before anything of them is told;
// when the commit of that one fails too, each of them is written once more in a transaction of
// its own. A room the store refuses then too has the pass's changes taken back: what they told is
// retracted, the room is as the pass found it, and takenBack() hands the room service the changes
// to answer with the store's error (and the standing ones, a leaving or a loss, to make again),
// so nothing answered as done is ever missing from the store. A change that stands whatever the
// store says is written with the whole room by the retries (with growing pauses; a further change
// of the room writes it whole as well); a room that ended or emptied meanwhile is taken out by
// them (forget: tried again until it is out, then forgotten()).

#include "server/riloliveroom.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <memory>

class RiloRoomStore;
class RiloServer;
class RiloServerConnection;

class RiloRoomPass : public QObject
{
    Q_OBJECT
public:
    // `rooms`: the running rooms (the room service's; a room no longer in it is not running).
    RiloRoomPass(RiloServer *server, const RiloLiveRoom::Map &rooms, QObject *parent = nullptr);

    // Where running rooms are kept (null: nowhere); not owned, outlives this.
    void setStore(RiloRoomStore *store) { m_store = store; }
    RiloRoomStore *store() const { return m_store; }

    // Writes the change of the room to the store, when there is one, into the pass's batch;
    // false when the store refused it (nothing of it written).
    bool persist(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome);
    // The answer to a change the store refused.
    static RiloRoom::Outcome storeRefused();
    // A tag for the output of the change about to be told (RiloServer::setOutputTag).
    quint64 tagOutput() { return ++m_lastTag; }
    // Notes a change of the room written into the pass's batch (`before`: the room before it;
    // its seats are still as they were); nothing outside a batch.
    void notePassChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom &before,
                        const RiloRoom::Outcome &outcome, const RiloLiveRoom::Change &change);
    // Writes a change that stands whatever the store says (a member leaving or lost: written
    // whole by the retries if refused) and notes it for the pass under tag.
    void keepStandingChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom &before,
                            const RiloRoom::Outcome &outcome, RiloLiveRoom::Change::Kind kind, quint32 member,
                            quint64 tag);
    // Notes a reading of the room (a change-free outcome) made after a change of it in this
    // pass: its answer is taken back with that change, and made anew.
    void noteReading(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome, quint64 tag,
                     RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent);
    // The room is written whole by the retries (a change of it that must stand was refused).
    void retryWhole(const std::shared_ptr<RiloLiveRoom> &live);

    // Writes the changes not yet written and sends what waited for them (the end of each pass
    // does it by itself; a server that stops calls it before it closes the store).
    void writeChanges();

    // Takes a room that is over out of the store, now or with the retries.
    void forget(const QString &roomId);
    // Whether the room is still to be taken out of the store; keep(): it runs again (its first
    // write replaces what was kept).
    bool forgetting(const QString &roomId) const { return m_toForget.contains(roomId); }
    void keep(const QString &roomId) { m_toForget.remove(roomId); }

    // A connection closed: the pass keeps no pointer to it (it is deleted soon, and a new one
    // may come at its address before the pass is written).
    void connectionClosed(RiloServerConnection *c);

signals:
    // The room's changes of the pass were taken back (the room is as the pass found them, what
    // they told retracted; its seats still as they are): the changes, in order, to answer anew.
    void takenBack(const std::shared_ptr<RiloLiveRoom> &live, const QList<RiloLiveRoom::Change> &changes);
    // Everything the passes told has been sent.
    void written();
    // The room is out of the store (after retries).
    void forgotten(const QString &roomId);

private:
    // The pass's commit failed and the room could not be written alone either.
    void takeBack(const std::shared_ptr<RiloLiveRoom> &live);
    // Commits the pass's changes and tells them: once they are on the disk (a store that syncs
    // apart, syncLater: the event loop goes on meanwhile, and what is sent waits), or at once.
    void writePass(bool syncLater);
    // Puts the passes committed so far on the disk, then sends what told of them.
    void syncPasses();
    // Sends what is held once no pass is open nor waits for the disk.
    void releaseWritten();
    // Writes a room that could not be written, whole, until it is.
    void retrySave(const std::weak_ptr<RiloLiveRoom> &weak);
    void retryForget();

    RiloServer *m_server;
    const RiloLiveRoom::Map &m_rooms;
    RiloRoomStore *m_store = nullptr;
    // Rooms over that the store still keeps, and the retries of taking them out.
    QSet<QString> m_toForget;
    RiloBackoff m_forgetRetry;
    // Rooms written in this pass, committed at its end, and the rooms changed in it.
    QList<std::shared_ptr<RiloLiveRoom>> m_unwritten;
    QList<std::shared_ptr<RiloLiveRoom>> m_passRooms;
    // A pass is open (its writeChanges to come), and the passes committed whose disk sync is
    // under way.
    bool m_passOpen = false;
    int m_syncing = 0;
    // The mark of what the passes committed since the running sync began told (0: none).
    quint64 m_unsynced = 0;
    quint64 m_lastTag = 0;
};
