/*
 * Keeps the drawings of one canvas on a QGraphicsScene and in step with the meeting room. A mouse
 * press creates a drawing, moves stretch it and the release sends it to the room, while text goes
 * out at pauses in the writing. The other way, a read of the room is merged by followRoomGraphics,
 * which adds, redraws and removes but leaves alone what the member has in hand or on its way.
 * Drawings travel as maps, matched to the shown items by id. m_graphics lists the shown drawings
 * from bottom to top, and the z values follow that order.
 */
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"

#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTextDocument>
#include <QUuid>
#include <QPainterPath>
#include <QPen>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

namespace {

const char *const kModule = "Whiteboard";
// Where a drawing keeps its id.
constexpr int kGraphicIdKey = 0;
// Where a drawing keeps the id of the member who drew it (none when not known).
constexpr int kGraphicAuthorKey = 1;
// Limits of a drawing from the room.
constexpr int kMaxPathPoints = 20000;
// Counted in QString units (UTF-16), so a character outside the basic plane takes two.
constexpr int kMaxTextLength = 10000;
// Holds for both signs, the limit itself included: 1000000 and -1000000 pass, 1000001 does not.
constexpr double kMaxCoordinate = 1.0e6;
// Bounds the pen width of a shape and the pixel size of a text alike; the smallest size taken is
// 1.
constexpr uint kMaxGraphicSize = 500;
constexpr int kMaxAuthorLength = 256;

// The room answered after the member left the meeting (a request cut short by leaving, e.g. the
// last stroke or a load while the meeting window closes): no fault of the canvas.
bool leftMeanwhile(int error)
{
    return error == kKivoErrorNotInRoom;
}

// The room answered and does not keep it (its rights, its limits, its store): a refusal, not a
// request that never reached the room (negative codes: the network) nor one of a member gone.
bool refusedByRoom(int error)
{
    return error > 0 && !leftMeanwhile(error);
}

// NaN and infinity are refused before the range is looked at, so neither can reach a path, a rect
// or a position.
bool sane(double value)
{
    return std::isfinite(value) && std::abs(value) <= kMaxCoordinate;
}

// A coordinate as kept: hundredths of a pixel are plenty.
double kept(qreal value)
{
    // For example 12.3456 becomes 1234.56, is rounded to 1235 and kept as 12.35.
    return std::round(double(value) * 100.0) / 100.0;
}

QVariantList numbers(std::initializer_list<qreal> values)
{
    QVariantList list;
    for (qreal value : values)
        list.append(kept(value));
    return list;
}

// The numbers of a list, or empty when one of them is not a sane number.
QVector<double> readNumbers(const QVariant &value)
{
    // A value that is no list gives an empty list as well, so there is no separate error flag: the
    // callers check for the number of values they need, which an empty result never meets.
    const QVariantList list = value.toList();
    QVector<double> out;
    out.reserve(list.size());
    for (const QVariant &each : list) {
        bool ok = false;
        const double number = each.toDouble(&ok);
        if (!ok || !sane(number))
            return QVector<double>();
        out.append(number);
    }
    return out;
}

} // namespace

KivoWhiteboardCanvas::KivoWhiteboardCanvas(quint64 id, const QString &name, const QSize &aspectRatio, bool blank,
                                           KivoWhiteboardManager *manager)
    : m_id(id)
    , m_name(name)
    , m_aspectRatio(aspectRatio)
    , m_blank(blank)
    , m_manager(manager)
{
    // A scene rect that is set does not grow with drawings reaching past the edge. An aspect ratio
    // of 1920 by 1080 gives a scene from 0, 0 that is 1920 wide and 1080 high.
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(aspectRatio)));
    m_textTimer = new QTimer(this);
    m_textTimer->setSingleShot(true);
    connect(m_textTimer, &QTimer::timeout, this, &KivoWhiteboardCanvas::flushText);
}

// The answer to this last request can arrive when the canvas is gone, which is one reason why the
// request callbacks hold a QPointer and test it before touching the canvas.
KivoWhiteboardCanvas::~KivoWhiteboardCanvas()
{
    // What was written last is not lost with the canvas.
    flushText();
}

quint64 KivoWhiteboardCanvas::id() const { return m_id; }
QString KivoWhiteboardCanvas::name() const { return m_name; }
QSize KivoWhiteboardCanvas::aspectRatio() const { return m_aspectRatio; }
bool KivoWhiteboardCanvas::isBlank() const { return m_blank; }
void KivoWhiteboardCanvas::setContentDirection(Qt::Orientation direction) { m_direction = direction; }
Qt::Orientation KivoWhiteboardCanvas::contentDirection() const { return m_direction; }
void KivoWhiteboardCanvas::ignoreContentDirection(bool ignore) { m_directionIgnored = ignore; }
bool KivoWhiteboardCanvas::isContentDirectionIgnored() const { return m_directionIgnored; }
void KivoWhiteboardCanvas::setViewSize(const QSize &size) { m_viewSize = size; }
QSize KivoWhiteboardCanvas::viewSize() const { return m_viewSize; }
QList<QGraphicsItem *> KivoWhiteboardCanvas::graphics() const { return m_graphics; }

