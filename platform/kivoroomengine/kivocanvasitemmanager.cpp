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

// The local room's side: room id -> canvas name -> items, oldest first (GUI thread).
using CanvasItems = QHash<QString, QList<QVariantMap>>;
QHash<QString, CanvasItems> &roomStore()
{
    static QHash<QString, CanvasItems> store;
    return store;
}

// The bytes of each canvas's items as compact JSON: room id -> canvas name -> bytes (GUI thread).
QHash<QString, QHash<QString, qint64>> &roomBytes()
{
    static QHash<QString, QHash<QString, qint64>> bytes;
    return bytes;
}

qint64 bytesOf(const QList<QVariantMap> &items)
{
    qint64 bytes = 0;
    for (const QVariantMap &item : items)
        bytes += QJsonDocument(QJsonObject::fromVariantMap(item)).toJson(QJsonDocument::Compact).size();
    return bytes;
}

// Every change of the local room's drawing goes through here (an emptied canvas stays listed).
void storeCanvas(const QString &room, const QString &canvas, const QList<QVariantMap> &items)
{
    roomStore()[room][canvas] = items;
    roomBytes()[room][canvas] = bytesOf(items);
}

// The canvas a courseware module shows ({"name", "width", "height", "blank"}); empty when its
// content names none.
QVariantMap canvasOfModule(const SharingModuleModel &module)
{
    const QJsonObject content =
        KivoJsonReader::read(module->params().value(kKivoSharingModuleContent).toString().toUtf8()).object();
    const QJsonObject board = content.value(QStringLiteral("whiteboard_metadata")).toObject();
    const QString name = board.value(QStringLiteral("canvas_name")).toString();
    if (name.isEmpty())
        return QVariantMap();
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
    if (m_roomManager)
        disconnect(m_roomManager, nullptr, this, nullptr);
    m_roomManager = manager;
    if (manager)
        connect(manager, &KivoRoomManager::currentRoomChanged, this, &KivoCanvasItemManager::roomCanvasesChanged);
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
    const auto self = m_roomManager->currentUser();
    return self ? self->id() : QString();
}

int KivoCanvasItemManager::decide(RiloRoomProtocol::Intent intent, const QJsonObject &args) const
{
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    if (!room)
        return kKivoErrorNotInRoom;
    KivoRoomCore::Sharing sharing = m_modules ? m_modules->coreSharing() : KivoRoomCore::Sharing();
    const QString canvas = args.value(QStringLiteral("canvas")).toString();
    const CanvasItems drawing = roomStore().value(room->id());
    const QHash<QString, qint64> bytes = roomBytes().value(room->id());
    for (auto it = drawing.cbegin(); it != drawing.cend(); ++it) {
        if (it.key() == canvas) {
            for (const QVariantMap &item : it.value())
                sharing.canvas.append(QJsonObject::fromVariantMap(item));
        } else if (!it.value().isEmpty()) {
            ++sharing.otherCanvases;
            sharing.otherBytes += bytes.value(it.key());
        }
    }
    return KivoRoomCore::decide(room.data(), intent, args, sharing).error;
}

uint KivoCanvasItemManager::request(const KivoRoomOperations::Call &call, const QString &canvasName,
                                    const QJsonObject &intentArgs, std::function<void(const QString &roomId)> read, Reply reply)
{
    QPointer<KivoCanvasItemManager> guard(this);
    const KivoRoomOperations::Operation operation = call.operation;
    return KivoEngineCalls::start(this, call,
                                  [guard, operation, canvasName, intentArgs, read, reply](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        int error = answer.error;
        const QString room = guard->roomId();
        if (error == 0 && room.isEmpty())
            error = kKivoErrorNotInRoom;
        // The room decides and changes the drawing: the engine's own room core here, or the
        // room service; the face applies the operation as the room made it (its answer).
        if (error == 0 && !answer.roomService)
            error = guard->decide(KivoRoomOperations::intent(operation), intentArgs);
        if (error == 0 && read)
            read(room);
        if (error != 0)
            KIVO_LOG(kModule, "[%s][%s] %s of canvas %s failed: %d", qUtf8Printable(KivoRoomOperations::name(operation)),
                     qUtf8Printable(canvasName), error);
        if (reply)
            reply(answer.seq, error);
    });
}

uint KivoCanvasItemManager::putItem(const QString &canvasName, const QVariantMap &item, Reply reply)
{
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
    auto items = std::make_shared<QList<QVariantMap>>();
    return request(KivoRoomOperations::canvasWhole(KivoRoomOperations::CanvasGetItems, canvasName), canvasName,
                   {{QStringLiteral("canvas"), canvasName}},
                   [canvasName, items](const QString &room) { *items = roomItems(room, canvasName); },
                   [reply, items](uint seq, int error) {
        if (reply)
            reply(seq, error, error == 0 ? *items : QList<QVariantMap>());
    });
}

QList<QVariantMap> KivoCanvasItemManager::storedItems(const QString &canvasName) const
{
    const QString room = roomId();
    return room.isEmpty() ? QList<QVariantMap>() : roomItems(room, canvasName);
}

void KivoCanvasItemManager::applyOthersItems(const QString &canvasName, const QList<QVariantMap> &items, bool caughtUp)
{
    const QString room = roomId();
    if (room.isEmpty() || canvasName.isEmpty())
        return;
    const bool changed = roomItems(room, canvasName) != items;
    setRoomItems(room, canvasName, items);
    if (changed || caughtUp)
        emit itemsChanged(canvasName);
}

QStringList KivoCanvasItemManager::roomCanvasNames(const QString &roomId)
{
    return roomStore().value(roomId).keys();
}

QList<QVariantMap> KivoCanvasItemManager::roomItems(const QString &roomId, const QString &canvasName)
{
    return roomStore().value(roomId).value(canvasName);
}

void KivoCanvasItemManager::setRoomItems(const QString &roomId, const QString &canvasName,
                                         const QList<QVariantMap> &items)
{
    storeCanvas(roomId, canvasName, items);
}

void KivoCanvasItemManager::forgetAll()
{
    roomStore().clear();
    roomBytes().clear();
}
