/*
 * Lays out the meeting window's top bar and decides which of its parts are visible. The scene name
 * and the multi-screen flag are stored by their setters, and updateAvailability() combines them
 * with the video sources and the room's sharing state, which it reads afresh on each call. Layout
 * choices travel from the select page to the shared layout manager, and the manager's own changes
 * come back to both the page and the button. The info view and the layout page are separate
 * top-level windows that the bar owns. Placement is done by hand in resizeEvent(), without a Qt
 * layout.
 */
#include "roomwindow/kivoroomtoptoolbar.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomlayoutmanager.h"
#include "roomwindow/kivoconferenceinfoview.h"
#include "roomwindow/kivoroomlayoutselectbutton.h"
#include "roomwindow/kivoroomlayoutselectpage.h"
#include "roomwindow/kivoroomsharingtoolpage.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace {

const char *const kModule = "Top Toolbar";
const QString kSharingScene = QStringLiteral("sharing");

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

// Walks from service to engine to manager and gives null as soon as one is missing. Callers ask
// again each time and must test the result.
KivoRoomManager *roomManager()
{
    KivoRoomService *service = roomService();
    KivoRoomEngine *engine = service ? service->roomEngine() : nullptr;
    return engine ? engine->roomManager() : nullptr;
}

} // namespace

KivoRoomTopToolbar::KivoRoomTopToolbar(QWidget *parent)
    : KivoWidget(QStringLiteral("top_toolbar"), parent)
{
    setObjectName(QStringLiteral("top_toolbar"));

    m_infoButton = new KivoToolButton(QStringLiteral("tip_info_circle"), this);
    m_infoButton->setObjectName(QStringLiteral("conference_info_button"));
    m_infoButton->setFixedSize(20, 20);
    connect(m_infoButton, &KivoToolButton::clicked, this, &KivoRoomTopToolbar::onInfoButtonClicked);

    // Made without a parent so that it is a window of its own, which the destructor therefore has
    // to delete.
    m_infoView = new KivoConferenceInfoView(nullptr);
    m_infoView->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);

    m_sharingToolPage = new KivoRoomSharingToolPage(this);
    // The page changes its width by itself, without the bar being resized. The filter catches this
    // and centres the page again.
    m_sharingToolPage->installEventFilter(this);

    m_layoutButton = new KivoRoomLayoutSelectButton(this);
    connect(m_layoutButton, &KivoRoomLayoutSelectButton::clicked, this, &KivoRoomTopToolbar::onLayoutSelectClicked);

    m_fullScreenButton = new KivoToolButton(QStringLiteral("synclayout_toolbar_enter_fullscreen"), this);
    m_fullScreenButton->setObjectName(QStringLiteral("fullscreen_button"));
    m_fullScreenButton->setFixedSize(20, 20);

    m_separator = new QLabel(this);
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setObjectName(QStringLiteral("vertical_line"));
    m_separator->setFixedSize(1, 12);

    m_leaveButton = new KivoToolButton(this);
    m_leaveButton->setText(QString());
    // The button asks to leave, for every role (ending the meeting is the title bar's end button).
    KivoRoomManager *rooms = roomManager();
    if (rooms && rooms->currentUser())
        m_leaveButton->setText(kText_exit_conference_alert_title);
    m_leaveButton->setObjectName(QStringLiteral("quit_room_btn"));
    // 64 wide, or wider for a longer text of another language (the bar places it from the right)
    m_leaveButton->setFixedHeight(22);
    m_leaveButton->setButtonContentsMargins(8, 0, 8, 0);
    m_leaveButton->setFixedWidthAtLeast(64);
    connect(m_leaveButton, &KivoToolButton::clicked, this, &KivoRoomTopToolbar::leaveRoomRequest);

    m_layoutPage = new KivoRoomLayoutSelectPage(nullptr);
    // A widget gets its native window when it is first shown, and windowHandle() would be null
    // before that. The page is shown once with this attribute, which keeps it off the screen, so
    // that the button can follow the window's visibility. The attribute has to be cleared
    // afterwards, or later calls of show() would display nothing.
    m_layoutPage->setAttribute(Qt::WA_DontShowOnScreen, true);
    m_layoutPage->show();
    if (QWindow *window = m_layoutPage->windowHandle())
        connect(window, &QWindow::visibleChanged, m_layoutButton, &KivoRoomLayoutSelectButton::onPageVisibleChanged);
    m_layoutPage->hide();
    m_layoutPage->setAttribute(Qt::WA_DontShowOnScreen, false);

    KivoRoomLayoutManager *layouts = KivoRoomLayoutManager::instance();
    // Connected before the manager, and Qt calls slots in the order of connection, so the button
    // already shows the chosen mode when the manager is told.
    connect(m_layoutPage, &KivoRoomLayoutSelectPage::layoutModeChanged, this,
            [this](RoomService::LayoutMode mode) { updateLayoutButton(int(mode)); });
    connect(m_layoutPage, &KivoRoomLayoutSelectPage::layoutModeChanged, layouts, &KivoRoomLayoutManager::setLayoutMode);
    connect(m_layoutPage, &KivoRoomLayoutSelectPage::syncToRemote, layouts,
            &KivoRoomLayoutManager::setSyncingStateToRemote);
    connect(layouts, &KivoRoomLayoutManager::layoutModeChanged, this, &KivoRoomTopToolbar::onLayoutModeChanged);
    // A bar made after the manager emitted its mode shows the mode in force and the room's
    // synchronisation; before any mode the button keeps its first look.
    if (layouts->layoutMode() != RoomService::LayoutModeNone)
        onLayoutModeChanged(layouts->layoutMode());
    if (layouts->isRemoteSyncing())
        m_layoutPage->setRemoteSyncing(true);
    connect(layouts, &KivoRoomLayoutManager::remoteSyncingStateChanged, this,
            [this](bool syncing, const QString &) {
                if (m_layoutPage)
                    m_layoutPage->setRemoteSyncing(syncing);
            });
    KivoRoomService *service = roomService();
    // A change in the number of video sources can make the layout button appear or vanish, so each
    // refresh runs the visibility rules again.
    if (KivoVideoSourceFactory *factory = service ? service->videoSourceFactory() : nullptr)
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this, &KivoRoomTopToolbar::updateAvailability);
}

