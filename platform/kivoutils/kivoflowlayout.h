#pragma once
// A layout that places items left to right and wraps to the next row when the width is used.

#include <QLayout>
#include <QStyle>

class KivoFlowlayout : public QLayout
{
    Q_OBJECT
public:
    explicit KivoFlowlayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit KivoFlowlayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~KivoFlowlayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;
    // Removes and deletes every item (widgets are kept).
    void clear();

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};