// Goes by the keyboard focus, not by the pending text, so it stays true between two sends while
// the member's text box has the focus. Texts built from the room get no interaction flags and do
// not count.
bool KivoWhiteboardCanvas::isDrawingText() const
{
    const auto *text = dynamic_cast<const QGraphicsTextItem *>(focusItem());
    return text && (text->textInteractionFlags() & Qt::TextEditable);
}

// Empties the canvas at once and asks the room afterwards. With no room the clearing is local
// only; when the room refuses, the drawings come back through a new read, not from a copy kept
// here.
void KivoWhiteboardCanvas::clearGraphics()
{
    dropGraphics();
    KivoCanvasItemManager *room = m_manager ? m_manager->room() : nullptr;
    if (!room)
        return;
    const QString name = m_name;
    QPointer<KivoWhiteboardCanvas> guard(this);
    // Not found counts as success: the room had nothing to clear, so the empty canvas already
    // matches it.
    const uint seq = room->clearItems(name, [guard, name](uint, int error) {
        if (error == 0 || error == kKivoErrorNotFound)
            return;
        if (leftMeanwhile(error)) {
            KIVO_LOG(kModule, "[%s][%s] canvas: %s not cleared, the meeting was left", qUtf8Printable(name));
            return;
        }
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] canvas: %s not cleared, error: %d", qUtf8Printable(name), error);
        // The room keeps the drawings: the canvas shows them again.
        if (guard)
            guard->fetchRoomGraphics();
    });
    if (seq == 0)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] canvas: %s, clearing not sent", qUtf8Printable(name));
}

// Takes everything off the canvas without telling the room. The step with the room is dropped too,
// so the next loadGraphics reads the room again instead of trusting an emptied canvas.
void KivoWhiteboardCanvas::dropGraphics()
{
    m_drawing = nullptr;
    m_pendingText = nullptr;
    m_textTimer->stop();
    m_roomForms.clear();
    m_inStep = false;
    const QList<QGraphicsItem *> graphics = m_graphics;
    // Emptied before the items are deleted, so that a signal from a text on its way out no longer
    // finds the text in the list and does not schedule it for sending.
    m_graphics.clear();
    for (QGraphicsItem *item : graphics) {
        removeItem(item);
        delete item;
    }
}

// Searches from the top down and takes back one drawing. With own A, another's B, own C and
// another's D, C is taken from index 2, and that index goes along so that a refused removal can
// put C back between B and D.
void KivoWhiteboardCanvas::undo()
{
    // The member's own last drawing: the others' drawings are theirs to take back.
    for (int at = m_graphics.size() - 1; at >= 0; --at) {
        QGraphicsItem *item = m_graphics.at(at);
        if (!isOwn(item))
            continue;
        m_graphics.removeAt(at);
        if (item == m_drawing)
            m_drawing = nullptr;
        withdrawGraphic(item, at);
        return;
    }
}

// An id drawn on this canvas object is enough; otherwise the author kept with the drawing decides.
// An empty author has to be ruled out first, since selfId is empty without a room and two empty
// strings would match.
bool KivoWhiteboardCanvas::isOwn(const QGraphicsItem *item) const
{
    if (m_own.contains(graphicId(item)))
        return true;
    const QString author = item->data(kGraphicAuthorKey).toString();
    return !author.isEmpty() && author == selfId();
}

// Empty when there is no manager or no room.
QString KivoWhiteboardCanvas::selfId() const
{
    KivoCanvasItemManager *room = m_manager ? m_manager->room() : nullptr;
    return room ? room->selfId() : QString();
}

void KivoWhiteboardCanvas::setAspectRatio(const QSize &aspectRatio)
{
    KivoWhiteboardInterceptor::current()->called(
        QStringLiteral("canvasSetAspectRatio(%1, %2x%3)").arg(m_name).arg(aspectRatio.width()).arg(aspectRatio.height()));
    m_aspectRatio = aspectRatio;
}

// Each change starts the single-shot timer afresh, so the text is sent once the writing has paused
// for the whole interval. Only one text can be pending: when B changes while A still waits, A is
// sent at once and B takes its place.
void KivoWhiteboardCanvas::publishTextSoon(QGraphicsTextItem *text)
{
    if (m_pendingText && m_pendingText != text)
        flushText();
    m_pendingText = text;
    m_textTimer->start(kivoScaledMs(kTextPauseMs));
}

// Sends the pending text now and is harmless when there is none. The pointer turns null if the
// text was deleted, and the list check leaves out a text already taken off the canvas.
void KivoWhiteboardCanvas::flushText()
{
    m_textTimer->stop();
    QGraphicsTextItem *text = m_pendingText.data();
    m_pendingText = nullptr;
    if (text && m_graphics.contains(text))
        publishGraphic(text);
}

