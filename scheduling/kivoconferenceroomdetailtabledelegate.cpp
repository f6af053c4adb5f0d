/*
 * Paints the cells of the occupancy grid in one of three ways, fixed by the view type given at
 * construction: the hour labels, the room list, or the lanes with bookings and the planned
 * meeting. paint() lets the base class draw first, then hands the cell to one painting method.
 * Labels, bookings and meeting all measure time in kHourWidth, so they line up when their cells
 * start at the same x.
 */
#include "scheduling/kivoconferenceroomdetailtabledelegate.h"

#include "platform/kivoutils/kivothemer.h"
#include "scheduling/kivoconferenceroomdetailtablemodel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Pixels of a span of seconds on the scale.
double secondsWidth(qint64 seconds)
{
    // 1800 seconds give half of kHourWidth.
    return double(seconds) * KivoConferenceRoomDetailTableDelegate::kHourWidth / 3600.0;
}

} // namespace

KivoConferenceRoomDetailTableDelegate::KivoConferenceRoomDetailTableDelegate(QObject *parent, int viewType)
    : QItemDelegate(parent)
    , m_viewType(viewType)
    , m_checkMark(KivoThemer::instance()->truncateIcon(QStringLiteral("conference_checkbox"), QIcon::Normal))
{
}

KivoConferenceRoomDetailTableDelegate::~KivoConferenceRoomDetailTableDelegate() = default;

int KivoConferenceRoomDetailTableDelegate::viewType() const
{
    return m_viewType;
}

void KivoConferenceRoomDetailTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    // The background role fills the cell: the hover row shows across every room view.
    QItemDelegate::paint(painter, option, index);
    // Hours, bookings and the planned time are read from the model class itself, not through
    // roles, so with another model, a proxy included, just the base painting remains.
    const auto *model = qobject_cast<const KivoConferenceRoomDetailTableModel *>(index.model());
    if (!model)
        return;
    // The fonts, pens, render hint and clip set below must not reach the next cell.
    painter->save();
    switch (m_viewType) {
    case KivoRoomDetailViewTimeScale:
        if (index.row() == 0)
            paintTimeScale(painter, option.rect, model);
        break;
    case KivoRoomDetailViewRoomList:
        paintRoomList(painter, option.rect, index);
        break;
    case KivoRoomDetailViewOccupancy:
        if (index.column() == 1)
            paintOccupancy(painter, option.rect, index, model);
        break;
    default:
        break;
    }
    painter->restore();
}

void KivoConferenceRoomDetailTableDelegate::paintTimeScale(QPainter *painter, const QRect &cell,
                                                           const KivoConferenceRoomDetailTableModel *model) const
{
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(QColor(QStringLiteral("#0f0f0f")));
    for (int i = 0; i < model->hours(); ++i) {
        // Hours past midnight wrap: i = 25 reads 01:00.
        const QString label = QStringLiteral("%1:00").arg(i % 24, 2, 10, QLatin1Char('0'));
        painter->drawText(QRect(cell.left() + kHourWidth * i, cell.top(), 30, kScaleHeight), Qt::AlignCenter, label);
    }
}

