/*
 * Keeps what a room shares: its modules, the current one, the sharing flag, the layout and the
 * canvases with their items. An intent enters through apply(), which checks the actor's rights;
 * its handler then either refuses before changing anything or updates the state and returns the
 * events that tell of it. Running byte totals for modules and drawings move with each insertion
 * and removal, because the limits are checked against them. The module limits and the canvas page
 * size are shared by all rooms of the process. restore() rebuilds the state and the totals from
 * stored records, and countOtherCanvases() has to come after it.
 */
#include "platform/riloroomcore/riloroomsharing.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/riloroomcore/riloroom.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

using Intent = RiloRoomProtocol::Intent;
using EventName = RiloRoomProtocol::Event;

QString eventName(EventName e) { return RiloRoomProtocol::name(e); }

const QString kEvent = QStringLiteral("event");
const QString kModuleId = QStringLiteral("module_id");
const QString kModuleType = QStringLiteral("module_type");
const QString kModuleSubType = QStringLiteral("module_sub_type");
const QString kModuleTitle = QStringLiteral("module_title");
const QString kModuleCreator = QStringLiteral("module_creator_id");

// The module properties members change after creation.
const QStringList &moduleKeys()
{
    // set() accepts these keys only. The id, type, sub-type, title and creator therefore stay as
    // create() wrote them, which the whiteboard count and the replacing of unique modules rely on.
    static const QStringList keys{QStringLiteral("module_position"), QStringLiteral("module_size"),
                                  QStringLiteral("module_z_order"),  QStringLiteral("module_visible"),
                                  QStringLiteral("module_enable"),   QStringLiteral("module_window_state"),
                                  QStringLiteral("module_reserved"), QStringLiteral("module_content")};
    return keys;
}

bool isWhiteboard(const QJsonObject &params)
{
    return RiloRoomSharing::whiteboardNumber(params) > 0;
}

// Reads a module id sent as text or as a number; 0 stands for no id. The text "12" gives 12, while
// "12a" and an empty text give 0.
quint64 idOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().toULongLong();
    // A number names a module only as a whole number a double holds exactly (2^53 at most).
    const qint64 id = KivoJsonReader::wholeNumber(v);
    // Casting a negative number directly would turn it into a huge unsigned id, so anything below
    // 1 becomes 0.
    return id >= 1 ? quint64(id) : 0;
}

// Gives the first match or -1. An item without a textual id compares as an empty string, so
// callers rule out an empty id before they search.
int indexOfItem(const QJsonArray &items, const QString &id)
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).toObject().value(QStringLiteral("id")).toString() == id)
            return i;
    return -1;
}

// The size an item (or a module's properties) is kept and sent with.
qint64 itemBytes(const QJsonValue &item)
{
    // Counts UTF-8 bytes of the compact JSON, not characters: {"id":"a"} is 10. A value that is no
    // object measures as {}, 2 bytes. Totals stay right only if an item is measured in the same
    // form when it is added and when it is taken away.
    return QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact).size();
}

// Returned by reference so that setModuleLimits() writes through it.
RiloRoomSharing::ModuleLimits &limits()
{
    static RiloRoomSharing::ModuleLimits l;
    return l;
}

// The default page is 4 MiB, 4194304 bytes, until setCanvasPageBytes() changes it.
qint64 &pageBytes()
{
    static qint64 bytes = 4 * 1024 * 1024;
    return bytes;
}

// An item without an author gives an empty string, so such items are totalled together under that
// key.
QString authorOf(const QJsonValue &item)
{
    return item.toObject().value(QStringLiteral("author")).toString();
}

} // namespace

