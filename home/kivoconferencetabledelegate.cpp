/*
 * Overlays the schedule table's cells with what the base item painting leaves out, one cell per
 * call. Setters keep values handed in between paints, and none of them asks for a repaint, so a
 * new value shows only when the view next paints. Times and the room-occupied flag are read from
 * the model while painting, but statuses, subject widths and header rows are looked up by row
 * number and must be handed in again whenever rows move. Fixed texts are measured once at
 * construction, and the painting code lays out its pieces with those widths.
 */
#include "home/kivoconferencetabledelegate.h"

#include "app/kivouitexts.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivohomeclock.h"
#include "home/kivopixelfont.h"
#include "platform/kivoutils/kivothemer.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
// Must match the entry for a running meeting in kBadges. It decides both whether the join button
// is drawn and whether the room-occupied badge may appear.
constexpr int kStatusInProgress = 2;

// One status with its label and colours. The colours are "#rrggbb" strings, turned into QColor at
// each paint.
struct StatusBadge
{
    int status;
    // Holds the address of a global text, not a copy, so filling the table does not depend on that
    // string having been constructed yet. It is first read when a delegate is created.
    const QString *text;
    const char *fill;
    const char *textColor;
};

const StatusBadge kBadges[] = {
    {1, &kText_conference_status_unstarted, "#ffeee8", "#ff7040"},
    {2, &kText_conference_status_on, "#e6eeff", "#3377ff"},
    {4, &kText_conference_status_ended, "#eff0f2", "#7e838c"},
    {8, &kText_conference_status_cancelled, "#f0f0f0", "#8f8f8f"},
};

// Matches by equality, not by bits: 3 finds nothing although 1 and 2 are listed. The result points
// into the static table and is null for an unlisted status, for which no status badge is drawn.
const StatusBadge *badgeOf(int status)
{
    for (const StatusBadge &badge : kBadges) {
        if (badge.status == status)
            return &badge;
    }
    return nullptr;
}

// Tells only the direction, not the distance: a date three days after the reference also gives
// "+1".
QString markerOf(const QDate &date, const QDate &reference)
{
    if (date == reference)
        return QString();
    return date < reference ? QStringLiteral("-1") : QStringLiteral("+1");
}

// Fills without an outline. Smooth corners depend on the caller having switched antialiasing on.
void fillRounded(QPainter *painter, const QRect &rect, int radius, const QColor &fill)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, fill);
}
} // namespace

// The view becomes the QObject parent and so deletes the delegate. Each text is measured with the
// font that later paints it; changing one of these fonts without measuring again would misplace
// whatever follows the text.
KivoConferenceTableDelegate::KivoConferenceTableDelegate(QAbstractItemView *view)
    : QItemDelegate(view)
    , m_emptyDayFont(kivoPixelFont(16))
    , m_joinFont(kivoPixelFont(14))
    , m_badgeFont(kivoPixelFont(10))
    , m_markerFont(kivoPixelFont(12))
    , m_view(view)
{
    const QFontMetrics badge(m_badgeFont);
    for (const StatusBadge &each : kBadges)
        m_statusTextWidths[each.status] = badge.horizontalAdvance(*each.text);
    const QFontMetrics emptyDay(m_emptyDayFont);
    m_noConferenceWidth = emptyDay.horizontalAdvance(kText_no_conference);
    m_commaWidth = emptyDay.horizontalAdvance(QStringLiteral(", "));
    m_arrangeWidth = emptyDay.horizontalAdvance(kText_conference_emtpy);
}

KivoConferenceTableDelegate::~KivoConferenceTableDelegate() = default;

void KivoConferenceTableDelegate::setArrowVisible(bool visible)
{
    m_arrowVisible = visible;
}

bool KivoConferenceTableDelegate::isArrowVisible() const
{
    return m_arrowVisible;
}

// Painting uses only the top left corner, as an offset from the cell's corner; the pixmap keeps
// its own size.
void KivoConferenceTableDelegate::setArrowRect(const QRect &rect)
{
    m_arrowRect = rect;
}

QRect KivoConferenceTableDelegate::arrowRect() const
{
    return m_arrowRect;
}

