/*
 * Shows a schedule model and keeps three things derived from its rows: cell spans, row heights and
 * the delegate's per-row data. Setting the model wires both directions; after that, each
 * sourceUpdateRequest of the model rebuilds the derived data, and each viewUpdateRequest moves the
 * highlight. A mouse click passes through the model's modelClicked and comes back to
 * dispatchClick, which combines the cell with the stored release position. The delegate works on
 * copies, so a change of the rows without a rebuild would leave it with stale row numbers.
 */
#include "home/kivoconferencescheduletable.h"

#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivoconferencetabledelegate.h"
#include "platform/kivoutils/kivothemer.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>

namespace {
constexpr int kHeaderRowHeight = 40;
constexpr int kRowHeightWithHeaders = 64;
constexpr int kRowHeight = 72;
constexpr int kStatusInProgress = 2;
const char *const kJoinSource = "page_list";
} // namespace

KivoConferenceScheduleTable::KivoConferenceScheduleTable(QWidget *parent)
    : QTableView(parent)
{
    // The rows draw their own separators: no frame around the list (it would show as a line
    // beside the rows on the page's white).
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Without a minimum of 0 the style's own minimum could keep a section from getting as
        // small as the code asks.
        header->setMinimumSectionSize(0);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The model follows the cursor through the table's hover moves.
    setAttribute(Qt::WA_Hover, true);
    // The delegate has to exist before setArrowIcon, which writes to it. The table owns it as its
    // parent, since setItemDelegate takes no ownership.
    m_delegate = new KivoConferenceTableDelegate(this);
    setArrowIcon(QStringLiteral("day_schedule_arrow_down"));
    m_delegate->setArrowRect(m_arrowRect);
    setItemDelegate(m_delegate);
}

KivoConferenceScheduleTable::~KivoConferenceScheduleTable() = default;

// Null without a model or with one of another type; the callers test for it.
KivoConferenceScheduleTableModel *KivoConferenceScheduleTable::scheduleModel() const
{
    return qobject_cast<KivoConferenceScheduleTableModel *>(model());
}

KivoConferenceTableDelegate *KivoConferenceScheduleTable::tableDelegate() const
{
    return m_delegate;
}

void KivoConferenceScheduleTable::setModel(QAbstractItemModel *newModel)
{
    // This runs before the base call, while the old model is still the current one. The old
    // model's view is reset only if it is still this table, so a table that took the model over
    // keeps it.
    if (KivoConferenceScheduleTableModel *previous = scheduleModel()) {
        disconnect(previous, nullptr, this, nullptr);
        if (previous->view() == this)
            previous->setView(nullptr);
    }
    QTableView::setModel(newModel);
    auto *schedule = qobject_cast<KivoConferenceScheduleTableModel *>(newModel);
    if (!schedule)
        return;
    schedule->setView(this);
    // The press is reported first, so the row is marked as pressed before modelClicked leads to
    // dispatchClick.
    connect(this, &QAbstractItemView::clicked, schedule, [schedule](const QModelIndex &index) {
        emit schedule->viewUpdateRequest(2, QVariant());
        emit schedule->modelClicked(index);
    });
    connect(schedule, &KivoConferenceScheduleTableModel::viewUpdateRequest, this,
            &KivoConferenceScheduleTable::onViewUpdateRequested);
    connect(schedule, &KivoConferenceScheduleTableModel::sourceUpdateRequest, this,
            &KivoConferenceScheduleTable::onSourceUpdateRequested);
    connect(schedule, &KivoConferenceScheduleTableModel::modelClicked, this,
            &KivoConferenceScheduleTable::dispatchClick);
}

void KivoConferenceScheduleTable::setArrowVisible(bool visible)
{
    m_delegate->setArrowVisible(visible);
}

void KivoConferenceScheduleTable::setArrowIcon(const QString &iconName)
{
    KivoThemer *themer = KivoThemer::instance();
    m_delegate->setArrowPixmaps(themer->truncateIcon(iconName, QIcon::Normal),
                                themer->truncateIcon(iconName, QIcon::Selected));
    viewport()->update();
}

QDate KivoConferenceScheduleTable::headerDate() const
{
    const KivoConferenceScheduleTableModel *schedule = scheduleModel();
    if (!schedule || !schedule->dateHeadersEnabled() || schedule->rowCount() == 0)
        return QDate();
    return schedule->index(0, KivoConferenceScheduleTableModel::TimeColumn)
        .data(KivoConferenceScheduleTableModel::BeginRole)
        .toDateTime()
        .date();
}

