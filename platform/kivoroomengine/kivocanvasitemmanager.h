#pragma once
// The drawings the room keeps for its canvases.
//
// A canvas is named as the sharing module that shows it names it (the "canvas_name" of the
// module's whiteboard metadata: a document's id, or "Canvas_<n>_<opener>" for a whiteboard).
// The room keeps every canvas's items in the order they were drawn, so that a member who closes
// and reopens the canvas, or (at a server) leaves and enters the room again, gets the drawing
// back. An item is a map with a non-empty text "id" (unique in its canvas) and whatever
// the whiteboard library stores in it (at most kKivoCanvasItemMaxBytes as compact JSON).
//
// Each operation is a request the room applies when it answers (the room core's rule, here and
// at a server): putItem adds the item, or replaces the item of that id where it stands, marked
// with its author; removeItem takes the item of that id away (kKivoErrorNotFound when the canvas
// has none); clearItems empties the canvas; getItems answers the canvas's items, oldest first.
// The stored copy follows the operation as the room's answer gives it, through the room's
// event applier (KivoRoomEvents), before the request's reply. Requests return the sequence
// number (0 = not sent) and answer once, later, on the GUI thread, through the engine's seam.
// The room core decides them where the engine's own room answers (KivoRoomCore, the rules
// rilo-server decides with): outside a room, or waiting in the waiting room, the answer is
// kKivoErrorNotInRoom; drawing needs the right to operate (a manager, or a permission mask that
// is not zero: kKivoErrorNoPermission), reading does not; an empty canvas name, an item without
// id, an item over the size limit, a canvas at kKivoCanvasItemMaxCount items or a room at its
// canvases or bytes of drawing is kKivoErrorInvalidParam.
//
// itemsChanged(canvasName) tells that a canvas's items changed from elsewhere: another member
// put, removed or cleared items, or the room brought the canvas up to date after the connection
// came back. It follows the change of the stored copy (storedItems), never a request of this
// client's own, so whoever shows the canvas can follow it without sending anything back. Both
// faces raise it through applyOthersItems: the remote room for the server's events, the local
// room (and its test face) where its simulated members draw.
//
// The room's canvases: every canvas a courseware module of the room names (the "canvas_name" of
// the "whiteboard_metadata" in the module's content, with the canvas's "width" and "height"; a
// canvas is blank when the content shows no document), whoever opened it. roomCanvases() lists
// them as they stand, in the order their modules came; roomCanvasesChanged follows every module
// of that kind that comes or goes and every change of the room, so that each member's whiteboard
// library can hold the canvases the room's modules show (a member's own canvases are made by its
// own whiteboard library before their modules).
//
// The room keeps the drawing for as long as it lives: the embedded room for the meeting (its
// room core, entered anew for every meeting), a server for the life of the room. This manager
// keeps the current room's copy, which follows the room's events; a room of another id (or the
// embedded room entered again) starts it empty.

#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroomoperations.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class KivoRoomManager;
class KivoSharingModuleManager;

constexpr int kKivoCanvasItemMaxCount = 5000;
constexpr int kKivoCanvasItemMaxBytes = 256 * 1024;

class KivoCanvasItemManager : public QObject
{
    Q_OBJECT

public:
    using Reply = std::function<void(uint seq, int error)>;
    using ItemsReply = std::function<void(uint seq, int error, QList<QVariantMap> items)>;

    explicit KivoCanvasItemManager(QObject *parent = nullptr);
    ~KivoCanvasItemManager() override;

    uint putItem(const QString &canvasName, const QVariantMap &item, Reply reply);
    uint removeItem(const QString &canvasName, const QString &itemId, Reply reply);
    uint clearItems(const QString &canvasName, Reply reply);
    uint getItems(const QString &canvasName, ItemsReply reply);
    // The current room's copy of a canvas's items, oldest first, as it stands now (empty outside
    // a room).
    QList<QVariantMap> storedItems(const QString &canvasName) const;
    // The id of the member this client is in the current room (empty outside a room): whoever
    // stores items may mark its own with it.
    QString selfId() const;
    // The current room's id; empty outside a room.
    QString roomId() const;
    // The canvases the current room's modules show: {"name", "width", "height", "blank"}.
    QList<QVariantMap> roomCanvases() const;

    // --- engine side -------------------------------------------------------------------------
    void setRoomManager(KivoRoomManager *manager);
    // The room's sharing modules, which name its canvases.
    void setSharingModuleManager(KivoSharingModuleManager *modules);
    // The current room's canvas now holds `items` by another member's doing: the stored copy
    // becomes them and itemsChanged follows when they differ from what was stored.
    // With caughtUp (the room brought the canvas up to date after the connection came back)
    // itemsChanged follows in any case: whoever shows the canvas sends again what never
    // reached the room.
    void applyOthersItems(const QString &canvasName, const QList<QVariantMap> &items, bool caughtUp = false);
    // The current room's copy of a canvas becoming `items` as the room's events or answers make
    // it (no signal), and the canvases the copy holds something for (or held something for).
    void keepItems(const QString &canvasName, const QList<QVariantMap> &items);
    QStringList canvasNames() const;

signals:
    // The items of the current room's canvas `canvasName` changed from elsewhere.
    void itemsChanged(const QString &canvasName);
    // roomCanvases() may have changed: a courseware module came or went, or the room changed.
    void roomCanvasesChanged();

private:
    // intentArgs: the request as the room's intent carries it (decided by the room core where
    // the engine's own room answers); read: where a reading puts the items it answers with, once
    // the room allowed it (the room's answer, or the copy the room service's answer brought).
    uint request(const KivoRoomOperations::Call &call, const QString &canvasName,
                 const QJsonObject &intentArgs, std::shared_ptr<QList<QVariantMap>> read, Reply reply);
    // The room core's decision on the own member's canvas intent.
    KivoRoomCore::Decision decide(RiloRoomProtocol::Intent intent, const QJsonObject &args) const;

    QPointer<KivoRoomManager> m_roomManager;
    QPointer<KivoSharingModuleManager> m_modules;
    QString m_drawingRoom;
    QHash<QString, QList<QVariantMap>> m_drawing;
};
