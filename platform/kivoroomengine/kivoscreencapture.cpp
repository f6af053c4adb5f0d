/*
 * Takes pictures of a chosen target on a timer and reports what happens to that target. A target
 * has to be set with setScreen, setRegion or setWindow before start, which refuses to run without
 * one; choosing another while running takes effect at the next tick. Each tick first compares the
 * target with its last known size, place or state and emits the changes, then grabs a picture,
 * fits it to the encode size and emits it. This program's own windows are found through Qt, while
 * other programs' windows are known by native handle and looked up in the X11 window list.
 */
#include "platform/kivoroomengine/kivoscreencapture.h"

#include "platform/kivoroomengine/kivox11windowlist.h"
#include "platform/oscompat/kivolog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

KivoScreenCapture::KivoScreenCapture(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &KivoScreenCapture::tick);
}

KivoScreenCapture::~KivoScreenCapture() = default;

QScreen *KivoScreenCapture::screenByName(const QString &name)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QWindow *KivoScreenCapture::ownWindow(KivoWindowHandle handle)
{
    if (!handle)
        return nullptr;
    const auto windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        // winId() would create a native window for a QWindow that has none yet, so handle() is
        // tested first.
        if (window->handle() && KivoWindowHandle(window->winId()) == handle)
            return window;
    }
    return nullptr;
}

bool KivoScreenCapture::setScreen(const QString &screenName)
{
    QScreen *screen = screenByName(screenName);
    if (!screen) {
        // An unknown name captures the primary screen rather than nothing.
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] unknown screen %s, using the primary screen",
                      qUtf8Printable(screenName));
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all the previous target stays in force.
    if (!screen)
        return false;
    m_processWatch.stop();
    m_target = Target::Screen;
    // The name of the screen really used is kept, not the one asked for, because later grabs look
    // the screen up by this name. No QScreen pointer is held, so an unplugged screen is simply not
    // found.
    m_screenName = screen->name();
    m_lastScreenSize = screen->size();
    return true;
}

void KivoScreenCapture::setRegion(const QRect &globalRect)
{
    m_processWatch.stop();
    m_target = Target::Region;
    // A rectangle dragged from bottom right to top left has negative sides; normalizing makes them
    // positive for the grab.
    m_region = globalRect.normalized();
}

bool KivoScreenCapture::setWindow(KivoWindowHandle handle)
{
    QWindow *window = ownWindow(handle);
    bool listed = false;
    QList<KivoX11Window> windows;
    if (!window && handle != 0) {
        // Another program's window: only one the desktop lists (X11) can be captured.
        windows = KivoX11WindowList::windows();
        for (const KivoX11Window &candidate : qAsConst(windows))
            listed = listed || candidate.handle == handle;
    }
    // Nothing has been changed up to here, so a refused handle leaves the earlier target and its
    // watch running.
    if (!window && !listed)
        return false;
    // The windows its program opens later are followed.
    m_processWatch.start(handle, windows);
    m_target = Target::Window;
    m_window = handle;
    // Remembered because a missing QWindow means different things later: an own window is gone at
    // once, another program's has to be looked up in the desktop's list.
    m_ownTarget = window != nullptr;
    m_foreignChecks = 0;
    m_lastWindowRect = window ? window->frameGeometry() : QRect();
    // -1 stands for no state seen, which is the case for another program's window; watchWindow
    // adds -2 for destroyed and -3 for hidden.
    m_lastWindowState = window ? int(window->windowState()) : -1;
    return true;
}

void KivoScreenCapture::setWindowMode(int mode) { m_windowMode = mode; }
int KivoScreenCapture::windowMode() const { return m_windowMode; }
void KivoScreenCapture::setBlackBar(bool enable) { m_blackBar = enable; }
bool KivoScreenCapture::blackBar() const { return m_blackBar; }
void KivoScreenCapture::setEncodeResolution(const QSize &size) { m_encodeSize = size; }

void KivoScreenCapture::setFps(int fps)
{
    if (fps <= 0)
        return;
    m_fps = fps;
    // Starting an active timer again replaces its interval. The division is whole-number, so 15
    // fps gives 66 ms, and above 1000 fps it would give 0, hence the lower bound of 1.
    if (m_timer->isActive())
        m_timer->start(qMax(1, 1000 / m_fps));
}

