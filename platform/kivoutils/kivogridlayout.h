#pragma once
// Seats in equal cells: a square-ish grid of at most maxRows x maxColumns per page (one page
// is the reference geometry, the visible viewport); more items continue on further pages
// below.

#include "platform/kivoutils/kivolayout.h"

#include <functional>

class KivoGridLayout : public KivoLayout
{
    Q_OBJECT
public:
    explicit KivoGridLayout(int mode = 1, QWidget *parent = nullptr);
    ~KivoGridLayout() override;

    int mode() const;
    void setMaxRowColumnDisplayCountOfEqualMode(int rows, int columns);
    int maxRows() const;
    int maxColumns() const;
    void registerReferenceGeometry(const std::function<QRect()> &func);
    // Rows and columns used for n items on one page.
    QSize gridOf(int n) const;
    QVector<QRect> cellRects(const QRect &rect) const override;
    QSize sizeHint() const override;

private:
    QRect referenceRect(const QRect &fallback) const;

    int m_mode;
    int m_maxRows = 5;
    int m_maxColumns = 5;
    std::function<QRect()> m_reference;
};
