/*
 * Opens the picker on demand, fills it from the stream manager's source list and turns the user's
 * choice into shareScreenStart. m_entries is the shared state: it is filled and filtered before
 * the window builds its items, and status changes and share requests then edit it or look ids up
 * in it. Rectangles flow from the window to the stream manager when the list scrolls, an item
 * moves or the window moves. Cleanup hangs on the window's destroyed signal, so it runs however
 * the window comes to its end.
 */
#include "screenshare/kivosharethumbnailcontroller.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "room/kivoroomwindowmanager.h"
#include "screenshare/kivodesktopviewmanager.h"
#include "screenshare/kivoscreenidentyfywindow.h"
#include "screenshare/kivosharethumbnailwindow.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

const char *const kModule = "Thumbnail";
// Ids below this are not registered by showThumbNailWindow() and get no rectangles from
// updateAllThumbnailRect(). The region entry, id 0, is one of them: its item shows a fixed icon.
constexpr qlonglong kFirstLiveThumbnailId = 10;

qlonglong thumbnailIdOf(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("thumbnail_id")).toLongLong();
}

quint64 thumbnailHandleOf(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("handle")).toULongLong();
}

bool thumbnailIsScreen(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("isScreen")).toBool();
}

QString thumbnailTitleOf(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("window_title")).toString();
}

// The id 0 is what requestScreenShare() turns into share type 2 and what thumbnailIdOfTarget()
// returns without a match, so it cannot be changed here alone.
QVariantMap regionThumbnailEntry()
{
    return {{QStringLiteral("thumbnail_id"), 0},
            {QStringLiteral("handle"), 0},
            {QStringLiteral("window_title"), kText_thumbnail_regionshare},
            {QStringLiteral("isScreen"), false},
            {QStringLiteral("icon_bits"), 0}};
}

// Takes a desktop window out of the screen capture and gives it back when it is destroyed.
void excludeThumbnailOverlay(QWidget *widget)
{
    KivoDesktopViewManager::setWindowExcluded(widget, true, true);
    QObject::connect(widget, &QObject::destroyed, [](QObject *object) {
        auto *destroyed = qobject_cast<QWidget *>(object);
        // winId() would create a native window for a widget that has none, here in the middle of
        // its destruction; internalWinId() does not.
        if (destroyed && destroyed->internalWinId())
            KivoDesktopViewManager::setWindowExcluded(destroyed, false, true);
    });
}

} // namespace

KivoShareThumbnailController::KivoShareThumbnailController(QObject *parent)
    : KivoRoomController(QStringLiteral("share_thumbnail_view"), parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] thumbnail");
}

KivoShareThumbnailController::~KivoShareThumbnailController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] thumbnail");
    disconnect(m_statusConnection);
    closeScreenIdentifyWindows();
    if (m_window) {
        // Deleting the window in the destructor body lets its destroyed handler, which unregisters
        // the thumbnails, run while the members it uses still exist.
        delete m_window;
    }
}

void KivoShareThumbnailController::onInitView()
{
}

KivoShareThumbnailWindow *KivoShareThumbnailController::thumbnailWindow() const
{
    return m_window;
}

QVector<QVariantMap> KivoShareThumbnailController::thumbnailEntries() const
{
    return m_entries;
}

// Gives null as soon as one step on the way to the engine is missing, so callers have to check the
// result.
KivoStreamManager *KivoShareThumbnailController::streamManager() const
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->streamManager() : nullptr;
}