// Gives the number in a whiteboard's title, or 0 for any other module. With type 1002, "Canvas_3"
// gives 3, while "Canvas_0", "Canvas_-2" and "Canvas_x" give 0; with type 1001 even "Canvas_3"
// gives 0.
int RiloRoomSharing::whiteboardNumber(const QJsonObject &params)
{
    const QLatin1String prefix("Canvas_");
    const QString title = params.value(kModuleTitle).toString();
    if (params.value(kModuleType).toInt() != 1002 || !title.startsWith(prefix))
        return 0;
    bool ok = false;
    const int number = title.mid(prefix.size()).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

RiloRoomSharing::ModuleLimits RiloRoomSharing::moduleLimits()
{
    return limits();
}

// Takes effect at the next check in any room. Modules already kept beyond a lowered limit stay,
// and set() still lets them shrink.
void RiloRoomSharing::setModuleLimits(const ModuleLimits &l)
{
    limits() = l;
}

qint64 RiloRoomSharing::canvasPageBytes()
{
    return pageBytes();
}

void RiloRoomSharing::setCanvasPageBytes(qint64 bytes)
{
    // A page is never smaller than the largest item a member may put, so setCanvasPageBytes(0)
    // gives kMaxItemBytes.
    pageBytes() = qMax<qint64>(kMaxItemBytes, bytes);
}

// Adds an item to its author's total with sign 1 and takes it off with -1. With items of 40 and 60
// bytes the total is 100; removing the first leaves 60, and removing the second drops the entry.
void RiloRoomSharing::countAuthor(const QJsonValue &item, qint64 sign)
{
    const QString author = authorOf(item);
    // The lookup creates a zero entry for a new author. The reference dies with remove() below, so
    // nothing may use it after that.
    qint64 &bytes = m_authorBytes[author];
    bytes += sign * itemBytes(item);
    if (bytes <= 0)
        m_authorBytes.remove(author);
}

// Call it after m_canvases has its new content, since presence there decides between a new version
// and none. A canvas at version 7 that is cleared loses its version and gets at least 8 when drawn
// on again.
void RiloRoomSharing::changedCanvas(const QString &name)
{
    // Numbers never given twice, so that a canvas cleared and drawn again reads as changed.
    if (m_canvases.contains(name))
        m_canvasVersion.insert(name, ++m_drawingChanges);
    else
        m_canvasVersion.remove(name);
}

// Tells by how many bytes a put would raise the author's own total, without changing anything.
// Replacing an own item of 300 bytes with one of 500 gives 200; replacing another member's item
// gives the full 500, because the old bytes belong to that member's total. A smaller replacement
// gives a negative number.
qint64 RiloRoomSharing::drawingGrowth(const QString &author, const QJsonObject &args) const
{
    QJsonObject item = args.value(QStringLiteral("item")).toObject();
    // canvas() stores the item with its author, so the author has to be in it before it is
    // measured.
    item.insert(QStringLiteral("author"), author);
    const QString id = item.value(QStringLiteral("id")).toString();
    const QJsonArray items = m_canvases.value(args.value(QStringLiteral("canvas")).toString());
    const int at = id.isEmpty() ? -1 : indexOfItem(items, id);
    const qint64 replaced = at >= 0 && authorOf(items.at(at)) == author ? itemBytes(items.at(at)) : 0;
    return itemBytes(item) - replaced;
}

RiloRoomSharing::Result RiloRoomSharing::refuse(int code, const QString &text)
{
    Result r;
    r.error = code;
    r.text = text;
    return r;
}

// The actor is taken as given: whether it is a member of the room is for the caller to check.
// Rights come in three steps: reading a canvas needs none here, the layout needs manages, and the
// rest needs mayOperate.
RiloRoomSharing::Result RiloRoomSharing::apply(const Actor &actor, Intent call, const QJsonObject &args)
{
    if (!RiloRoomProtocol::isSharing(call))
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("no sharing intent"));
    // Reading a drawing is every member's; everything else needs the right to operate.
    if (call == Intent::CanvasGet)
        return canvas(call, args);
    // Handled before the mayOperate check, so a manager without that right can still synchronise
    // the layout.
    if (call == Intent::Layout) {
        if (!actor.manages)
            return refuse(RiloRoomProtocol::NoPermission, QStringLiteral("only managers synchronise the layout"));
        // Built from named fields only, so nothing else the client sent is kept or passed on. The
        // new layout replaces the old one whole: a field left out becomes false, 0 or empty.
        m_layout = QJsonObject{{QStringLiteral("syncing"), args.value(QStringLiteral("syncing")).toBool()},
                               {QStringLiteral("mode"), args.value(QStringLiteral("mode")).toInt()},
                               {QStringLiteral("speaker"), args.value(QStringLiteral("speaker")).toString()},
                               {QStringLiteral("modifier"), RiloRoom::idText(actor.id)}};
        Result r;
        r.events.append(QJsonObject{{kEvent, eventName(EventName::Layout)}, {QStringLiteral("layout"), m_layout}});
        return r;
    }
    if (!actor.mayOperate)
        return refuse(RiloRoomProtocol::NoPermission, QStringLiteral("no permission to share or draw"));
    switch (call) {
    case Intent::ModuleCreate:
        return create(actor, args);
    case Intent::ModuleDestroy:
        return destroy(args);
    case Intent::ModuleSet:
        return set(args);
    case Intent::ModuleCurrent:
        return current(actor, args);
    case Intent::Sharing: {
        // The old value is not compared, so repeating the same state sends the event again.
        m_sharing = args.value(QStringLiteral("sharing")).toBool();
        Result r;
        r.events.append(QJsonObject{{kEvent, eventName(EventName::Sharing)}, {QStringLiteral("sharing"), m_sharing},
                                    {QStringLiteral("user"), RiloRoom::idText(actor.id)}});
        return r;
    }
    // After the isSharing() check and the cases above, only putting, removing and clearing on a
    // canvas arrive here.
    default:
        return canvas(call, args, RiloRoom::idText(actor.id));
    }
}

