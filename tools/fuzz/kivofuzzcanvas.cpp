/*
 * Checks that whiteboard records survive being made into graphics items and written back. read()
 * parses the input and passes each record to readItem(), which builds an item, compares it with
 * its record, builds a second one from the written form, tests the bounds and finally draws it. A
 * record the canvas refuses ends its check quietly; a broken rule is reported with the start of
 * the record.
 */
#include "tools/fuzz/kivofuzzcanvas.h"

#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/oscompat/kivojsonreader.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// The largest coordinate and pen a canvas takes, as the canvas keeps them.
constexpr double kMaxCoordinate = 1.0e6;
constexpr double kMaxPen = 500;

QString shown(const QVariantMap &map)
{
    // Cut to 300 bytes, as it only serves the messages.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact).left(300));
}

void readItem(const QVariantMap &map)
{
    std::unique_ptr<QGraphicsItem> item(KivoWhiteboardCanvas::graphicFromMap(map));
    if (!item)
        return;
    const QVariantMap written = KivoWhiteboardCanvas::graphicToMap(item.get());
    // Both sides are compared as text, so a record with the number 7 as its id must come back with
    // "7".
    if (written.value(QStringLiteral("id")) != map.value(QStringLiteral("id")).toString()
        || written.value(QStringLiteral("author")).toString() != map.value(QStringLiteral("author")).toString())
        KivoFuzzRule::broken("canvas item lost its id or author", shown(map));
    // Compared with the first written form and not with the input, since the canvas may drop or
    // adjust fields on the first reading.
    std::unique_ptr<QGraphicsItem> again(KivoWhiteboardCanvas::graphicFromMap(written));
    if (!again || KivoWhiteboardCanvas::graphicToMap(again.get()) != written)
        KivoFuzzRule::broken("canvas item written back reads otherwise", shown(map));
    const bool text = qgraphicsitem_cast<QGraphicsTextItem *>(item.get()) != nullptr;
    // A text item's bounding rectangle is in its own coordinates and depends on the font, so its
    // position is tested instead, as a rectangle of no size.
    const QRectF bounds = text ? QRectF(item->pos(), QSizeF(0, 0)) : item->boundingRect();
    const double reach = kMaxCoordinate + kMaxPen;
    // Finiteness is tested first because a comparison with NaN is false and would let it through.
    // Left and top may reach 1,000,500 either way, right and bottom 2,001,000, which leaves room
    // for an item's extent beyond its origin.
    if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.right()) || !std::isfinite(bounds.top())
        || !std::isfinite(bounds.bottom()) || std::abs(bounds.left()) > reach || std::abs(bounds.top()) > reach
        || std::abs(bounds.right()) > 2 * reach || std::abs(bounds.bottom()) > 2 * reach)
        KivoFuzzRule::broken("canvas item beyond the canvas's coordinates", shown(map));
    // Drawn as a canvas shows it, the whole item in a small picture.
    QGraphicsScene scene;
    // The scene takes ownership in addItem() and deletes the item, so the unique_ptr must let go
    // of it.
    QGraphicsItem *shownItem = item.release();
    scene.addItem(shownItem);
    QImage picture(48, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // Declared after the picture, so the painter ends before the image it paints on is destroyed.
    QPainter painter(&picture);
    scene.render(&painter, QRectF(0, 0, 48, 48), shownItem->sceneBoundingRect());
}

} // namespace

int KivoFuzzCanvas::read(const uint8_t *data, size_t size)
{
    const QJsonDocument document = KivoJsonReader::read(KivoFuzzRule::bytes(data, size));
    if (document.isObject()) {
        readItem(document.object().toVariantMap());
        return 0;
    }
    // Input that is no JSON gives an empty array here and nothing is checked. An element that is
    // no object is read as an empty record.
    const QJsonArray items = document.array();
    // At most 64 records are read, which bounds the time one input can take.
    for (int i = 0; i < items.size() && i < 64; ++i)
        readItem(items.at(i).toObject().toVariantMap());
    return 0;
}
