#pragma once
// The zoomable window ("zoom_widget") around another member's shared screen in the sharing
// area: its zoom logic holds the screen's video window in a scroll area, with an optional
// watermark over it.

#include "platform/kivoutils/kivowindow.h"

#include <functional>

class KivoWindowWatermark;
class KivoWindowZoomAbilityImpl;
class QScrollArea;

class KivoScreenShareWindowZoomAbility : public KivoWindow
{
    Q_OBJECT

public:
    KivoScreenShareWindowZoomAbility(const std::function<KivoWindow *(QScrollArea *)> &factory, bool watermark);
    ~KivoScreenShareWindowZoomAbility() override;

    KivoWindowZoomAbilityImpl *zoomAbility() const;
    // Null when made without a watermark.
    KivoWindowWatermark *watermark() const;
    // Moves the zoomed item back to (0, 0).
    void resetPosition();

private:
    KivoWindowZoomAbilityImpl *m_zoom = nullptr;
    KivoWindowWatermark *m_watermark = nullptr;
};