// The limits are tested against the room as it would be after the replacement, and nothing changes
// until they have all passed. A refused creation therefore leaves the modules it would have
// replaced in place.
RiloRoomSharing::Result RiloRoomSharing::create(const Actor &actor, const QJsonObject &args)
{
    QJsonObject params = args.value(QStringLiteral("params")).toObject();
    const int type = params.value(kModuleType).toInt();
    if (type != 1001 && type != 1002)
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("a module is of type 1001 or 1002"));
    // Measured before the room adds its own fields to the parameters.
    if (QJsonDocument(params).toJson(QJsonDocument::Compact).size() > kMaxContentChars)
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("the module's parameters are too large"));
    // A unique module replaces the creator's modules of its type and sub-type: the room's limits
    // count without them.
    QList<quint64> replaced;
    if (args.value(QStringLiteral("unique_flag")).toInt() != 0) {
        const int subType = params.value(kModuleSubType).toInt();
        for (auto it = m_modules.cbegin(); it != m_modules.cend(); ++it) {
            const QJsonObject &p = it->params;
            // Only noted here: erasing would disturb the iteration, and a later check may still
            // refuse the creation.
            if (it->creator == actor.id && p.value(kModuleType).toInt() == type && p.value(kModuleSubType).toInt() == subType)
                replaced.append(it.key());
        }
    }
    // The counter moves on only once the checks have passed, so a refusal uses up no id.
    const quint64 id = m_nextModuleId;
    // These inserts overwrite an id, creator or time the client may have sent. The id travels as a
    // JSON number and is read back by idOf().
    params.insert(kModuleId, double(id));
    params.insert(kModuleCreator, RiloRoom::idText(actor.id));
    params.insert(QStringLiteral("module_created_time"), double(QDateTime::currentMSecsSinceEpoch()));
    // Starts with the new module and adds those that stay. With at most 2 whiteboards and two
    // present, one of them being replaced, the count is 1 + 1 = 2 and passes; with none replaced
    // it is 3 and is refused.
    int whiteboards = isWhiteboard(params) ? 1 : 0;
    qint64 bytes = m_moduleBytes + itemBytes(params);
    for (auto it = m_modules.cbegin(); it != m_modules.cend(); ++it) {
        if (replaced.contains(it.key()))
            bytes -= itemBytes(it->params);
        else
            whiteboards += isWhiteboard(it->params) ? 1 : 0;
    }
    // Asked only when the new module is a whiteboard, so a room already over this limit can still
    // take other modules.
    if (isWhiteboard(params) && whiteboards > m_maxWhiteboards)
        return refuse(RiloRoomProtocol::NoPermission, QStringLiteral("the room has %1 whiteboards already").arg(m_maxWhiteboards));
    const ModuleLimits most = moduleLimits();
    // With a limit of 10 and 10 modules present, replacing one leaves 9 and the new one fits;
    // replacing none is refused.
    if (m_modules.size() - replaced.size() >= most.count)
        return refuse(RiloRoomProtocol::NoPermission, QStringLiteral("the room has %1 modules already").arg(most.count));
    if (bytes > most.bytes)
        return refuse(RiloRoomProtocol::NoPermission, QStringLiteral("the room's modules take at most %1 bytes").arg(most.bytes));
    Result r;
    // erase() takes each size off m_moduleBytes, so adding the new module below ends at exactly
    // the total checked above.
    for (const quint64 gone : qAsConst(replaced))
        r.toAll.append(erase(gone));
    ++m_nextModuleId;
    Module m;
    m.params = params;
    m.creator = actor.id;
    // Read by removeModulesOf() when the creator leaves.
    m.goesWithCreator = args.value(QStringLiteral("delete_flag")).toInt() != 0;
    m_modules.insert(id, m);
    m_moduleBytes += itemBytes(params);
    // The creator learns the assigned id and time from the reply, which holds the same parameters
    // as the event.
    r.reply = params;
    r.events.append(QJsonObject{{kEvent, eventName(EventName::ModuleAdded)}, {QStringLiteral("module"), params}});
    return r;
}

