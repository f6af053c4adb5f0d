/*
 * Answers a painter's questions about a surface that has no pixels; metric() makes up the screen,
 * and the engine belongs to the caller.
 */
#include "tests/support/kivorecordingpaintdevice.h"

#include <climits>

KivoRecordingPaintDevice::KivoRecordingPaintDevice(const QSize &size, QPaintEngine *engine)
    : m_size(size)
    , m_engine(engine)
{
}

QPaintEngine *KivoRecordingPaintDevice::paintEngine() const
{
    return m_engine;
}

int KivoRecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Ten inches are 254 mm or 960 pixels at 96 dpi: 1920 pixels give 508. Multiplying first
        // keeps the integer division from dropping the fraction early.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