KivoRoomTopToolbar::~KivoRoomTopToolbar()
{
    // Neither window has a parent, so Qt would not delete them along with the bar. Deleting is
    // harmless if the pointer is already null.
    delete m_layoutPage.data();
    delete m_infoView.data();
}

void KivoRoomTopToolbar::attachToolController(QObject *controller)
{
    if (!m_sharingToolPage) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] tool container is nullptr");
        return;
    }
    // The cast yields null for a null object or one of another class, and the page takes null as a
    // request to drop its connections.
    m_sharingToolPage->attachToolController(qobject_cast<KivoSharingToolController *>(controller));
}

void KivoRoomTopToolbar::attachFullScreenAction(QAction *action)
{
    // Attaching the same action twice would otherwise repeat the signal and the connection work. A
    // null action is ignored as well, so this method cannot detach the current one.
    if (!action || m_fullScreenButton->defaultAction() == action)
        return;
    m_fullScreenButton->attachAction(action);
    emit fullActionChanged();
    // Drops the link to the previous action, which would otherwise go on switching the bar's look.
    // On the first call the connection is empty and disconnecting it has no effect.
    disconnect(m_fullScreenConnection);
    m_fullScreenAction = action;
    m_fullScreenConnection = connect(action, &QAction::triggered, this, &KivoRoomTopToolbar::onFullScreenTriggered);
}

void KivoRoomTopToolbar::setIsMultiScreen(bool multiScreen)
{
    // The flag has to be stored first, because updateAvailability() reads the member. The page
    // then gets the layouts for the scene and the flag, so it is up to date even while hidden.
    m_multiScreen = multiScreen;
    updateAvailability();
    m_layoutPage->setSharingLayouts(m_sceneName == kSharingScene);
    m_layoutPage->setIsMultiScreen(multiScreen);
}

void KivoRoomTopToolbar::setSceneName(QString sceneName)
{
    m_sceneName = sceneName;
    updateAvailability();
    m_layoutPage->setSharingLayouts(sceneName == kSharingScene);
}

void KivoRoomTopToolbar::setCanSyncLayout(bool canSync)
{
    m_layoutPage->setCanSyncLayout(canSync);
}

