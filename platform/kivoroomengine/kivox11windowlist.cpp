/*
 * Lists the titled windows of an X11 desktop, reads their pixels and tells which of them changed
 * since they were last read. The X libraries are opened at run time into two tables of function
 * pointers, and each KivoX11WindowList talks to the server over a connection of its own. follow()
 * names the windows to watch, hasChanged() drains the waiting events into m_followed, and image()
 * clears a window's mark before reading it. m_lock guards that map and the draining. Without the
 * DAMAGE extension, listing and reading still work and hasChanged() answers true.
 */
#include "platform/kivoroomengine/kivox11windowlist.h"

#include "platform/oscompat/kivomoduleentry.h"

#include <QGuiApplication>
#include <QImage>
#include <QMutexLocker>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// The few libxcb calls used, with their C layouts.
struct XcbCookie
{
    // Passed and returned by value, so its size has to match the library's own cookie.
    unsigned int sequence;
};

// The library's replies are read in place through these structs. Fields that look unused hold the
// later ones at their offsets, so none may be removed, reordered or resized.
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
    // Fills the header up to 32 bytes; the property's value follows it and is reached through
    // getPropertyValue().
    uint8_t pad0[12];
};

// Only the first field of the library's larger struct. Use it through the pointer the library
// gives; copying it or stepping to a neighbour with pointer arithmetic would use the wrong size.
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
    // Lies at byte 26 of the reply, which the fields above have to add up to.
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

// Only the start of the reply; the pixels are reached through getImageData().
struct XcbGetImageReply
{
    uint8_t response_type;
    uint8_t depth;
    uint16_t sequence;
    uint32_t length;
    uint32_t visual;
};

struct XcbQueryExtensionReply
{
    uint8_t response_type;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint8_t present;
    uint8_t major_opcode;
    uint8_t first_event;
    uint8_t first_error;
};

// Returned by value from the library, so all three fields are needed although index is not read
// here.
struct XcbScreenIterator
{
    XcbScreen *data;
    int rem;
    int index;
};

// Binds `pointer` to the entry `name` of the system library `file` (loaded once and kept); a
// missing library or entry leaves it null and clears *complete.
template <typename Pointer>
void bindEntry(const QString &file, Pointer &pointer, const char *name, bool *complete)
{
    QString error;
    pointer = reinterpret_cast<Pointer>(kivoLibraryEntry(file, name, &error));
    if (!pointer)
        *complete = false;
}

// Table of the libxcb entries. The casts in bindEntry() hide any mismatch from the compiler, so
// each signature here has to agree with the C one. The other members may be used only after load()
// has returned true.
struct Xcb
{
    bool loaded = false; // every entry found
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
    uint32_t (*generateId)(void *) = nullptr;
    uint8_t *(*pollForEvent)(void *) = nullptr;
    int (*flush)(void *) = nullptr;
    const XcbQueryExtensionReply *(*getExtensionData)(void *, void *) = nullptr;
    XcbCookie (*changeWindowAttributes)(void *, uint32_t, uint32_t, const uint32_t *) = nullptr;

    // Tries every entry even after one has failed, and sets loaded only when all were found; after
    // a failure the next call tries again.
    bool load()
    {
        if (loaded)
            return true;
        const QString file = QStringLiteral("libxcb.so.1");
        bool complete = true;
        bindEntry(file, connect, "xcb_connect", &complete);
        bindEntry(file, disconnect, "xcb_disconnect", &complete);
        bindEntry(file, connectionHasError, "xcb_connection_has_error", &complete);
        bindEntry(file, getSetup, "xcb_get_setup", &complete);
        bindEntry(file, rootsIterator, "xcb_setup_roots_iterator", &complete);
        bindEntry(file, internAtom, "xcb_intern_atom", &complete);
        bindEntry(file, internAtomReply, "xcb_intern_atom_reply", &complete);
        bindEntry(file, getProperty, "xcb_get_property", &complete);
        bindEntry(file, getPropertyReply, "xcb_get_property_reply", &complete);
        bindEntry(file, getPropertyValue, "xcb_get_property_value", &complete);
        bindEntry(file, getPropertyValueLength, "xcb_get_property_value_length", &complete);
        bindEntry(file, getWindowAttributes, "xcb_get_window_attributes", &complete);
        bindEntry(file, getWindowAttributesReply, "xcb_get_window_attributes_reply", &complete);
        bindEntry(file, getGeometry, "xcb_get_geometry", &complete);
        bindEntry(file, getGeometryReply, "xcb_get_geometry_reply", &complete);
        bindEntry(file, getImage, "xcb_get_image", &complete);
        bindEntry(file, getImageReply, "xcb_get_image_reply", &complete);
        bindEntry(file, getImageData, "xcb_get_image_data", &complete);
        bindEntry(file, getImageDataLength, "xcb_get_image_data_length", &complete);
        bindEntry(file, generateId, "xcb_generate_id", &complete);
        bindEntry(file, pollForEvent, "xcb_poll_for_event", &complete);
        bindEntry(file, flush, "xcb_flush", &complete);
        bindEntry(file, getExtensionData, "xcb_get_extension_data", &complete);
        bindEntry(file, changeWindowAttributes, "xcb_change_window_attributes", &complete);
        loaded = complete;
        return loaded;
    }

