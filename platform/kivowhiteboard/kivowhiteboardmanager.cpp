/*
 * Keeps the canvases by name in one map and adds or drops them for two sources: the member's own
 * requests and the canvases the attached room shows. A request is reported to the interceptor
 * first, which decides whether it starts, how it is answered and when; the map changes only in the
 * delivered callback. Changes in the room arrive through the signals connected in attachRoom.
 * Names made for the room are noted in a second set, so that canvases the member asked for stay
 * when the room stops showing them.
 */
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"

#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QPointer>
#include <QTimer>

namespace {
const char *const kModule = "Whiteboard";
// A canvas the room shows without a usable size.
const QSize kRoomCanvasDefaultSize(1280, 720);
} // namespace

KivoWhiteboardManager *KivoWhiteboardManager::instance()
{
    // Allocated once and never deleted, so the canvases it holds are not torn down by static
    // destruction at program exit.
    static KivoWhiteboardManager *manager = new KivoWhiteboardManager();
    return manager;
}

KivoWhiteboardManager::KivoWhiteboardManager()
{
    // Pens of the drawing shapes until the member picks others.
    for (uint graphic : {kKivoWhiteboardGraphicPath, kKivoWhiteboardGraphicText, kKivoWhiteboardGraphicRect,
                         kKivoWhiteboardGraphicEllipse}) {
        m_colors.insert(graphic, QColor(Qt::red));
        // Text starts at 16 and the three other shapes at 2; a shape number with no entry reads as
        // red and 2 through the fallbacks in graphicColor and graphicSize.
        m_sizes.insert(graphic, graphic == kKivoWhiteboardGraphicText ? 16u : 2u);
    }
}

void KivoWhiteboardManager::initialize()
{
    KivoWhiteboardInterceptor *seam = KivoWhiteboardInterceptor::current();
    seam->called(QStringLiteral("initialize"));
    const KivoWhiteboardInit init = seam->initializing(KivoWhiteboardInit());
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The boards the entered room shows already.
    followRoomCanvases();
    // The room's canvases are already made at this point: never holds back the signal only.
    if (init.never)
        return;
    QPointer<KivoWhiteboardManager> guard(this);
    const int error = init.error;
    QTimer::singleShot(kivoScaledMs(qMax(0, init.delayMs)), this, [guard, error]() {
        if (guard)
            emit guard->initializeFinished(error);
    });
}

void KivoWhiteboardManager::clearGraphics()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("clearGraphics"));
    KIVO_LOG(kModule, "[%s][%s] entry");
    // dropGraphics leaves the room's copies alone, so the drawings can be loaded again later.
    for (const WhiteboardCanvas &canvas : qAsConst(m_canvases))
        canvas->dropGraphics();
}

void KivoWhiteboardManager::uninitialize(bool keepCache)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("uninitialize(%1)").arg(keepCache ? 1 : 0));
    KIVO_LOG(kModule, "[%s][%s] keep cache: %d", keepCache ? 1 : 0);
    // Both containers are emptied together because m_roomCanvases may only name canvases that
    // m_canvases holds. A canvas someone else still shares lives on, and m_nextId keeps counting,
    // so ids are not used twice.
    m_canvases.clear();
    m_roomCanvases.clear();
}

WhiteboardCanvas KivoWhiteboardManager::insertCanvas(const QString &name, const QSize &size, bool blank)
{
    // Ids start at 1, which leaves 0 free to mean "no canvas" in replies. Callers first make sure
    // the name is not taken, since insert would replace the canvas held under it.
    WhiteboardCanvas canvas(new KivoWhiteboardCanvas(m_nextId++, name, size, blank, this));
    m_canvases.insert(name, canvas);
    // What the room kept for this name shows on the new canvas.
    canvas->fetchRoomGraphics();
    return canvas;
}

void KivoWhiteboardManager::attachRoom(KivoCanvasItemManager *room)
{
    KIVO_LOG(kModule, "[%s][%s] room: %s", room ? "attached" : "none");
    // Without this, a room attached twice would run each slot twice, and a former room would go on
    // changing the canvases.
    if (m_room)
        disconnect(m_room, nullptr, this, nullptr);
    m_room = room;
    // What the open canvases read came from the room attached before: the next load reads again.
    for (const WhiteboardCanvas &canvas : qAsConst(m_canvases))
        canvas->forgetRoomStep();
    // An open canvas follows what the other members do to its drawings.
    if (room) {
        // The signal carries just the name, so the whole stored list is read again; a change to a
        // name with no open canvas is ignored.
        connect(room, &KivoCanvasItemManager::itemsChanged, this, [this](const QString &name) {
            const WhiteboardCanvas canvas = m_canvases.value(name);
            if (canvas && m_room)
                canvas->followRoomGraphics(m_room->storedItems(name));
        });
        connect(room, &KivoCanvasItemManager::roomCanvasesChanged, this, &KivoWhiteboardManager::followRoomCanvases);
    }
    // With a null room the list of shown canvases is empty, so those made for the former room go,
    // while the member's own stay.
    followRoomCanvases();
}

