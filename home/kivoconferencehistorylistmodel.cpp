/*
 * Serves the joined meetings to a list view and colours the row under the mouse. setView puts an
 * event filter on the view; the filter turns hover positions into a row, and data() picks colours
 * and the remove icon by comparing each row with it. The hovered row is always a row of this
 * model, even when the view shows it through a sorting or filtering proxy. A change of the hovered
 * row resets the model, so the view reads everything again.
 */
#include "home/kivoconferencehistorylistmodel.h"

#include "home/kivopixelfont.h"
#include "platform/kivoutils/kivothemer.h"

#include <QAbstractItemView>
#include <QColor>
#include <QEvent>
#include <QHoverEvent>
#include <QSortFilterProxyModel>

namespace {
// Columns 0, 2 and 5 have no name because they hold no content; data() still gives them a
// background, so the colour runs across the whole row.
enum Column { NumberColumn = 1, TimeColumn = 3, RemoveColumn = 4, ColumnCount = 6 };

// Takes the text by value, so the record keeps its dashes: "123-456-789" comes back as
// "123456789".
QString withoutDashes(QString number)
{
    return number.remove(QLatin1Char('-'));
}
} // namespace

KivoConferenceHistoryListModel::KivoConferenceHistoryListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_numberFont(kivoPixelFont(14))
    , m_timeFont(kivoPixelFont(12))
{
}

KivoConferenceHistoryListModel::~KivoConferenceHistoryListModel() = default;

int KivoConferenceHistoryListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_records.size();
}

int KivoConferenceHistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KivoConferenceHistoryListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, those of another model and those outside the table, so the at()
    // below stays within the records.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Record &record = m_records.at(index.row());
    const bool hovered = index.row() == m_hoverRow;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == NumberColumn)
            return record.first;
        if (column == TimeColumn)
            return record.second;
        return {};
    case Qt::DecorationRole:
        if (column == RemoveColumn)
            // Drawn the first time a list shows it (the skin keeps the picture from then on).
            return KivoThemer::instance()->truncateIcon(QStringLiteral("history_editor_close"),
                                                        hovered ? QIcon::Active : QIcon::Normal);
        return {};
    case Qt::FontRole:
        if (column == NumberColumn)
            return m_numberFont;
        if (column == TimeColumn)
            return m_timeFont;
        return {};
    case Qt::TextAlignmentRole:
        if (column == NumberColumn || column == TimeColumn)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == RemoveColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        return QColor(hovered ? QStringLiteral("#F0F0F0") : QStringLiteral("#FFFFFF"));
    case Qt::ForegroundRole:
        if (column == NumberColumn)
            return QColor(hovered ? QStringLiteral("#2953FF") : QStringLiteral("#0F0F0F"));
        if (column == TimeColumn)
            return QColor(hovered ? QStringLiteral("#666666") : QStringLiteral("#999999"));
        return QColor(QStringLiteral("#0F0F0F"));
    case RoomNumberRole:
        return withoutDashes(record.first);
    default:
        return {};
    }
}

void KivoConferenceHistoryListModel::setRecords(const QVector<Record> &records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
    // An empty list has no last row, and index(-1, 5) would be invalid, so the reset alone
    // announces it.
    if (!m_records.isEmpty())
        emit dataChanged(index(0, 0), index(m_records.size() - 1, ColumnCount - 1));
}

QString KivoConferenceHistoryListModel::roomNumber(const QModelIndex &index) const
{
    // Only the row is checked, not the model the index belongs to. An index of a proxy must be
    // mapped to this model first, or the number of a different row may come back.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_records.size())
        return QString();
    return withoutDashes(m_records.at(index.row()).first);
}

void KivoConferenceHistoryListModel::setView(QAbstractItemView *view)
{
    // The old view is let go before the new one is stored. Setting the same view twice therefore
    // leaves one filter and one connection.
    if (m_view) {
        m_view->removeEventFilter(this);
        disconnect(m_view.data(), &QObject::destroyed, this, nullptr);
    }
    m_view = view;
    if (!view)
        return;
    view->installEventFilter(this);
    // Only the view of the moment is connected (a replaced one is disconnected above); the
    // dying view is no item view any more, so it is not looked at.
    connect(view, &QObject::destroyed, this, [this]() { m_view = nullptr; });
}

int KivoConferenceHistoryListModel::hoverRow() const
{
    return m_hoverRow;
}

void KivoConferenceHistoryListModel::setHoverRow(int row)
{
    // Hover moves come in quickly while the mouse stays in one row; without this check each of
    // them would reset the model.
    if (row == m_hoverRow)
        return;
    // The reset makes the view fetch both the row left and the row entered again. It also clears
    // the view's selection and current index.
    beginResetModel();
    m_hoverRow = row;
    endResetModel();
}

void KivoConferenceHistoryListModel::showHoverHighlight(bool show)
{
    if (show)
        return;
    setHoverRow(-1);
    // Repaints even when no row was highlighted, in which case setHoverRow returns early.
    if (m_view)
        m_view->viewport()->update();
}

bool KivoConferenceHistoryListModel::eventFilter(QObject *watched, QEvent *event)
{
    // A view being destroyed is no item view any more (it loses the focus as it dies): nothing
    // of it may be used then.
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (!view || !m_view || view != m_view.data())
        return false;
    // Qt sends HoverMove only to widgets with the WA_Hover attribute, which setView does not
    // switch on.
    if (event->type() == QEvent::HoverMove) {
        // Hover positions are the view's; rows are found in its viewport.
        const QPoint inViewport = m_view->viewport()->mapFrom(m_view.data(), static_cast<QHoverEvent *>(event)->pos());
        // With a 1 px frame, (10, 21) in the view is (9, 20) in the viewport. A point below the
        // last row gives an invalid index, which stays invalid through the proxy and ends as row
        // -1.
        QModelIndex index = m_view->indexAt(inViewport);
        if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_view->model()))
            index = proxy->mapToSource(index);
        setHoverRow(index.isValid() ? index.row() : -1);
    } else if (event->type() == QEvent::FocusOut) {
        setHoverRow(-1);
    }
    // The events are only watched; returning true would keep them from the view.
    return false;
}