void KivoWhiteboardCanvas::abortDrawing()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasAbortDrawing(%1)").arg(m_name));
    flushText();
    // The shape stays as it stands, in the room too.
    QGraphicsItem *stopped = m_drawing;
    // Let go of before it is sent, so later mouse moves no longer stretch the shape and it does
    // not count as in hand.
    m_drawing = nullptr;
    if (stopped)
        publishGraphic(stopped);
}

bool KivoWhiteboardCanvas::isDrawing() const
{
    return m_drawing != nullptr;
}

void KivoWhiteboardCanvas::selectWillAbort()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasSelectWillAbort(%1)").arg(m_name));
}

void KivoWhiteboardCanvas::onSelectAbort()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasSelectAbort(%1)").arg(m_name));
    clearSelection();
}

void KivoWhiteboardCanvas::selectDidAbort()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasSelectDidAbort(%1)").arg(m_name));
}

// mayDraw comes first because it also establishes that there is a manager to ask for the mode. The
// cursor is set on the viewport, the widget of a QGraphicsView the mouse is really over.
void KivoWhiteboardCanvas::refreshCursor()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasRefreshCursor(%1)").arg(m_name));
    const bool drawing = mayDraw() && m_manager->operationMode() != kKivoWhiteboardModeSelect;
    for (QGraphicsView *view : views())
        view->viewport()->setCursor(drawing ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Every call is counted, also one that finds the canvas in step and reads nothing. A canvas that
// read room A and is now in room B fails the room id comparison and is read again.
void KivoWhiteboardCanvas::loadGraphics()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasLoadGraphics(%1)").arg(m_name));
    m_loadEnabled = true;
    ++m_loadCount;
    // A canvas that read the room follows it: reading it again would bring nothing new, unless
    // the canvas is now in another room.
    KivoCanvasItemManager *room = m_manager ? m_manager->room() : nullptr;
    if (!m_inStep || (room && room->roomId() != m_stepRoomId))
        fetchRoomGraphics();
    update();
}

QString KivoWhiteboardCanvas::graphicId(const QGraphicsItem *item)
{
    return item ? item->data(kGraphicIdKey).toString() : QString();
}

// Writes a drawing in the form the room keeps and graphicFromMap reads back. Shapes carry their
// place in their own points or rect, only a text has a position of its own, and an item of another
// kind gives an empty map, which publishGraphic does not send.
QVariantMap KivoWhiteboardCanvas::graphicToMap(const QGraphicsItem *item)
{
    QVariantMap map;
    if (!item)
        return map;
    map.insert(QStringLiteral("id"), graphicId(item));
    const QString author = item->data(kGraphicAuthorKey).toString();
    if (!author.isEmpty())
        map.insert(QStringLiteral("author"), author);
    if (const auto *path = qgraphicsitem_cast<const QGraphicsPathItem *>(item)) {
        QVariantList points;
        const QPainterPath &shape = path->path();
        for (int i = 0; i < shape.elementCount(); ++i) {
            const QPainterPath::Element e = shape.elementAt(i);
            points << kept(e.x) << kept(e.y);
        }
        map.insert(QStringLiteral("type"), kKivoWhiteboardGraphicPath);
        // Written with its alpha, so opaque red is #ffff0000 and a translucent colour survives the
        // way through the room.
        map.insert(QStringLiteral("color"), path->pen().color().name(QColor::HexArgb));
        map.insert(QStringLiteral("size"), path->pen().width());
        map.insert(QStringLiteral("points"), points);
    } else if (const auto *rect = qgraphicsitem_cast<const QGraphicsRectItem *>(item)) {
        const QRectF r = rect->rect();
        map.insert(QStringLiteral("type"), kKivoWhiteboardGraphicRect);
        map.insert(QStringLiteral("color"), rect->pen().color().name(QColor::HexArgb));
        map.insert(QStringLiteral("size"), rect->pen().width());
        map.insert(QStringLiteral("rect"), numbers({r.x(), r.y(), r.width(), r.height()}));
    } else if (const auto *ellipse = qgraphicsitem_cast<const QGraphicsEllipseItem *>(item)) {
        const QRectF r = ellipse->rect();
        map.insert(QStringLiteral("type"), kKivoWhiteboardGraphicEllipse);
        map.insert(QStringLiteral("color"), ellipse->pen().color().name(QColor::HexArgb));
        map.insert(QStringLiteral("size"), ellipse->pen().width());
        map.insert(QStringLiteral("rect"), numbers({r.x(), r.y(), r.width(), r.height()}));
    } else if (const auto *text = qgraphicsitem_cast<const QGraphicsTextItem *>(item)) {
        map.insert(QStringLiteral("type"), kKivoWhiteboardGraphicText);
        map.insert(QStringLiteral("color"), text->defaultTextColor().name(QColor::HexArgb));
        map.insert(QStringLiteral("size"), text->font().pixelSize());
        map.insert(QStringLiteral("text"), text->toPlainText());
        map.insert(QStringLiteral("pos"), numbers({text->pos().x(), text->pos().y()}));
    } else {
        return QVariantMap();
    }
    return map;
}