void KivoConferenceRoomDetailTableDelegate::paintRoomList(QPainter *painter, const QRect &cell,
                                                          const QModelIndex &index) const
{
    const QStringList texts = index.data(Qt::DisplayRole).toStringList();
    // Entry 0 is the name, 1 the smaller second line, 2 a flag for the name's colour; at() needs
    // all three to exist.
    if (texts.size() < 3)
        return;
    const bool conflict = index.data(KivoConferenceRoomDetailTableModel::ConflictRole).toBool();
    const int left = cell.left();
    const int top = cell.top();
    if (index.column() == 0) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QPointF centre(left + 28, top + 26);
        // The check value wins over a conflict: a room with 2 stays filled blue even when it
        // conflicts. The 14-pixel tick at 21, 19 has the same centre, 28, 26, as the circle.
        if (index.data(KivoConferenceRoomDetailTableModel::CheckRole).toInt() == 2) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(QStringLiteral("#2953FF")));
            painter->drawEllipse(centre, 8, 8);
            painter->drawPixmap(QRect(left + 21, top + 19, 14, 14), m_checkMark);
        } else {
            painter->setPen(QColor(conflict ? QStringLiteral("#e0e2e5") : QStringLiteral("#cccccc")));
            painter->setBrush(QColor(QStringLiteral("#FFFFFF")));
            painter->drawEllipse(centre, 8, 8);
        }
        return;
    }
    QFont nameFont = painter->font();
    nameFont.setPixelSize(14);
    painter->setFont(nameFont);
    const QString name = QFontMetrics(nameFont).elidedText(texts.at(0), Qt::ElideRight, 110);
    // Conflict grey takes precedence over the blue of a room flagged 1.
    painter->setPen(QColor(conflict ? QStringLiteral("#afb6be")
                                    : texts.at(2) == QLatin1String("1") ? QStringLiteral("#2953ff")
                                                                        : QStringLiteral("#0f0f0f")));
    painter->drawText(QRect(left + 12, top + 3, 106, 26), Qt::AlignLeft | Qt::AlignVCenter, name);
    QFont capacityFont = painter->font();
    capacityFont.setPixelSize(12);
    painter->setFont(capacityFont);
    painter->setPen(QColor(conflict ? QStringLiteral("#afb6be") : QStringLiteral("#999")));
    painter->drawText(QRect(left + 12, top + 28, 100, 20), Qt::AlignLeft | Qt::AlignTop, texts.at(1));
}

void KivoConferenceRoomDetailTableDelegate::paintOccupancy(QPainter *painter, const QRect &cell,
                                                           const QModelIndex &index,
                                                           const KivoConferenceRoomDetailTableModel *model) const
{
    const int left = cell.left();
    const int top = cell.top();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QColor(QStringLiteral("#e6e8eb")));
    for (int i = 0; i < model->hours(); ++i)
        painter->drawLine(left + kHourWidth * i, top, left + kHourWidth * i, top + kHourWidth);

    // Bars stay on their lane, also a booking that began the day before or lasts for days.
    painter->setClipRect(cell, Qt::IntersectClip);
    painter->setPen(Qt::NoPen);
    const QDate scaleDay = model->scaleStart().date();
    for (const KivoConferenceRoomDetailTableModel::Span &span : model->bookingSpans(index.row())) {
        // A start on the day after the scale's first day moves 24 hours right, so 01:30 lies at
        // 25.5 hours. A start at 23:00 the day before gives hour -1, left of the cell, where the
        // clip cuts the bar.
        int hour = span.first.time().hour();
        if (span.first.date() > scaleDay)
            hour += 24;
        else if (span.first.date() < scaleDay)
            hour -= 24;
        // Starting one pixel in keeps the hour line visible; the width is one pixel less, so the
        // bar still ends at its end time.
        const int x = left + int(hour * kHourWidth + span.first.time().minute() * kHourWidth / 60.0 + 1);
        const double width = secondsWidth(span.second) - 1;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, top + 10, width, 32), 2, 2, Qt::AbsoluteSize);
        painter->fillPath(bar, QColor(QStringLiteral("#f0f0f0")));
    }

    // Without a valid begin there is no planned meeting to draw, and the lane shows bookings
    // alone.
    if (!model->begin().isValid())
        return;
    const bool conflict = index.data(KivoConferenceRoomDetailTableModel::ConflictRole).toBool();
    const QColor colour(conflict ? QStringLiteral("#ff2b2b") : QStringLiteral("#2953ff"));
    const QTime begin = model->begin().time();
    const int x0 = left + int(begin.hour() * kHourWidth + begin.minute() * kHourWidth / 60.0);
    // The length is a QTime read as a duration: 01:30 is 5400 seconds, one and a half hour widths,
    // less a pixel.
    const int w = int(secondsWidth(QTime(0, 0).secsTo(model->length()))) - 1;
    const int y = top + 10;
    painter->fillRect(QRect(x0, y, 4, 32), colour);
    painter->fillRect(QRect(x0 + w - 4, y, 4, 32), colour);
    // The band is translucent and drawn after the bars, so an overlapped booking shows through.
    // With w = 119 it runs from 4 to 115, where the right edge block begins.
    QColor band = colour;
    band.setAlpha(46);
    painter->fillRect(QRect(x0 + 4, y, w - 8, 32), band);
}
