#pragma once
// The sharing side of one running meeting (at rilo-server, and in the client's embedded room): its sharing modules (documents,
// whiteboards, screen and media shares) with their properties (position, size, stacking order,
// visibility, window state, content with its page and scroll), the current module, the sharing
// state, the synchronised layout, and the drawing of every canvas (whiteboard items in the order
// drawn), so that a member who joins later gets all of it. RiloRoom hands it the intents
// "room_module_create" {params, delete_flag, unique_flag}, "room_module_destroy" {id},
// "room_module_set" {id, key, value}, "room_module_current" {id}, "room_sharing" {sharing},
// "room_layout" {syncing, mode, speaker}, "room_canvas_put" {canvas, item},
// "room_canvas_remove" {canvas, id}, "room_canvas_clear" {canvas} and "room_canvas_get"
// {canvas, from} of members that are in the room (not waiting). A canvas is read in pages of at
// most canvasPageBytes(): the answer {items, version, next} holds the items from the index
// "from" (0 without it) on, "next" is the index of the first one left out (none on the last
// page) and "version" changes whenever the canvas does, so that a reader whose pages saw
// different versions reads it again.
//
// Rights: a member may operate (share, draw, turn pages) when it manages the room or its
// permission mask is not zero; only managers synchronise the layout; a room holds at most
// maxWhiteboards() whiteboards (courseware modules titled "Canvas_<n>", n a number from 1:
// whiteboardNumber(); the room's configuration
// "max_sharing_whiteboards_count", kMaxWhiteboards by default), and at most
// moduleLimits() modules whose properties (as compact JSON) take at most so many bytes together
// (a module made or changed past them is refused; a room kept beyond them, before a lower limit,
// stays as it is until it shrinks). Module ids are the room's own, given at creation, with the
// creator and the creation time (the answer is the module's parameters); a module made with the
// unique flag replaces its creator's modules of the same type and sub type (their removal goes
// to every member, the creator too), one made with the delete flag goes when its creator
// leaves. Events: "module_added" {module}, "module_removed" {id},
// "module_changed" {id, key, value}, "current_module" {id, user, name}, "sharing" {sharing,
// user}, "layout" {layout}, "canvas" {canvas, op: "put", "remove" or "clear", item or id, by},
// each to the other members (the acting member's own request took effect with its answer). A
// canvas event also names who drew ("by"), and it is the acting member's answer to its own
// "room_canvas_put", "room_canvas_remove" or "room_canvas_clear": every copy of a drawing
// follows it with applyCanvasOperation, the one rule of what each operation does.

