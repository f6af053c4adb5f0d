#pragma once
// A paint device of a window's size at 96 dpi and a pixel ratio of 1 whose painting goes to the
// engine given (an engine that records what is painted instead of pixels).

#include <QPaintDevice>
#include <QSize>

class QPaintEngine;

class KivoRecordingPaintDevice : public QPaintDevice
{
public:
    KivoRecordingPaintDevice(const QSize &size, QPaintEngine *engine);

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    QPaintEngine *m_engine;
};
