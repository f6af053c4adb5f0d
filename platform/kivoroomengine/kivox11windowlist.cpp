#include "platform/kivoroomengine/kivox11windowlist.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {
// The few libxcb calls used, with their C layouts.
struct XcbCookie
{
    unsigned int sequence;
};

struct XcbInternAtomReply
{
    uint8_t response_type;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t atom;
};

struct XcbGetPropertyReply
{
    uint8_t response_type;
    uint8_t format;
    uint16_t sequence;
    uint32_t length;
    uint32_t type;
    uint32_t bytes_after;
    uint32_t value_len;
    uint8_t pad0[12];
};

struct XcbScreen
{
    uint32_t root;
};

struct XcbWindowAttributesReply
{
    uint8_t response_type;
    uint8_t backing_store;
    uint16_t sequence;
    uint32_t length;
    uint32_t visual;
    uint16_t windowClass;
    uint8_t bit_gravity;
    uint8_t win_gravity;
    uint32_t backing_planes;
    uint32_t backing_pixel;
    uint8_t save_under;
    uint8_t map_is_installed;
    uint8_t map_state; // 2: viewable
    uint8_t override_redirect;
};

struct XcbGeometryReply
{
    uint8_t response_type;
    uint8_t depth;
    uint16_t sequence;
    uint32_t length;
    uint32_t root;
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
    uint16_t border_width;
};

struct XcbGetImageReply
{
    uint8_t response_type;
    uint8_t depth;
    uint16_t sequence;
    uint32_t length;
    uint32_t visual;
};

struct XcbScreenIterator
{
    XcbScreen *data;
    int rem;
    int index;
};

struct Xcb
{
    void *library = nullptr;
    void *(*connect)(const char *, int *) = nullptr;
    void (*disconnect)(void *) = nullptr;
    int (*connectionHasError)(void *) = nullptr;
    const void *(*getSetup)(void *) = nullptr;
    XcbScreenIterator (*rootsIterator)(const void *) = nullptr;
    XcbCookie (*internAtom)(void *, uint8_t, uint16_t, const char *) = nullptr;
    XcbInternAtomReply *(*internAtomReply)(void *, XcbCookie, void **) = nullptr;
    XcbCookie (*getProperty)(void *, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
    XcbGetPropertyReply *(*getPropertyReply)(void *, XcbCookie, void **) = nullptr;
    void *(*getPropertyValue)(const XcbGetPropertyReply *) = nullptr;
    int (*getPropertyValueLength)(const XcbGetPropertyReply *) = nullptr;
    XcbCookie (*getWindowAttributes)(void *, uint32_t) = nullptr;
    XcbWindowAttributesReply *(*getWindowAttributesReply)(void *, XcbCookie, void **) = nullptr;
    XcbCookie (*getGeometry)(void *, uint32_t) = nullptr;
    XcbGeometryReply *(*getGeometryReply)(void *, XcbCookie, void **) = nullptr;
    XcbCookie (*getImage)(void *, uint8_t, uint32_t, int16_t, int16_t, uint16_t, uint16_t, uint32_t) = nullptr;
    XcbGetImageReply *(*getImageReply)(void *, XcbCookie, void **) = nullptr;
    uint8_t *(*getImageData)(const XcbGetImageReply *) = nullptr;
    int (*getImageDataLength)(const XcbGetImageReply *) = nullptr;

    bool load()
    {
        if (library)
            return true;
        library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            return false;
        bool ok = true;
        auto bind = [this, &ok](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            ok = ok && function;
        };
        bind(connect, "xcb_connect");
        bind(disconnect, "xcb_disconnect");
        bind(connectionHasError, "xcb_connection_has_error");
        bind(getSetup, "xcb_get_setup");
        bind(rootsIterator, "xcb_setup_roots_iterator");
        bind(internAtom, "xcb_intern_atom");
        bind(internAtomReply, "xcb_intern_atom_reply");
        bind(getProperty, "xcb_get_property");
        bind(getPropertyReply, "xcb_get_property_reply");
        bind(getPropertyValue, "xcb_get_property_value");
        bind(getPropertyValueLength, "xcb_get_property_value_length");
        bind(getWindowAttributes, "xcb_get_window_attributes");
        bind(getWindowAttributesReply, "xcb_get_window_attributes_reply");
        bind(getGeometry, "xcb_get_geometry");
        bind(getGeometryReply, "xcb_get_geometry_reply");
        bind(getImage, "xcb_get_image");
        bind(getImageReply, "xcb_get_image_reply");
        bind(getImageData, "xcb_get_image_data");
        bind(getImageDataLength, "xcb_get_image_data_length");
        if (!ok) {
            dlclose(library);
            library = nullptr;
        }
        return ok;
    }

    uint32_t atom(void *connection, const char *name)
    {
        XcbInternAtomReply *reply =
            internAtomReply(connection, internAtom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const uint32_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    }

    QByteArray property(void *connection, uint32_t window, uint32_t property, uint32_t type, uint32_t words)
    {
        XcbGetPropertyReply *reply =
            getPropertyReply(connection, getProperty(connection, 0, window, property, type, 0, words), nullptr);
        if (!reply)
            return QByteArray();
        const int formatBytes = reply->format / 8;
        const QByteArray value(static_cast<const char *>(getPropertyValue(reply)),
                               getPropertyValueLength(reply) * qMax(1, formatBytes));
        std::free(reply);
        return value;
    }
};

Xcb &xcb()
{
    static Xcb instance;
    return instance;
}

constexpr uint32_t kAtomWindow = 33;  // XCB_ATOM_WINDOW
constexpr uint32_t kAtomString = 31;  // XCB_ATOM_STRING
constexpr uint32_t kAtomCardinal = 6; // XCB_ATOM_CARDINAL
constexpr uint8_t kImageFormatZPixmap = 2; // XCB_IMAGE_FORMAT_Z_PIXMAP
} // namespace

bool KivoX11WindowList::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && xcb().load();
}

