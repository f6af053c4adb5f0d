/*
 * Raises, decorates and shapes windows through Qt, hands file and folder requests to the current
 * KivoDesktopInterceptor, and speaks to the X server itself for compositing and input regions.
 * Those last two share one XcbShape, which loads libxcb at run time and keeps its own connection
 * beside Qt's. On a platform other than xcb, or when loading fails, both answer false and change
 * nothing.
 */
#include "platform/oscompat/kivowindowing.h"

#include "platform/oscompat/kivodesktopinterceptor.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

void kivoBringToFront(QWidget *window)
{
    if (!window)
        return;
    // Only the minimized bit is cleared, so a maximized or full-screen window comes back in that
    // state.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // Asked for after show(), which creates the native window when there was none; before that the
    // handle can be null.
    if (QWindow *handle = window->windowHandle())
        handle->requestActivate();
}

bool kivoSetWindowIconPng(QWidget *window, const QString &file)
{
    if (!window)
        return false;
    QImageReader reader(file, "png");
    // With detection off, the content must really be PNG; another image format under this name
    // fails to read.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    window->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    return true;
}

void kivoSetTopmost(QWidget *window, bool topmost)
{
    if (!window)
        return;
    const bool has = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Returning here spares an unchanged window the hiding and showing below.
    if (has == topmost)
        return;
    // Changing a window flag hides a visible window, so its visibility is noted first and restored
    // afterwards. A hidden window stays hidden.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible)
        window->show();
}

bool kivoOpenExternalUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        KIVO_LOG_WARN("OSCompat", "[WARN][%s][%s] refuse to open url: %s", qUtf8Printable(kivoMaskUrl(url)));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool showFileInFolder(const QString &path)
{
    return KivoDesktopInterceptor::current()->showFileInFolder(path);
}

bool openFolder(const QString &dir)
{
    return KivoDesktopInterceptor::current()->openFolder(dir);
}

bool openPrivacySettings(int kind)
{
    Q_UNUSED(kind)
    return false;
}

namespace {
// The few libxcb and libxcb-shape calls used, with their C layouts.
struct XcbRectangle
{
    // libxcb reads an array of these directly, so the order and widths of the fields must match
    // its own type.
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
};

struct XcbVoidCookie
{
    unsigned int sequence;
};

struct XcbAtomReply
{
    // Of this reply only the last field is used. The ones before it take 1 + 1 + 2 + 4 bytes and
    // so place it at offset 8, as in the selection owner reply.
    uint8_t response_type;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t atom;
};

struct XcbSelectionOwnerReply
{
    uint8_t response_type;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t owner;
};

struct XcbShape
{
    bool tried = false;
    void *connection = nullptr;
    XcbVoidCookie (*rectangles)(void *, uint8_t, uint8_t, uint8_t, uint32_t, int16_t, int16_t, uint32_t,
                                const XcbRectangle *) = nullptr;
    XcbVoidCookie (*mask)(void *, uint8_t, uint8_t, uint32_t, int16_t, int16_t, uint32_t) = nullptr;
    int (*flush)(void *) = nullptr;
    XcbVoidCookie (*internAtom)(void *, uint8_t, uint16_t, const char *) = nullptr;
    XcbAtomReply *(*internAtomReply)(void *, XcbVoidCookie, void **) = nullptr;
    XcbVoidCookie (*selectionOwner)(void *, uint32_t) = nullptr;
    XcbSelectionOwnerReply *(*selectionOwnerReply)(void *, XcbVoidCookie, void **) = nullptr;
    // Filled in by xcb_connect with the screen number of the display name, for example 1 for
    // ":0.1".
    int screen = 0;