void KivoConferenceTableDelegate::setArrowPixmaps(const QPixmap &normal, const QPixmap &hovered)
{
    m_arrowNormal = normal;
    m_arrowHovered = hovered;
}

// Shows only on the join button of the hovered row, as a darker fill.
void KivoConferenceTableDelegate::setPressed(bool pressed)
{
    m_pressed = pressed;
}

// -1 matches no row, so every join button is then drawn as an outline.
void KivoConferenceTableDelegate::setHoverRow(int row)
{
    m_hoverRow = row;
}

int KivoConferenceTableDelegate::hoverRow() const
{
    return m_hoverRow;
}

void KivoConferenceTableDelegate::setCanArrange(bool canArrange)
{
    m_canArrange = canArrange;
}

bool KivoConferenceTableDelegate::canArrange() const
{
    return m_canArrange;
}

// The row named here gets the empty-day text in place of a time range, and no badges.
void KivoConferenceTableDelegate::setPlaceholderRow(int row)
{
    m_placeholderRow = row;
}

int KivoConferenceTableDelegate::placeholderRow() const
{
    return m_placeholderRow;
}

// Besides marking rows without separators and badges, a non-empty list moves every join button up
// by 4 pixels, see joinButtonRect().
void KivoConferenceTableDelegate::setHeaderRows(const QVector<int> &rows)
{
    m_headerRows = rows;
}

// A row missing here gets no join button, while its badges fall back to the model's own status.
void KivoConferenceTableDelegate::setRowStatuses(const QMap<int, int> &statuses)
{
    m_statuses = statuses;
}

// A row missing here counts as width 0, so its badges start 10 pixels from the cell's left edge.
void KivoConferenceTableDelegate::setSubjectWidths(const QMap<int, int> &widths)
{
    m_subjectWidths = widths;
}

// Accepts an index of any column, since the times are fetched from the row's time column. A
// meeting from Monday 23:00 to Tuesday 01:00 gives "" and "+1" against its own begin; relative to
// today, with today being Tuesday, it gives "-1" and "". Rows without exactly two times give an
// empty list.
QStringList KivoConferenceTableDelegate::dayMarkers(const QModelIndex &index) const
{
    const QStringList times = index.sibling(index.row(), KivoConferenceScheduleTableModel::TimeColumn)
                                  .data(Qt::DisplayRole)
                                  .toStringList();
    if (times.size() != 2)
        return {};
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm");
    const QDate begin = QDateTime::fromString(times.at(0), format).date();
    const QDate end = QDateTime::fromString(times.at(1), format).date();
    // Null when the index belongs to another model class, such as a proxy; the begin date is then
    // the reference.
    const auto *model = qobject_cast<const KivoConferenceScheduleTableModel *>(index.model());
    const QDate reference = model && model->markRelativeToToday() ? KivoHomeClock::today() : begin;
    return {markerOf(begin, reference), markerOf(end, reference)};
}

// The top offset centres the 30 pixel high button in a row of 64 pixels with headers (17 + 30 +
// 17) and of 72 without (21 + 30 + 21). For a cell at 500, 100 with headers the button starts at
// 516, 117.
QRect KivoConferenceTableDelegate::joinButtonRect(const QRect &cell, bool withHeaders)
{
    return QRect(cell.left() + 16, cell.top() + (withHeaders ? 17 : 21), 68, 30);
}

void KivoConferenceTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // Has to come first, because the base painting fills the cell's background and would cover the
    // additions.
    QItemDelegate::paint(painter, option, index);
    const int row = index.row();
    const int column = index.column();
    const QRect cell = option.rect;
    const bool header = m_headerRows.contains(row);
    painter->save();
    if (row == 0 && column == KivoConferenceScheduleTableModel::TimeColumn && m_arrowVisible) {
        const QPixmap &arrow = m_hoverRow == 0 ? m_arrowHovered : m_arrowNormal;
        painter->drawPixmap(cell.topLeft() + m_arrowRect.topLeft(), arrow);
    }
    // Header rows also reach paintTimeRange(), which leaves them alone because their content is
    // not a pair of times.
    if (column == KivoConferenceScheduleTableModel::TimeColumn) {
        if (row == m_placeholderRow)
            paintPlaceholder(painter, cell);
        else
            paintTimeRange(painter, cell, index);
    }
    if (!header && column >= KivoConferenceScheduleTableModel::SpaceColumn
        && column <= KivoConferenceScheduleTableModel::JoinColumn) {
        // On the cell's last pixel row: the next row's background covers anything lower.
        painter->setPen(QPen(QColor(QStringLiteral("#F5F5F5")), 1));
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
    // An unknown row reads as status 0 here and so gets no button.
    if (column == KivoConferenceScheduleTableModel::JoinColumn && m_statuses.value(row) == kStatusInProgress)
        paintJoinButton(painter, cell, row);
    if (column == KivoConferenceScheduleTableModel::SubjectColumn && !header && row != m_placeholderRow)
        paintBadges(painter, cell, index);
    painter->restore();
}

