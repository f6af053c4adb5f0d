#pragma once
// The sheet names of a spreadsheet courseware for the sheet picker's pop-up list, with the row
// under the mouse of the view it serves (hover colours, tool tips).

#include <QPointer>
#include <QStringListModel>

class QAbstractItemView;

class KivoCoursewareSheetModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit KivoCoursewareSheetModel(QObject *parent = nullptr);
    ~KivoCoursewareSheetModel() override;

    // Follows hovering in that view (mouse tracking, tool tips); the view's current row is the
    // current sheet.
    void setView(QAbstractItemView *view);
    QAbstractItemView *view() const;
    // -1 while the mouse is over no row.
    int hoveredRow() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHoveredRow(int row);

    int m_hoveredRow = -1;
    QPointer<QAbstractItemView> m_view;
};
