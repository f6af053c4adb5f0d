#pragma once
// Rows of an attendee list in check mode (search results), delete mode (selected attendees) or
// plain mode (the attendee editor's drop-down).

#include "scheduling/kivohierarchysearchitem.h"

#include <QAbstractTableModel>
#include <QVector>

class KivoHierarchySearchTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole,
        LockedRole = Qt::UserRole + 1,
        IdRole = Qt::UserRole + 2,
        CheckRole = Qt::UserRole + 3,
    };

    explicit KivoHierarchySearchTableModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void setItems(const QVector<KivoHierarchySearchItem> &items, const QString &keyword);
    void addItem(const KivoHierarchySearchItem &item);
    void removeItemById(int id);
    void clear();
    void setKeyword(const QString &keyword);
    QString keyword() const { return m_keyword; }
    QVector<KivoHierarchySearchItem> items() const { return m_items; }
    void setDeletable(bool deletable);
    void setCheckable(bool checkable);
    bool isDeletable() const { return m_deletable; }
    bool isCheckable() const { return m_checkable; }
    void setCheckedByIdAndName(int id, const QString &name, bool checked);

    void setHoverCell(int row, int column);
    int hoverRow() const { return m_hoverRow; }
    int hoverColumn() const { return m_hoverColumn; }
    bool showsCellphones() const { return m_showCellphones; }

    // Two letters of a name for its avatar.
    static QString avatarText(const QString &name);
    // Whether id is the signed-in account's id (false while nobody is signed in).
    static bool isSignedInAccount(int id);

private:
    QVector<KivoHierarchySearchItem> m_items;
    QString m_keyword;
    bool m_deletable = false;
    bool m_checkable = true;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
    bool m_showCellphones = false;
};