int KivoScreenCapture::fps() const { return m_fps; }
KivoScreenCapture::Target KivoScreenCapture::target() const { return m_target; }
QString KivoScreenCapture::screenName() const { return m_screenName; }
QRect KivoScreenCapture::region() const { return m_region; }
KivoWindowHandle KivoScreenCapture::window() const { return m_window; }

bool KivoScreenCapture::start(int fps)
{
    if (m_target == Target::None)
        return false;
    // Zero or a negative rate keeps the one set before, 15 by default.
    if (fps > 0)
        m_fps = fps;
    m_timer->start(qMax(1, 1000 / m_fps));
    return true;
}

void KivoScreenCapture::stop() { m_timer->stop(); }
bool KivoScreenCapture::isRunning() const { return m_timer->isActive(); }

void KivoScreenCapture::setExcluded(WId window, bool excluded)
{
    if (excluded)
        m_excluded.insert(window);
    else
        m_excluded.remove(window);
}

void KivoScreenCapture::setCoverExcluded(WId window, bool excluded)
{
    if (excluded)
        m_coverExcluded.insert(window);
    else
        m_coverExcluded.remove(window);
}

void KivoScreenCapture::clearExcluded()
{
    m_excluded.clear();
    m_coverExcluded.clear();
}

QList<WId> KivoScreenCapture::excluded() const { return m_excluded.values(); }
QList<WId> KivoScreenCapture::coverExcluded() const { return m_coverExcluded.values(); }

// Works in a fixed order: hide the excluded windows, grab, restore their opacity, convert. No
// branch may return before the restore, or those windows would stay invisible to the user.
QImage KivoScreenCapture::grabOnce()
{
    // Own excluded windows are made transparent while the picture is taken.
    QList<QPair<QWindow *, qreal>> hidden;
    // The union lists a window once even if it is in both sets. Handled twice, its second entry
    // would record the opacity 0.0 just set and restore that last.
    const QSet<WId> all = m_excluded + m_coverExcluded;
    for (WId id : all) {
        QWindow *window = ownWindow(KivoWindowHandle(id));
        if (window && window->isVisible()) {
            hidden.append({window, window->opacity()});
            window->setOpacity(0.0);
        }
    }

    QPixmap pixmap;
    switch (m_target) {
    case Target::Screen:
        if (QScreen *screen = screenByName(m_screenName)) {
            pixmap = screen->grabWindow(0);
            if (pixmap.isNull())
                pixmap = QPixmap::fromImage(composeScreen(screen));
        }
        break;
    case Target::Region: {
        // The screen holding the region's center supplies the whole picture, even where the region
        // reaches onto a neighbouring screen.
        QScreen *screen = QGuiApplication::screenAt(m_region.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // grabWindow expects coordinates relative to the screen: a region at x 2000 on a
            // screen starting at x 1920 becomes x 80.
            const QRect local = m_region.translated(-screen->geometry().topLeft());
            pixmap = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
            if (pixmap.isNull())
                pixmap = QPixmap::fromImage(composeScreen(screen).copy(local));
        }
        break;
    }
    case Target::Window: {
        QWindow *window = ownWindow(m_window);
        QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Outside X11 an own window is cut out of the screen's picture by its frame rectangle.
            // On X11, and for another program's window, the native id is grabbed directly.
            if (window && QGuiApplication::platformName() != QLatin1String("xcb")) {
                const QRect local = window->frameGeometry().translated(-screen->geometry().topLeft());
                pixmap = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
            } else {
                pixmap = screen->grabWindow(WId(m_window));
            }
        }
        break;
    }
    case Target::None:
        break;
    }

    // Runs before the null check below, so a failed grab restores the windows too.
    for (const auto &entry : hidden)
        entry.first->setOpacity(entry.second);
    if (pixmap.isNull())
        return QImage();
    return fit(pixmap.toImage().convertToFormat(QImage::Format_RGB32));
}

QImage KivoScreenCapture::composeScreen(QScreen *screen)
{
    // Where the platform cannot read the desktop (offscreen, Wayland), the screen is put
    // together from this program's own windows on black.
    QImage image(screen->geometry().size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Windows that are not exposed have nothing to show, and those on other screens would be
        // drawn at a wrong place.
        if (!window->isExposed() || window->screen() != screen || window->type() == Qt::Desktop)
            continue;
        const QPixmap grabbed = screen->grabWindow(window->winId());
        if (!grabbed.isNull())
            painter.drawPixmap(window->geometry().topLeft() - screen->geometry().topLeft(), grabbed);
    }
    painter.end();
    return image;
}

