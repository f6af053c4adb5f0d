/*
 * Builds a window whose zooming is done by a separate zoom object, which receives this window and
 * the caller's factory, and lays a watermark over it on request.
 */
#include "screenshare/kivoscreensharewindowzoomability.h"

#include "platform/kivoutils/kivowindowwatermark.h"
#include "screenshare/kivowindowzoomabilityimpl.h"

KivoScreenShareWindowZoomAbility::KivoScreenShareWindowZoomAbility(
    const std::function<KivoWindow *(QScrollArea *)> &factory, bool watermark)
    : KivoWindow(QStringLiteral("zoom_widget"), KivoUtils::WindowTitleBar, nullptr, KivoUtils::AspectRatioByWidth)
{
    m_zoom = new KivoWindowZoomAbilityImpl(this, factory);
    if (watermark) {
        // Made only on request; otherwise the pointer stays null, and callers of watermark() must
        // check it.
        m_watermark = new KivoWindowWatermark(this);
        m_watermark->setMaxRowWidth(380);
        m_watermark->setRotateAngle(-10);
        m_watermark->setSpacing(320, 280);
    }
}

KivoScreenShareWindowZoomAbility::~KivoScreenShareWindowZoomAbility() = default;

KivoWindowZoomAbilityImpl *KivoScreenShareWindowZoomAbility::zoomAbility() const
{
    return m_zoom;
}

KivoWindowWatermark *KivoScreenShareWindowZoomAbility::watermark() const
{
    return m_watermark;
}

void KivoScreenShareWindowZoomAbility::resetPosition()
{
    // Does nothing while the zoom object has no widget. For a child widget the position counts
    // from its parent's corner.
    if (m_zoom && m_zoom->widget())
        m_zoom->widget()->move(0, 0);
}