    // Asks the server for the number of a name, creating it if it is new (the 0 is
    // only_if_exists). Waits for the answer and gives 0 when there is none.
    uint32_t atom(void *connection, const char *name)
    {
        XcbInternAtomReply *reply =
            internAtomReply(connection, internAtom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const uint32_t result = reply ? reply->atom : 0;
        // Replies are allocated by libxcb with malloc and belong to the caller, so they are freed
        // with free(), not delete; free() accepts the null of a failed request.
        std::free(reply);
        return result;
    }

    // Reads a property from its start without deleting it. The server counts words in 4-byte
    // units, so 1024 asks for at most 4096 bytes. A failed request gives an empty array.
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

// The DAMAGE extension's calls (libxcb-damage), opened at run time as libxcb is.
struct XcbDamage
{
    bool loaded = false; // every entry found
    // The address of a data object in the library, not a function; getExtensionData() takes it as
    // the key of the extension.
    void *extension = nullptr; // xcb_damage_id
    XcbCookie (*queryVersion)(void *, uint32_t, uint32_t) = nullptr;
    void *(*queryVersionReply)(void *, XcbCookie, void **) = nullptr;
    XcbCookie (*create)(void *, uint32_t, uint32_t, uint8_t) = nullptr;
    XcbCookie (*destroy)(void *, uint32_t) = nullptr;
    XcbCookie (*subtract)(void *, uint32_t, uint32_t, uint32_t) = nullptr;

    bool load()
    {
        // Lists may be created on several threads; the lock lets only one of them fill the table
        // at a time.
        static QMutex loading;
        QMutexLocker locker(&loading);
        if (loaded)
            return true;
        const QString file = QStringLiteral("libxcb-damage.so.0");
        bool complete = true;
        bindEntry(file, extension, "xcb_damage_id", &complete);
        bindEntry(file, queryVersion, "xcb_damage_query_version", &complete);
        bindEntry(file, queryVersionReply, "xcb_damage_query_version_reply", &complete);
        bindEntry(file, create, "xcb_damage_create", &complete);
        bindEntry(file, destroy, "xcb_damage_destroy", &complete);
        bindEntry(file, subtract, "xcb_damage_subtract", &complete);
        loaded = complete;
        return loaded;
    }
};

XcbDamage &xcbDamage()
{
    static XcbDamage instance;
    return instance;
}

constexpr uint32_t kAtomWindow = 33;  // XCB_ATOM_WINDOW
constexpr uint32_t kAtomString = 31;  // XCB_ATOM_STRING
constexpr uint32_t kAtomCardinal = 6; // XCB_ATOM_CARDINAL
constexpr uint8_t kImageFormatZPixmap = 2; // XCB_IMAGE_FORMAT_Z_PIXMAP
constexpr uint8_t kDamageReportNonEmpty = 3; // XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY
constexpr uint32_t kWindowEventMask = 2048; // XCB_CW_EVENT_MASK
constexpr uint32_t kStructureNotify = 1u << 17; // XCB_EVENT_MASK_STRUCTURE_NOTIFY
// Core events about a window's structure; the window they tell of is at byte 8.
constexpr uint8_t kDestroyNotify = 17;
constexpr uint8_t kUnmapNotify = 18;
constexpr uint8_t kMapNotify = 19;
constexpr uint8_t kConfigureNotify = 22;
} // namespace

bool KivoX11WindowList::isAvailable()
{
    // The platform name is tested first, so libxcb is not opened when Qt runs on another platform
    // plugin.
    return QGuiApplication::platformName() == QLatin1String("xcb") && xcb().load();
}

KivoX11WindowList::KivoX11WindowList()
{
    // Leaves the object without a connection; isOpen() is then false, and list() and image() give
    // empty results.
    if (!isAvailable())
        return;
    Xcb &x = xcb();
    m_connection = x.connect(nullptr, nullptr);
    // xcb_connect() reports failure through a connection in an error state, which still has to be
    // disconnected to release it.
    if (m_connection && x.connectionHasError(m_connection)) {
        x.disconnect(m_connection);
        m_connection = nullptr;
    }
    // From here on each early return only gives up change reports; the connection stays usable for
    // list() and image().
    if (!m_connection || !xcbDamage().load())
        return;
    // The extension is used only after its version was asked for.
    XcbDamage &damage = xcbDamage();
    // This reply belongs to libxcb's cache and must not be freed, unlike the version reply below.
    const XcbQueryExtensionReply *extension = x.getExtensionData(m_connection, damage.extension);
    if (!extension || !extension->present)
        return;
    void *version = damage.queryVersionReply(m_connection, damage.queryVersion(m_connection, 1, 1), nullptr);
    if (!version)
        return;
    std::free(version);
    // The server assigns extension event numbers at run time, so the number is taken from here.
    // Being non-zero is also the mark that changes can be followed.
    m_damageEvent = extension->first_event;
}

KivoX11WindowList::~KivoX11WindowList()
{
    if (m_connection)
        xcb().disconnect(m_connection);
}

bool KivoX11WindowList::isOpen() const { return m_connection != nullptr; }

// Asks the window manager's _NET_CLIENT_LIST on the root window of the first screen, then the
// title and process of each entry. Every property costs a round trip to the server.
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
            // Older programs set only WM_NAME, so it is asked for when _NET_WM_NAME gives nothing.
            if (title.isEmpty())
                title = x.property(connection, ids[i], 39 /* WM_NAME */, kAtomString, 1024);
            window.title = QString::fromUtf8(title);
            const QByteArray pid = x.property(connection, ids[i], wmPid, kAtomCardinal, 1);
            // The property is optional; without it window.pid keeps its initial value.
            if (pid.size() >= 4)
                std::memcpy(&window.pid, pid.constData(), 4);
            // Windows without a title are left out of the result.
            if (!window.title.isEmpty())
                result.append(window);
        }
    }
    return result;
}