// The id must be in m_modules: take() on an unknown one gives an empty module, whose 2 bytes would
// still be subtracted. When the current module goes, m_current is cleared without a current_module
// event of its own.
QJsonObject RiloRoomSharing::erase(quint64 id)
{
    m_moduleBytes -= itemBytes(m_modules.take(id).params);
    if (m_current == QString::number(id))
        m_current.clear();
    return QJsonObject{{kEvent, eventName(EventName::ModuleRemoved)}, {QStringLiteral("id"), QString::number(id)}};
}

RiloRoomSharing::Result RiloRoomSharing::destroy(const QJsonObject &args)
{
    // An unreadable id becomes 0 and is refused like that of a module already gone.
    const quint64 id = idOf(args.value(QStringLiteral("id")));
    if (!m_modules.contains(id))
        return refuse(kModuleGone, QStringLiteral("no such module"));
    Result r;
    r.events.append(erase(id));
    return r;
}

RiloRoomSharing::Result RiloRoomSharing::set(const QJsonObject &args)
{
    const quint64 id = idOf(args.value(QStringLiteral("id")));
    const QString key = args.value(QStringLiteral("key")).toString();
    const QJsonValue value = args.value(QStringLiteral("value"));
    if (!m_modules.contains(id))
        return refuse(kModuleGone, QStringLiteral("no such module"));
    // Inserting an undefined value into a QJsonObject removes the key, so an intent without
    // "value" would delete the property. An explicit null is accepted and stored.
    if (!moduleKeys().contains(key) || value.isUndefined())
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("no module property of that name"));
    if (value.isString() && value.toString().size() > kMaxContentChars)
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("a module's content is at most %1 characters").arg(kMaxContentChars));
    // The change is made on a copy, so a refusal below leaves the stored module untouched.
    QJsonObject params = m_modules.value(id).params;
    const qint64 before = itemBytes(params);
    params.insert(key, value);
    // With a limit of 1000 and a total of 900, growing a module from 200 to 250 gives 950 and
    // passes; growing it to 350 gives 1050 and is refused. Shrinking it to 150 passes even when
    // the total is over the limit.
    const qint64 after = itemBytes(params);
    // A module may always shrink; it grows only within the room's bytes.
    if (after > before && m_moduleBytes - before + after > moduleLimits().bytes)
        return refuse(RiloRoomProtocol::NoPermission,
                      QStringLiteral("the room's modules take at most %1 bytes").arg(moduleLimits().bytes));
    m_modules[id].params = params;
    m_moduleBytes += after - before;
    Result r;
    r.events.append(QJsonObject{{kEvent, eventName(EventName::ModuleChanged)},
                                {QStringLiteral("id"), QString::number(id)},
                                {QStringLiteral("key"), key},
                                {QStringLiteral("value"), value}});
    return r;
}

// Id 0 means that no module is current. A missing or unreadable id also reads as 0 and so clears
// the current module.
RiloRoomSharing::Result RiloRoomSharing::current(const Actor &actor, const QJsonObject &args)
{
    const quint64 id = idOf(args.value(QStringLiteral("id")));
    if (id != 0 && !m_modules.contains(id))
        return refuse(kModuleGone, QStringLiteral("no such module"));
    // Written from the number, so the text "007" is kept as "7". erase() and isCurrentVideoShare()
    // compare this text with QString::number() and depend on that form.
    m_current = id != 0 ? QString::number(id) : QString();
    m_currentBy = actor.id;
    Result r;
    r.events.append(QJsonObject{{kEvent, eventName(EventName::CurrentModule)},
                                {QStringLiteral("id"), m_current},
                                {QStringLiteral("user"), RiloRoom::idText(actor.id)},
                                {QStringLiteral("name"), actor.name}});
    return r;
}