// Places up to three texts side by side, each in a box of its measured width. With widths 80, 10
// and 60 in a cell starting at 100, they begin at 104, 184 and 194. When arranging is not
// possible, the comma is dropped together with the link.
void KivoConferenceTableDelegate::paintPlaceholder(QPainter *painter, const QRect &cell) const
{
    const QColor grey(QStringLiteral("#999999"));
    painter->setFont(m_emptyDayFont);
    painter->setPen(grey);
    int x = cell.left() + 4;
    painter->drawText(QRect(x, cell.top(), m_noConferenceWidth, cell.height()), Qt::AlignCenter, kText_no_conference);
    if (!m_canArrange)
        return;
    x += m_noConferenceWidth;
    // Must stay the same string as the one measured in the constructor, or the link shifts against
    // it.
    painter->drawText(QRect(x, cell.top(), m_commaWidth, cell.height()), Qt::AlignCenter, QStringLiteral(", "));
    x += m_commaWidth;
    painter->setPen(QColor(QStringLiteral("#2953FF")));
    painter->drawText(QRect(x, cell.top(), m_arrangeWidth, cell.height()), Qt::AlignCenter, kText_conference_emtpy);
}

// Lays out begin, its marker, dash, end and its marker from left to right, each starting where the
// previous one ends, with 2 pixels on both sides of the dash. With 40 pixel times, a 6 pixel dash,
// no begin marker and a cell at 100, the dash starts at 142, the end time at 150 and its marker at
// 190.
void KivoConferenceTableDelegate::paintTimeRange(QPainter *painter, const QRect &cell, const QModelIndex &index) const
{
    const QStringList times = index.data(Qt::DisplayRole).toStringList();
    // A single string would convert to a list of one entry, so both the type and the count are
    // checked before parsing.
    if (index.data(Qt::DisplayRole).userType() != QMetaType::QStringList || times.size() != 2)
        return;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm");
    const QString begin = QDateTime::fromString(times.at(0), format).toString(QStringLiteral("HH:mm"));
    const QString end = QDateTime::fromString(times.at(1), format).toString(QStringLiteral("HH:mm"));
    const QStringList markers = dayMarkers(index);
    const QFont timeFont = kivoPixelFont(16);
    const QFontMetrics timeMetrics(timeFont);
    const QFontMetrics markerMetrics(m_markerFont);
    const int left = cell.left();
    const int top = cell.top();
    const int height = cell.height();
    const int beginWidth = timeMetrics.horizontalAdvance(begin);
    const int beginMarkerWidth = markerMetrics.horizontalAdvance(markers.value(0));
    const int dashWidth = timeMetrics.horizontalAdvance(QStringLiteral("-"));
    const int endWidth = timeMetrics.horizontalAdvance(end);
    const int endMarkerWidth = markerMetrics.horizontalAdvance(markers.value(1));
    const QColor markerColor(QStringLiteral("#2953FF"));

    painter->setFont(timeFont);
    // A default pen is solid black; it is set again after the marker, whose blue would otherwise
    // carry over to the dash and end time.
    painter->setPen(QPen());
    painter->drawText(QRect(left, top + (height - 20) / 2, beginWidth, 20), Qt::AlignCenter, begin);
    painter->setFont(m_markerFont);
    painter->setPen(markerColor);
    // The marker box starts 4 pixels above the time's box and is only 12 high, so the marker sits
    // raised like a superscript.
    painter->drawText(QRect(left + beginWidth, top + height / 2 - 14, beginMarkerWidth, 12), Qt::AlignCenter,
                      markers.value(0));
    const int dashLeft = left + beginWidth + beginMarkerWidth + 2;
    painter->setFont(timeFont);
    painter->setPen(QPen());
    painter->drawText(QRect(dashLeft, top + height / 2 - 10, dashWidth, 20), Qt::AlignCenter, QStringLiteral("-"));
    const int endLeft = dashLeft + dashWidth + 2;
    painter->drawText(QRect(endLeft, top + height / 2 - 10, endWidth, 20), Qt::AlignCenter, end);
    painter->setFont(m_markerFont);
    painter->setPen(markerColor);
    painter->drawText(QRect(endLeft + endWidth, top + height / 2 - 14, endMarkerWidth, 12), Qt::AlignCenter,
                      markers.value(1));
}