// Reads a window's current contents. The result is a null image when the window is gone, not on
// the screen, of another depth, or when the server refuses the read.
QImage KivoX11WindowList::image(quint32 handle) const
{
    if (!handle || !m_connection)
        return QImage();
    Xcb &x = xcb();
    void *connection = m_connection;
    if (m_damageEvent) {
        // The changes so far are in this read: a change from now on is reported anew.
        QMutexLocker locker(&m_lock);
        takeEvents();
        const auto it = m_followed.find(handle);
        if (it != m_followed.end()) {
            // Cleared before the pixels are read, not after. A change during the read then marks
            // the window again and costs at most one extra read; clearing afterwards would lose
            // it.
            it->changed = false;
            if (it->damage) {
                // Empties the damage region on the server. It reports only on going from empty to
                // non-empty, so without this no further change would be told.
                xcbDamage().subtract(connection, it->damage, 0, 0);
                x.flush(connection);
            }
        }
    }
    QImage image;
    XcbWindowAttributesReply *attributes =
        x.getWindowAttributesReply(connection, x.getWindowAttributes(connection, handle), nullptr);
    // Either reply is null when the window has gone since it was listed; both are tested before
    // use.
    XcbGeometryReply *geometry = x.getGeometryReply(connection, x.getGeometry(connection, handle), nullptr);
    // Only a window on the screen has contents to read (not one minimised or withdrawn).
    const bool viewable = attributes && attributes->map_state == 2;
    // Other depths, such as 16, may pack their pixels differently and would not fit the 4 bytes
    // per pixel assumed below.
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
        // The QImage built on the reply only borrows its memory; the copy() above is what lets the
        // reply be freed here.
        std::free(reply);
    }
    std::free(attributes);
    std::free(geometry);
    return image;
}