// Builds an item from a room's map and checks each value before using it; anything out of bounds
// gives nullptr and no half-made drawing. The caller owns the result, which is not in the scene
// yet.
QGraphicsItem *KivoWhiteboardCanvas::graphicFromMap(const QVariantMap &map)
{
    const QString id = map.value(QStringLiteral("id")).toString();
    const QString author = map.value(QStringLiteral("author")).toString();
    if (author.size() > kMaxAuthorLength)
        return nullptr;
    const QColor color(map.value(QStringLiteral("color")).toString());
    bool sizeOk = false;
    const uint size = map.value(QStringLiteral("size")).toUInt(&sizeOk);
    // Sizes 1 to 500 pass. Zero is refused because it would make a cosmetic pen, and a font needs
    // a pixel size above zero.
    if (id.isEmpty() || !color.isValid() || !sizeOk || size == 0 || size > kMaxGraphicSize)
        return nullptr;
    QPen pen(color);
    pen.setWidth(int(size));
    QGraphicsItem *item = nullptr;
    switch (map.value(QStringLiteral("type")).toUInt()) {
    case kKivoWhiteboardGraphicPath: {
        const QVector<double> points = readNumbers(map.value(QStringLiteral("points")));
        // The list holds x and y in turn, so its length must be even and at most 40000 for 20000
        // points. Two numbers are enough: that is a dot.
        if (points.size() < 2 || points.size() % 2 != 0 || points.size() > 2 * kMaxPathPoints)
            return nullptr;
        QPainterPath path(QPointF(points.at(0), points.at(1)));
        for (int i = 2; i < points.size(); i += 2)
            path.lineTo(points.at(i), points.at(i + 1));
        // Given afterwards, as to a stroke drawn here: a path item made from a path of only its
        // start point (a click with the pen) drops that point, and would be written back empty.
        auto *shape = new QGraphicsPathItem();
        shape->setPath(path);
        shape->setPen(pen);
        item = shape;
        break;
    }
    case kKivoWhiteboardGraphicRect:
    case kKivoWhiteboardGraphicEllipse: {
        const QVector<double> r = readNumbers(map.value(QStringLiteral("rect")));
        // A width or height of zero is allowed, since a press and release on one spot gives such a
        // shape. Negative ones do not come from here, as updateShape normalizes its rects.
        if (r.size() != 4 || r.at(2) < 0 || r.at(3) < 0)
            return nullptr;
        const QRectF rect(r.at(0), r.at(1), r.at(2), r.at(3));
        QAbstractGraphicsShapeItem *shape = nullptr;
        if (map.value(QStringLiteral("type")).toUInt() == kKivoWhiteboardGraphicRect)
            shape = new QGraphicsRectItem(rect);
        else
            shape = new QGraphicsEllipseItem(rect);
        shape->setPen(pen);
        item = shape;
        break;
    }
    case kKivoWhiteboardGraphicText: {
        const QVector<double> pos = readNumbers(map.value(QStringLiteral("pos")));
        const QString content = map.value(QStringLiteral("text")).toString();
        if (pos.size() != 2 || content.size() > kMaxTextLength)
            return nullptr;
        // Shown as plain text: another member's text is never read as markup.
        auto *text = new QGraphicsTextItem();
        text->setPlainText(content);
        QFont font = text->font();
        font.setPixelSize(int(size));
        text->setFont(font);
        text->setDefaultTextColor(color);
        text->setPos(pos.at(0), pos.at(1));
        item = text;
        break;
    }
    default:
        return nullptr;
    }
    item->setData(kGraphicIdKey, id);
    if (!author.isEmpty())
        item->setData(kGraphicAuthorKey, author);
    return item;
}

// Makes a new item a drawing of this canvas: it gets its id, its author when known, the top place
// and its entry in m_graphics. Run it once per item and before publishGraphic, which needs the id.
void KivoWhiteboardCanvas::adoptGraphic(QGraphicsItem *item)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item->setData(kGraphicIdKey, id);
    // Marked as the member's, so that the member's undo finds it again after the canvas is made
    // anew or the meeting entered again.
    const QString author = selfId();
    if (!author.isEmpty())
        item->setData(kGraphicAuthorKey, author);
    m_own.insert(id);
    // Above every drawing there is, those from the room too.
    item->setZValue(m_graphics.isEmpty() ? 0 : m_graphics.last()->zValue() + 1);
    m_graphics.append(item);
}