// The map is built on the first call and kept. A mode outside 1 to 5, such as 0, gives an empty
// string, and updateLayoutButton() then clears the button's text.
QString KivoRoomTopToolbar::layoutModeTitle(int mode)
{
    static const QMap<int, QString> titles = {
        { 1, kText_sync_layout_mode_gallery },
        { 2, kText_sync_layout_mode_speech },
        { 3, kText_sync_layout_mode_side_by_side },
        { 4, kText_sync_layout_mode_embed },
        { 5, kText_sync_layout_mode_data_only },
    };
    return titles.value(mode);
}

QString KivoRoomTopToolbar::layoutModeIconName(int mode)
{
    // Modes 2 and 3 share one icon and differ only in their title. The keys must match those of
    // layoutModeTitle(), or a mode would show a title without an icon.
    static const QMap<int, QString> icons = {
        { 1, QStringLiteral("synclayout_toolbar_gallery") },
        { 2, QStringLiteral("synclayout_toolbar_speech_sidebyside") },
        { 3, QStringLiteral("synclayout_toolbar_speech_sidebyside") },
        { 4, QStringLiteral("synclayout_toolbar_embedvideo") },
        { 5, QStringLiteral("synclayout_toolbar_onlydata") },
    };
    return icons.value(mode);
}

KivoToolButton *KivoRoomTopToolbar::infoButton() const
{
    return m_infoButton;
}

KivoRoomSharingToolPage *KivoRoomTopToolbar::sharingToolPage() const
{
    return m_sharingToolPage.data();
}

KivoRoomLayoutSelectButton *KivoRoomTopToolbar::layoutSelectButton() const
{
    return m_layoutButton;
}

KivoRoomLayoutSelectPage *KivoRoomTopToolbar::layoutSelectPage() const
{
    return m_layoutPage.data();
}

KivoConferenceInfoView *KivoRoomTopToolbar::conferenceInfoView() const
{
    return m_infoView.data();
}

KivoToolButton *KivoRoomTopToolbar::leaveButton() const
{
    return m_leaveButton;
}

KivoToolButton *KivoRoomTopToolbar::fullScreenButton() const
{
    return m_fullScreenButton;
}

QLabel *KivoRoomTopToolbar::separator() const
{
    return m_separator;
}

void KivoRoomTopToolbar::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    if (m_sharingToolPage)
        m_sharingToolPage->onSelfPermissionsChanged(user, permissions);
}

void KivoRoomTopToolbar::showConferenceInfoView(QVariantMap content)
{
    if (!m_infoView)
        return;
    // Filled before sizeHint() is read, so that the width used for the placement is that of the
    // new content.
    m_infoView->setContent(content);
    const QRect button = m_infoButton->geometry();
    QScreen *screen = QGuiApplication::screenAt(mapToGlobal(button.center()));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint corner = mapToGlobal(button.topRight());
    const int width = m_infoView->sizeHint().width();
    // Starts 5 pixels left of the button's right edge and moves left if the view would cross the
    // screen's right edge. With an area from 0 to 1919, a width of 400 and a corner at 1700, 1695
    // is cut to 1519. The left limit is applied last and wins when the view is wider than the
    // screen. With no screen at all x becomes 0.
    const int x = qMax(area.left(), qMin(corner.x() - 5, area.right() - width));
    m_infoView->move(x, corner.y() - 5);
    m_infoView->show();
    m_infoView->activateWindow();
}

bool KivoRoomTopToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a dying page still sends events and is no longer a sharing tool page.
    if (event->type() == QEvent::Resize && watched == m_sharingToolPage.data())
        centreSharingToolPage();
    // The event is passed on and not swallowed, so the page still handles its own resize.
    return KivoWidget::eventFilter(watched, event);
}

