#pragma once
// The store's side of rilo-server's rooms (with setStore; without a store every change stands
// as made): every change of a room is written there before its intent is answered and its events
// are sent. The event loop never waits for the store: the changes of a room are turned into the
// statements that write them (RiloRoomStore) where they are made, and a writer of their own
// (RiloRoomWriter, a thread with its own connection to the store) writes them. The changes of a
// pass of the event loop go to the writer as one job at the pass's end, also while earlier jobs
// are still with it (the writer puts the jobs waiting for it in one transaction, and starts the
// next while the last one's goes to the disk). Everything the server sends from a change on
// (answers, events, other replies) waits until the job that holds the change is durable in the
// store, so that nothing a member is told of is lost when the server dies; the jobs are answered
// in order, and what the passes told goes in order, ahead of what came after it.
//
// A room the store refuses in a job (a write it would not take, or the job's commit) is written
// again at once, whole, in the next job (with the room's changes made since, those in the jobs
// still with the writer too: the writer refuses them, as built on the refused one), before
// anything of it is told, and nothing told after it goes before that job is durable; when that
// job's commit fails too, each of its rooms is written once more in a transaction of its own. A
// room the store refuses then too has its changes taken back, those of the refused job and
// those made since (in later jobs or not yet written): what they told is retracted, the room is
// as the refused job found it (as the store has it), and takenBack() hands the room service the changes to
// answer with the store's error (and the standing ones, a leaving or a loss, to make again), so
// nothing answered as done is ever missing from the store. A change that stands whatever the
// store says is written with the whole room by the retries (with growing pauses; a further change
// of the room writes it whole as well), and the retries of a room go on until the store takes
// it whole, also when one of them is refused and taken back (the store does not have the room as
// that write found it); a room that ended or emptied meanwhile is taken out by
// them (forget: tried again until it is out, then forgotten()).
// Once the store has failed for good (RiloRoomWriter::storeFailed: a sync its disk refused, told
// once), nothing is written again or retried: a refused change is taken back at once, without a
// log line of its own (a change that stands is made again on the room, which goes on in memory),
// and the retries under way end.

#include "server/riloliveroom.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class RiloRoomStore;
class RiloServer;
class RiloServerConnection;

class RiloRoomWriter;

class RiloRoomPass : public QObject
{
    Q_OBJECT
public:
    // `rooms`: the running rooms (the room service's; a room no longer in it is not running).
    RiloRoomPass(RiloServer *server, const RiloLiveRoom::Map &rooms, QObject *parent = nullptr);
    ~RiloRoomPass() override;

    // Where running rooms are kept (null: nowhere); not owned, outlives this. Its writer starts
    // (with `sync`, see RiloRoomWriter::Sync).
    void setStore(RiloRoomStore *store, std::function<bool()> sync = {});
    RiloRoomStore *store() const { return m_store; }

    // Notes the room before a change of it (once in each job: what a take-back goes back to).
    void beforeChange(const std::shared_ptr<RiloLiveRoom> &live);
    // Writes the change of the room to the store, when there is one, with the next job.
    void persist(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome);
    // The answer to a change the store refused.
    static RiloRoom::Outcome storeRefused();
    // A tag for the output of the change about to be told (RiloServer::setOutputTag).
    quint64 tagOutput() { return ++m_lastTag; }
    // Notes a change of the room written with the next job (after beforeChange).
    void notePassChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome,
                        const RiloLiveRoom::Change &change);
    // Writes a change that stands whatever the store says (a member leaving or lost: written
    // whole by the retries if refused) and notes it under tag (after beforeChange).
    void keepStandingChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome,
                            RiloLiveRoom::Change::Kind kind, quint32 member, quint64 tag);
    // Notes a reading of the room (a change-free outcome) made after a change of it not yet
    // written: its answer is taken back with that change, and made anew.
    void noteReading(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome, quint64 tag,
                     RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent);
    // The room is written whole by the retries (a change of it that must stand was refused).
    void retryWhole(const std::shared_ptr<RiloLiveRoom> &live);

    // Writes the changes not yet written, waits for the writer, and sends what waited for them
    // (the end of each pass starts it by itself; a server that stops calls it before it closes
    // the store).
    void writeChanges();

    // Takes a room that is over out of the store, with the next job, and with the retries until
    // it is out.
    void forget(const QString &roomId);
    // Whether the room is still to be taken out of the store; keep(): it runs again (its first
    // write replaces what was kept).
    bool forgetting(const QString &roomId) const { return m_toForget.contains(roomId); }
    void keep(const QString &roomId) { m_toForget.remove(roomId); }

    // A connection closed: the pass keeps no pointer to it (it is deleted soon, and a new one
    // may come at its address before the pass is written).
    void connectionClosed(RiloServerConnection *c);