// Sends the drawing as it stands now, whether new or changed, under its id. It stays on the canvas
// while the request runs, and the answer decides whether it may remain.
void KivoWhiteboardCanvas::publishGraphic(QGraphicsItem *item)
{
    KivoCanvasItemManager *room = m_manager ? m_manager->room() : nullptr;
    const QVariantMap map = graphicToMap(item);
    if (!room || map.isEmpty())
        return;
    const QString name = m_name;
    const QString id = graphicId(item);
    // Changed here: the room's form is known again when the room announces it.
    m_roomForms.remove(id);
    QPointer<KivoWhiteboardCanvas> guard(this);
    const uint seq = room->putItem(name, map, [guard, name, id](uint, int error) {
        if (leftMeanwhile(error))
            KIVO_LOG(kModule, "[%s][%s] canvas: %s, drawing: %s not kept, the meeting was left", qUtf8Printable(name),
                     qUtf8Printable(id));
        else if (error != 0)
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] canvas: %s, drawing: %s not kept, error: %d",
                           qUtf8Printable(name), qUtf8Printable(id), error);
        if (!guard)
            return;
        // Counted off first: dropRefusedGraphic does nothing while a request for the same drawing
        // is still under way, and this one must no longer count.
        guard->requestAnswered(id, error == 0);
        // A refusal takes the drawing off. A negative code leaves it shown and remembers it for
        // the next read of the room, and a kept drawing is struck from that memory.
        if (refusedByRoom(error))
            guard->dropRefusedGraphic(id);
        else if (error < 0)
            guard->m_unsent.insert(id);
        else
            guard->m_unsent.remove(id);
    });
    if (seq == 0)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] canvas: %s, drawing: %s not sent", qUtf8Printable(name),
                       qUtf8Printable(id));
    else
        requestSent(id);
}

// The caller has already taken the item out of m_graphics and passes its former index. The order
// matters: the pending send is stopped first, then the removal request reads the item's id and
// form, and only then is the item deleted.
void KivoWhiteboardCanvas::withdrawGraphic(QGraphicsItem *item, int at)
{
    if (item == m_pendingText.data()) {
        m_pendingText = nullptr;
        m_textTimer->stop();
    }
    unpublishGraphic(item, at);
    removeItem(item);
    delete item;
}

void KivoWhiteboardCanvas::unpublishGraphic(QGraphicsItem *item, int at)
{
    KivoCanvasItemManager *room = m_manager ? m_manager->room() : nullptr;
    const QString id = graphicId(item);
    if (!room || id.isEmpty())
        return;
    const QString name = m_name;
    // The form is copied now because the item is deleted long before the answer comes; a refused
    // removal rebuilds the drawing from this copy.
    const QVariantMap map = graphicToMap(item);
    QPointer<KivoWhiteboardCanvas> guard(this);
    const uint seq = room->removeItem(name, id, [guard, name, id, map, at](uint, int error) {
        // A text never written was never kept.
        const bool refused = error != 0 && error != kKivoErrorNotFound;
        if (leftMeanwhile(error))
            KIVO_LOG(kModule, "[%s][%s] canvas: %s, drawing: %s not removed, the meeting was left",
                     qUtf8Printable(name), qUtf8Printable(id));
        else if (refused)
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] canvas: %s, drawing: %s not removed, error: %d",
                           qUtf8Printable(name), qUtf8Printable(id), error);
        if (!guard)
            return;
        // The second argument says whether the room still has the drawing, so a refused removal
        // marks it as known and a successful one as unknown.
        guard->requestAnswered(id, refused);
        // The room keeps it: the canvas shows it again where it stood.
        if (refused)
            guard->restoreGraphic(map, at);
    });
    // Counted only when it went out; an uncounted removal would otherwise block the id in
    // followRoomGraphics for good.
    if (seq != 0)
        requestSent(id);
}

// Rebuilds a drawing whose removal failed. The id is the old one and m_own still holds it, so the
// member's undo finds the drawing again. A text comes back as a plain shown item, no longer open
// for writing.
void KivoWhiteboardCanvas::restoreGraphic(const QVariantMap &map, int at)
{
    const QString id = map.value(QStringLiteral("id")).toString();
    // A read of the room may have brought the drawing back before this answer came; a second item
    // with the same id must not appear.
    for (QGraphicsItem *item : qAsConst(m_graphics))
        if (graphicId(item) == id)
            return;
    QGraphicsItem *item = addRoomGraphic(map);
    if (!item)
        return;
    QList<QGraphicsItem *> ordered = m_graphics;
    // The list may have shrunk meanwhile: a drawing taken from index 3 goes to index 1 when only
    // one other is left.
    ordered.insert(qBound(0, at, ordered.size()), item);
    restack(ordered);
}

// Takes off a drawing the room refused, together with all that is remembered about it here. An id
// no longer shown is simply not found, so nothing happens when the member erased it first.
void KivoWhiteboardCanvas::dropRefusedGraphic(const QString &id)
{
    // A later version of the drawing is still on its way, and the answer to that one decides.
    if (m_inFlight.contains(id))
        return;
    for (int at = 0; at < m_graphics.size(); ++at) {
        QGraphicsItem *item = m_graphics.at(at);
        if (graphicId(item) != id)
            continue;
        m_graphics.removeAt(at);
        if (item == m_drawing)
            m_drawing = nullptr;
        if (item == m_pendingText.data()) {
            m_pendingText = nullptr;
            m_textTimer->stop();
        }
        m_own.remove(id);
        m_roomForms.remove(id);
        removeItem(item);
        delete item;
        KIVO_LOG(kModule, "[%s][%s] canvas: %s, drawing: %s taken off, the room did not keep it", qUtf8Printable(m_name),
                 qUtf8Printable(id));
        return;
    }
}