void KivoRoomTopToolbar::resizeEvent(QResizeEvent *event)
{
    KivoWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The left group is placed from the left edge and the right group from the right, each part
    // from its neighbour, so the order matters. In a bar 800 by 40 the info button is at x 12 and
    // the layout button at 48, the full-screen button at 768, the separator at 755, and a leave
    // button 64 wide at 683.
    m_infoButton->move(12, (h - 20) / 2);
    centreSharingToolPage();
    // right() is the last pixel inside the button, x + width - 1, hence the extra 1 before the gap
    // of 16.
    m_layoutButton->move(m_infoButton->geometry().right() + 1 + 16, (h - 20) / 2);
    m_fullScreenButton->move(w - 32, (h - 20) / 2);
    m_separator->move(m_fullScreenButton->x() - 13, (h - 12) / 2);
    m_leaveButton->move(m_separator->x() - m_leaveButton->width() - 8, (h - m_leaveButton->height()) / 2);
}

void KivoRoomTopToolbar::onInfoButtonClicked()
{
    if (m_infoView && m_infoView->isVisible())
        m_infoView->hide();
    else
        emit requesetConferenceInfo();
}

void KivoRoomTopToolbar::onLayoutSelectClicked()
{
    if (!m_layoutPage)
        return;
    // Set before the page opens, so that it offers the layouts of the present scene.
    m_layoutPage->setSharingLayouts(m_sceneName == kSharingScene);
    if (m_layoutPage->isHidden()) {
        // The page is a top-level window, so its position must be in screen coordinates: below the
        // bar's lower left corner and 16 pixels to the right.
        m_layoutPage->move(mapToGlobal(rect().bottomLeft()) + QPoint(16, 0));
        m_layoutPage->show();
    } else {
        m_layoutPage->hide();
    }
}

void KivoRoomTopToolbar::onLayoutModeChanged(RoomService::LayoutMode mode)
{
    if (m_layoutPage)
        m_layoutPage->setLayoutMode(mode);
    updateLayoutButton(int(mode));
}

void KivoRoomTopToolbar::updateLayoutButton(int mode)
{
    m_layoutButton->setText(layoutModeTitle(mode));
    m_layoutButton->setIconName(layoutModeIconName(mode));
}

// Must run after any change of m_multiScreen or m_sceneName. A missing service, factory or room
// counts as no sources and no sharing, which hides the layout button.
void KivoRoomTopToolbar::updateAvailability()
{
    KivoRoomService *service = roomService();
    KivoVideoSourceFactory *factory = service ? service->videoSourceFactory() : nullptr;
    const bool manySources = factory && factory->videoSources().size() > 1;
    KivoRoomManager *rooms = roomManager();
    const QSharedPointer<KivoRoomModelQt> room = rooms ? rooms->currentRoom() : nullptr;
    const bool roomSharing = room && room->sharingState();
    const bool sharingScene = m_sceneName == kSharingScene;
    // A choice of layout needs at least two sources, or, on a single screen, a running share. One
    // source plus a share thus shows the button on a single screen but not in multi-screen mode.
    const bool canSelect = m_multiScreen ? manySources : manySources || roomSharing;
    // In the sharing scene with several screens the tool page depends on whether the room is
    // really sharing. On a single screen the scene alone decides, and in any other scene the page
    // is hidden.
    if (m_multiScreen && sharingScene) {
        if (m_sharingToolPage)
            m_sharingToolPage->setVisible(roomSharing);
        m_layoutButton->setVisible(false);
    } else {
        if (m_sharingToolPage)
            m_sharingToolPage->setVisible(!m_multiScreen && sharingScene);
        m_layoutButton->setVisible(canSelect);
    }
}

// Runs on triggered, which Qt emits when the user activates the action but not when code calls
// setChecked(). A state set that way does not change the look.
void KivoRoomTopToolbar::onFullScreenTriggered(bool checked)
{
    setProperty("full_screen", checked);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes. Removing and reapplying the style after setting it makes the new value count.
    style()->unpolish(this);
    style()->polish(this);
    update();
    m_fullScreenButton->setIconName(checked ? QStringLiteral("synclayout_toolbar_leave_fullscreen")
                                            : QStringLiteral("synclayout_toolbar_enter_fullscreen"));
}

void KivoRoomTopToolbar::centreSharingToolPage()
{
    if (!m_sharingToolPage)
        return;
    // Both halves are rounded down: a page 301 wide in a bar 801 wide goes to 400 - 150 = 250.
    // Moving the page sends no resize event, so the event filter does not call this again.
    m_sharingToolPage->move(width() / 2 - m_sharingToolPage->width() / 2,
                            (height() - m_sharingToolPage->height()) / 2);
}
