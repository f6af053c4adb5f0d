#pragma once
// A table view that follows the pointer instead of clicks: the row (or cell) under the pointer
// is selected and reported, and leaving the view clears it. Mouse tracking is on, so moves
// arrive without a pressed button. GUI thread only.

#include <QTableView>

class KivoHoverTableView : public QTableView
{
    Q_OBJECT

public:
    explicit KivoHoverTableView(QWidget *parent = nullptr);

    int hoveredRow() const { return m_hoveredRow; }
    int hoveredColumn() const { return m_hoveredColumn; }

signals:
    // The cell under the pointer changed; (-1, -1) when the pointer left the view or is over
    // empty space.
    void signalHoverItemChanged(int row, int column);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hoveredRow = -1;
    int m_hoveredColumn = -1;
};
