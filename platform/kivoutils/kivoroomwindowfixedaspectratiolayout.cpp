/*
 * Keeps two bar heights beside the base layout's aspect ratio and takes both bars out of the space
 * handed to the main view.
 */
#include "platform/kivoutils/kivoroomwindowfixedaspectratiolayout.h"

KivoRoomWindowFixedAspectRatioLayout::KivoRoomWindowFixedAspectRatioLayout(const QSize &mainViewAspectRatio, int titleBarHeight,
                                                                           int toolBarHeight, QWidget *parent)
    : KivoFixedAspectRatioLayout(mainViewAspectRatio, 0, parent)
    , m_title(titleBarHeight)
    , m_tool(toolBarHeight)
{
}

KivoRoomWindowFixedAspectRatioLayout::~KivoRoomWindowFixedAspectRatioLayout() = default;

QSize KivoRoomWindowFixedAspectRatioLayout::mainViewAspectRatio() const { return aspectRatio(); }
void KivoRoomWindowFixedAspectRatioLayout::setMainViewAspectRatio(const QSize &ratio) { setAspectRatio(ratio); }
int KivoRoomWindowFixedAspectRatioLayout::toolBarHeight() const { return m_tool; }
// A negative height becomes 0; invalidate() drops the cached layout so the new height takes
// effect.
void KivoRoomWindowFixedAspectRatioLayout::setToolBarHeight(int height) { m_tool = qMax(0, height); invalidate(); }
int KivoRoomWindowFixedAspectRatioLayout::titleBarHeight() const { return m_title; }
void KivoRoomWindowFixedAspectRatioLayout::setTitleBarHeight(int height) { m_title = qMax(0, height); invalidate(); }

int KivoRoomWindowFixedAspectRatioLayout::heightForWindowWidth(int width) const
{
    const QSize r = aspectRatio();
    // Without a usable ratio the main view counts as 0 high, which also avoids a division by zero.
    if (r.isEmpty())
        return m_title + m_tool;
    // With 16:9, bars of 40 and 64 and a width of 1280: 720 + 64 + 40 = 824. A fraction is cut
    // off.
    return int(double(r.height()) / double(r.width()) * width + m_tool + m_title);
}

QRect KivoRoomWindowFixedAspectRatioLayout::contentRect(const QRect &rect) const
{
    return rect.adjusted(0, m_title, 0, -m_tool);
}