signals:
    // The room's changes were taken back (the room is as the store has it, what they told
    // retracted; its seats still as they are): the changes, in order, to answer anew.
    void takenBack(const std::shared_ptr<RiloLiveRoom> &live, const QList<RiloLiveRoom::Change> &changes);
    // Everything the passes told has been sent.
    void written();
    // The room is out of the store (after retries).
    void forgotten(const QString &roomId);

private:
    // What a job writes for one room (or takes out: no room), and what it takes back.
    struct Entry
    {
        std::shared_ptr<RiloLiveRoom> live;
        QString roomId;
        bool whole = false;
        bool again = false; // written again after a refusal
        bool fenced = false; // refused before it went
        // An earlier job's refusal of the room took its changes over: its result counts no more.
        bool superseded = false;
        std::unique_ptr<RiloRoom> base;
        QHash<quint32, RiloLiveRoom::Seat> baseSeats;
        QList<RiloLiveRoom::Change> changes;
    };
    // Starts a pass's writing at its end (once per pass).
    void openPass();
    // A job with the writer: its rooms and the mark of what was held when it went.
    struct Flight
    {
        quint64 id = 0;
        quint64 seal = 0;
        std::vector<Entry> entries;
    };
    // The pass is over: its changes go to the writer.
    void endPass();
    // Gives the writer the changes not yet written; false when there are none.
    bool dispatch();
    // The writer is done with jobs: their rooms are told, written again or taken back.
    void takeResults();
    void onResult(const QSet<int> &refused);
    // Sends what is held once no pass is open nor a job is with the writer.
    void releaseWritten();
    // The room's entries in the jobs still with the writer, after the one answered: their
    // changes, in order, go with what the refusal does to the room, and their results count no
    // more. *base: the first of them that keeps the room as its job found it (if asked for).
    QList<RiloLiveRoom::Change> supersedeLater(const std::shared_ptr<RiloLiveRoom> &live, Entry *base = nullptr);
    // The room's changes of the refused job and since (`later`: those of the jobs after it) are
    // taken back.
    // `tell`: logged (not once the store failed for good: that was told once).
    void takeBack(const std::shared_ptr<RiloLiveRoom> &live, Entry &entry, const QList<RiloLiveRoom::Change> &later,
                  bool tell = true);
    // Writes a room that could not be written, whole, until it is.
    void retrySave(const std::weak_ptr<RiloLiveRoom> &weak);
    void retryForget();
    // The room is taken out by the retries.
    void forgetLater(const QString &roomId);
    void queue(const std::shared_ptr<RiloLiveRoom> &live);

    RiloServer *m_server;
    const RiloLiveRoom::Map &m_rooms;
    RiloRoomStore *m_store = nullptr;
    std::unique_ptr<RiloRoomWriter> m_writer;
    // Rooms over that the store still keeps, and the retries of taking them out.
    QSet<QString> m_toForget;
    RiloBackoff m_forgetRetry;
    // The rooms to write with the next job, in the order they were changed (null: a room taken
    // out, by id).
    QList<QPair<std::shared_ptr<RiloLiveRoom>, QString>> m_open;
    // The jobs with the writer, in the order given.
    std::deque<Flight> m_flights;
    quint64 m_jobs = 0;
    // Nothing held goes before the job of this id is durable (it writes again rooms a job
    // before it could not write; 0: none).
    quint64 m_heldUntil = 0;
    // Rooms whose refusal has been seen: the next job lets the writer write them again.
    QSet<QString> m_reopen;
    // A pass is open (its end to come).
    bool m_passOpen = false;
    quint64 m_lastTag = 0;
};
