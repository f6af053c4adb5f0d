/*
 * Holds the schedule as one flat list of rows, in which meetings, date headers and an empty-day
 * placeholder are told apart by flags. Loading converts the meetings, sorts them and adds the
 * headers inside one model reset, then asks the table to rebuild its layout. Hover and press state
 * lives here as well: the event filter reports the cursor as a signal, the table answers with
 * setHoverRow and setPressed, and data() turns the result into background colours. The page date
 * and the header switch shape the rows at loading time, so both belong before the load.
 */
#include "home/kivoconferencescheduletablemodel.h"

#include "app/kivouitexts.h"
#include "home/kivoconferencetabledelegate.h"
#include "home/kivohomeclock.h"
#include "home/kivopixelfont.h"

#include <QAbstractItemView>
#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QLocale>
#include <QStringList>

#include <algorithm>

using ConferenceService::KivoConferenceModel;

namespace {
// Subjects and host names wider than this are elided: subjects to the same width, host names
// to kElidedHostWidth.
constexpr int kElideThreshold = 240;
constexpr int kElidedHostWidth = 80;
// Rows with this status get the paler text colours in data().
constexpr int kStatusEnded = 4;

// The limit and the target width are separate: a host name 250 wide shrinks to 80, while one of
// exactly 240 stays whole. A subject 250 wide shrinks to 240.
QString elided(const QString &text, const QFont &font, int threshold, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= threshold)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}
} // namespace

// The same fonts measure the texts for eliding and are handed out by data(), so measured and drawn
// widths agree.
KivoConferenceScheduleTableModel::KivoConferenceScheduleTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_normalFont(kivoPixelFont(16))
    , m_smallFont(kivoPixelFont(14))
    , m_headerFont(kivoPixelFont(18, 75))
{
}

KivoConferenceScheduleTableModel::~KivoConferenceScheduleTableModel() = default;

int KivoConferenceScheduleTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int KivoConferenceScheduleTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KivoConferenceScheduleTableModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, indexes of another model and rows out of range, so the at()
    // below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KivoScheduleItem &item = m_items.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // This column has three forms: the label of a header, the subject of a placeholder, or for
        // a meeting a list of two texts, begin and end. Whoever paints it has to expect the list.
        if (column == TimeColumn) {
            if (item.isHeader())
                return item.headerText;
            if (item.placeholder)
                return item.subject;
            const QString format = QStringLiteral("yyyy-MM-dd hh:mm");
            return QStringList{item.begin.toString(format), item.end.toString(format)};
        }
        if (item.isHeader())
            return {};
        if (column == SubjectColumn)
            return item.subject;
        if (column == HostColumn)
            return item.hostName;
        return {};
    case Qt::FontRole:
        if (column == TimeColumn && item.isHeader())
            return m_headerFont;
        return column == HostColumn ? m_smallFont : m_normalFont;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // A hover row of -1 matches no row, so without a highlight all rows are white. The pressed
        // colour applies to the hovered row alone.
        if (index.row() != m_hoverRow)
            return QColor(QStringLiteral("#FFFFFF"));
        return QColor(m_pressed ? QStringLiteral("#ebebeb") : QStringLiteral("#f5f5f5"));
    case Qt::ForegroundRole:
        switch (column) {
        case TimeColumn:
        case SubjectColumn:
            return QColor(item.status == kStatusEnded ? QStringLiteral("#afb6be") : QStringLiteral("#0f0f0f"));
        case HostColumn:
            return QColor(item.status == kStatusEnded ? QStringLiteral("#b0bee4") : QStringLiteral("#2f488b"));
        case JoinColumn:
            return QColor(QStringLiteral("#2953ff"));
        default:
            return QColor(QStringLiteral("#0f0f0f"));
        }
    // These roles ignore the column and give the stored values of the row. Headers carry a begin
    // time too, which is how the table reads the date of the first header.
    case ConferenceIdRole:
        return item.conferenceId;
    case TokenIdRole:
        return item.tokenId;
    case InstanceIdRole:
        return item.instanceId;
    case BeginRole:
        return item.begin;
    case StatusRole:
        return item.status;
    case RoomOccupiedRole:
        return item.roomOccupied;
    case HostIdRole:
        return item.hostId;
    default:
        return {};
    }
}

