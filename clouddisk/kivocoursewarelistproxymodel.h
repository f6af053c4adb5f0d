#pragma once
// Sort order of a document list: folders before files; by the size column, folders newest
// first and files smallest first; any other column by its display value.
// The order can be held while the user points into the list: the entries then keep the places
// they had when the hold began, also when their data change (a conversion ends and the entry's
// size arrives) or the list is filled again; entries that were not there follow the held ones
// in the usual order. Releasing the hold sorts the list again.

#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

class KivoDocumentModelQt;

class KivoCoursewareListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit KivoCoursewareListProxyModel(QObject *parent = nullptr);
    ~KivoCoursewareListProxyModel() override;

    void setOrderHeld(bool held);
    bool isOrderHeld() const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // The held place of the entry at that source index, or -1 when it had none.
    int heldPlace(const QModelIndex &source) const;

    bool m_held = false;
    // Places when the hold began: by entry, and by document id for an entry read again.
    QHash<const KivoDocumentModelQt *, int> m_placeByEntry;
    QHash<QString, int> m_placeById;
};
