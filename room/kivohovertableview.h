#pragma once
// A table view that follows the mouse: it remembers the hovered cell (row and column -1 while
// the mouse is not over a cell), selects the hovered row while whole rows are selected, and
// reports every change of the hovered cell once.

#include <QTableView>

class KivoHoverTableView : public QTableView
{
    Q_OBJECT

public:
    explicit KivoHoverTableView(QWidget *parent = nullptr);
    ~KivoHoverTableView() override;

    int hoverRow() const;
    int hoverColumn() const;

signals:
    void signalHoverItemChanged(int row, int column);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
};