// Removes the headers present now but adds none when switched on: they come with the next
// setSchedule or appendSchedule.
void KivoConferenceScheduleTableModel::setDateHeadersEnabled(bool enabled)
{
    m_dateHeadersEnabled = enabled;
    beginResetModel();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [](const KivoScheduleItem &item) { return item.isHeader(); }),
                  m_items.end());
    endResetModel();
}

bool KivoConferenceScheduleTableModel::dateHeadersEnabled() const
{
    return m_dateHeadersEnabled;
}

void KivoConferenceScheduleTableModel::setMarkRelativeToToday(bool relative)
{
    m_markRelativeToToday = relative;
}

bool KivoConferenceScheduleTableModel::markRelativeToToday() const
{
    return m_markRelativeToToday;
}

// Does not touch the rows. The date decides which day heads the list at the next load, and
// isPastDate() uses it at once.
void KivoConferenceScheduleTableModel::setPageDate(const QDate &date)
{
    m_pageDate = date;
}

QDate KivoConferenceScheduleTableModel::pageDate() const
{
    return m_pageDate;
}

void KivoConferenceScheduleTableModel::setPage(int page)
{
    m_page = page;
}

int KivoConferenceScheduleTableModel::page() const
{
    return m_page;
}

// Elided texts are stored in place of the full ones, so the full subject and host name cannot be
// read back from the model.
KivoScheduleItem KivoConferenceScheduleTableModel::itemOf(const KivoConferenceModel &conference) const
{
    KivoScheduleItem item;
    item.begin = conference.beginTime;
    // The planned length in whole minutes: lengths of a day or more move the end date too.
    item.end = item.begin.addSecs(qint64(qMax(0, conference.durationMinutes())) * 60);
    const QString timeFormat = QStringLiteral("HH:mm");
    item.timeRange = QStringLiteral("%1 - %2").arg(item.begin.toString(timeFormat), item.end.toString(timeFormat));
    item.subject = elided(conference.subject, m_normalFont, kElideThreshold, kElideThreshold);
    item.status = conference.status;
    item.hostId = conference.host.id;
    item.hostName = elided(conference.host.name, m_smallFont, kElideThreshold, kElidedHostWidth);
    item.createTime = conference.createTime;
    item.conferenceId = conference.id;
    item.instanceId = conference.instanceId;
    item.tokenId = conference.tokenId;
    item.roomOccupied = conference.room.occupied;
    return item;
}

QString KivoConferenceScheduleTableModel::dateLabel(const QDate &date)
{
    // An invalid date has day of week 0, which would index before the start of the array. A
    // Wednesday has 3 and takes entry 2.
    if (!date.isValid())
        return QString();
    const QString *weekdays[] = {&kText_conference_monday,   &kText_conference_tuesday, &kText_conference_wednesday,
                                 &kText_conference_thursday, &kText_conference_friday,  &kText_conference_saturday,
                                 &kText_conference_sunday};
    return QLocale().toString(date, kText_month_and_day_p) + QLatin1Char(' ') + *weekdays[date.dayOfWeek() - 1];
}

// The begin time is kept beside the label, because the table takes the header's date from it and
// not from the text.
KivoScheduleItem KivoConferenceScheduleTableModel::headerFor(const QDate &date, const QDateTime &begin) const
{
    KivoScheduleItem header;
    header.header = true;
    header.headerText = dateLabel(date);
    header.begin = begin;
    return header;
}