void KivoWhiteboardManager::followRoomCanvases()
{
    // Example: the member owns A, C was made for the room, and the room now shows A and B. A is
    // left as it is, B is made and noted, and C is missing from shown, so it is removed.
    QSet<QString> shown;
    for (const QVariantMap &canvas : m_room ? m_room->roomCanvases() : QList<QVariantMap>()) {
        const QString name = canvas.value(QStringLiteral("name")).toString();
        shown.insert(name);
        if (m_canvases.contains(name))
            continue;
        QSize size(canvas.value(QStringLiteral("width")).toInt(), canvas.value(QStringLiteral("height")).toInt());
        // One bad side replaces the whole size: 0 x 600 becomes 1280 x 720.
        if (size.width() <= 0 || size.height() <= 0)
            size = kRoomCanvasDefaultSize;
        const bool blank = canvas.value(QStringLiteral("blank")).toBool();
        KIVO_LOG(kModule, "[%s][%s] canvas of the room: %s, size: (%d * %d), blank: %d", name.toUtf8().constData(),
                 size.width(), size.height(), blank ? 1 : 0);
        insertCanvas(name, size, blank);
        m_roomCanvases.insert(name);
    }
    // The loop runs over a copy because it removes names from the set, and slots of canvasRemoved
    // may call back into the manager.
    const QSet<QString> made = m_roomCanvases;
    for (const QString &name : made) {
        if (shown.contains(name))
            continue;
        m_roomCanvases.remove(name);
        KIVO_LOG(kModule, "[%s][%s] canvas no longer in the room: %s", name.toUtf8().constData());
        removeRemoteCanvas(name);
    }
}

KivoCanvasItemManager *KivoWhiteboardManager::room() const
{
    return m_room.data();
}

bool KivoWhiteboardManager::createCanvas(const QString &name, uint mode, const QSize &size, bool blank,
                                         CanvasReply reply)
{
    KivoWhiteboardInterceptor *seam = KivoWhiteboardInterceptor::current();
    seam->called(QStringLiteral("createCanvas(%1, %2, %3x%4, %5)")
                     .arg(name)
                     .arg(mode)
                     .arg(size.width())
                     .arg(size.height())
                     .arg(blank ? 1 : 0));
    KIVO_LOG(kModule, "[%s][%s] name: %s, mode: %u, size: (%d * %d), blank: %d", name.toUtf8().constData(), mode,
             size.width(), size.height(), blank ? 1 : 0);
    if (name.isEmpty())
        return false;
    const KivoWhiteboardReply answer = seam->answering(QStringLiteral("createCanvas"), KivoWhiteboardReply());
    if (answer.mode == KivoWhiteboardReply::Refuse)
        return false;
    if (answer.mode == KivoWhiteboardReply::Never)
        return true;
    QPointer<KivoWhiteboardManager> guard(this);
    seam->deliver(this, [guard, name, mode, size, blank, reply, answer]() {
        if (!guard)
            return;
        int error = answer.mode == KivoWhiteboardReply::Error ? answer.error : 0;
        // Mode and size are checked only here, so a request for 800 x 0 still returns true and its
        // reply gets the invalid-parameter error with id 0. An error set by the interceptor comes
        // first.
        if (error == 0 && (mode != 1 || size.width() <= 0 || size.height() <= 0))
            error = kKivoWhiteboardErrorInvalidParam;
        quint64 id = 0;
        if (error == 0) {
            // Looked up when the answer is due, not when asked: two quick requests for one name
            // share one canvas and id, and the later size and blank are ignored.
            WhiteboardCanvas canvas = guard->m_canvases.value(name);
            if (!canvas)
                canvas = guard->insertCanvas(name, size, blank);
            // A canvas the room showed is the member's own from now on: its own request ends it.
            guard->m_roomCanvases.remove(name);
            id = canvas->id();
        }
        KIVO_LOG(kModule, "[%s][%s] created canvas: %s, id: %llu, error: %d", name.toUtf8().constData(),
                 (unsigned long long)id, error);
        if (reply)
            reply(error, id, name);
    }, answer.delayMs);
    return true;
}