// Each changing branch checks the operation, adjusts the byte totals from the items as they still
// are and describes the change in the event. The shared end then applies that event to the items,
// so a branch must not change them itself.
RiloRoomSharing::Result RiloRoomSharing::canvas(Intent call, const QJsonObject &args, const QString &author)
{
    const QString name = args.value(QStringLiteral("canvas")).toString();
    if (name.isEmpty())
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("the intent names no canvas"));
    Result r;
    QJsonObject event{{kEvent, eventName(EventName::Canvas)}, {QStringLiteral("canvas"), name}};
    if (call == Intent::CanvasGet) {
        // A page of the canvas: from the index asked for, as many items as fit (one at least).
        const QJsonArray all = m_canvases.value(name);
        // A negative start becomes 0, and one past the end gives an empty page without "next".
        const int from = qBound(0, args.value(QStringLiteral("from")).toInt(), all.size());
        QJsonArray items;
        qint64 bytes = 0;
        int next = from;
        // Against a limit of 100, items of 60, 30 and 30 bytes give a page of the first two, 90
        // bytes, and next = 2. The first item goes out whatever its size, or a reader could be
        // stuck on it for ever.
        for (; next < all.size(); ++next) {
            const qint64 size = itemBytes(all.at(next));
            if (!items.isEmpty() && bytes + size > pageBytes())
                break;
            bytes += size;
            items.append(all.at(next));
        }
        // A reader fetching several pages can compare versions to notice a change in between. A
        // canvas that does not exist has version 0.
        r.reply = QJsonObject{{QStringLiteral("items"), items},
                              {QStringLiteral("version"), QString::number(m_canvasVersion.value(name))}};
        // Present only while items remain, so its absence marks the last page.
        if (next < all.size())
            r.reply.insert(QStringLiteral("next"), next);
        return r;
    }
    if (call == Intent::CanvasPut) {
        QJsonObject item = args.value(QStringLiteral("item")).toObject();
        // Whose drawing it is comes from the session, never from the item the client sent.
        item.insert(QStringLiteral("author"), author);
        const QString id = item.value(QStringLiteral("id")).toString();
        // Measured with the author already inside, as the item is stored and later subtracted.
        const qint64 bytes = itemBytes(item);
        if (id.isEmpty() || bytes > kMaxItemBytes)
            return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("an item has an id and at most %1 bytes").arg(kMaxItemBytes));
        // Only a name not yet held counts against this limit. The canvases reported through
        // countOtherCanvases() take up places too.
        if (!m_canvases.contains(name) && m_canvases.size() + m_otherCanvases >= kMaxCanvases)
            return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("a room holds at most %1 canvases").arg(kMaxCanvases));
        const QJsonArray before = m_canvases.value(name);
        const int at = indexOfItem(before, id);
        // A full canvas still accepts a put that replaces one of its items.
        if (at < 0 && before.size() >= kMaxCanvasItems)
            return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("a canvas holds at most %1 items").arg(kMaxCanvasItems));
        const qint64 replaced = at >= 0 ? itemBytes(before.at(at)) : 0;
        if (m_drawingBytes - replaced + bytes > kMaxDrawingBytes)
            return refuse(RiloRoomProtocol::InvalidParam,
                          QStringLiteral("a room keeps at most %1 MiB of drawing").arg(kMaxDrawingBytes / (1024 * 1024)));
        m_drawingBytes += bytes - replaced;
        // The old bytes leave the total of the old item's author, who may be another member; the
        // item then counts for whoever put it last.
        if (at >= 0)
            countAuthor(before.at(at), -1);
        countAuthor(item, 1);
        event.insert(QStringLiteral("op"), QStringLiteral("put"));
        event.insert(QStringLiteral("item"), item);
    } else if (call == Intent::CanvasRemove) {
        const QString id = args.value(QStringLiteral("id")).toString();
        // This iterator is good only within the branch: the take() further down removes the entry
        // it points to.
        const auto canvas = m_canvases.find(name);
        const int at = id.isEmpty() || canvas == m_canvases.end() ? -1 : indexOfItem(*canvas, id);
        if (at < 0)
            return refuse(RiloRoomProtocol::NotFound, QStringLiteral("no such item"));
        m_drawingBytes -= itemBytes(canvas->at(at));
        countAuthor(canvas->at(at), -1);
        event.insert(QStringLiteral("op"), QStringLiteral("remove"));
        event.insert(QStringLiteral("id"), id);
    } else if (call == Intent::CanvasClear) {
        // Clearing a canvas that does not exist subtracts nothing, yet still succeeds and sends
        // its event.
        for (const QJsonValue &item : m_canvases.value(name)) {
            m_drawingBytes -= itemBytes(item);
            countAuthor(item, -1);
        }
        event.insert(QStringLiteral("op"), QStringLiteral("clear"));
    } else {
        return refuse(RiloRoomProtocol::InvalidParam, QStringLiteral("no canvas intent"));
    }
    event.insert(QStringLiteral("by"), author);
    QJsonArray items = m_canvases.take(name);
    applyCanvasOperation(&items, event);
    // An emptied canvas is gone, as a cleared one (the store keeps no empty canvas either).
    if (!items.isEmpty())
        m_canvases.insert(name, items);
    // Has to follow the insertion above, because it looks in m_canvases to tell a changed canvas
    // from one that is gone.
    changedCanvas(name);
    r.events.append(event);
    // The acting member's answer is the operation as the room made it.
    r.reply = event;
    return r;
}

