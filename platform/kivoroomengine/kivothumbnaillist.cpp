/*
 * Lists screens and windows as entries for a picker and, while notifications are on, reports
 * through statusChanged what opens, closes or looks different. enumerate() fills m_entries, where
 * registration, polling and pictures look up a thumbnail id, so a window must be listed before it
 * can be registered. A timer runs pollWindows(), which gathers the ids whose pictures are wanted;
 * lookAtPictures() has them read on a worker thread, one look at a time. Results come back to
 * announcePicture(), which drops those equal to the last one sent.
 */
#include "platform/kivoroomengine/kivothumbnaillist.h"

#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoscreencapture.h"
#include "platform/kivoroomengine/kivox11windowlist.h"
#include "platform/oscompat/kivoscreens.h"

#include "platform/oscompat/kivotimescale.h"

#include <QColor>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent>

KivoThumbnailList::KivoThumbnailList(QObject *parent)
    : QObject(parent)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(KivoScreens::instance(), &KivoScreens::screenAdded, this, &KivoThumbnailList::onScreenAdded);
        connect(KivoScreens::instance(), &KivoScreens::screenRemoved, this, &KivoThumbnailList::onScreenRemoved);
    }
}

// The watcher has no parent, so it is deleted here; its finished connection goes with it, and a
// look that ends later announces nothing.
KivoThumbnailList::~KivoThumbnailList()
{
    // A look still running ends on its own: it holds its own copies and the display connection.
    delete m_pictureJob;
}

QVariantMap KivoThumbnailList::pictureBits(const QImage &image)
{
    // Four bytes a pixel in this format, which the row length of width * 4 below relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bits;
    bits.reserve(argb.width() * argb.height() * 4);
    // Rows are joined without gaps, so pixel (x, y) starts at byte (y * width + x) * 4: at a width
    // of 160, pixel (2, 1) starts at byte 648.
    for (int y = 0; y < argb.height(); ++y)
        bits.append(reinterpret_cast<const char *>(argb.constScanLine(y)), argb.width() * 4);
    return {{QStringLiteral("width"), argb.width()},
            {QStringLiteral("height"), argb.height()},
            {QStringLiteral("bits"), bits}};
}