void KivoConferenceTableDelegate::paintJoinButton(QPainter *painter, const QRect &cell, int row) const
{
    // Wider, and in the skin's small size if need be, where a language's text is longer than the
    // button; never past the cell (the whole cell takes the click).
    QRect button = joinButtonRect(cell, !m_headerRows.isEmpty());
    QFont font = m_joinFont;
    // For a cell 100 pixels wide the room is 82. A text needing 90 switches to the small font; if
    // it then needs 76, the button becomes 76 wide, and if it still needs 95, it becomes 82 and
    // the text is shortened.
    const int room = cell.right() - 1 - button.left();
    int need = QFontMetrics(font).horizontalAdvance(kText_conference_detail_join) + 12;
    if (need > room) {
        font = KivoThemer::instance()->roleFont(QStringLiteral("small"));
        need = QFontMetrics(font).horizontalAdvance(kText_conference_detail_join) + 12;
    }
    button.setWidth(qMax(button.width(), qMin(need, room)));
    const QColor blue(QStringLiteral("#2953FF"));
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(button, 4, 4);
    // The hovered row's button is filled with white text; the others have a blue outline and blue
    // text.
    if (row == m_hoverRow) {
        painter->fillPath(path, m_pressed ? QColor(QStringLiteral("#293EFF")) : blue);
        painter->setPen(QColor(QStringLiteral("#FFFFFF")));
    } else {
        painter->setPen(blue);
        painter->drawPath(path);
    }
    painter->setFont(font);
    painter->drawText(button, Qt::AlignCenter,
                      QFontMetrics(font).elidedText(kText_conference_detail_join, Qt::ElideRight, button.width() - 4));
}

// Starts the badges 10 pixels after the painted subject: a cell at 200 with a 120 pixel subject
// puts them at 330. A 30 pixel label makes a badge 42 wide, with its text beginning at 336.
void KivoConferenceTableDelegate::paintBadges(QPainter *painter, const QRect &cell, const QModelIndex &index) const
{
    const int row = index.row();
    // Prefers the status handed in by the table and asks the model only when the row has no entry.
    const int status = m_statuses.value(row, index.data(KivoConferenceScheduleTableModel::StatusRole).toInt());
    const int subjectWidth = m_subjectWidths.value(row);
    const StatusBadge *badge = badgeOf(status);
    const int left = cell.left() + 10 + subjectWidth;
    const int top = cell.top() + (cell.height() - 20) / 2;
    const QRect badgeRect(left, top, m_statusTextWidths.value(status) + 12, 20);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(m_badgeFont);
    if (badge) {
        fillRounded(painter, badgeRect, 2, QColor(QLatin1String(badge->fill)));
        painter->setPen(QColor(QLatin1String(badge->textColor)));
        painter->drawText(badgeRect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, *badge->text);
    }
    // The room-occupied flag counts only while the meeting is in progress; in other states it is
    // ignored.
    if (status == kStatusInProgress && index.data(KivoConferenceScheduleTableModel::RoomOccupiedRole).toBool()) {
        fillRounded(painter, QRect(left + 48, top, 42, 20), 2, QColor(QStringLiteral("#ffeaea")));
        painter->setPen(QColor(QStringLiteral("#ff5b4c")));
        painter->drawText(QRect(left + 52, top, 30, 20), Qt::AlignCenter, kText_room_occupied);
    }
}