// Works only on the array it is given and takes the event of a canvas change as the operation.
// From items a, b, c, putting b replaces it in its place, putting d appends it, and removing a
// leaves b, c, d. An unknown operation, an empty id or the removal of an absent item changes
// nothing.
void RiloRoomSharing::applyCanvasOperation(QJsonArray *items, const QJsonObject &operation)
{
    const QString op = operation.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("clear")) {
        *items = QJsonArray();
        return;
    }
    const bool put = op == QLatin1String("put");
    const QJsonObject item = operation.value(QStringLiteral("item")).toObject();
    // A put carries the id inside its item, a removal beside the operation.
    const QString id = put ? item.value(QStringLiteral("id")).toString() : operation.value(QStringLiteral("id")).toString();
    const int at = id.isEmpty() ? -1 : indexOfItem(*items, id);
    if (put && at >= 0)
        items->replace(at, item);
    else if (put && !id.isEmpty())
        items->append(item);
    else if (op == QLatin1String("remove") && at >= 0)
        items->removeAt(at);
}

// Ids are gathered first because erase() changes the map being walked. Modules not marked to go
// with their creator stay, still under that creator's id.
QList<QJsonObject> RiloRoomSharing::removeModulesOf(quint32 member)
{
    QList<quint64> gone;
    for (auto it = m_modules.cbegin(); it != m_modules.cend(); ++it)
        if (it->creator == member && it->goesWithCreator)
            gone.append(it.key());
    QList<QJsonObject> events;
    for (quint64 id : gone)
        events.append(erase(id));
    return events;
}

// Holds no drawings: those are read page by page through CanvasGet. An empty current_module_by
// means that no member is recorded for the current module.
QJsonObject RiloRoomSharing::snapshot() const
{
    QJsonArray modules;
    for (const Module &m : m_modules)
        modules.append(m.params);
    return QJsonObject{{QStringLiteral("modules"), modules},
                       {QStringLiteral("current_module"), m_current},
                       {QStringLiteral("current_module_by"), m_currentBy ? RiloRoom::idText(m_currentBy) : QString()},
                       {QStringLiteral("sharing"), m_sharing},
                       {QStringLiteral("layout"), m_layout}};
}

// True only for an existing module of type 1001 that is the current one. An unreadable id becomes
// 0 and finds no module.
bool RiloRoomSharing::isCurrentVideoShare(const QJsonValue &id) const
{
    const quint64 module = idOf(id);
    const auto it = m_modules.constFind(module);
    return it != m_modules.constEnd() && m_current == QString::number(module) && it->params.value(kModuleType).toInt() == 1001;
}