// Builds the picker if there is none; otherwise the list and connections are kept and the call
// goes straight to placing and showing it. Without a stream manager the picker still opens, with
// at most the region entry in its list.
void KivoShareThumbnailController::showThumbNailWindow(QScreen *screen)
{
    KivoStreamManager *streams = streamManager();
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (!m_window) {
        // Set before the list is filtered, because excludedWindowIds() reads m_window to keep the
        // picker out of its own list.
        m_window = new KivoShareThumbnailWindow(nullptr, 2);
        KivoShareThumbnailWindow *window = m_window;

        m_entries.clear();
        if (streams) {
            const QVariantList listed = streams->enumThumbnailWindowList();
            for (const QVariant &entry : listed)
                m_entries.append(entry.toMap());
        }
        filterThumbnailList(m_entries);
        window->initThumbnailView(m_entries);
        KivoSettingsController *settings = misc ? misc->settingsController() : nullptr;
        if (KivoSettingsModel *model = settings ? settings->model() : nullptr)
            window->setShareSystemSoundChecked(model->systemSoundOnShareScreen());

        // Undoes the opening. The stream manager is looked up anew, since the room may have ended
        // while the picker was open, and m_entries is emptied only after the loop that needs its
        // ids.
        connect(window, &QObject::destroyed, this, [this]() {
            closeScreenIdentifyWindows();
            if (KivoStreamManager *manager = streamManager()) {
                manager->disconnectThumbnailStatusChange();
                for (const QVariantMap &entry : qAsConst(m_entries)) {
                    const uint id = entry.value(QStringLiteral("thumbnail_id")).toUInt();
                    if (id == 0xffffffffu)
                        continue;
                    if (!manager->unRegisterThumbnailWindow(static_cast<int>(id)))
                        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] unRegisterThumbnailWindow failed srcHandle: %ld",
                                      static_cast<long>(id));
                }
            }
            m_entries.clear();
            // Only one picker lives at a time, so the one going away is ours. It is no picker
            // window any more while it dies: the pointer is let go without being looked at.
            m_window = nullptr;
        });
        connect(window, &KivoShareThumbnailWindow::shareScreenBtnClick, this,
                [this](int id) { requestScreenShare(id); });
        // This connection outlives a picker, so the one from an earlier picker is dropped first;
        // otherwise each status change would be handled twice after reopening.
        disconnect(m_statusConnection);
        if (streams) {
            m_statusConnection = connect(streams, &KivoStreamManager::thumbnailStatusChanged, this,
                                         &KivoShareThumbnailController::onThumbnailStatusChanged);
        }
        connect(window, &KivoShareThumbnailWindow::scrollBarValueChanged, this,
                &KivoShareThumbnailController::updateAllThumbnailRect);
        connect(window, &KivoShareThumbnailWindow::itemRectChanged, this,
                [this](int id, const QRectF &rect) { updateThumbnailItemRect(id, rect); });
        connect(window, &KivoShareThumbnailWindow::itemDbClicked, this, [this](int id) { requestScreenShare(id); });
        connect(window, &KivoShareThumbnailWindow::cancelRequest, this, &KivoShareThumbnailController::cancelRequest);
        connect(window, &KivoShareThumbnailWindow::windowMoved, this, [this](int value) { updateAllThumbnailRect(value); });

        if (streams) {
            streams->connectThumbnailStatusChange();
            // The items have no place yet, so the rectangles passed at registration are the -1
            // placeholders from initThumbnailView(). The real ones follow through itemRectChanged
            // once the layout moves the items.
            const QMap<int, QRectF> rects = window->itemRects();
            const unsigned int pickerId = static_cast<unsigned int>(window->winId());
            const QRectF visible = window->visibleListRect();
            for (const QVariantMap &entry : qAsConst(m_entries)) {
                const qlonglong id = thumbnailIdOf(entry);
                if (id < kFirstLiveThumbnailId)
                    continue;
                if (streams->registerThumbnailWindow(pickerId, static_cast<int>(id), rects.value(static_cast<int>(id)), visible))
                    KIVO_LOG(kModule, "[%s][%s] [win7]registerThumbnailWindow success id: %llu", static_cast<unsigned long long>(id));
                else
                    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] kivo_windowthumbnail_register failed srcHandle: %llu",
                                  static_cast<unsigned long long>(id));
            }
        }
        window->setItemIcon(0, kKivoIconScreenShareRegion);
        updateAllThumbnailRect(0);
    }

    // In multi-screen mode the picker opens over the secondary room window, otherwise, or when
    // that is missing, over the primary one. If the chosen window is hidden or missing, the given
    // screen is used, then the screen under the cursor.
    QWidget *reference = nullptr;
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr;
    if (misc) {
        if (windows && windows->isMultiScreenMode())
            reference = misc->secondaryRoomWindow();
        if (!reference)
            reference = misc->primaryRoomWindow();
    }
    QRect area;
    if (reference && reference->isVisible())
        area = reference->geometry();
    else if (screen)
        area = screen->geometry();
    else
        area = KivoScreens::screenUnderCursor().geometry;
    // Centres the picker: a window of 720 by 504 on a 1920 by 1080 screen at 0,0 gets its top left
    // corner at 600,288.
    m_window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, m_window->size(), area));

    excludeThumbnailOverlay(m_window);

    m_window->showAndSelectDefault();
    m_window->raise();
    showScreenIdentifyWindows();
}