// Pairs with one requestAnswered per request. While an id is counted, a read of the room neither
// redraws nor removes the drawing, as the room's state may be older than the member's.
void KivoWhiteboardCanvas::requestSent(const QString &id)
{
    ++m_inFlight[id];
}

// Ends one request and records whether the room has the drawing now, which later tells a drawing
// taken away by another member from one the room never had.
void KivoWhiteboardCanvas::requestAnswered(const QString &id, bool kept)
{
    // Two sends of one text count 2; the first answer leaves 1 and the second removes the entry.
    // Entries must go at zero because the other methods only ask whether the id is there.
    if (--m_inFlight[id] <= 0)
        m_inFlight.remove(id);
    if (kept)
        m_roomKnown.insert(id);
    else
        m_roomKnown.remove(id);
}

// In hand means being drawn, waiting to be sent, or open for writing with the focus. Replacing or
// deleting such an item would pull it away under the member's mouse or keyboard.
bool KivoWhiteboardCanvas::isInHand(QGraphicsItem *item) const
{
    return item
        && (item == m_drawing || item == m_pendingText.data() || (item == focusItem() && isDrawingText()));
}

// Puts the item into the scene but not into m_graphics; the caller has to list it and restack, or
// undo and the eraser would not see it.
QGraphicsItem *KivoWhiteboardCanvas::addRoomGraphic(const QVariantMap &map)
{
    QGraphicsItem *item = graphicFromMap(map);
    if (!item) {
        KIVO_LOG(kModule, "[%s][%s] canvas: %s, drawing: %s left out", qUtf8Printable(m_name),
                 qUtf8Printable(map.value(QStringLiteral("id")).toString()));
        return nullptr;
    }
    addItem(item);
    return item;
}

// The list must hold every drawing that stays shown, because it replaces m_graphics whole.
// Numbering from 0 also closes the gaps that removed drawings left in the z values.
void KivoWhiteboardCanvas::restack(const QList<QGraphicsItem *> &ordered)
{
    m_graphics = ordered;
    qreal z = 0;
    for (QGraphicsItem *item : qAsConst(m_graphics))
        item->setZValue(z++);
}

// Merges the room's full list into the canvas. Suppose a, b and own x are shown and the room
// answers b and c: a was known to the room and goes, b stays, c is added, and x, which the room
// never had, stays on top. The result b, c, x gets the z values 0, 1, 2.
void KivoWhiteboardCanvas::followRoomGraphics(const QList<QVariantMap> &items)
{
    QHash<QString, QGraphicsItem *> shown;
    for (QGraphicsItem *item : qAsConst(m_graphics))
        shown.insert(graphicId(item), item);
    QList<QGraphicsItem *> ordered;
    QSet<QString> inRoom;
    // Drawings drawn anew: deleted once the shown ones have been gone through.
    QList<QGraphicsItem *> retired;
    int added = 0;
    int redrawn = 0;
    for (const QVariantMap &map : items) {
        const QString id = map.value(QStringLiteral("id")).toString();
        // A drawing without an id cannot be matched later and is passed over; of two with the same
        // id the first counts.
        if (id.isEmpty() || inRoom.contains(id))
            continue;
        inRoom.insert(id);
        QGraphicsItem *item = shown.value(id);
        // An own erasure or undo on its way: the drawing stays away.
        if (!item && m_inFlight.contains(id))
            continue;
        // The member's version wins for now: the item keeps its look but still takes the room's
        // place in the order.
        const bool own = item && (m_inFlight.contains(id) || isInHand(item));
        if (item && !own && differsFromRoom(item, map)) {
            // Another member changed the drawing (a text being written): it is drawn anew.
            if (QGraphicsItem *fresh = graphicFromMap(map)) {
                removeItem(item);
                retired.append(item);
                item = fresh;
                addItem(item);
                ++redrawn;
            }
        } else if (!item) {
            item = addRoomGraphic(map);
            if (!item)
                continue;
            ++added;
        }
        m_roomKnown.insert(id);
        // The room's form is kept even when it could not be built and the old item stayed, so the
        // same form is not tried again at each read. For an own version on its way it is not kept,
        // since the item does not show it.
        if (!own)
            m_roomForms.insert(id, map);
        ordered.append(item);
    }
    int removed = 0;
    for (QGraphicsItem *item : qAsConst(m_graphics)) {
        const QString id = graphicId(item);
        if (inRoom.contains(id) || retired.contains(item))
            continue;
        // Another member took away a drawing the room had; the member's own drawings the room
        // does not know yet stay, after the room's.
        if (m_roomKnown.contains(id) && !m_inFlight.contains(id) && !isInHand(item)) {
            m_roomKnown.remove(id);
            m_roomForms.remove(id);
            removeItem(item);
            delete item;
            ++removed;
            continue;
        }
        ordered.append(item);
    }
    restack(ordered);
    qDeleteAll(retired);
    // The member's drawings that never reached the room go to it again now that it answers.
    int resent = 0;
    // Copied and cleared first, because a send that fails again puts its id back into m_unsent.
    const QSet<QString> unsent = m_unsent;
    m_unsent.clear();
    for (QGraphicsItem *item : qAsConst(m_graphics)) {
        const QString id = graphicId(item);
        // An id in the room's list has arrived after all, and one being sent or in hand must not
        // be sent from here as well.
        if (!unsent.contains(id) || inRoom.contains(id) || m_inFlight.contains(id) || isInHand(item))
            continue;
        publishGraphic(item);
        ++resent;
    }
    KIVO_LOG(kModule, "[%s][%s] canvas: %s, room drawings: %d, added: %d, redrawn: %d, removed: %d, sent again: %d",
             qUtf8Printable(m_name), int(items.size()), added, redrawn, removed, resent);
}

