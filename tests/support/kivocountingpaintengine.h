#pragma once
// A paint engine that paints nothing and counts what is painted on it: the texts, the images
// and the distinct pixmaps (a pixmap drawn in several parts counts once). Paired with a
// recording paint device it shows what a widget's paint draws.

#include <QPaintEngine>
#include <QVector>

class KivoCountingPaintEngine : public QPaintEngine
{
public:
    KivoCountingPaintEngine();

    bool begin(QPaintDevice *) override;
    bool end() override;
    void updateState(const QPaintEngineState &) override;
    void drawPath(const QPainterPath &) override;
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override;
    void drawTextItem(const QPointF &, const QTextItem &) override;
    void drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &) override;
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override;
    Type type() const override;

    int texts = 0;
    int images = 0;
    int pixmaps = 0;

private:
    QVector<qint64> m_keys;
};