bool KivoShareThumbnailController::closeThumbnailWindow()
{
    return m_window ? m_window->close() : false;
}

// Drops our own windows, by handle or by title, and adds the region entry. The title has to match
// as a whole, in any case: for an app named Notes, a window titled NOTES goes and one titled Notes
// 2 stays.
void KivoShareThumbnailController::filterThumbnailList(QVector<QVariantMap> &entries)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    QString ownName = misc ? misc->appName() : QString();
    if (ownName.isEmpty())
        ownName = QCoreApplication::applicationName();
    const QVector<quint64> excluded = excludedWindowIds();

    int boundary = -1;
    // Runs from the end so that a removal does not shift the entries still to be visited. After
    // the loop, boundary is the lowest index at which an entry that is no screen was met.
    for (int i = entries.size() - 1; i >= 0; --i) {
        const QVariantMap entry = entries.at(i);
        if (excluded.contains(thumbnailHandleOf(entry)))
            entries.removeAt(i);
        else if (thumbnailTitleOf(entry).compare(ownName, Qt::CaseInsensitive) == 0)
            entries.removeAt(i);
        if (!thumbnailIsScreen(entry))
            boundary = i;
    }
    // Region sharing is offered with a single screen only. The list screen, window A, window B
    // gives boundary 1 and becomes screen, region, window A, window B; a list without windows gets
    // the region at its end.
    if (KivoScreens::count() > 1)
        return;
    entries.insert(boundary < 0 ? entries.size() : boundary, regionThumbnailEntry());
}

// Skips what does not exist. winId() creates the native window if need be, so a picker not yet
// shown has an id here too.
QVector<quint64> KivoShareThumbnailController::excludedWindowIds() const
{
    QVector<quint64> ids;
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (QWidget *home = misc ? misc->homeWindow() : nullptr)
        ids.append(static_cast<quint64>(home->winId()));
    if (m_window)
        ids.append(static_cast<quint64>(m_window->winId()));
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr) {
        const QVector<quint64> roomIds = windows->roomWindowIds();
        for (quint64 id : roomIds)
            ids.append(id);
    }
    return ids;
}

// Serves both scrolling and window moves. The value is not needed, because the window refreshes
// its rectangles for the current offset before it emits either signal.
void KivoShareThumbnailController::updateAllThumbnailRect(int)
{
    KivoStreamManager *streams = streamManager();
    if (!m_window || !streams)
        return;
    const QMap<int, QRectF> rects = m_window->itemRects();
    const QRectF visible = m_window->visibleListRect();
    for (const QVariantMap &entry : qAsConst(m_entries)) {
        const qlonglong id = thumbnailIdOf(entry);
        if (id < kFirstLiveThumbnailId)
            continue;
        const auto rect = rects.constFind(static_cast<int>(id));
        if (rect == rects.constEnd() || qFuzzyCompare(rect->width(), -1.0))
            continue;
        streams->updateThumbnailRect(static_cast<int>(id), *rect, visible);
    }
}