// Asks the room for all drawings of this canvas; the merging happens when the answer comes. A
// failed read leaves the canvas and its step as they were, so a canvas not in step is read again
// at the next load.
void KivoWhiteboardCanvas::fetchRoomGraphics()
{
    KivoCanvasItemManager *room = m_manager ? m_manager->room() : nullptr;
    // Outside a meeting (left, the window not closed yet) there is no drawing to read.
    if (!room || room->roomId().isEmpty())
        return;
    QPointer<KivoWhiteboardCanvas> guard(this);
    const QString name = m_name;
    // Noted at the time of asking, so the step is recorded for the room that was asked even if the
    // member has changed rooms before the answer.
    const QString roomId = room->roomId();
    room->getItems(name, [guard, name, roomId](uint, int error, QList<QVariantMap> items) {
        if (leftMeanwhile(error)) {
            KIVO_LOG(kModule, "[%s][%s] canvas: %s, drawings not fetched, the meeting was left", qUtf8Printable(name));
            return;
        }
        if (error != 0) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] canvas: %s, drawings not fetched, error: %d",
                           qUtf8Printable(name), error);
            return;
        }
        if (!guard)
            return;
        guard->m_inStep = true;
        guard->m_stepRoomId = roomId;
        guard->followRoomGraphics(items);
    });
}

// Compares the room's new form with the last one it gave, which spares writing out an unchanged
// drawing at every read. publishGraphic forgets that form, so a drawing changed here goes the long
// way once.
bool KivoWhiteboardCanvas::differsFromRoom(const QGraphicsItem *item, const QVariantMap &map) const
{
    const auto known = m_roomForms.constFind(graphicId(item));
    if (known != m_roomForms.constEnd())
        return known.value() != map;
    // Not compared yet (drawn here, or shown before the room's form was kept): written out once.
    const auto compact = [](const QVariantMap &m) { return QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact); };
    // As JSON text both sides lose their variant types: a size of 4 reads the same whether it is
    // held as int or as double.
    return compact(graphicToMap(item)) != compact(map);
}

void KivoWhiteboardCanvas::enableLoad(bool enable)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasEnableLoad(%1, %2)").arg(m_name).arg(enable ? 1 : 0));
    m_loadEnabled = enable;
}

bool KivoWhiteboardCanvas::isLoadEnabled() const { return m_loadEnabled; }
int KivoWhiteboardCanvas::loadCount() const { return m_loadCount; }

// When the wait begins, the pending text and the stroke under the mouse are sent as they stand. If
// that fails for the network they are remembered in m_unsent and go again with the next read. The
// end of the wait only lowers the flag and reads nothing by itself.
void KivoWhiteboardCanvas::onWaitStateChanged(bool waiting)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasWaitState(%1, %2)").arg(m_name).arg(waiting ? 1 : 0));
    m_waiting = waiting;
    // While the room waits (the connection is gone), changes of the others may be missed: the
    // next load reads the room again.
    if (waiting) {
        forgetRoomStep();
        flushText();
    }
    if (waiting && m_drawing) {
        QGraphicsItem *stopped = m_drawing;
        m_drawing = nullptr;
        publishGraphic(stopped);
    }
}

bool KivoWhiteboardCanvas::isWaiting() const { return m_waiting; }

// Makes the next loadGraphics read the room whatever room it is in.
void KivoWhiteboardCanvas::forgetRoomStep()
{
    m_inStep = false;
    m_stepRoomId.clear();
}

// True also means that m_manager is set, which the callers rely on when they ask it for the mode.
bool KivoWhiteboardCanvas::mayDraw() const
{
    return m_manager && m_manager->isOperateEnabled() && !m_waiting;
}

