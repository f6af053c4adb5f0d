#pragma once
// The stream statistics table of the settings window: a header row, then one row per playing
// stream (name, channel, resolution, frame rate, bitrate, packet loss, delay).
//
// Least form for now: it holds the header row and the placeholder row of an empty table.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

class KivoStreamInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit KivoStreamInfoModel(QObject *parent = nullptr);

    // Back to the header row and one placeholder row of "-".
    void clear();
    // Width in pixels the statistics page gives the column; 0 for a column outside 0 to 6.
    static int columnWidth(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVector<QStringList> m_rows;
};
