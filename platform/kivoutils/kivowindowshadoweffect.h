#pragma once
// Paints a soft shadow in the margins of a translucent window and its rounded background
// inside them. Callers give the window contents margins equal to the blur radius and set
// Qt::WA_TranslucentBackground when the radius is positive.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoWindowShadowEffect : public QObject
{
    Q_OBJECT
public:
    // noBackground: paint only the shadow; preferSystemShadow: use the window system's own
    // shadow where it has one (none on this platform).
    KivoWindowShadowEffect(QWidget *target, int blurRadius, bool noBackground = false, bool preferSystemShadow = false);
    ~KivoWindowShadowEffect() override;

    // The blur radius a window should use: the requested one, or 0 where no compositor can
    // show translucent windows (and on the offscreen platform).
    static int toLimitedBlurRadius(int radius, bool preferSystemShadow = false);
    static bool isCompositionEnabled();
    // Gives target a shadow in margins of radius (an answer of toLimitedBlurRadius) that the
    // target keeps around inner, the widget holding its contents (null: the target's own padding
    // holds the margins). With a positive radius every widget from inner's parent (or the
    // target) up to its window (the target among them) becomes translucent,
    // now and whenever the target moves into another window, so the margins show the desktop
    // rather than an opaque frame; with radius 0 (no compositor) the window stays opaque and
    // only the background is painted.
    static KivoWindowShadowEffect *decorate(QWidget *target, int radius, QWidget *inner, bool noBackground = false);

    int blurRadius() const;
    void setBlurRadius(int radius);
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    void setShadowColor(const QColor &color);
    void setShadowColor(const QColor &color, int alpha);
    QColor shadowColor() const;
    void setBackgroundRadius(int radius);
    int backgroundRadius() const;
    QWidget *target() const;

    // Paints shadow and background of the target into a painter (the target's own paint).
    void paint(QPainter *painter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void letMarginsShowThrough();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_inner;
    int m_radius = 0;
    bool m_noBackground = false;
    QColor m_background = QColor(Qt::white);
    QColor m_shadow = QColor(0, 0, 0, 60);
    int m_backgroundRadius = 6;
    bool m_translucent = false;
    QPixmap m_cache;
    QSize m_cacheSize;
};

KIVO_UTILS_END_NAMESPACE