bool KivoWhiteboardManager::destroyCanvas(const QString &name, CanvasReply reply)
{
    KivoWhiteboardInterceptor *seam = KivoWhiteboardInterceptor::current();
    seam->called(QStringLiteral("destroyCanvas(%1)").arg(name));
    KIVO_LOG(kModule, "[%s][%s] name: %s", name.toUtf8().constData());
    if (name.isEmpty())
        return false;
    const KivoWhiteboardReply answer = seam->answering(QStringLiteral("destroyCanvas"), KivoWhiteboardReply());
    if (answer.mode == KivoWhiteboardReply::Refuse)
        return false;
    if (answer.mode == KivoWhiteboardReply::Never)
        return true;
    QPointer<KivoWhiteboardManager> guard(this);
    seam->deliver(this, [guard, name, reply, answer]() {
        if (!guard)
            return;
        int error = answer.mode == KivoWhiteboardReply::Error ? answer.error : 0;
        // This copy keeps the canvas alive after its removal from the map, so the reply can still
        // be given its id. A second destroy of the same name finds null and answers with id 0.
        const WhiteboardCanvas canvas = guard->m_canvases.value(name);
        if (error == 0 && !canvas)
            error = kKivoWhiteboardErrorCanvasGone;
        if (error == 0) {
            guard->m_canvases.remove(name);
            guard->m_roomCanvases.remove(name);
        }
        if (reply)
            reply(error, canvas ? canvas->id() : 0, name);
        // The reply is the caller's code and may have deleted the manager, hence the second look
        // at guard.
        if (error == 0 && guard)
            emit guard->canvasRemoved(0, name);
    }, answer.delayMs);
    return true;
}

WhiteboardCanvas KivoWhiteboardManager::queryCanvas(const QString &name) const
{
    return m_canvases.value(name);
}

QStringList KivoWhiteboardManager::canvasNames() const
{
    // QMap keeps its keys sorted, so the names come in name order, not in order of creation.
    return m_canvases.keys();
}

void KivoWhiteboardManager::setOperationMode(uint mode)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("setOperationMode(%1)").arg(mode));
    // A number outside 1 to 3 leaves the mode as it was.
    if (mode < kKivoWhiteboardModeSelect || mode > kKivoWhiteboardModeErase)
        return;
    m_operationMode = mode;
}

uint KivoWhiteboardManager::operationMode() const
{
    return m_operationMode;
}

void KivoWhiteboardManager::setCurrentGraphic(uint graphic)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("setCurrentGraphic(%1)").arg(graphic));
    m_currentGraphic = graphic;
}

uint KivoWhiteboardManager::currentGraphic() const
{
    return m_currentGraphic;
}

void KivoWhiteboardManager::setGraphicColor(uint graphic, const QColor &color)
{
    KivoWhiteboardInterceptor::current()->called(
        QStringLiteral("setGraphicColor(%1, %2)").arg(graphic).arg(color.name(QColor::HexArgb)));
    if (color.isValid())
        m_colors.insert(graphic, color);
}

QColor KivoWhiteboardManager::graphicColor(uint graphic) const
{
    return m_colors.value(graphic, QColor(Qt::red));
}

void KivoWhiteboardManager::setGraphicSize(uint graphic, uint size)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("setGraphicSize(%1, %2)").arg(graphic).arg(size));
    if (size > 0)
        m_sizes.insert(graphic, size);
}

uint KivoWhiteboardManager::graphicSize(uint graphic) const
{
    return m_sizes.value(graphic, 2u);
}

void KivoWhiteboardManager::enableOperate(bool enable)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("enableOperate(%1)").arg(enable ? 1 : 0));
    m_operateEnabled = enable;
}

bool KivoWhiteboardManager::isOperateEnabled() const
{
    return m_operateEnabled;
}

WhiteboardCanvas KivoWhiteboardManager::addRemoteCanvas(const QString &name, const QSize &size, bool blank)
{
    if (name.isEmpty())
        return WhiteboardCanvas();
    if (const WhiteboardCanvas existing = m_canvases.value(name))
        return existing;
    return insertCanvas(name, size, blank);
}

bool KivoWhiteboardManager::removeRemoteCanvas(const QString &name)
{
    m_roomCanvases.remove(name);
    // The canvas leaves the map before the signal, so a slot that queries the name gets null; a
    // repeated call finds nothing and emits nothing.
    if (!m_canvases.remove(name))
        return false;
    emit canvasRemoved(0, name);
    return true;
}
