#pragma once
// Seats in a strip: cells of a fixed aspect ratio side by side, the strip's height following
// its own aspect ratio of the reference widget's width, at most a given number visible.

#include "platform/kivoutils/kivolayout.h"

#include <QPointer>

class KivoGalleryLayout : public KivoLayout
{
    Q_OBJECT
public:
    explicit KivoGalleryLayout(QWidget *parent = nullptr);
    ~KivoGalleryLayout() override;

    void setAspectRatio(const QSize &stripRatio, const QSize &itemRatio, int maxVisible);
    void setReferenceWidget(QWidget *widget);
    QVector<QRect> cellRects(const QRect &rect) const override;
    QSize sizeHint() const override;

private:
    QSize m_stripRatio = QSize(1280, 83);
    QSize m_itemRatio = QSize(140, 79);
    int m_maxVisible = 9;
    QPointer<QWidget> m_reference;
};
