/*
 * Takes part in painting without drawing: begin() reports success so QPainter goes on, and the
 * draw calls just count. Counters add up over several paints, as begin() resets nothing.
 */
#include "tests/support/kivocountingpaintengine.h"

#include <QPixmap>

KivoCountingPaintEngine::KivoCountingPaintEngine()
    : QPaintEngine(QPaintEngine::AllFeatures)
{
}

bool KivoCountingPaintEngine::begin(QPaintDevice *) { return true; }
bool KivoCountingPaintEngine::end() { return true; }
void KivoCountingPaintEngine::updateState(const QPaintEngineState &) {}
void KivoCountingPaintEngine::drawPath(const QPainterPath &) {}
void KivoCountingPaintEngine::drawPolygon(const QPointF *, int, PolygonDrawMode) {}
void KivoCountingPaintEngine::drawTextItem(const QPointF &, const QTextItem &) { ++texts; }

void KivoCountingPaintEngine::drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &)
{
    // Copies of an unchanged pixmap share one cacheKey(), so parts of the same pixmap count once.
    if (!m_keys.contains(pixmap.cacheKey())) {
        m_keys.append(pixmap.cacheKey());
        ++pixmaps;
    }
}

void KivoCountingPaintEngine::drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags)
{
    ++images;
}

QPaintEngine::Type KivoCountingPaintEngine::type() const { return QPaintEngine::User; }
