#pragma once
// A layout that gives its item the largest size of a fixed aspect ratio inside its rectangle,
// centred; optionally scaled by a fixed size ratio (a small picture shown at its own size).

#include <QLayout>
#include <QSizeF>

class KivoFixedAspectRatioLayout : public QLayout
{
    Q_OBJECT
public:
    explicit KivoFixedAspectRatioLayout(const QSize &aspectRatio = QSize(), int spacing = -1, QWidget *parent = nullptr);
    explicit KivoFixedAspectRatioLayout(QWidget *parent);
    ~KivoFixedAspectRatioLayout() override;

    void setAspectRatio(const QSize &aspectRatio);
    QSize aspectRatio() const;
    // When enabled, the fitted size is multiplied by ratio (and kept inside the rectangle).
    void enableFixedSizeRatio(bool enable, const QSizeF &ratio);
    bool isFixedSizeRatioEnabled() const;
    // natural scaled to fit widgetSize minus the margins, keeping its aspect ratio.
    static QSize calcuAspectSize(const QSize &widgetSize, const QSize &naturalSize, int left = 0, int top = 0,
                                 int right = 0, int bottom = 0);
    // The rectangle the item gets inside rect.
    QRect itemRect(const QRect &rect) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;

protected:
    // The part of rect the ratio applies to (subclasses reserve bars).
    virtual QRect contentRect(const QRect &rect) const;

private:
    QList<QLayoutItem *> m_items;
    QSize m_aspect;
    bool m_fixedRatio = false;
    QSizeF m_ratio;
};