    // Opens the libraries and a display connection of its own once; false where either fails.
    bool load()
    {
        if (tried)
            return connection != nullptr;
        // Set before the work, so a failure is remembered and later calls do not try again.
        tried = true;
        void *xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        void *shape = xcb ? dlopen("libxcb-shape.so.0", RTLD_LAZY | RTLD_LOCAL) : nullptr;
        if (!shape)
            return false;
        auto *connect = reinterpret_cast<void *(*)(const char *, int *)>(dlsym(xcb, "xcb_connect"));
        auto *hasError = reinterpret_cast<int (*)(void *)>(dlsym(xcb, "xcb_connection_has_error"));
        auto *disconnect = reinterpret_cast<void (*)(void *)>(dlsym(xcb, "xcb_disconnect"));
        flush = reinterpret_cast<int (*)(void *)>(dlsym(xcb, "xcb_flush"));
        rectangles = reinterpret_cast<decltype(rectangles)>(dlsym(shape, "xcb_shape_rectangles"));
        mask = reinterpret_cast<decltype(mask)>(dlsym(shape, "xcb_shape_mask"));
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(xcb, "xcb_intern_atom"));
        internAtomReply = reinterpret_cast<decltype(internAtomReply)>(dlsym(xcb, "xcb_intern_atom_reply"));
        selectionOwner = reinterpret_cast<decltype(selectionOwner)>(dlsym(xcb, "xcb_get_selection_owner"));
        selectionOwnerReply =
            reinterpret_cast<decltype(selectionOwnerReply)>(dlsym(xcb, "xcb_get_selection_owner_reply"));
        // One missing symbol fails the whole load, so callers can use each pointer without testing
        // it.
        if (!connect || !hasError || !disconnect || !flush || !rectangles || !mask || !internAtom
            || !internAtomReply || !selectionOwner || !selectionOwnerReply)
            return false;
        void *opened = connect(nullptr, &screen);
        if (!opened)
            return false;
        // xcb_connect reports failure through the state of the object it returns, and that object
        // must still be released with xcb_disconnect.
        if (hasError(opened)) {
            disconnect(opened);
            return false;
        }
        // Assigned last, because a non-null connection is what later calls take as success.
        connection = opened;
        return true;
    }
};

constexpr uint8_t kShapeSet = 0;   // XCB_SHAPE_SO_SET
constexpr uint8_t kShapeInput = 2; // XCB_SHAPE_SK_INPUT


XcbShape *xcbShape()
{
    // Elsewhere winId() is not an X window id, so the X calls would have nothing valid to act on.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // One instance serves the whole process, and its connection stays open until the process ends.
    static XcbShape shape;
    return shape.load() ? &shape : nullptr;
}
} // namespace

bool kivoIsCompositing()
{
    XcbShape *x = xcbShape();
    if (!x)
        return false;
    // A compositing manager owns the selection "_NET_WM_CM_S<screen>".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x->screen);
    // The inner call sends the request and the outer one waits for the reply. The reply is null on
    // an error and otherwise belongs to the caller, who frees it with free(). For screen 0 the
    // name is "_NET_WM_CM_S0".
    XcbAtomReply *atom = x->internAtomReply(
        x->connection, x->internAtom(x->connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    const uint32_t selection = atom ? atom->atom : 0;
    std::free(atom);
    if (!selection)
        return false;
    XcbSelectionOwnerReply *owner =
        x->selectionOwnerReply(x->connection, x->selectionOwner(x->connection, selection), nullptr);
    // Owner 0 means that no window holds the selection, so no compositing manager is running.
    const bool owned = owner && owner->owner != 0;
    std::free(owner);
    return owned;
}

bool kivoSetInputRegion(QWidget *window, const QRegion &region, bool whole)
{
    XcbShape *x = window ? xcbShape() : nullptr;
    if (!x)
        return false;
    XcbShape &shape = *x;
    // winId() creates the native window if there is none yet. The id is valid across the X server,
    // so this separate connection can use it.
    const auto id = uint32_t(window->winId());
    if (whole) {
        // Removing the mask restores input to the whole window. An empty region with whole false
        // does the opposite: it sends no rectangles, and the window takes no pointer input.
        shape.mask(shape.connection, kShapeSet, kShapeInput, id, 0, 0, 0 /* none: the whole window */);
    } else {
        const qreal ratio = window->devicePixelRatioF();
        std::vector<XcbRectangle> rects;
        for (const QRect &r : region) {
            // Both edges are rounded rather than the width, so rectangles that touch still touch
            // when scaled. At ratio 1.5, x 1 with width 3 covers device pixels 2 to 5, and a
            // neighbour starting at x 4 begins at 6.
            const QRect device(QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)),
                               QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
            rects.push_back({int16_t(device.x()), int16_t(device.y()), uint16_t(device.width()),
                             uint16_t(device.height())});
        }
        shape.rectangles(shape.connection, kShapeSet, kShapeInput, 0 /* unsorted */, id, 0, 0,
                         uint32_t(rects.size()), rects.data());
    }
    // Nothing here waits for a reply, so without the flush the request could stay in the buffer.
    // True means it was sent; errors from the server are not read.
    shape.flush(shape.connection);
    return true;
}