// Rebuilds everything that depends on row numbers. Updates are off meanwhile, so no half-built
// state is painted.
void KivoConferenceScheduleTable::onSourceUpdateRequested()
{
    KivoConferenceScheduleTableModel *schedule = scheduleModel();
    if (!schedule)
        return;
    setUpdatesEnabled(false);
    const int rows = schedule->rowCount();
    const int spanColumns = schedule->columnCount() - KivoConferenceScheduleTableModel::TimeColumn;
    QVector<int> headers;
    if (schedule->dateHeadersEnabled()) {
        for (int row = 0; row < rows; ++row) {
            if (schedule->isHeaderRow(row))
                headers.append(row);
        }
    }
    schedule->setHeaderRows(headers);

    // Spans are tied to row numbers, so those of the former rows would otherwise merge the wrong
    // cells.
    clearSpans();
    for (int row : headers)
        setSpan(row, KivoConferenceScheduleTableModel::TimeColumn, 1, spanColumns);
    // The day is empty when there is just its header or when row 1 is the placeholder. A lone
    // header has no row 1, hence the extra test before the span.
    const bool emptyDay = schedule->dateHeadersEnabled() && (rows < 2 || schedule->isPlaceholderRow(1));
    if (emptyDay && rows > 1)
        setSpan(1, KivoConferenceScheduleTableModel::TimeColumn, 1, spanColumns);

    schedule->resetRows();

    // With headers at rows 0 and 3 of five rows the heights are 40, 64, 64, 40 and 64; without
    // headers each row gets 72.
    for (int row = 0; row < rows; ++row) {
        if (headers.contains(row))
            setRowHeight(row, kHeaderRowHeight);
        else
            setRowHeight(row, headers.isEmpty() ? kRowHeight : kRowHeightWithHeaders);
    }
    if (!headers.isEmpty()) {
        m_arrowRect = schedule->arrowRect();
        m_delegate->setArrowRect(m_arrowRect);
    }
    setUpdatesEnabled(true);
    // This only schedules a repaint, so the delegate receives its new data below before the rows
    // are drawn.
    viewport()->update();

    m_delegate->setCanArrange(!schedule->isPastDate());
    // Gives -1 when row 1 holds a real meeting, otherwise 1, also when fewer than two rows exist.
    m_delegate->setPlaceholderRow(rows > 1 && !schedule->isPlaceholderRow(1) ? -1 : 1);
    m_delegate->setHeaderRows(headers);
    QMap<int, int> statuses;
    QMap<int, int> subjectWidths;
    // The widths are measured on the stored subject, which the model has already elided, in the
    // font the model uses for it.
    const QFontMetrics normal(schedule->normalFont());
    for (int row = 0; row < rows; ++row) {
        const KivoScheduleItem item = schedule->item(row);
        statuses[row] = item.status;
        if (item.isMeeting())
            subjectWidths[row] = normal.horizontalAdvance(item.subject);
        else if (item.isHeader())
            subjectWidths[row] = 0;
    }
    m_delegate->setRowStatuses(statuses);
    m_delegate->setSubjectWidths(subjectWidths);
}

// Type 0 moves the highlight to the row in param, 1 drops it, and 2 marks a press. Types 0 and 1
// also end a press. Going from row 2 to row 4 repaints both; a previous row of -1 is ignored by
// announceRow.
void KivoConferenceScheduleTable::onViewUpdateRequested(int type, const QVariant &param)
{
    KivoConferenceScheduleTableModel *schedule = scheduleModel();
    if (!schedule)
        return;
    const int previous = schedule->hoverRow();
    switch (type) {
    case 0:
        schedule->setPressed(false);
        schedule->setHoverRow(param.toInt());
        break;
    case 1:
        schedule->setPressed(false);
        schedule->setHoverRow(-1);
        break;
    case 2:
        schedule->setPressed(true);
        break;
    default:
        return;
    }
    // The row that lost the highlight is repainted too.
    if (previous != schedule->hoverRow())
        schedule->announceRow(previous);
    schedule->announceRow(schedule->hoverRow());
}

void KivoConferenceScheduleTable::dispatchClick(const QModelIndex &index)
{
    KivoConferenceScheduleTableModel *schedule = scheduleModel();
    // The position is used once and then reset, so a later click that comes without a mouse
    // release cannot reuse an old one.
    const QPoint release = m_releasePos;
    m_releasePos = QPoint(0, 0);
    if (!schedule || !index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    if (schedule->dateHeadersEnabled() && row == 0 && column <= KivoConferenceScheduleTableModel::TimeColumn) {
        const QString label = schedule->index(0, KivoConferenceScheduleTableModel::TimeColumn).data().toString();
        // The area covers the label and the arrow: for a label 150 wide, arrowRect() puts the
        // arrow at 160 to 180, and the area is 185 wide. A miss falls through to the checks below.
        const QRect arrowArea(columnWidth(0) + columnWidth(1), 0,
                              QFontMetrics(schedule->headerFont()).horizontalAdvance(label) + 35, rowHeight(0));
        if (arrowArea.contains(release)) {
            emit arrowClicked();
            return;
        }
    }
    const bool emptyDay = schedule->rowCount() < 2 || schedule->isPlaceholderRow(1);
    // The column does not matter here, because the row of an empty day is one spanned cell.
    if (schedule->dateHeadersEnabled() && emptyDay && !schedule->isPastDate() && row == 1) {
        emit arrangeClicked();
        return;
    }
    if (column != KivoConferenceScheduleTableModel::JoinColumn) {
        emit otherClicked(index);
        return;
    }
    const KivoScheduleItem item = schedule->item(row);
    // A click in the join column of a meeting with another status ends here without a signal.
    if (item.status == kStatusInProgress)
        emit schedule->attendConferenceRequest(item.tokenId, item.instanceId, QLatin1String(kJoinSource), item.hostId);
}

void KivoConferenceScheduleTable::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored before the base call, because that call emits clicked and so reaches dispatchClick.
    m_releasePos = event->pos();
    QTableView::mouseReleaseEvent(event);
}

void KivoConferenceScheduleTable::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    // No hover move arrives once the cursor is outside, so the highlight has to be dropped here.
    if (KivoConferenceScheduleTableModel *schedule = scheduleModel())
        schedule->setHoverRow(-1);
}