QImage KivoThumbnailList::screenPicture(const KivoScreenInfo &screen)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *system : screens) {
        if (system->name() != screen.name)
            continue;
        // Window 0 means the whole screen. Where the platform gives no pixmap for it, the picture
        // is composed by KivoScreenCapture instead.
        const QPixmap grabbed = system->grabWindow(0);
        const QImage image = grabbed.isNull() ? KivoScreenCapture::composeScreen(system) : grabbed.toImage();
        return image.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A screen the windowing system does not know (made up by a test): a plain picture of its shape.
    QImage plain(screen.geometry.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    // The size was raised to at least 1 x 1 because a QImage with a zero side is null, and nothing
    // could be filled or scaled.
    plain.fill(QColor(0x27, 0x29, 0x2b));
    return plain.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage KivoThumbnailList::windowPicture(quint64 handle)
{
    // Screen entries have handles above 32 bits; the cast below would cut 2^32 + 1 down to window
    // 1, so they are turned away first.
    if (handle == 0 || handle > 0xffffffffu)
        return QImage();
    if (KivoX11WindowList::isAvailable())
        return fitPicture(KivoX11WindowList::windowImage(quint32(handle)));
    return fitPicture(ownWindowPicture(handle));
}

QImage KivoThumbnailList::ownWindowPicture(quint64 handle)
{
    // Where the desktop's windows cannot be read, only this program's own windows can.
    QWindow *own = handle && handle <= 0xffffffffu ? KivoScreenCapture::ownWindow(KivoWindowHandle(handle)) : nullptr;
    // A window that is not exposed has nothing on the screen to grab; the null image returned then
    // becomes the placeholder in announcePicture().
    if (own && own->isExposed() && own->screen())
        return own->screen()->grabWindow(own->winId()).toImage();
    return QImage();
}

QImage KivoThumbnailList::fitPicture(const QImage &picture)
{
    // Null stays null here, so that announcePicture() can tell a failed read from a real picture.
    // This also runs on the worker thread and therefore keeps to QImage, without QPixmap.
    if (picture.isNull() || picture.size().isEmpty())
        return QImage();
    return picture.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage KivoThumbnailList::placeholderPicture()
{
    // A window outline with its title bar, light on the picker's dark grey.
    QImage picture(kPictureSize, QImage::Format_ARGB32);
    picture.fill(QColor(0x3a, 0x3d, 0x41));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred: half of the 56 x 40 outline, 28 and 20, is taken off the picture's middle.
    const QRectF window(QPointF(kPictureSize.width() / 2.0 - 28, kPictureSize.height() / 2.0 - 20), QSizeF(56, 40));
    const QColor line(0x9a, 0xa0, 0xa6);
    painter.setPen(QPen(line, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(window, 4, 4);
    painter.drawLine(window.topLeft() + QPointF(0, 10), window.topRight() + QPointF(0, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    // Three dots with centres 7, 13 and 19 from the left edge, 5 down, which is the middle of the
    // 10 high title bar.
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(window.topLeft() + QPointF(7 + i * 6, 5), 1.6, 1.6);
    return picture;
}

// The index counts from 0, the id and the number in the title from 1: index 0 gives id 1, handle
// 4294967297 and "Screen 1----" plus the name. onScreenRemoved() finds the entry by the end of
// that title, so the two must change together.
QVariantMap KivoThumbnailList::screenEntry(const KivoScreenInfo &screen, int index, bool withPicture)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("thumbnail_id"), index + 1);
    // A screen is no window: its handle lies above every (32-bit) window id.
    entry.insert(QStringLiteral("handle"), (Q_UINT64_C(1) << 32) | qulonglong(index + 1));
    // Display name, screen number, "----", system name of the screen.
    entry.insert(QStringLiteral("window_title"),
                 QStringLiteral("Screen %1----%2").arg(index + 1).arg(screen.name));
    entry.insert(QStringLiteral("isScreen"), true);
    // Without a picture the key is still present, holding an invalid QVariant.
    QVariant icon;
    if (withPicture) {
        icon = pictureBits(screenPicture(screen));
    }
    entry.insert(QStringLiteral("icon_bits"), icon);
    return entry;
}

QVariantList KivoThumbnailList::enumerate()
{
    m_entries.clear();
    const QList<KivoScreenInfo> screens = KivoScreens::screens();
    // Screen ids stay below the first window id.
    for (int i = 0; i < screens.size() && i < kFirstWindowId - 1; ++i)
        m_entries.append(screenEntry(screens.at(i), i, true));
    // Windows of the desktop where the platform lets us list them (X11), with ids from 10;
    // the same window keeps its id while the list lives.
    const QList<KivoX11Window> windows = m_x11 ? m_x11->list() : KivoX11WindowList::windows();
    // pollWindows() compares the desktop with this set, so windows handed out here are not
    // announced again as added.
    m_listedWindows.clear();
    for (const KivoX11Window &window : windows) {
        m_listedWindows.insert(window.handle);
        m_entries.append(windowEntry(window));
    }
    // Sources given by the test face.
    for (const QVariantMap &entry : qAsConst(m_windowSources))
        m_entries.append(entry);
    return m_entries;
}

QVariantMap KivoThumbnailList::windowEntry(const KivoX11Window &window)
{
    // The lookup inserts 0 for a handle not met before, and 0 means no id yet. Ids are not taken
    // back when a window closes, so a handle seen again gets its earlier id.
    int &id = m_windowIds[window.handle];
    if (id == 0)
        id = m_nextWindowId++;
    // Windows carry no icon here; their pictures come later as image_bits, once registered.
    return QVariantMap{{QStringLiteral("thumbnail_id"), id},
                       {QStringLiteral("handle"), qulonglong(window.handle)},
                       {QStringLiteral("window_title"), window.title},
                       {QStringLiteral("isScreen"), false},
                       {QStringLiteral("icon_bits"), QVariant()}};
}

void KivoThumbnailList::pollWindows()
{
    if (!m_notifying)
        return;
    if (m_x11 && m_x11->isOpen()) {
        const QList<KivoX11Window> windows = m_x11->list();
        QSet<quint32> present;
        for (const KivoX11Window &window : windows) {
            present.insert(window.handle);
            if (m_listedWindows.contains(window.handle))
                continue;
            const QVariantMap entry = windowEntry(window);
            m_entries.append(entry);
            emit statusChanged(kKivoThumbnailSourceAdded, entry);
        }
        // With 5 and 7 listed and 7 and 9 present now, 9 was announced above, 5 is announced below
        // as closed, and the set becomes 7 and 9.
        const QSet<quint32> closed = m_listedWindows - present;
        m_listedWindows = present;
        for (const quint32 handle : closed) {
            const int id = m_windowIds.value(handle);
            for (int i = 0; i < m_entries.size(); ++i) {
                // Copied before the removal, because the signal still carries the whole entry of
                // the closed window.
                const QVariantMap entry = m_entries.at(i).toMap();
                if (entry.value(QStringLiteral("thumbnail_id")).toInt() != id)
                    continue;
                m_entries.removeAt(i);
                emit statusChanged(kKivoThumbnailSourceClosed, entry);
                break;
            }
        }
    }
    // Pictures of the registered windows that changed since they were last read: where the
    // display tells which windows changed, only those are read again; elsewhere every one is.
    const bool followed = m_x11 && m_x11->isOpen() && m_x11->followsChanges();
    QHash<int, quint32> handles;
    for (auto it = m_registered.constBegin(); it != m_registered.constEnd(); ++it) {
        // A registered id whose entry has gone gives handle 0, and so does a handle beyond 32
        // bits. lookAtPictures() skips the ids without an entry.
        const quint64 handle = entryOf(it.key()).value(QStringLiteral("handle")).toULongLong();
        handles.insert(it.key(), handle <= 0xffffffffu ? quint32(handle) : 0);
    }
    if (followed) {
        // The whole set is handed over on each poll, so windows registered or unregistered since
        // the last one are taken into account.
        const QList<quint32> windows = handles.values();
        m_x11->follow(QSet<quint32>(windows.begin(), windows.end()));
    }
    for (auto it = handles.constBegin(); it != handles.constEnd(); ++it) {
        // An id without a usable handle cannot be asked about changes, so it is wanted every time.
        if (!followed || !it.value() || m_x11->hasChanged(it.value()))
            m_wantedPictures.insert(it.key());
    }
    lookAtPictures();
}

// Code and info are copied into a queued call, which reaches listeners only after control returns
// to the event loop. Notifications may have been turned off by then, hence the check inside the
// call.
void KivoThumbnailList::notifyLater(int code, const QVariantMap &info)
{
    QMetaObject::invokeMethod(this, [this, code, info] {
        if (m_notifying)
            emit statusChanged(code, info);
    }, Qt::QueuedConnection);
}

bool KivoThumbnailList::registerThumbnail(unsigned int window, int thumbnailId, const QRectF &destination,
                                          const QRectF &visibleArea)
{
    // Ids below kFirstWindowId belong to screens, which cannot be registered.
    if (thumbnailId < kFirstWindowId)
        return false;
    bool known = false;
    for (const QVariant &entry : qAsConst(m_entries)) {
        if (entry.toMap().value(QStringLiteral("thumbnail_id")).toInt() == thumbnailId)
            known = true;
    }
    if (!known)
        return false;
    // Registering an id again replaces its earlier window and rectangles.
    m_registered.insert(thumbnailId, {{QStringLiteral("window"), window},
                                      {QStringLiteral("destination"), destination},
                                      {QStringLiteral("visible_area"), visibleArea}});
    // With the last sent picture forgotten, the next one is announced even if it looks the same.
    m_sentPictures.remove(thumbnailId);
    // Its picture follows, after the call.
    m_wantedPictures.insert(thumbnailId);
    QMetaObject::invokeMethod(this, &KivoThumbnailList::lookAtPictures, Qt::QueuedConnection);
    return true;
}

// An unknown id gives an empty map, which callers recognise with isEmpty() or read as handle 0.
QVariantMap KivoThumbnailList::entryOf(int thumbnailId) const
{
    for (const QVariant &value : qAsConst(m_entries)) {
        if (value.toMap().value(QStringLiteral("thumbnail_id")).toInt() == thumbnailId)
            return value.toMap();
    }
    return QVariantMap();
}

void KivoThumbnailList::lookAtPictures()
{
    // While a look runs, the wanted ids stay in the set, and the finished handler below calls here
    // again for them. Being a set, it holds an id wanted several times only once.
    if (!m_notifying || m_wantedPictures.isEmpty() || m_pictureJobPending)
        return;
    struct Look
    {
        int id;
        quint64 handle;
        QImage grabbed;
    };
    QVector<Look> looks;
    const bool desktop = m_x11 && m_x11->isOpen();
    for (const int id : qAsConst(m_wantedPictures)) {
        const QVariantMap entry = entryOf(id);
        if (!m_registered.contains(id) || entry.isEmpty())
            continue;
        const quint64 handle = entry.value(QStringLiteral("handle")).toULongLong();
        // The platform grabs this program's windows on the GUI thread only.
        looks.append({id, handle, desktop ? QImage() : ownWindowPicture(handle)});
    }
    // Ids skipped above are dropped too; they are wanted again only through a later poll or
    // registration.
    m_wantedPictures.clear();
    if (looks.isEmpty())
        return;
    if (!m_pictureJob) {
        m_pictureJob = new QFutureWatcher<QVector<QPair<int, QImage>>>;
        connect(m_pictureJob, &QFutureWatcherBase::finished, this, [this] {
            // Must be cleared before the lookAtPictures() call below, which would otherwise return
            // at its first check.
            m_pictureJobPending = false;
            const auto pictures = m_pictureJob->future().results();
            for (const auto &batch : pictures) {
                for (const auto &picture : batch)
                    announcePicture(picture.first, picture.second);
            }
            lookAtPictures(); // those wanted while this look ran
        });
    }
    // The windows are read and their pictures fitted off the GUI thread, through the one
    // connection kept while notifications are on.
    const std::shared_ptr<KivoX11WindowList> x11 = desktop ? m_x11 : nullptr;
    m_pictureJobPending = true;
    m_pictureJob->setFuture(QtConcurrent::run([x11, looks] {
        QVector<QPair<int, QImage>> pictures;
        for (const Look &look : looks) {
            QImage picture = look.grabbed;
            if (x11 && look.handle > 0 && look.handle <= 0xffffffffu)
                picture = x11->image(quint32(look.handle));
            // A failed read is passed on as a null picture with its id, so that the placeholder is
            // shown for it.
            pictures.append({look.id, fitPicture(picture)});
        }
        return pictures;
    }));
}

void KivoThumbnailList::announcePicture(int thumbnailId, QImage picture)
{
    // The look ran for a while: notifications may have ended or the thumbnail been unregistered
    // since it began.
    if (!m_notifying || !m_registered.contains(thumbnailId))
        return;
    QVariantMap entry = entryOf(thumbnailId);
    if (entry.isEmpty())
        return;
    if (picture.isNull())
        picture = placeholderPicture();
    const QVariantMap bits = pictureBits(picture);
    // An id with nothing sent yet gives an empty map, which never equals the three keys of bits,
    // so a first picture always passes.
    if (m_sentPictures.value(thumbnailId) == bits)
        return;
    // Noted before the signal, so that a slot which registers or unregisters this id during the
    // emit is not overwritten afterwards.
    m_sentPictures.insert(thumbnailId, bits);
    entry.insert(QStringLiteral("image_bits"), bits);
    emit statusChanged(kKivoThumbnailImage, entry);
}

bool KivoThumbnailList::updateRect(int thumbnailId, const QRectF &destination, const QRectF &visibleArea)
{
    auto it = m_registered.find(thumbnailId);
    if (it == m_registered.end())
        return false;
    // Only the rectangles change; the window given at registration stays, and no new picture is
    // asked for.
    it->insert(QStringLiteral("destination"), destination);
    it->insert(QStringLiteral("visible_area"), visibleArea);
    return true;
}

bool KivoThumbnailList::unregisterThumbnail(int thumbnailId)
{
    // An id still in m_wantedPictures may stay there, since lookAtPictures() skips ids that are
    // not registered.
    m_sentPictures.remove(thumbnailId);
    return m_registered.remove(thumbnailId) > 0;
}

QHash<int, QVariantMap> KivoThumbnailList::registered() const { return m_registered; }

void KivoThumbnailList::setNotifying(bool on)
{
    if (m_notifying == on)
        return;
    m_notifying = on;
    // Turning off keeps the entries and registrations. The sent pictures are forgotten, so after
    // turning on again each registered window's picture is announced anew.
    if (!on) {
        if (m_pollTimer)
            m_pollTimer->stop();
        m_sentPictures.clear();
        m_wantedPictures.clear();
        m_x11.reset();
        return;
    }
    if (KivoX11WindowList::isAvailable())
        m_x11 = std::make_shared<KivoX11WindowList>();
    // Desktop windows that open and close are announced where the platform lists them, and
    // the pictures of the registered windows follow what they show.
    if (!m_pollTimer) {
        // Made once and then only stopped and started, so the timeout is connected a single time.
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(kivoScaledMs(1000));
        connect(m_pollTimer, &QTimer::timeout, this, &KivoThumbnailList::pollWindows);
    }
    m_pollTimer->start();
    // A fresh picture of every screen follows once notifications are on.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the caller has returned, and notifications may be off
        // again by then.
        if (!m_notifying)
            return;
        const QList<KivoScreenInfo> screens = KivoScreens::screens();
        for (int i = 0; i < screens.size() && i < kFirstWindowId - 1; ++i) {
            // The entry is made without its icon, as the picture travels under image_bits here;
            // enumerate() puts it under icon_bits.
            QVariantMap entry = screenEntry(screens.at(i), i, false);
            entry.insert(QStringLiteral("image_bits"), pictureBits(screenPicture(screens.at(i))));
            emit statusChanged(kKivoThumbnailImage, entry);
        }
    });
}

bool KivoThumbnailList::isNotifying() const { return m_notifying; }

void KivoThumbnailList::onScreenAdded(const KivoScreenInfo &screen)
{
    if (!m_notifying)
        return;
    // The id follows from the screen's place in the current list, so the screen is looked up there
    // by name; one that is not found keeps index -1 and is not announced.
    const QList<KivoScreenInfo> screens = KivoScreens::screens();
    int index = -1;
    for (int i = 0; i < screens.size() && index < 0; ++i) {
        if (screens.at(i).name == screen.name)
            index = i;
    }
    if (index >= 0 && index < kFirstWindowId - 1)
        emit statusChanged(kKivoThumbnailSourceAdded, screenEntry(screen, index, true));
}

void KivoThumbnailList::onScreenRemoved(const KivoScreenInfo &screen)
{
    if (!m_notifying)
        return;
    // A removed screen may have no place in the current list any more, so its id and handle are
    // taken from the entry of the last enumeration.
    for (const QVariant &value : qAsConst(m_entries)) {
        const QVariantMap entry = value.toMap();
        // The dashes are part of the match: without them, removing a screen "P-1" would also fit a
        // title ending in "----DP-1".
        if (entry.value(QStringLiteral("window_title")).toString().endsWith(QStringLiteral("----") + screen.name)) {
            emit statusChanged(kKivoThumbnailSourceRemoved, entry);
            return;
        }
    }
}
