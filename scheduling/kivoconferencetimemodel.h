#pragma once
// Time texts ("09", "35" …) that can be disabled one by one; the user role of a disabled row is
// empty so nothing can choose it.

#include "scheduling/kivoconferencetimeitem.h"

#include <QAbstractTableModel>
#include <QVector>

class KivoConferenceTimeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit KivoConferenceTimeModel(QObject *parent);

    void setItems(const QVector<KivoConferenceTimeItem> &items);
    const QVector<KivoConferenceTimeItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVector<KivoConferenceTimeItem> m_items;
};