#include "platform/riloroomcore/riloroomprotocol.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class RiloRoomSharing
{
public:
    static constexpr int kModuleGone = RiloRoomProtocol::ModuleGone;
    // The whiteboards of a room at most, unless its configuration says otherwise.
    static constexpr int kMaxWhiteboards = 10;
    static constexpr int kMaxCanvasItems = 5000;
    // Canvases of one room (one per whiteboard and per document page drawn on).
    static constexpr int kMaxCanvases = 2000;
    static constexpr int kMaxItemBytes = 256 * 1024;
    // The drawing a room keeps at most: the items of all its canvases, as compact JSON.
    static constexpr qint64 kMaxDrawingBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxContentChars = 64 * 1024;

    // The modules of one room at most, and the bytes their properties take together: the
    // server's config (room_modules, room_module_bytes), the same for every room of the process.
    struct ModuleLimits
    {
        int count = 100;
        qint64 bytes = 4 * 1024 * 1024;
    };
    static ModuleLimits moduleLimits();
    static void setModuleLimits(const ModuleLimits &limits);
    // The most bytes of items one "room_canvas_get" answers with (at least one item): the
    // server's part of what it may send a member at once, the same for every room of the process.
    static qint64 canvasPageBytes();
    static void setCanvasPageBytes(qint64 bytes);

    // The number of a whiteboard module (a courseware module, type 1002, titled "Canvas_<n>" with
    // n a number from 1) from its parameters; 0 for any other module.
    static int whiteboardNumber(const QJsonObject &params);

    // The whiteboards this room holds at most (a new one past it is refused; 0 or less: none).
    // Not kept by the store: the room's configuration gives it.
    int maxWhiteboards() const { return m_maxWhiteboards; }
    void setMaxWhiteboards(int most) { m_maxWhiteboards = qMax(0, most); }

    struct Actor
    {
        quint32 id = 0;
        QString name;
        bool manages = false;
        bool mayOperate = false;
    };
    struct Result
    {
        int error = 0;
        QString text;
        QJsonObject reply;
        QList<QJsonObject> events; // to the members but the actor
        // Before those, to every member, the actor too: the removal of the modules a unique
        // module replaced, which the actor's answer does not tell.
        QList<QJsonObject> toAll;
    };

    // A canvas's items (oldest first) after a "canvas" event: "put" adds the item or replaces
    // the item of its id where it stands, "remove" takes the item of "id" away, "clear"
    // empties the canvas; anything else changes nothing.
    static void applyCanvasOperation(QJsonArray *items, const QJsonObject &operation);

    // A sharing intent (RiloRoomProtocol::isSharing); any other is refused as invalid.
    Result apply(const Actor &actor, RiloRoomProtocol::Intent call, const QJsonObject &args);
    // The modules that go with their creator (created with the delete flag): their removal events.
    QList<QJsonObject> removeModulesOf(quint32 member);
    // "modules" (oldest first), "current_module", "sharing", "layout".
    QJsonObject snapshot() const;
    // Whether the module an intent names ("id") is the room's current module and a video share
    // (type 1001: a screen or a media file).
    bool isCurrentVideoShare(const QJsonValue &id) const;

    // What the store keeps. A module: {"params", "creator", "goes_with_creator"} (empty when
    // there is no such module); the room-wide rest: {"current_module", "current_module_by",
    // "sharing", "layout", "next_module"}; and the canvases' items in drawing order.
    QJsonObject moduleRecord(quint64 id) const;
    QJsonArray moduleRecords() const;
    QJsonObject state() const;
    const QHash<QString, QJsonArray> &canvases() const { return m_canvases; }
    // Puts back what the store kept (replacing everything).
    void restore(const QJsonObject &state, const QJsonArray &modules, const QHash<QString, QJsonArray> &canvases);
    // A room restored with only some of its canvases (the client's embedded room decides on the
    // canvas an intent names): how many others it has and the bytes of their items, so that the
    // room-wide drawing limits hold as they do for the whole room. Until the next restore.
    void countOtherCanvases(int canvases, qint64 bytes);
    // The bytes of the items a member (its id text, as items carry it in "author") has drawn in
    // this room, and how much a "room_canvas_put" of its would add to them (less when it replaces
    // an item of its own; 0 for anything else).
    qint64 drawingBytesOf(const QString &author) const { return m_authorBytes.value(author); }
    qint64 drawingGrowth(const QString &author, const QJsonObject &args) const;

private:
    struct Module
    {
        QJsonObject params;
        quint32 creator = 0;
        bool goesWithCreator = false;
    };

    static Result refuse(int code, const QString &text);
    Result create(const Actor &actor, const QJsonObject &args);
    Result destroy(const QJsonObject &args);
    Result set(const QJsonObject &args);
    Result current(const Actor &actor, const QJsonObject &args);
    // author: the acting member's id, stamped on every item it puts (empty when only reading).
    Result canvas(RiloRoomProtocol::Intent call, const QJsonObject &args, const QString &author = QString());
    QJsonObject erase(quint64 id);
    void countAuthor(const QJsonValue &item, qint64 sign);
    void changedCanvas(const QString &name);

    QMap<quint64, Module> m_modules;
    quint64 m_nextModuleId = 1;
    QString m_current;
    quint32 m_currentBy = 0;
    bool m_sharing = false;
    QJsonObject m_layout;
    QHash<QString, QJsonArray> m_canvases;
    qint64 m_drawingBytes = 0; // of all canvases' items
    QHash<QString, qint64> m_authorBytes;    // of the items of each author
    QHash<QString, quint64> m_canvasVersion; // of each canvas: when it last changed
    quint64 m_drawingChanges = 0;
    int m_otherCanvases = 0;   // kept elsewhere (countOtherCanvases)
    qint64 m_moduleBytes = 0;  // of all modules' properties
    int m_maxWhiteboards = kMaxWhiteboards;
};