// Handles one item moved by the layout. The rectangle comes with the signal, as itemRects() may
// not have it yet.
void KivoShareThumbnailController::updateThumbnailItemRect(qlonglong id, QRectF rect)
{
    KivoStreamManager *streams = streamManager();
    if (!m_window || !streams)
        return;
    streams->updateThumbnailRect(static_cast<int>(id), rect, m_window->visibleListRect());
}

// Code 1 adds a source, 2 and 3 remove one, 4 renames one and 5 changes its picture; others are
// ignored. The connection stays after a picker closes, so a missing window is a normal case.
void KivoShareThumbnailController::onThumbnailStatusChanged(int code, QVariantMap windowInfo)
{
    KIVO_LOG(kModule, "[%s][%s] code %d", code);
    KivoStreamManager *streams = streamManager();
    if (!m_window || !streams)
        return;
    const qlonglong id = thumbnailIdOf(windowInfo);
    switch (code) {
    case 1: {
        const unsigned int pickerId = static_cast<unsigned int>(m_window->winId());
        if (thumbnailHandleOf(windowInfo) == pickerId || !m_window->isVisible())
            return;
        const QRectF visible = m_window->visibleListRect();
        // Registered with an empty rectangle first, because the item gets its place only in
        // appendThumbnailItem(). If registering fails, neither the entry nor the item is added, so
        // list and window stay in step.
        if (!streams->registerThumbnailWindow(pickerId, static_cast<int>(id), QRectF(0, 0, 0, 0), visible)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] registerThumbnailWindow failed srcHandle: %llu",
                          static_cast<unsigned long long>(id));
            return;
        }
        m_entries.append(windowInfo);
        const QRectF rect = m_window->appendThumbnailItem(windowInfo);
        streams->updateThumbnailRect(static_cast<int>(id), rect, visible);
        return;
    }
    case 2:
    case 3: {
        if (streams->unRegisterThumbnailWindow(static_cast<int>(id)))
            m_window->removeThumbnailItem(windowInfo);
        else
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] unRegisterThumbnailWindow failed srcHandle: %llu",
                          static_cast<unsigned long long>(id));
        // The entry goes whether or not unregistering worked, so a later requestScreenShare() for
        // this id finds nothing and starts no share.
        for (int i = 0; i < m_entries.size(); ++i) {
            if (thumbnailIdOf(m_entries.at(i)) == id) {
                m_entries.removeAt(i);
                break;
            }
        }
        return;
    }
    case 4:
        m_window->updateThumbnailTitle(static_cast<int>(id), thumbnailTitleOf(windowInfo));
        return;
    case 5: {
        // Without a new image the icon from the source's list entry is used; with neither, the
        // picture stays as it is.
        QVariant bits = windowInfo.value(QStringLiteral("image_bits"));
        if (bits.isNull()) {
            bits = getWindoInfoByThumbnailId(id).value(QStringLiteral("icon_bits"));
            if (bits.isNull())
                return;
        }
        m_window->updateThumbnailImage(id, KivoShareThumbnailWindow::pictureOfBits(bits));
        return;
    }
    default:
        return;
    }
}

QVariantMap KivoShareThumbnailController::getWindoInfoByThumbnailId(qlonglong id)
{
    for (const QVariantMap &entry : qAsConst(m_entries)) {
        if (thumbnailIdOf(entry) == id)
            return entry;
    }
    return QVariantMap();
}

