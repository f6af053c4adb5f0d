#pragma once
// The list of zoom percentages ("300%" ... "100%") shown by the zoom lists: centred items in a
// 14-pixel font.

#include <QFont>
#include <QStringListModel>

class KivoZoomValuesModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit KivoZoomValuesModel(QObject *parent = nullptr);
    ~KivoZoomValuesModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QFont m_font;
};
