#pragma once
// The running meetings of rilo-server in its store (the SQLite file, or the PostgreSQL database
// the store is kept in), so that a server that stops, however it stops, takes them up again
// when it starts. The room service records each change of a room before it answers the
// intent and before the members hear of it: what a member was told has happened is in the
// store. One change of a room is one transaction, written from the events of the change (a
// member entering, leaving or changing state, the controls, a chat line, a sharing module, the
// current module, the sharing state, the layout, a canvas item drawn, taken back or cleared)
// and the room as it is now; a room that ended or is empty is taken out. A change that cannot
// be written is logged as an error, with the store's reason, and its call answers false (the
// room service then takes the change back, or writes the whole room afresh later).
// A store that has failed for good (KivoLocalBackend::failStore: a sync or a commit its disk
// refused) is written no more: every write (a room's, an owner's, tidy()) is refused at once,
// without a log line of its own (the failure was told once).
// The changes of several rooms may go in one transaction (a batch, see beginBatch): each room's
// writes in it stand or fall on their own, and none of them is in the store before the batch
// is committed.
// A batch's commit may leave the disk to whoever committed it (commitBatch, syncNow), so that
// the committing thread goes on while the disk takes it.
// The store connection is the calling thread's (KivoLocalBackend); the store must be open.
// The tables are this class's own (createTables): a client's store has none of them.
// Servers that share the store keep there too which of them serves each running meeting
// (running_owners: its advertised address, see RiloRoomOwners), and every write of a room
// first passes the fence (setFence): a room that this server does not hold is not written.

#include "platform/riloroomcore/riloroom.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>

class QSqlDatabase;

class RiloRoomStore
{
public:
    // Out of line: the members below are complete only there.
    RiloRoomStore();
    // Makes the store's tables of running rooms where they are missing (the server does it once
    // its store is open, before anything else of this class is used); false with *error
    // (logged) when they cannot be made.
    bool createTables(QString *error = nullptr);
    // Writes one change of the room: the room's own record and what the events changed.
    bool record(const RiloRoom &room, const QList<RiloRoom::Event> &events);
    // Writes the whole room afresh (replacing whatever the store has of it).
    bool save(const RiloRoom &room);
    // Takes the room out of the store.
    bool forget(const QString &roomId);
    // Every room the store keeps, read in one transaction; none and *ok false when any part of
    // it could not be read (logged).
    QList<RiloRoom::Saved> load(bool *ok = nullptr);
    // One room the store keeps: false when it cannot be read; *found false when none is kept.
    bool loadRoom(const QString &roomId, RiloRoom::Saved *room, bool *found);
    // The ids of the rooms the store keeps; false when they cannot be read.
    bool keptRoomIds(QStringList *ids);

    // Servers sharing the store: the address of the server that serves the meeting (written by
    // that server once it holds it), empty when none is known; taken out by that server only.
    bool recordOwner(const QString &roomId, const QString &server);
    QString ownerOf(const QString &roomId);
    bool forgetOwner(const QString &roomId, const QString &server);
    // Whether a room may be written now (null: always); a room it refuses is refused (logged).
    void setFence(std::function<bool(const QString &roomId)> fence) { m_fence = std::move(fence); }

    // Opens a batch: record, save and forget write into one transaction until commitBatch(),
    // each room's writes under a savepoint of their own (a room the store refuses is rolled
    // back alone, logged, and its call answers false). False (logged) when the store cannot
    // begin one: the calls then write each in a transaction of its own.
    bool beginBatch();
    // Commits the batch: true when everything the calls in it wrote (those that answered true)
    // is in the store; false (logged, all of it rolled back) otherwise. With syncLater, a store
    // in a SQLite file (*syncLater true) does not wait for the disk at the commit: the changes
    // are in the store for every reader at once, and syncNow() puts them on the disk before
    // anything is told of them; without, it waits (false too when the disk refused).
    bool commitBatch(bool *syncLater = nullptr);
    bool inBatch() const { return m_batch; }
    // Puts what was committed so far on the disk now; from any thread (it needs no connection).
    // False when the disk refused: the store has failed (KivoLocalBackend::failStore, told once).
    static bool syncNow();
    // After rooms went out of it: a store in a SQLite file gives its emptied pages back to the
    // file system and shortens its log (outside a batch; nothing else happens on PostgreSQL,
    // which reclaims its space by itself).
    void tidy();
    ~RiloRoomStore();

    // A room's writes as statements, made where the room is and run elsewhere (a writer of its
    // own, RiloRoomWriter): one change's rows (its events), the room's own record, the whole room
    // afresh, the room taken out.
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    using Statements = QVector<Statement>;
    static void appendEventStatements(const RiloRoom &room, const QList<RiloRoom::Event> &events, Statements *out);
    static Statement roomStatement(const RiloRoom &room);
    static Statements recordStatements(const RiloRoom &room, const QList<RiloRoom::Event> &events);
    static Statements saveStatements(const RiloRoom &room);
    static Statements forgetStatements(const QString &roomId);
    // Runs one room's statements as record, save and forget do (`what` names them in the log; on
    // a server each statement stays prepared on this store's connection for the next run).
    bool writeStatements(const QString &roomId, const char *what, const Statements &statements);
    // Whether the fence lets the room be written now (a refusal is logged).
    bool mayWrite(const QString &roomId) const;

    // This thread's session on a PostgreSQL store (the id of its server process); 0 when the
    // store cannot be reached on this thread's connection (and on a SQLite file).
    static qint64 sessionId();
    // Closes this thread's connection to the store, with the statements kept prepared on it: a
    // connection PostgreSQL ended (a restart, an administrator, the network) may still look
    // open; closed, it is made anew at its next use.
    void dropConnection();

private:
    // One room's writes: a transaction of their own, or a savepoint of the batch.
    template <class Write>
    bool write(const QString &roomId, const char *what, Write writes);
    // Every room, or only the one named.
    bool readRooms(QList<RiloRoom::Saved> *rooms, const QString &only = QString());
    // readRooms in one transaction of its own, or within the batch when one is open.
    bool readWhole(QList<RiloRoom::Saved> *rooms, const QString &only);
    bool runAll(const Statements &statements);
    // Statements kept prepared on a server's connection (by text), and on which connection.
    struct Prepared;
    std::unique_ptr<Prepared> m_prepared;
    // Why the last statement of runAll failed.
    QString m_writeError;
    static Statement memberStatement(const RiloRoom &room, quint32 member, qint64 entry);
    static Statement moduleStatement(const RiloRoom &room, quint64 module);
    static Statement chatStatement(const QString &roomId, const QJsonObject &line);
    static Statement canvasStatement(const QString &roomId, const QString &canvas, const QJsonObject &item, qint64 entry);

    bool m_batch = false;
    // The batch's commit waits for no disk (SQLite's file).
    bool m_syncApart = false;
    // The store's own setting, given back after the batch (FULL or EXTRA).
    int m_syncLevel = 2;
    void restoreSyncLevel(QSqlDatabase &db);
    std::function<bool(const QString &roomId)> m_fence;
};