// Serves the share button and the double click alike. The window holds the id -1 after the
// selected source has gone; that id has no entry, so nothing is emitted.
void KivoShareThumbnailController::requestScreenShare(qlonglong id)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QVariantMap entry = getWindoInfoByThumbnailId(id);
    if (entry.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] getWindoInfoByThumbnailId return null, id: %lld", static_cast<long long>(id));
        return;
    }
    QVariantMap param{{QStringLiteral("id"), id}};
    int shareType = 2;
    if (thumbnailIsScreen(entry)) {
        shareType = 1;
        // The first part matches as much as it can, so the name is what follows the last "----":
        // "Screen 1----DISPLAY1" gives "DISPLAY1". A title without that mark gives an empty name.
        static const QRegularExpression screenName(QStringLiteral("^.*----(.*)$"),
                                                   QRegularExpression::DotMatchesEverythingOption);
        param.insert(QStringLiteral("screenName"), screenName.match(thumbnailTitleOf(entry)).captured(1));
    } else if (id != 0) {
        shareType = 3;
        param.insert(QStringLiteral("window_title"), thumbnailTitleOf(entry));
        param.insert(QStringLiteral("handle"), static_cast<unsigned int>(thumbnailHandleOf(entry)));
    }
    if (m_window)
        param.insert(QStringLiteral("share_computer_voice"), m_window->isShareSystemSoundChecked());
    KIVO_LOG(kModule, "[%s][%s] shareScreenStart, shareType: %d,", shareType);
    emit shareScreenStart(shareType, param);
}

void KivoShareThumbnailController::selectTarget(const QVariantMap &current)
{
    if (!m_window || !m_window->isVisible())
        return;
    // Without a match the id is 0, which selects the region item; if the list has none, the
    // selection stays as it was.
    m_window->selectItem(static_cast<int>(thumbnailIdOfTarget(current)));
}

// Only share types 1 and 3 are compared; other types give 0. The search runs to the end, so the
// last of several matches counts.
qlonglong KivoShareThumbnailController::thumbnailIdOfTarget(const QVariantMap &current) const
{
    const int shareType = current.value(QStringLiteral("shareType")).toInt();
    qlonglong found = 0;
    for (const QVariantMap &entry : m_entries) {
        bool match = false;
        if (shareType == 1)
            match = thumbnailIsScreen(entry)
                    && thumbnailTitleOf(entry).contains(current.value(QStringLiteral("screenName")).toString());
        else if (shareType == 3)
            match = thumbnailHandleOf(entry) == current.value(QStringLiteral("handle")).toULongLong();
        if (match)
            found = thumbnailIdOf(entry);
    }
    return found;
}

void KivoShareThumbnailController::showScreenIdentifyWindows()
{
    if (m_entries.isEmpty() || KivoScreens::count() < 2)
        return;
    // "Screen 2----DISPLAY2" gives the number 2 and the name "DISPLAY2". At least one character
    // that is no digit must stand before the number; titles of another form are passed over.
    static const QRegularExpression numbered(QStringLiteral("\\D+(\\d+)----(.*)"));
    const QList<KivoScreenInfo> screens = KivoScreens::screens();
    for (const QVariantMap &entry : qAsConst(m_entries)) {
        if (!thumbnailIsScreen(entry))
            continue;
        const QRegularExpressionMatch match = numbered.match(thumbnailTitleOf(entry));
        if (!match.hasMatch())
            continue;
        const int number = match.captured(1).toInt();
        const QString name = match.captured(2);
        const auto screen = std::find_if(screens.cbegin(), screens.cend(),
                                         [&name](const KivoScreenInfo &info) { return info.name == name; });
        // toInt() gives 0 for a number too large for an int, so such a title is skipped, as is a
        // name that belongs to no attached screen.
        if (number == 0 || screen == screens.cend())
            continue;
        auto *window = new KivoScreenIdentyfyWindow(nullptr);
        excludeThumbnailOverlay(window);
        window->setNumber(number);
        window->update();
        window->show();
        window->move(screen->geometry.topLeft() + QPoint(30, 30));
        window->raise();
        m_identifyWindows.append(window);
    }
}

// The pointers turn null when a window is destroyed elsewhere, and those are passed over. With an
// empty list, as on a second call during destruction, this does nothing.
void KivoShareThumbnailController::closeScreenIdentifyWindows()
{
    for (const QPointer<QWidget> &window : qAsConst(m_identifyWindows)) {
        if (window)
            window->close();
    }
    m_identifyWindows.clear();
}
