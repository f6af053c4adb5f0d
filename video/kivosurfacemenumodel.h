#pragma once
// Member list of a seat's speaker menu: (member id, name) pairs; the display and edit roles
// give the name, role 257 (Qt::UserRole + 1) the id.

#include <QPair>
#include <QStringListModel>
#include <QVector>

class KivoSurfaceMenuModel : public QStringListModel
{
    Q_OBJECT

public:
    using MenuItem = QPair<QString, QString>; // id, text
    static constexpr int kIdRole = Qt::UserRole + 1;

    explicit KivoSurfaceMenuModel(QObject *parent = nullptr);

    void setMenuItems(const QVector<MenuItem> &items);
    QVector<MenuItem> menuItems() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVector<MenuItem> m_items;
};
