/*
 * Sends canvas requests to the room and keeps a local copy of the current room's drawings, held
 * per canvas name and tied to one room id. Requests of all four kinds meet in request(), which
 * settles the answer, updates the copy after a reading and then calls the reply. Changes by other
 * members enter through applyOthersItems(), which updates the copy before it signals. Separately,
 * the list of canvases the room shows is worked out afresh from the courseware modules at each
 * call.
 */
#include "platform/kivoroomengine/kivocanvasitemmanager.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace {

const char *const kModule = "RoomEngine";

// The canvas a courseware module shows ({"name", "width", "height", "blank"}); empty when its
// content names none.
QVariantMap canvasOfModule(const SharingModuleModel &module)
{
    // A missing key or a value of another type reads as an empty object or text from here on, so
    // incomplete content ends at the check of the name.
    const QJsonObject content =
        KivoJsonReader::read(module->params().value(kKivoSharingModuleContent).toString().toUtf8()).object();
    const QJsonObject board = content.value(QStringLiteral("whiteboard_metadata")).toObject();
    const QString name = board.value(QStringLiteral("canvas_name")).toString();
    if (name.isEmpty())
        return QVariantMap();
    // A width or height that is missing or not a number becomes 0; the canvas is listed all the
    // same.
    return {{QStringLiteral("name"), name},
            {QStringLiteral("width"), board.value(QStringLiteral("width")).toInt()},
            {QStringLiteral("height"), board.value(QStringLiteral("height")).toInt()},
            {QStringLiteral("blank"), content.value(QStringLiteral("file_metadata")).toObject().isEmpty()}};
}

} // namespace

KivoCanvasItemManager::KivoCanvasItemManager(QObject *parent)
    : QObject(parent)
{
}

KivoCanvasItemManager::~KivoCanvasItemManager() = default;

void KivoCanvasItemManager::setRoomManager(KivoRoomManager *manager)
{
    // Without this the former manager's room changes would still reach the drawing.
    if (m_roomManager)
        disconnect(m_roomManager, nullptr, this, nullptr);
    m_roomManager = manager;
    if (!manager)
        return;
    connect(manager, &KivoRoomManager::currentRoomChanged, this, [this](const QSharedPointer<KivoRoomModelQt> &room) {
        // Another meeting starts without the last one's drawing; the embedded room brings
        // what it holds of its meeting. The same room at a server (the connection came back)
        // keeps what this client knows of it, to catch up from.
        const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr;
        // Leaving (a null room) clears nothing: the readers return nothing without a current room,
        // and entering the same server room again finds the copy. A room with a core always starts
        // afresh, even under the same id, and is filled from that core below.
        if (room && (room->id() != m_drawingRoom || core)) {
            m_drawing.clear();
            m_drawingRoom = room->id();
        }
        for (const QString &canvas : core ? core->canvasNames() : QStringList()) {
            QList<QVariantMap> items;
            for (const QJsonValue &item : core->canvas(canvas))
                items.append(item.toObject().toVariantMap());
            m_drawing.insert(canvas, items);
        }
        emit roomCanvasesChanged();
    });
}

void KivoCanvasItemManager::setSharingModuleManager(KivoSharingModuleManager *modules)
{
    if (m_modules)
        disconnect(m_modules, nullptr, this, nullptr);
    m_modules = modules;
    if (!modules)
        return;
    connect(modules, &KivoSharingModuleManager::added, this, [this](quint64, const QVariantMap &params) {
        if (params.value(kKivoSharingModuleType).toUInt() == kKivoSharingModuleTypeCourseware)
            emit roomCanvasesChanged();
    });
    // A module that went is no longer there to ask its type.
    connect(modules, &KivoSharingModuleManager::removed, this, &KivoCanvasItemManager::roomCanvasesChanged);
}

QList<QVariantMap> KivoCanvasItemManager::roomCanvases() const
{
    QList<QVariantMap> canvases;
    if (!m_modules || roomId().isEmpty())
        return canvases;
    // Two modules may show the same canvas; the first one listed gives its size and blank flag.
    QSet<QString> named;
    for (const SharingModuleModel &module : m_modules->enumModuleList(kKivoSharingModuleTypeCourseware)) {
        const QVariantMap canvas = module ? canvasOfModule(module) : QVariantMap();
        const QString name = canvas.value(QStringLiteral("name")).toString();
        if (!name.isEmpty() && !named.contains(name)) {
            named.insert(name);
            canvases.append(canvas);
        }
    }
    return canvases;
}

QString KivoCanvasItemManager::roomId() const
{
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    return room ? room->id() : QString();
}

QString KivoCanvasItemManager::selfId() const
{
    if (roomId().isEmpty())
        return QString();
    // roomId() is empty without a room manager, so the pointer is set here.
    const auto self = m_roomManager->currentUser();
    return self ? self->id() : QString();
}

KivoRoomCore::Decision KivoCanvasItemManager::decide(RiloRoomProtocol::Intent intent, const QJsonObject &args) const
{
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    if (!room) {
        KivoRoomCore::Decision refused;
        refused.error = kKivoErrorNotInRoom;
        return refused;
    }
    return KivoRoomCore::decide(room.data(), intent, args);
}

