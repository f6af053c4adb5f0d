#pragma once
// The blue rectangle of the region selection view: it is dragged as a whole by its inside and
// resized by its edges and corners, never leaves the view and never gets smaller than the
// minimum region.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QRegion>
#include <QWidget>

class QLabel;

class KivoScreenshotSelector : public QWidget
{
    Q_OBJECT

public:
    // Where the cursor is on the rectangle.
    enum HitRegion {
        HitInside,
        HitTopLeft,
        HitBottomRight,
        HitBottomLeft,
        HitTopRight,
        HitLeft,
        HitRight,
        HitTop,
        HitBottom
    };
    Q_ENUM(HitRegion)

    KivoScreenshotSelector(const QSharedPointer<QImage> &background, int x, int y, QWidget *view);
    ~KivoScreenshotSelector() override;

    void setTransparent(bool transparent);
    void clearBackground();
    void unlockAspectRatio();
    QRect selectedRect() const;
    // The parts of the rectangle that take the mouse, in its own coordinates: the edge band with
    // its handles and the title strip. The inside lets the mouse through to the desktop.
    QRegion inputRegion() const;
    // The parts drawn opaque, in its own coordinates: the frame and its title strip.
    QRegion paintedRegion() const;
    void setSelectorGeometry(const QRect &rect);

    // Classifies a point of the view's coordinates and sets the matching cursor.
    HitRegion hitTest(const QPoint &pos);
    QRect boundedRect(const QRect &rect) const;

    // True while a selector is shown anywhere in the process.
    static bool isSelectorShown();

public slots:
    void onMouseChange(int x, int y);

signals:
    void sizeChange(int width, int height);
    void posChange(int x, int y);
    void doubleClick();

protected slots:
    void quitScreenshot();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPoint viewPos(const QMouseEvent *event) const;
    void applyGeometry(const QRect &bounded);

    int m_edge = 8;
    bool m_aspectRatioLocked = false;
    QLabel *m_backgroundLabel = nullptr;
    QSharedPointer<QImage> m_background;
    HitRegion m_region = HitInside;
    QPoint m_anchor;
    bool m_pressed = false;
    QPoint m_dragOffset;
    QRect m_selected;
    bool m_transparent = false;
};
