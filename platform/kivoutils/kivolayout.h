#pragma once
// Base of the seat layouts: places its items in cells, knows which items lie inside the
// visible part (setVisibleGeometry) and reports items that became visible or hidden.

#include <QLayout>
#include <QList>
#include <QVector>

class KivoLayout : public QLayout
{
    Q_OBJECT
public:
    explicit KivoLayout(QWidget *parent = nullptr);
    ~KivoLayout() override;

    void addItem(QLayoutItem *item) override;
    void addWidget(QWidget *widget);
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;

    // Size of one cell.
    QSize itemSize() const;
    // Rows and columns of cells that fit in the visible part.
    int visibleRow() const;
    int visibleColumn() const;
    void setVisibleGeometry(const QRect &rect);
    QRect visibleGeometry() const;
    // Indexes of the items inside the visible part.
    QList<int> visibleItems() const;
    // Cell rectangles for a layout rectangle (one per item).
    virtual QVector<QRect> cellRects(const QRect &rect) const = 0;

signals:
    void geometryChanged(const QRect &rect);
    void itemsVisibleChanged(const QList<int> &visible, const QList<int> &hidden);

protected:
    void updateVisibility();
    QSize m_itemSize;
    int m_visibleRows = 0;
    int m_visibleColumns = 0;

private:
    QList<QLayoutItem *> m_items;
    QVector<QRect> m_cells;
    QRect m_visible;
    QList<int> m_lastVisible;
};
