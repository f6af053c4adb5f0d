/*
 * Keeps the look of the spinner as plain values beside a small animation state, the timer, the
 * leading line and the spinning flag. Setters may be called before or during spinning, as each
 * applies its change at once; start() and stop() are slots, so signals can drive them directly.
 */
#pragma once
// A busy spinner: rotating lines with a fading trail. It centres itself on its parent and can
// disable the parent while spinning; it may be moved to another parent at any time.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QColor>
#include <QWidget>

class QTimer;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit KivoSpinner(QWidget *parent = nullptr, bool centerOnParent = true, bool disableParentWhenSpinning = false);
    ~KivoSpinner() override;

    void setLineWidth(int width);
    void setLineLength(int length);
    void setInnerRadius(int radius);
    void setRoundness(qreal roundness);
    void setNumberOfLines(int lines);
    void setMinimumTrailOpacity(qreal opacity);
    void setTrailFadePercentage(qreal percentage);
    void setRevolutionsPerSecond(qreal rps);
    void setColor(const QColor &color);
    void setDisableParentWhenSpinning(bool disable);
    void setCenterOnParent(bool center);

    int lineWidth() const { return m_lineWidth; }
    int lineLength() const { return m_lineLength; }
    int innerRadius() const { return m_innerRadius; }
    int numberOfLines() const { return m_lines; }
    QColor color() const { return m_color; }

    bool isSpinning() const;

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    // Watches the parent, whose resizes do not reach this widget's own event().
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSize();
    void updatePosition();
    void updateTimer();

    QTimer *m_timer = nullptr;
    bool m_center = true;
    bool m_disableParent = false;
    bool m_spinning = false;
    // Index of the brightest line, kept within 0 to m_lines - 1.
    int m_current = 0;
    int m_lineWidth = 3;
    int m_lineLength = 8;
    int m_innerRadius = 8;
    // Percent of half the line width used as corner radius: 100 gives round ends, 0 square ones.
    qreal m_roundness = 100.0;
    int m_lines = 12;
    qreal m_minTrail = 15.0;
    // Percent of the circle over which the trail fades down to m_minTrail, itself a percentage.
    qreal m_trailFade = 70.0;
    qreal m_rps = 1.2;
    QColor m_color = QColor(0x2F, 0x7D, 0xF6);
};

KIVO_UTILS_END_NAMESPACE