// Has to run between beginResetModel and endResetModel, since it moves rows without announcing
// them. Meetings A and B on one day and C on the next become: header, A, B, header, C, when the
// page date is the first day or unset.
void KivoConferenceScheduleTableModel::insertDateHeaders()
{
    // Meetings with the same begin follow their creation time; if that is equal too, the stable
    // sort keeps the order in which they came.
    std::stable_sort(m_items.begin(), m_items.end(), [](const KivoScheduleItem &a, const KivoScheduleItem &b) {
        if (a.begin != b.begin)
            return a.begin < b.begin;
        return a.createTime < b.createTime;
    });
    if (!m_dateHeadersEnabled)
        return;
    // A day without any meeting still gets its header, so the list then has exactly one row.
    if (m_items.isEmpty()) {
        m_items.append(headerFor(m_pageDate, m_pageDate.startOfDay()));
        return;
    }
    // Walking back, a header goes in wherever the day changes, heading the later day.
    KivoScheduleItem kept = m_items.last();
    for (int row = m_items.size() - 2; row >= 0; --row) {
        // A copy, not a reference, because the insert below may move the list's storage. Rows
        // before the insertion point keep their numbers, so the loop can go on downwards.
        const KivoScheduleItem current = m_items.at(row);
        if (current.begin.date() != kept.begin.date()) {
            // The kept item is the last meeting of its day, so this header has the right date but
            // the time of that last meeting.
            m_items.insert(row + 1, headerFor(kept.begin.date(), kept.begin));
            kept = current;
        }
    }
    const KivoScheduleItem first = m_items.first();
    m_items.prepend(headerFor(first.begin.date(), first.begin));
    // The day page starts with its own day, empty when its meetings begin later.
    if (m_pageDate.isValid() && m_pageDate != first.begin.date()) {
        // The placeholder is prepended before the header so that it ends up at row 1, where the
        // table looks for it.
        KivoScheduleItem placeholder;
        placeholder.placeholder = true;
        m_items.prepend(placeholder);
        m_items.prepend(headerFor(m_pageDate, m_pageDate.startOfDay()));
    }
}

// The order matters: the table first rebuilds spans, heights and delegate data, then the cells are
// announced as changed. It has to follow endResetModel, because the table starts a reset of its
// own through resetRows.
void KivoConferenceScheduleTableModel::publishRows()
{
    emit sourceUpdateRequest();
    announceAll();
}

// Replaces the former rows. An empty list leaves a lone header, or no rows when headers are off.
void KivoConferenceScheduleTableModel::setSchedule(const QVector<KivoConferenceModel> &conferences)
{
    beginResetModel();
    m_items.clear();
    for (const KivoConferenceModel &conference : conferences)
        m_items.append(itemOf(conference));
    insertDateHeaders();
    endResetModel();
    publishRows();
}

// Merges further meetings into the present ones. Headers and placeholder go first, because the
// merged list is sorted again and they are worked out anew. Meetings are not compared, so one
// passed in twice is listed twice.
void KivoConferenceScheduleTableModel::appendSchedule(const QVector<KivoConferenceModel> &conferences)
{
    beginResetModel();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [](const KivoScheduleItem &item) { return !item.isMeeting(); }),
                  m_items.end());
    for (const KivoConferenceModel &conference : conferences)
        m_items.append(itemOf(conference));
    insertDateHeaders();
    // A header directly below another with the same ids is dropped and the upper one stays.
    // Walking from the end keeps the row numbers still to be visited valid.
    for (int row = m_items.size() - 1; row > 0; --row) {
        const KivoScheduleItem &current = m_items.at(row);
        const KivoScheduleItem &previous = m_items.at(row - 1);
        if (current.isHeader() && previous.isHeader() && current.conferenceId == previous.conferenceId
            && current.instanceId == previous.instanceId)
            m_items.remove(row);
    }
    endResetModel();
    publishRows();
}

// The arrow stands 10 after the label of the first header: a label 120 wide puts it at 130, with a
// side of 20. Without headers or rows the rectangle is null.
QRect KivoConferenceScheduleTableModel::arrowRect() const
{
    if (!m_dateHeadersEnabled || m_items.isEmpty())
        return QRect();
    const QString label = data(index(0, TimeColumn), Qt::DisplayRole).toString();
    return QRect(QFontMetrics(m_headerFont).horizontalAdvance(label) + 10, 11, 20, 20);
}

bool KivoConferenceScheduleTableModel::isPastDate() const
{
    // Today itself is not past, and neither is an unset page date.
    return m_pageDate.isValid() && m_pageDate < KivoHomeClock::today();
}