// Keeps the creator and the goes-with-creator mark beside the parameters, since snapshot() gives
// the parameters alone. restore() reads the same three keys; an unknown id gives an empty object.
QJsonObject RiloRoomSharing::moduleRecord(quint64 id) const
{
    const auto it = m_modules.constFind(id);
    if (it == m_modules.constEnd())
        return QJsonObject();
    return QJsonObject{{QStringLiteral("params"), it->params},
                       {QStringLiteral("creator"), RiloRoom::idText(it->creator)},
                       {QStringLiteral("goes_with_creator"), it->goesWithCreator}};
}

QJsonArray RiloRoomSharing::moduleRecords() const
{
    QJsonArray records;
    for (auto it = m_modules.cbegin(); it != m_modules.cend(); ++it)
        records.append(moduleRecord(it.key()));
    return records;
}

// The next id is written as text, so its 64 bits do not pass through a double.
QJsonObject RiloRoomSharing::state() const
{
    return QJsonObject{{QStringLiteral("current_module"), m_current},
                       {QStringLiteral("current_module_by"), m_currentBy ? RiloRoom::idText(m_currentBy) : QString()},
                       {QStringLiteral("sharing"), m_sharing},
                       {QStringLiteral("layout"), m_layout},
                       {QStringLiteral("next_module"), QString::number(m_nextModuleId)}};
}

// Replaces the whole sharing state. Modules come first because the current module is checked
// against them. The module limits are not applied here, so a room stored above them comes back
// complete.
void RiloRoomSharing::restore(const QJsonObject &state, const QJsonArray &modules, const QHash<QString, QJsonArray> &canvases)
{
    m_modules.clear();
    m_moduleBytes = 0;
    // With 7 as the highest id restored and 12 stored as the next one, numbering goes on at 12;
    // without a stored next id it goes on at 8.
    quint64 highest = 0;
    for (const QJsonValue &v : modules) {
        const QJsonObject record = v.toObject();
        Module m;
        m.params = record.value(QStringLiteral("params")).toObject();
        m.creator = record.value(QStringLiteral("creator")).toString().toUInt();
        m.goesWithCreator = record.value(QStringLiteral("goes_with_creator")).toBool();
        const quint64 id = idOf(m.params.value(kModuleId));
        // A record without a usable id could not be addressed by any intent and is left out.
        if (id == 0)
            continue;
        m_modules.insert(id, m);
        m_moduleBytes += itemBytes(m.params);
        highest = qMax(highest, id);
    }
    // Ids are never given twice, also not those of modules removed before.
    m_nextModuleId = qMax(highest + 1, state.value(QStringLiteral("next_module")).toString().toULongLong());
    m_current = state.value(QStringLiteral("current_module")).toString();
    // A current module that was not among the restored records would point at nothing, so it is
    // cleared.
    if (!m_current.isEmpty() && !m_modules.contains(m_current.toULongLong()))
        m_current.clear();
    m_currentBy = state.value(QStringLiteral("current_module_by")).toString().toUInt();
    m_sharing = state.value(QStringLiteral("sharing")).toBool();
    m_layout = state.value(QStringLiteral("layout")).toObject();
    m_canvases.clear();
    // The drawing's size counts again from what is kept, so the limit holds on after a restart
    // (a drawing kept beyond it stays as it is; only new items are refused until it shrinks).
    m_drawingBytes = 0;
    m_otherCanvases = 0;
    m_authorBytes.clear();
    m_canvasVersion.clear();
    // Stops at kMaxCanvases. m_drawingChanges is not reset, so each canvas gets a version this
    // object has not given before.
    for (auto it = canvases.cbegin(); it != canvases.cend() && m_canvases.size() < kMaxCanvases; ++it) {
        m_canvases.insert(it.key(), it.value());
        m_canvasVersion.insert(it.key(), ++m_drawingChanges);
        for (const QJsonValue &item : it.value()) {
            m_drawingBytes += itemBytes(item);
            countAuthor(item, 1);
        }
    }
}

// Call it once after each restore(), which sets both figures back. A second call would replace the
// number of canvases but add the bytes again. Negative values count as 0, and the bytes go to no
// author's total.
void RiloRoomSharing::countOtherCanvases(int canvases, qint64 bytes)
{
    m_otherCanvases = qMax(0, canvases);
    m_drawingBytes += qMax<qint64>(0, bytes);
}
