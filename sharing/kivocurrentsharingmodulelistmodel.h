#pragma once
// Table model of the sharing modules open in the room (one column, newest first).
//
// Least form for now: no rows; it announces refreshes. The sharing subsystem adds the modules.

#include <QAbstractTableModel>

class KivoCurrentSharingModuleListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleListModel(QObject *parent = nullptr);
    ~KivoCurrentSharingModuleListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Resets the model (rows untouched) and emits refreshRequest.
    void refresh();

signals:
    void refreshRequest();
};