// Takes any row, but a header row or the lone header of an empty list becomes -1, so headers are
// not highlighted. Nothing is repainted from here: the table announces the old and the new row
// itself.
void KivoConferenceScheduleTableModel::setHoverRow(int row)
{
    // The cursor goes back to the arrow first, so a pointing hand set for the former row does not
    // linger when the new row is -1.
    if (m_view)
        m_view->setCursor(Qt::ArrowCursor);
    if (m_dateHeadersEnabled && m_items.size() == 1)
        row = -1;
    if (m_headerRows.contains(row))
        row = -1;
    m_hoverRow = row;
    if (m_view) {
        if (auto *delegate = qobject_cast<KivoConferenceTableDelegate *>(m_view->itemDelegate()))
            delegate->setHoverRow(row);
    }
    if (row != -1 && m_view) {
        const bool arrange = row == 1 && m_pageDate.isValid() && !isPastDate();
        m_view->setCursor(arrange ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

int KivoConferenceScheduleTableModel::hoverRow() const
{
    return m_hoverRow;
}

// The delegate keeps its own copy of the flag, so both have to change together.
void KivoConferenceScheduleTableModel::setPressed(bool pressed)
{
    m_pressed = pressed;
    if (m_view) {
        if (auto *delegate = qobject_cast<KivoConferenceTableDelegate *>(m_view->itemDelegate()))
            delegate->setPressed(pressed);
    }
}

bool KivoConferenceScheduleTableModel::isPressed() const
{
    return m_pressed;
}

KivoScheduleItem KivoConferenceScheduleTableModel::item(int row) const
{
    // A row out of range, such as -1, gives a default item instead of failing.
    return m_items.value(row);
}

bool KivoConferenceScheduleTableModel::isHeaderRow(int row) const
{
    return row >= 0 && row < m_items.size() && m_items.at(row).isHeader();
}

bool KivoConferenceScheduleTableModel::isPlaceholderRow(int row) const
{
    return row >= 0 && row < m_items.size() && m_items.at(row).placeholder;
}

QVector<int> KivoConferenceScheduleTableModel::headerRows() const
{
    return m_headerRows;
}

// The table supplies these after each change of the rows; setHoverRow relies on them to skip
// headers.
void KivoConferenceScheduleTableModel::setHeaderRows(const QVector<int> &rows)
{
    m_headerRows = rows;
}

// The event filter moves with the view, so the former view no longer reports its hover moves here.
// Null just detaches.
void KivoConferenceScheduleTableModel::setView(QAbstractItemView *view)
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (view)
        view->installEventFilter(this);
}

QAbstractItemView *KivoConferenceScheduleTableModel::view() const
{
    return m_view.data();
}

QFont KivoConferenceScheduleTableModel::normalFont() const
{
    return m_normalFont;
}

QFont KivoConferenceScheduleTableModel::headerFont() const
{
    return m_headerFont;
}

// An empty reset: the rows stay as they are, but attached views discard what they derived from
// them.
void KivoConferenceScheduleTableModel::resetRows()
{
    beginResetModel();
    endResetModel();
}

// Ignores rows out of range, so callers can pass a hover row of -1 without a test.
void KivoConferenceScheduleTableModel::announceRow(int row)
{
    if (row >= 0 && row < m_items.size())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void KivoConferenceScheduleTableModel::announceAll()
{
    // An empty list has no last row to build the closing index from.
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(m_items.size() - 1, ColumnCount - 1));
}

bool KivoConferenceScheduleTableModel::eventFilter(QObject *watched, QEvent *event)
{
    // A view being destroyed is no item view any more (it loses the focus as it dies): nothing
    // of it may be used then.
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (!view || !m_view || view != m_view.data())
        return false;
    if (event->type() == QEvent::HoverMove) {
        // Hover positions are the view's; rows are found in its viewport.
        const QPoint inViewport = m_view->viewport()->mapFrom(m_view.data(), static_cast<QHoverEvent *>(event)->pos());
        // Over blank space indexAt gives an invalid index, whose row is -1, so moving below the
        // last row drops the highlight.
        emit viewUpdateRequest(0, m_view->indexAt(inViewport).row());
    } else if (event->type() == QEvent::FocusOut) {
        emit viewUpdateRequest(1);
    }
    // The filter only watches: the view still handles each event itself.
    return false;
}