// Starts the call and settles its answer in one place. When the engine's own room answers,
// decide() judges intentArgs; when the room service did, its error stands. A null read marks a
// request that returns no items.
uint KivoCanvasItemManager::request(const KivoRoomOperations::Call &call, const QString &canvasName,
                                    const QJsonObject &intentArgs, std::shared_ptr<QList<QVariantMap>> read, Reply reply)
{
    // The answer may come after this object is gone; it is then dropped and the reply is not
    // called.
    QPointer<KivoCanvasItemManager> guard(this);
    const KivoRoomOperations::Operation operation = call.operation;
    return KivoEngineCalls::start(this, call,
                                  [guard, operation, canvasName, intentArgs, read, reply](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        int error = answer.error;
        // Asked when the answer arrives, not when the request was made: a member who left in
        // between gets kKivoErrorNotInRoom even for a call that succeeded.
        const QString room = guard->roomId();
        if (error == 0 && room.isEmpty())
            error = kKivoErrorNotInRoom;
        // The room decides and changes the drawing: the engine's own room core here, or the
        // room service; the face applies the operation as the room made it (its event).
        bool answered = false;
        if (error == 0 && !answer.roomService) {
            const RiloRoomProtocol::Intent intent = KivoRoomOperations::intent(operation);
            KivoRoomCore::Decision decision = guard->decide(intent, intentArgs);
            error = decision.error;
            // A reading is the room's answer, page by page.
            while (error == 0 && read && decision.reply.contains(QStringLiteral("items"))) {
                // Only the first page empties the list; later pages add to it. A reply with "next"
                // 200, for example, leads to a second decision with "from" 200, and a page without
                // "next" ends the loop. If a later page fails, the part already read is not kept.
                if (!answered)
                    read->clear();
                answered = true;
                for (const QJsonValue &item : decision.reply.value(QStringLiteral("items")).toArray())
                    read->append(item.toObject().toVariantMap());
                if (!decision.reply.contains(QStringLiteral("next")))
                    break;
                QJsonObject more = intentArgs;
                more.insert(QStringLiteral("from"), decision.reply.value(QStringLiteral("next")));
                decision = guard->decide(intent, more);
                error = decision.error;
            }
        }
        // Items read from the room core replace the stored copy. Where no page was read, as when
        // the room service answered, the caller gets the stored copy instead.
        if (error == 0 && read && answered)
            guard->keepItems(canvasName, *read);
        else if (error == 0 && read)
            *read = guard->storedItems(canvasName);
        if (error != 0)
            KIVO_LOG(kModule, "[%s][%s] %s of canvas %s failed: %d", qUtf8Printable(KivoRoomOperations::name(operation)),
                     qUtf8Printable(canvasName), error);
        // Last, so that a reply which calls storedItems() already sees the items just read.
        if (reply)
            reply(answer.seq, error);
    });
}

uint KivoCanvasItemManager::putItem(const QString &canvasName, const QVariantMap &item, Reply reply)
{
    // The request is given twice: as the operation that is sent and as the arguments the room core
    // decides on. Both must describe the same change.
    return request(KivoRoomOperations::canvasPutItem(canvasName, item), canvasName,
                   {{QStringLiteral("canvas"), canvasName}, {QStringLiteral("item"), QJsonObject::fromVariantMap(item)}},
                   {}, std::move(reply));
}

uint KivoCanvasItemManager::removeItem(const QString &canvasName, const QString &id, Reply reply)
{
    return request(KivoRoomOperations::canvasRemoveItem(canvasName, id), canvasName,
                   {{QStringLiteral("canvas"), canvasName}, {QStringLiteral("id"), id}}, {}, std::move(reply));
}

uint KivoCanvasItemManager::clearItems(const QString &canvasName, Reply reply)
{
    return request(KivoRoomOperations::canvasWhole(KivoRoomOperations::CanvasClearItems, canvasName), canvasName,
                   {{QStringLiteral("canvas"), canvasName}}, {}, std::move(reply));
}

uint KivoCanvasItemManager::getItems(const QString &canvasName, ItemsReply reply)
{
    // Shared by the two callbacks, since getItems() returns before the answer comes: request()
    // fills the list, and the reply below hands it out.
    auto items = std::make_shared<QList<QVariantMap>>();
    return request(KivoRoomOperations::canvasWhole(KivoRoomOperations::CanvasGetItems, canvasName), canvasName,
                   {{QStringLiteral("canvas"), canvasName}}, items, [reply, items](uint seq, int error) {
        if (reply)
            reply(seq, error, error == 0 ? *items : QList<QVariantMap>());
    });
}

QList<QVariantMap> KivoCanvasItemManager::storedItems(const QString &canvasName) const
{
    const QString room = roomId();
    // The copy may still belong to a room left earlier, so it is shown only while its room is the
    // current one.
    return room.isEmpty() || room != m_drawingRoom ? QList<QVariantMap>() : m_drawing.value(canvasName);
}

void KivoCanvasItemManager::keepItems(const QString &canvasName, const QList<QVariantMap> &items)
{
    const QString room = roomId();
    if (room.isEmpty() || canvasName.isEmpty())
        return;
    // The copy holds one room at a time. If it is still room A's when items for room B arrive, all
    // of A's canvases go before the first of B's is stored.
    if (room != m_drawingRoom) {
        m_drawing.clear();
        m_drawingRoom = room;
    }
    m_drawing.insert(canvasName, items);
}

void KivoCanvasItemManager::applyOthersItems(const QString &canvasName, const QList<QVariantMap> &items, bool caughtUp)
{
    if (roomId().isEmpty() || canvasName.isEmpty())
        return;
    // Compared before keepItems(), after which the two would be equal. The order counts: the same
    // items in another order are a change.
    const bool changed = storedItems(canvasName) != items;
    keepItems(canvasName, items);
    if (changed || caughtUp)
        emit itemsChanged(canvasName);
}

QStringList KivoCanvasItemManager::canvasNames() const
{
    // The names come in no particular order, and a canvas stored with an empty list is among them.
    return roomId().isEmpty() || roomId() != m_drawingRoom ? QStringList() : m_drawing.keys();
}