// Starts a drawing, erases one or opens a text, depending on the manager's mode and graphic.
// Presses that do none of these go to QGraphicsScene, which handles selection and focus.
void KivoWhiteboardCanvas::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The member turns to something else: the text written so far goes now.
    flushText();
    if (!mayDraw() || event->button() != Qt::LeftButton || m_manager->operationMode() == kKivoWhiteboardModeSelect) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    const QPointF at = event->scenePos();
    if (m_manager->operationMode() == kKivoWhiteboardModeErase) {
        // The scene lists the items under the point from the top down, so the uppermost drawing
        // goes and the loop ends there. Items not in m_graphics are skipped, and unlike undo the
        // eraser does not ask who drew it.
        for (QGraphicsItem *item : items(at)) {
            const int index = m_graphics.indexOf(item);
            if (index >= 0) {
                m_graphics.removeAt(index);
                withdrawGraphic(item, index);
                break;
            }
        }
        event->accept();
        return;
    }
    const uint graphic = m_manager->currentGraphic();
    // Colour and width are read at the press, so a change in the manager during the stroke does
    // not alter it.
    QPen pen(m_manager->graphicColor(graphic));
    pen.setWidth(int(m_manager->graphicSize(graphic)));
    m_start = at;
    // Noted with the item, because updateShape casts by it and the manager's current graphic may
    // change before the release.
    m_drawingGraphic = graphic;
    switch (graphic) {
    case kKivoWhiteboardGraphicPath: {
        // A path item made from a path that holds only its start point drops that point (such a
        // path counts as empty); the item gets the path afterwards so that the stroke starts here.
        auto *item = addPath(QPainterPath(), pen);
        QPainterPath path;
        path.moveTo(at);
        item->setPath(path);
        m_drawing = item;
        break;
    }
    case kKivoWhiteboardGraphicRect:
        m_drawing = addRect(QRectF(at, at), pen);
        break;
    case kKivoWhiteboardGraphicEllipse:
        m_drawing = addEllipse(QRectF(at, at), pen);
        break;
    case kKivoWhiteboardGraphicText: {
        auto *text = addText(QString());
        QFont font = text->font();
        font.setPixelSize(int(m_manager->graphicSize(graphic)));
        text->setFont(font);
        text->setDefaultTextColor(m_manager->graphicColor(graphic));
        text->setPos(at);
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        text->setFocus();
        // Adopted before the signal is connected, since the handler only sends what m_graphics
        // holds. Font, colour and place are set by then, so setting up the box does not count as
        // writing.
        adoptGraphic(text);
        // The room gets the text as it is written, at each pause.
        QPointer<KivoWhiteboardCanvas> guard(this);
        connect(text->document(), &QTextDocument::contentsChanged, this, [guard, text]() {
            if (guard && guard->m_graphics.contains(text))
                guard->publishTextSoon(text);
        });
        // Leaves without setting m_drawing: a text is finished by its pauses, not by the mouse
        // release, and moves go on to the scene for selecting in it.
        event->accept();
        return;
    }
    default:
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    // The shape has its id from the first point on, so undo can take it back while it is being
    // drawn; the room hears of it only when it is finished.
    adoptGraphic(m_drawing);
    event->accept();
}

// Stretches the open shape to the point. The casts hold because m_drawingGraphic was set by the
// press that made the item.
void KivoWhiteboardCanvas::updateShape(const QPointF &to)
{
    if (!m_drawing)
        return;
    if (m_drawingGraphic == kKivoWhiteboardGraphicPath) {
        auto *item = static_cast<QGraphicsPathItem *>(m_drawing);
        QPainterPath path = item->path();
        // A path without a start point would have lineTo begin at 0, 0 and draw a line from the
        // corner.
        if (path.elementCount() == 0)
            path.moveTo(m_start);
        path.lineTo(to);
        item->setPath(path);
    } else if (m_drawingGraphic == kKivoWhiteboardGraphicRect) {
        // Dragging up or to the left would give negative sizes: from 50, 50 to 20, 30 the
        // normalized rect starts at 20, 30 and is 30 wide and 20 high.
        static_cast<QGraphicsRectItem *>(m_drawing)->setRect(QRectF(m_start, to).normalized());
    } else if (m_drawingGraphic == kKivoWhiteboardGraphicEllipse) {
        static_cast<QGraphicsEllipseItem *>(m_drawing)->setRect(QRectF(m_start, to).normalized());
    }
}

void KivoWhiteboardCanvas::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_drawing) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    updateShape(event->scenePos());
    event->accept();
}

// The release point is taken in as well, since no move need have come for it. Then the shape is
// let go of before it is sent, so that it no longer counts as in hand and an answer or a read of
// the room may replace or remove it.
void KivoWhiteboardCanvas::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_drawing) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    updateShape(event->scenePos());
    QGraphicsItem *finished = m_drawing;
    m_drawing = nullptr;
    publishGraphic(finished);
    event->accept();
}
