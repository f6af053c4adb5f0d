/*
 * Compares two rows of the document list, either by the usual rules or by the row numbers
 * remembered when a hold began. setOrderHeld records the rows as the proxy shows them at that
 * moment, and lessThan asks heldPlace for both sides while the hold lasts. When neither side has a
 * place, the usual rules decide. Places are recorded for a KivoCoursewareListModel as source; with
 * another source both hashes stay empty.
 */
#include "clouddisk/kivocoursewarelistproxymodel.h"

#include "clouddisk/kivocoursewarelistmodel.h"

#include <climits>

KivoCoursewareListProxyModel::KivoCoursewareListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

KivoCoursewareListProxyModel::~KivoCoursewareListProxyModel() = default;

void KivoCoursewareListProxyModel::setOrderHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    m_placeByEntry.clear();
    m_placeById.clear();
    // Places are read from the current proxy rows, so taking the hold needs no new sort; releasing
    // it does, because data may have changed meanwhile.
    if (!held) {
        invalidate();
        return;
    }
    const auto *list = qobject_cast<const KivoCoursewareListModel *>(sourceModel());
    if (!list)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        const DocumentModel document = list->documentAt(mapToSource(index(row, 0)));
        if (!document)
            continue;
        m_placeByEntry.insert(document.data(), row);
        if (!document->id().isEmpty())
            m_placeById.insert(document->id(), row);
    }
}

bool KivoCoursewareListProxyModel::isOrderHeld() const
{
    return m_held;
}

int KivoCoursewareListProxyModel::heldPlace(const QModelIndex &source) const
{
    const auto *list = qobject_cast<const KivoCoursewareListModel *>(sourceModel());
    const DocumentModel document = list ? list->documentAt(source) : DocumentModel();
    if (!document)
        return -1;
    const auto byEntry = m_placeByEntry.constFind(document.data());
    if (byEntry != m_placeByEntry.constEnd())
        return byEntry.value();
    // A refilled list can hold new objects for the same documents, so the id is the second key.
    // Entries without an id were not recorded under one.
    return document->id().isEmpty() ? -1 : m_placeById.value(document->id(), -1);
}

bool KivoCoursewareListProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid() || !sourceModel())
        return false;

    if (m_held) {
        const int leftPlace = heldPlace(left);
        const int rightPlace = heldPlace(right);
        if (leftPlace >= 0 || rightPlace >= 0) {
            // An entry without a place comes after every placed one. The proxy reverses each
            // comparison for a descending order, so the held order is given the other way round.
            const auto key = [](int place) { return place >= 0 ? place : INT_MAX; };
            return sortOrder() == Qt::AscendingOrder ? key(leftPlace) < key(rightPlace)
                                                     : key(leftPlace) > key(rightPlace);
        }
    }

    const bool leftFolder = left.data(KivoCoursewareListModel::TypeRole).toInt() == KivoDocumentModelQt::TypeFolder;
    const bool rightFolder = right.data(KivoCoursewareListModel::TypeRole).toInt() == KivoDocumentModelQt::TypeFolder;
    // Both sides are of the same kind from here on, so testing leftFolder is enough below.
    if (leftFolder != rightFolder)
        return leftFolder;

    if (left.column() != KivoCoursewareListModel::SizeColumn)
        return QSortFilterProxyModel::lessThan(left, right);
    // The greater timestamp counts as less: 300 comes before 200 in ascending order.
    if (leftFolder)
        return left.data(KivoCoursewareListModel::TimestampRole).toULongLong()
            > right.data(KivoCoursewareListModel::TimestampRole).toULongLong();
    return left.data(KivoCoursewareListModel::SizeRole).toLongLong()
        < right.data(KivoCoursewareListModel::SizeRole).toLongLong();
}