QImage KivoScreenCapture::fit(const QImage &image) const
{
    if (m_encodeSize.isEmpty() || image.isNull())
        return image;
    QImage scaled = image;
    // Pictures are shrunk but not enlarged. With an encode size of 1280x720, a 2000x1000 capture
    // becomes 1280x640, and black bars of 40 rows above and below then fill it up; an 800x600 one
    // keeps its size.
    if (image.width() > m_encodeSize.width() || image.height() > m_encodeSize.height())
        scaled = image.scaled(m_encodeSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!m_blackBar || scaled.size() == m_encodeSize)
        return scaled;
    // Black bars keep the encoded picture at the encode resolution's size.
    QImage canvas(m_encodeSize, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawImage((m_encodeSize.width() - scaled.width()) / 2, (m_encodeSize.height() - scaled.height()) / 2,
                      scaled);
    painter.end();
    return canvas;
}

// Compares the target with the values stored at the last look and signals differences. A region
// has nothing to watch.
void KivoScreenCapture::watchWindow()
{
    if (m_target == Target::Screen) {
        QScreen *screen = screenByName(m_screenName);
        if (screen && screen->size() != m_lastScreenSize) {
            m_lastScreenSize = screen->size();
            emit captureError(kKivoScreenCaptureErrorResolutionChanged);
        }
        return;
    }
    if (m_target != Target::Window)
        return;
    QWindow *window = ownWindow(m_window);
    if (!window && !m_ownTarget) {
        // Another program's window: gone once the desktop no longer lists it (checked
        // now and then, the list costs a round trip to the X server).
        if (++m_foreignChecks % 10 != 0 || m_lastWindowState == -2)
            return;
        const QList<KivoX11Window> windows = KivoX11WindowList::windows();
        for (const KivoX11Window &opened : m_processWatch.update(windows))
            emit processWindowOpened(KivoProcessWindowWatch::describe(opened));
        for (const KivoX11Window &candidate : windows) {
            // Still listed, and nothing more to compare: place and state are followed for own
            // windows.
            if (candidate.handle == m_window)
                return;
        }
    }
    if (!window) {
        // Setting -2 makes the destroyed signal go out once instead of on each tick.
        if (m_lastWindowState != -2) {
            m_lastWindowState = -2;
            emit windowStateChanged(KivoScreenCaptureWindowDestroyed, m_window, QRect());
        }
        return;
    }
    const QRect rect = window->frameGeometry();
    // -3 hidden, else the window state flags.
    const int state = window->isVisible() ? int(window->windowState()) : -3;
    if (state != m_lastWindowState) {
        // The test for >= 0 matters: WindowMinimized is bit 1, which the markers -1 and -3 also
        // have set, so they would pass for minimised.
        const bool wasMinimized = m_lastWindowState >= 0 && (m_lastWindowState & Qt::WindowMinimized);
        m_lastWindowState = state;
        if (state == -3) {
            emit windowStateChanged(KivoScreenCaptureWindowHidden, m_window, rect);
            return;
        }
        if (state & Qt::WindowMinimized) {
            emit windowStateChanged(KivoScreenCaptureWindowMinimized, m_window, rect);
            return;
        }
        if (wasMinimized) {
            // Back from minimised: its place is reported with it.
            m_lastWindowRect = rect;
            emit windowStateChanged(KivoScreenCaptureWindowStatus4, m_window, rect);
            return;
        }
    }
    if (rect != m_lastWindowRect) {
        // A change of both size and place is reported once, as a resize.
        const bool resized = rect.size() != m_lastWindowRect.size();
        m_lastWindowRect = rect;
        emit windowStateChanged(resized ? KivoScreenCaptureWindowStatus2 : KivoScreenCaptureWindowMoved, m_window,
                                rect);
    }
}

// Watching comes first, so a change of the target is signalled before the frame that shows it. A
// failed grab skips the frame and the timer goes on.
void KivoScreenCapture::tick()
{
    watchWindow();
    const QImage image = grabOnce();
    if (!image.isNull())
        emit frameReady(image);
}