KivoX11WindowList::KivoX11WindowList()
{
    if (!isAvailable())
        return;
    Xcb &x = xcb();
    m_connection = x.connect(nullptr, nullptr);
    if (m_connection && x.connectionHasError(m_connection)) {
        x.disconnect(m_connection);
        m_connection = nullptr;
    }
}

KivoX11WindowList::~KivoX11WindowList()
{
    if (m_connection)
        xcb().disconnect(m_connection);
}

bool KivoX11WindowList::isOpen() const { return m_connection != nullptr; }

QList<KivoX11Window> KivoX11WindowList::list() const
{
    QList<KivoX11Window> result;
    if (!m_connection)
        return result;
    Xcb &x = xcb();
    void *connection = m_connection;
    const XcbScreenIterator roots = x.rootsIterator(x.getSetup(connection));
    if (roots.rem > 0 && roots.data) {
        const uint32_t root = roots.data->root;
        const uint32_t clientList = x.atom(connection, "_NET_CLIENT_LIST");
        const uint32_t wmName = x.atom(connection, "_NET_WM_NAME");
        const uint32_t utf8 = x.atom(connection, "UTF8_STRING");
        const uint32_t wmPid = x.atom(connection, "_NET_WM_PID");
        const QByteArray list = x.property(connection, root, clientList, kAtomWindow, 4096);
        const auto *ids = reinterpret_cast<const uint32_t *>(list.constData());
        for (int i = 0; i < list.size() / 4; ++i) {
            KivoX11Window window;
            window.handle = ids[i];
            QByteArray title = x.property(connection, ids[i], wmName, utf8, 1024);
            if (title.isEmpty())
                title = x.property(connection, ids[i], 39 /* WM_NAME */, kAtomString, 1024);
            window.title = QString::fromUtf8(title);
            const QByteArray pid = x.property(connection, ids[i], wmPid, kAtomCardinal, 1);
            if (pid.size() >= 4)
                std::memcpy(&window.pid, pid.constData(), 4);
            if (!window.title.isEmpty())
                result.append(window);
        }
    }
    return result;
}

QImage KivoX11WindowList::image(quint32 handle) const
{
    if (!handle || !m_connection)
        return QImage();
    Xcb &x = xcb();
    void *connection = m_connection;
    QImage image;
    XcbWindowAttributesReply *attributes =
        x.getWindowAttributesReply(connection, x.getWindowAttributes(connection, handle), nullptr);
    XcbGeometryReply *geometry = x.getGeometryReply(connection, x.getGeometry(connection, handle), nullptr);
    // Only a window on the screen has contents to read (not one minimised or withdrawn).
    const bool viewable = attributes && attributes->map_state == 2;
    if (viewable && geometry && geometry->width > 0 && geometry->height > 0
        && (geometry->depth == 24 || geometry->depth == 32)) {
        const int width = geometry->width;
        const int height = geometry->height;
        XcbGetImageReply *reply = x.getImageReply(
            connection,
            x.getImage(connection, kImageFormatZPixmap, handle, 0, 0, uint16_t(width), uint16_t(height), 0xffffffffu),
            nullptr);
        // Depths 24 and 32 come as 32-bit pixels, blue first: Qt's RGB32 in memory.
        if (reply && x.getImageDataLength(reply) >= width * height * 4)
            image = QImage(x.getImageData(reply), width, height, width * 4, QImage::Format_RGB32).copy();
        std::free(reply);
    }
    std::free(attributes);
    std::free(geometry);
    return image;
}

QList<KivoX11Window> KivoX11WindowList::windows()
{
    return KivoX11WindowList().list();
}

QImage KivoX11WindowList::windowImage(quint32 handle)
{
    return KivoX11WindowList().image(handle);
}