bool KivoX11WindowList::followsChanges() const
{
    return m_damageEvent != 0;
}

// Makes handles the whole set of followed windows: those missing from it are dropped, new ones are
// added, and those already followed keep their damage object and their mark.
void KivoX11WindowList::follow(const QSet<quint32> &handles)
{
    if (!m_damageEvent)
        return;
    Xcb &x = xcb();
    XcbDamage &damage = xcbDamage();
    QMutexLocker locker(&m_lock);
    takeEvents();
    for (auto it = m_followed.begin(); it != m_followed.end();) {
        if (handles.contains(it.key())) {
            ++it;
            continue;
        }
        // Zero once takeEvents() has seen the window destroyed; the server ended the damage object
        // with it, so there is nothing to undo.
        if (it->damage) {
            damage.destroy(m_connection, it->damage);
            // An event mask belongs to one client, so clearing it leaves other programs'
            // selections on the window alone.
            const uint32_t none = 0;
            x.changeWindowAttributes(m_connection, it.key(), kWindowEventMask, &none);
        }
        it = m_followed.erase(it);
    }
    for (const quint32 handle : handles) {
        if (!handle || m_followed.contains(handle))
            continue;
        // Reported once the window's contents go from unchanged to changed; the read takes the
        // changes away again (image()). Its structure events tell of mapping, unmapping, resizing
        // and its end; a window already gone gives errors on the connection, which are dropped.
        Followed followed;
        // The id is made on this side and the server learns of it through create(), so no reply
        // has to be waited for.
        followed.damage = x.generateId(m_connection);
        damage.create(m_connection, followed.damage, handle, kDamageReportNonEmpty);
        x.changeWindowAttributes(m_connection, handle, kWindowEventMask, &kStructureNotify);
        m_followed.insert(handle, followed);
    }
    // Requests wait in libxcb's buffer and polling for events does not send them, so without the
    // flush the reports might not begin.
    x.flush(m_connection);
}

// Only looks at the mark and leaves it set; image() is what clears it. True also for a window that
// is not followed, so a caller in doubt reads it again.
bool KivoX11WindowList::hasChanged(quint32 handle) const
{
    if (!m_damageEvent)
        return true;
    QMutexLocker locker(&m_lock);
    takeEvents();
    const auto it = m_followed.constFind(handle);
    return it == m_followed.constEnd() || it->changed;
}

// Moves all waiting events into the marks of m_followed. The caller holds m_lock and has checked
// that m_damageEvent is not 0; errors arrive here as type 0 and would otherwise be taken for
// damage reports.
void KivoX11WindowList::takeEvents() const
{
    Xcb &x = xcb();
    while (uint8_t *event = x.pollForEvent(m_connection)) {
        // A resize event sent by a client arrives as 150 and becomes 22, kConfigureNotify.
        const uint8_t type = event[0] & 0x7f; // without the sent-by-a-client bit
        // Stays 0 for errors and other events, which are then only freed; follow() never adds
        // handle 0.
        uint32_t window = 0;
        if (type == m_damageEvent)
            std::memcpy(&window, event + 4, 4); // the damaged drawable
        else if (type == kDestroyNotify || type == kUnmapNotify || type == kMapNotify || type == kConfigureNotify)
            std::memcpy(&window, event + 8, 4);
        auto it = m_followed.find(window);
        if (window && it != m_followed.end()) {
            it->changed = true;
            if (type == kDestroyNotify)
                it->damage = 0; // ended with its window
        }
        std::free(event);
    }
}

// Opens a connection for this one call and closes it again on return.
QList<KivoX11Window> KivoX11WindowList::windows()
{
    return KivoX11WindowList().list();
}

// The temporary list follows no windows, so this read leaves the marks of other lists as they are.
QImage KivoX11WindowList::windowImage(quint32 handle)
{
    return KivoX11WindowList().image(handle);
}
