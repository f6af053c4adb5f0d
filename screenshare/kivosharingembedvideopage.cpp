/*
 * Floating window that shows the current speaker's video in the embedded layout. Signals from the
 * room, source factory, stream manager and layout manager lead into three steps: choosing a valid
 * speaker, attaching that speaker's source to the cell, and showing or hiding the page. A further
 * step then decides which remote streams keep video, audio or playback within a budget. The
 * speaker comes from the remote layout state while syncing, otherwise from the room's local
 * speaker id, which the "more" menu changes. Room, factory and managers are looked up again on use
 * and may be null.
 */
#include "screenshare/kivosharingembedvideopage.h"

#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomlayoutmanager.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivosurfacemenumodel.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QScopedValueRollback>
#include <QStyle>
#include <QWidgetAction>

namespace {

const char *const kModule = "UNDEF";

// Room for three 32 px buttons and two 4 px gaps: 3 * 32 + 2 * 4 = 104. Change it together with
// kButtonSide and the spacing in the constructor.
constexpr int kToolBarWidth = 104;
constexpr int kToolBarHeight = 32;
constexpr int kButtonSide = 32;
constexpr int kMenuWidth = 140;
constexpr int kListWidth = 124;
constexpr int kListRowHeight = 28;
constexpr int kListMaxRows = 7;
// Equals kListMaxRows * kListRowHeight, 7 * 28 = 196, so the list height does not jump when the
// seventh row is reached.
constexpr int kListMaxHeight = 196;
// The playState() value that updatePullStreamAction() counts as playing.
constexpr int kPlayingState = 2;

const char *const kEmbedButtonSheet =
    "KivoToolButton { background-color: rgba(0,0,0,0.6); border: none; border-radius: 16px; }";
const char *const kMoreHoverSheet =
    "KivoToolButton {  background-color: rgba(10,132,254,0.9); border: none; border-radius: 16px;} ";
const char *const kMoreLeaveSheet =
    "KivoToolButton { background-color: rgba(0,0,0,0.6); border: none; border-radius: 16px; } ";

// Null while there is no room service, so callers check the result before using it.
KivoVideoSourceFactory *sourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

KivoStreamManager *streamManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}

int layoutMode()
{
    return KivoRoomLayoutManager::instance()->remoteLayoutMode();
}

// Falls back to the unknown role without a current user, which gives none of the control rights
// tested below.
int selfRole()
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    return self ? self->role() : KivoUserRoleUnknown;
}

QString selfId()
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    return self ? self->id() : QString();
}

// Roles that may operate another speaker's microphone and camera from the toolbar, and that may
// still pick a speaker while the layout is syncing.
bool canControlRole(int role)
{
    return role == KivoUserRoleAdministrator || role == KivoUserRoleHost || role == KivoUserRoleAssistant;
}

void showTipOnAllWindows(const QString &tip)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr)
        windows->showTipAllWindow(tip);
}

const char *yesNo(bool value)
{
    return value ? "true" : "false";
}

// The result is a temporary: use constData() only within the same full expression, as in an
// argument list, because a stored pointer would dangle.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The 16 px radius in the sheet is half of kButtonSide, which makes the button a circle; a new
// side length needs a new radius in all three sheets.
KivoToolButton *embedButton(const QString &name, QWidget *parent)
{
    auto *button = new KivoToolButton(name, parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setEnabled(true);
    button->setStyleSheet(QString::fromLatin1(kEmbedButtonSheet));
    return button;
}

} // namespace

KivoSharingEmbedVideoPage::KivoSharingEmbedVideoPage(QWidget *parent)
    : KivoWindow(QStringLiteral("video_seats_view"), 0, parent, KivoUtils::AspectRatioByWidth)
{
    setObjectName(QStringLiteral("embed_video_page"));
    // One less than the maximum keeps a slot open for a new stream. With a maximum of 5 the budget
    // is 4, so a fifth playing stream already counts as excess in updatePullStreamAction().
    if (KivoStreamManager *streams = streamManager())
        m_pullBudget = streams->maxPlayStreamCount() - 1;

    resize(314, 181);
    setMaximumSize(640, 360);
    setMinimumSize(282, 163);
    enableBorderResize(true);
    setDragable(true);
    // The 5 px margins are part of the sizes above: 314 by 181 leaves 304 by 171 and 282 by 163
    // leaves 272 by 153, both 16:9. Changing the margins alone would break that ratio.
    setContentsMargins(5, 5, 5, 5);
    auto *shadow = new KivoWindowShadowEffect(this, 5, true, true);
    // The second argument comes to 178, as 0.7 * 255 is about 178.5 and the cast drops the
    // fraction.
    shadow->setShadowColor(QColor(Qt::black), int(double(0.7f) * 255));

    m_cell = new KivoRoomVideoSeatCell(1, this);
    // Mouse events pass through the cell to this window; otherwise the cell would take the presses
    // and releases that dragging and eventFilter() depend on.
    m_cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    setupCentralWidget(m_cell, true);
    KivoSettingsModel *settings = kivoSettingsModel();
    // Sets the starting mode by hand, since the settings signal connected at the end of the
    // constructor reports later changes only. Without settings the mode is the non-fill one.
    applyPlacementMode(settings && settings->isCameraFillModeEnabled());

    m_toolBar = new QWidget(this);
    m_toolBar->setAttribute(Qt::WA_TranslucentBackground);
    m_toolBar->setFixedSize(kToolBarWidth, kToolBarHeight);
    m_cameraButton = embedButton(QStringLiteral("pure_video_camera"), m_toolBar);
    m_cameraButton->setCheckable(true);
    m_micButton = embedButton(QStringLiteral("pure_video_mic"), m_toolBar);
    m_micButton->setCheckable(true);
    m_moreButton = embedButton(QStringLiteral("synclayout_surface_more"), m_toolBar);
    auto *bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(m_cameraButton);
    bar->addSpacing(4);
    bar->addWidget(m_micButton);
    bar->addSpacing(4);
    // An attendee starts without microphone and camera buttons, and the stretch pushes the "more"
    // button to the right end. onSpeakerIdChanged() shows the two buttons when the attendee is the
    // speaker.
    if (selfRole() == KivoUserRoleAttendee) {
        m_cameraButton->hide();
        m_micButton->hide();
        bar->addStretch();
    }
    bar->addWidget(m_moreButton);
    m_moreButton->installEventFilter(this);
    // The page filters its own events as well, so that eventFilter() sees the mouse release that
    // ends a drag.
    installEventFilter(this);

    connect(m_micButton, &KivoToolButton::maskClicked, this, &KivoSharingEmbedVideoPage::onMicBtnMaskClick);
    connect(m_cameraButton, &KivoToolButton::maskClicked, this, &KivoSharingEmbedVideoPage::onCameraBtnMaskClick);
    connect(m_moreButton, &QAbstractButton::clicked, this, &KivoSharingEmbedVideoPage::onMoreButtonClicked);

    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
        connect(room.data(), &KivoRoomModelQt::localSpeakerIdChanged, this,
                &KivoSharingEmbedVideoPage::onSpeakerIdChanged);
        connect(room.data(), &KivoRoomModelQt::synchronizeLayoutChanged, this,
                [this](bool syncing, int, const QString &speakerId, const QString &modifyUserId) {
                    // The end of syncing carries no speaker to follow, so this handler leaves the
                    // attached source as it is.
                    if (!syncing)
                        return;
                    KIVO_LOG(kModule, "[%s][%s] Syncing speaker is changed: %s, modifyUserId: %s",
                             utf8(speakerId).constData(), utf8(modifyUserId).constData());
                    onSpeakerIdChanged(speakerId);
                });
    }
    connect(this, &KivoWindow::showRequest, this, [this]() {
        // Every setVisible(true) asks; only the first one of a hidden page is a real show, and the
        // speaker update below shows the page again itself.
        if (m_handlingShow || !isHidden())
            return;
        // Cleared on leaving the handler. While it is set, the setVisible(true) reached through
        // onSpeakerIdChanged() and updateVisibility() stops at the check above instead of
        // recursing.
        const QScopedValueRollback<bool> handling(m_handlingShow, true);
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        KivoVideoSourceFactory *factory = sourceFactory();
        const bool syncing = room && room->remoteLayoutModeState().syncing;
        KIVO_LOG(kModule, "[%s][%s] Show embed video page: [source count: %d], [is remote syncing: %d]",
                 factory ? int(factory->videoSources().size()) : 0, int(syncing));
        // With syncing on, the local speaker id does not decide what is shown; the validity check
        // below then applies the remote speaker.
        if (!syncing && room)
            onSpeakerIdChanged(room->localSpeakerId());
        checkSetHimAsSpeakerIsValid();
    });
    if (KivoVideoSourceFactory *factory = sourceFactory()) {
        connect(factory, &KivoVideoSourceFactory::streamEconomizeStateChanged, this, [this](bool on) {
            // A repeated report of the same state is dropped, so the streams are not worked
            // through again for nothing.
            if (on == m_economyMode)
                return;
            m_economyMode = on;
            updatePullStreamAction();
        });
        // Direct connections run in the order they were made: streams first, then the speaker
        // check, which may switch or hide, and updateVisibility() last, so it has the final say on
        // whether the page shows.
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this, [this]() { updatePullStreamAction(); });
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this, [this]() { checkSetHimAsSpeakerIsValid(); });
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this, [this]() { updateVisibility(); });
    }
    if (KivoStreamManager *streams = streamManager())
        connect(streams, &KivoStreamManager::streamAttachToUser, this, [this]() { updatePullStreamAction(); });
    KivoRoomLayoutManager *layouts = KivoRoomLayoutManager::instance();
    // Here visibility comes first and the streams last, so the stream update works with the
    // speaker that the check in between has settled on.
    connect(layouts, &KivoRoomLayoutManager::layoutModeChanged, this, [this]() { updateVisibility(); });
    connect(layouts, &KivoRoomLayoutManager::layoutModeChanged, this, [this]() { checkSetHimAsSpeakerIsValid(); });
    connect(layouts, &KivoRoomLayoutManager::layoutModeChanged, this, [this]() { updatePullStreamAction(); });
    if (settings)
        connect(settings, &KivoSettingsModel::currentCameraFillModeChanged, this,
                &KivoSharingEmbedVideoPage::applyPlacementMode);
}

// The menu is created without a parent, so the page has to dispose of one that is still open.
KivoSharingEmbedVideoPage::~KivoSharingEmbedVideoPage()
{
    if (m_moreMenu)
        m_moreMenu->deleteLater();
}

KivoRoomVideoSeatCell *KivoSharingEmbedVideoPage::seatCell() const
{
    return m_cell;
}

KivoMenu *KivoSharingEmbedVideoPage::moreMenu() const
{
    return m_moreMenu;
}

// Surface and player get the same number, 2 for fill and 1 otherwise, to keep the indicators in
// step with the picture. Either may be null and is then skipped.
void KivoSharingEmbedVideoPage::applyPlacementMode(bool fill)
{
    const int mode = fill ? 2 : 1;
    if (KivoVideoSourcePlayerSurface *surface = m_cell->surface())
        surface->setIndicatorPlacement(mode);
    if (KivoVideoSourcePlayer *player = m_cell->player())
        player->setDisplayMode(mode);
}

// While syncing, the remote state's speaker wins over the local id. Without a room the result is
// empty.
QString KivoSharingEmbedVideoPage::effectiveSpeakerId() const
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!room)
        return QString();
    const KivoRemoteLayoutModeState state = room->remoteLayoutModeState();
    return state.syncing ? state.speakerId : room->localSpeakerId();
}

// The page shows only in the embedded layout with at least one video source; a missing factory
// counts as no source.
void KivoSharingEmbedVideoPage::updateVisibility()
{
    KivoVideoSourceFactory *factory = sourceFactory();
    const bool visible = layoutMode() == RoomService::LayoutModeEmbeddedVideo && factory &&
                         !factory->videoSources().isEmpty();
    setVisible(visible);
    if (visible)
        show();
    raise();
}

// Makes sure the speaker still has a video source and picks a replacement if not. It does nothing
// outside the embedded layout or without a room.
void KivoSharingEmbedVideoPage::checkSetHimAsSpeakerIsValid()
{
    if (layoutMode() != RoomService::LayoutModeEmbeddedVideo)
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    KivoVideoSourceFactory *factory = sourceFactory();
    if (!room)
        return;
    const videoSourceVector sources = factory ? factory->videoSources() : videoSourceVector();
    const KivoRemoteLayoutModeState state = room->remoteLayoutModeState();
    // The local speaker id also rules while syncing if this user made the layout change, since the
    // choice is then their own; other users follow state.speakerId.
    const bool useLocal = !state.syncing || state.modifyUserId == selfId();
    if (useLocal) {
        if (sources.isEmpty()) {
            KIVO_LOG(kModule, "[%s][%s] Can not find speaker cause the member list is empty!");
            room->setLocalSpeakerId(QString());
            hide();
            showTipOnAllWindows(kText_sync_layout_embed_speaker_camera_off);
            return;
        }
        // The factory cannot be null here, because a non-empty source list came from it. A speaker
        // who is still valid is attached again only if the cell holds another source, so repeated
        // refreshes cost little.
        if (const VideoSourceModel local = factory->queryVideoSource(room->localSpeakerId())) {
            if (m_cell->source() != local)
                onSpeakerIdChanged(room->localSpeakerId());
            return;
        }
        // The cell is not touched here: localSpeakerIdChanged is connected to
        // onSpeakerIdChanged(), which does the attaching.
        room->setLocalSpeakerId(sources.first()->id());
        KIVO_LOG(kModule, "[%s][%s] Old speaker is invalid, find new one: %s", utf8(sources.first()->id()).constData());
        return;
    }
    if (factory && factory->queryVideoSource(state.speakerId)) {
        onSpeakerIdChanged(state.speakerId);
        return;
    }
    if (!sources.isEmpty()) {
        const QString first = sources.first()->id();
        // The first source replaces a remote speaker without video. If it is this user, it is
        // written to the room as the local speaker; if it is someone else, only this page's
        // display changes and the room keeps its speaker id.
        if (first == selfId()) {
            room->setLocalSpeakerId(first);
            KIVO_LOG(kModule,
                     "[%s][%s] Syncing speaker(%s) is invalid, we find other(%s) to display! And sync speaker to "
                     "remote cause speaker is my self.",
                     utf8(state.speakerId).constData(), utf8(first).constData());
        } else {
            onSpeakerIdChanged(first);
            KIVO_LOG(kModule, "[%s][%s] Syncing speaker(%s) is invalid, we find other(%s) to display!",
                     utf8(state.speakerId).constData(), utf8(first).constData());
        }
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] Can not find speaker cause the member list is empty!");
    // Unlike the local case above, the room's speaker id stays as it is and no tip appears,
    // because the speaker was chosen by someone else.
    m_cell->detachSource();
    hide();
}

// Attaches the speaker's source to the cell, wires the buttons and surface to that source's
// actions, then updates visibility and streams. An empty or unknown id that yields no source
// empties the cell and hides the page.
void KivoSharingEmbedVideoPage::onSpeakerIdChanged(const QString &speakerId)
{
    if (layoutMode() != RoomService::LayoutModeEmbeddedVideo)
        return;
    KivoVideoSourceFactory *factory = sourceFactory();
    const VideoSourceModel source = factory ? factory->queryVideoSource(speakerId) : VideoSourceModel();
    if (!source) {
        KIVO_LOG(kModule, "[%s][%s] Can not find the video source for speaker(id): %s", utf8(speakerId).constData());
        m_cell->detachSource();
        hide();
        return;
    }
    m_cell->attachSource(source);
    const bool canControl = canControlRole(selfRole());
    const bool isSelf = source->id() == selfId();
    if (KivoVideoSourcePlayerSurface *surface = m_cell->surface()) {
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        const UserModel member = room ? room->queryMember(source->id()) : UserModel();
        // The toolbar buttons drive the shown speaker's own actions, so they are attached only for
        // a controlling role or for the speaker themself.
        if (canControl || isSelf) {
            m_micButton->attachAction(source->action(QStringLiteral("mute")), this);
            m_cameraButton->attachAction(source->action(QStringLiteral("camera")), this);
            m_micButton->show();
            m_cameraButton->show();
        }
        surface->setMuteAction(source->action(QStringLiteral("mute")).data());
        // The page's toolbar already offers microphone and "more" buttons, so the surface's own
        // are turned off.
        surface->setMicButtonVisible(false);
        surface->setMoreButtonVisible(false);
        surface->setPermissionsAction(source->action(QStringLiteral("permissions")).data());
        // A source whose member is not found in the room counts as neither host nor administrator.
        surface->setUserInfo(source->id(), source->name(), isSelf, member && member->role() == KivoUserRoleHost,
                             member && member->role() == KivoUserRoleAdministrator);
        surface->setCloseAction(nullptr);
        // If the property is not set, the conversion gives a null rectangle and the height is 0.
        surface->setProperty("bounding_rect_height", property("bounding_rect").toRect().height());
        // Only for the user's own video are the buttons also handed to the member list controller
        // as mask buttons; clicks on a mask arrive in onMicBtnMaskClick() and
        // onCameraBtnMaskClick().
        if (isSelf) {
            KivoRoomControllerManager *manager = kivoRoomControllerManager();
            if (auto *members = manager ? manager->controller<KivoMemberListController>(true) : nullptr)
                members->attachCameraMaskButton(m_cameraButton);
            if (auto *members = manager ? manager->controller<KivoMemberListController>(true) : nullptr)
                members->attachMicrophoneMaskButton(m_micButton);
        }
    }
    updateVisibility();
    updatePullStreamAction();
}

// Shares out the remote streams in a fixed order: first switch video off and stop muted streams
// while over budget, then switch the speaker's video back on, then make sure unmuted members are
// heard. Freeing comes first so that slots are available before new playback is asked for.
void KivoSharingEmbedVideoPage::updatePullStreamAction()
{
    const int mode = layoutMode();
    // In the remaining layout modes this page leaves the streams alone. The listed modes other
    // than the embedded one still pass through the switching-off and audio steps.
    if (mode != RoomService::LayoutModeNone && mode != RoomService::LayoutModeEmbeddedVideo &&
        mode != RoomService::LayoutModeDataOnly && mode != RoomService::LayoutModeOwnScreenSharing) {
        KIVO_LOG(kModule, "[%s][%s] Ignore update pull stream action cause layout mode not handle: %d", mode);
        return;
    }
    KivoStreamManager *streams = streamManager();
    KivoVideoSourceFactory *factory = sourceFactory();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const QString self = selfId();
    const videoSourceVector sources = factory ? factory->videoSources() : videoSourceVector();
    // Positive means over budget, negative means slots left. With a budget of 4, 6 playing streams
    // give 2, so at most two muted ones are stopped below; 3 playing give -1.
    int excess = (streams ? streams->playingStreamCount() : 0) - m_pullBudget;

    auto memberOf = [&room](const QString &id) { return room ? room->queryMember(id) : UserModel(); };
    auto streamOf = [streams](const QString &id) {
        return streams ? streams->queryUserStream(id, true) : QSharedPointer<KivoStreamModelQt>();
    };

    for (const VideoSourceModel &source : sources) {
        const UserModel member = memberOf(source->id());
        const QSharedPointer<KivoStreamModelQt> stream = streamOf(source->id());
        // Streams whose video is already inactive are passed over, so they are neither stopped nor
        // counted off here. The user's own stream is never touched.
        if (!stream || !member || stream->userId() == self || !stream->isVideoActive())
            continue;
        // This includes the speaker's video, which the next step switches on again if the layout
        // and economy mode allow it.
        stream->setVideoActive(false);
        // Only muted members' streams may be stopped; an unmuted one loses its video but plays on
        // for its sound.
        if (member->isMuted() && excess > 0) {
            stream->enablePlay(false);
            --excess;
            KIVO_LOG(kModule, "[%s][%s] Stream has been stopped cause user is muted and hidden: %s",
                     utf8(member->name()).constData());
        } else {
            KIVO_LOG(kModule, "[%s][%s] Deactive video cause item hidden %s", utf8(member->name()).constData());
        }
    }

    if (m_economyMode || mode != RoomService::LayoutModeEmbeddedVideo) {
        KIVO_LOG(kModule,
                 "[%s][%s] Can not active speaker video cause in eco mode or layout not handle: eco_mode[%s], "
                 "layout_mode[%d]",
                 yesNo(m_economyMode), mode);
    } else {
        const QString speaker = effectiveSpeakerId();
        const UserModel member = memberOf(speaker);
        const QSharedPointer<KivoStreamModelQt> stream = streamOf(speaker);
        if (member && stream && stream->userId() != self) {
            if (member->isVideoEnabled() && !stream->isVideoActive()) {
                stream->setVideoActive(true);
                KIVO_LOG(kModule, "[%s][%s] Active speaker video cause item show %s", utf8(member->name()).constData());
            } else {
                KIVO_LOG(kModule,
                         "[%s][%s] Ignoew active speaker video cause user disable video or video allready actived: "
                         "video_enable[%s],video_active[%s]",
                         yesNo(member->isVideoEnabled()), yesNo(stream->isVideoActive()));
            }
            // Audio does not depend on the video test above, so a speaker with the camera off is
            // still heard.
            if (!member->isMuted() && !member->isSpeakerMuted() && !stream->isAudioActive()) {
                stream->setAudioActive(true);
                KIVO_LOG(kModule, "[%s][%s] Active speaker audio cause item show %s", utf8(member->name()).constData());
            }
        } else {
            KIVO_LOG(kModule,
                     "[%s][%s] Can not active speaker video cause user or stream are invalid: "
                     "user[%s],stream[%s],speaker[%s]",
                     yesNo(!member), yesNo(!stream), utf8(speaker).constData());
        }
    }

    // Economy mode stops drawing remote video, but the user's own picture is still rendered.
    if (KivoVideoSourcePlayer *player = m_cell->player()) {
        const VideoSourceModel shown = player->source();
        const bool own = shown && shown->id() == self;
        player->setRenderEnabled(own || !m_economyMode);
    }

    // Runs in economy mode and in each handled layout: members who are not muted stay audible even
    // though their video is hidden.
    for (const VideoSourceModel &source : sources) {
        const UserModel member = memberOf(source->id());
        const QSharedPointer<KivoStreamModelQt> stream = streamOf(source->id());
        if (!stream || !member || stream->userId() == self || member->isMuted() || member->isSpeakerMuted())
            continue;
        const bool playing = stream->playState() == kPlayingState;
        if (stream->isAudioActive() && playing)
            continue;
        // Activating a stream that is not yet playing takes up a slot. Starting from -1, two such
        // members bring the excess to 1, which is reported below.
        if (!playing)
            ++excess;
        stream->setAudioActive(true);
        KIVO_LOG(kModule, "[%s][%s] Active audio cause item is not muted %s", utf8(member->name()).constData());
    }

    // The shortage is only logged; no further stream is stopped, because the remaining candidates
    // are not muted or had no active video.
    if (excess > 0)
        KIVO_LOG(kModule,
                 "[%s][%s] WARNING! all hidden stream with audio deactive and video active has been stopped, but "
                 "still not enough for pull new stream. Need another %d",
                 excess);
}

// Builds a fresh menu on each click: a speaker submenu and, where it applies, an entry for the
// speaker's permissions. A menu that is still open is closed first.
void KivoSharingEmbedVideoPage::onMoreButtonClicked()
{
    if (m_moreMenu) {
        m_moreMenu->close();
        m_moreMenu = nullptr;
    }
    auto *menu = new KivoMenu;
    menu->setDeleteOnClose(true);
    menu->setMenuWidth(kMenuWidth);
    m_moreMenu = menu;
    // The old menu may be destroyed after a new one is stored, so the pointer is cleared only if
    // it still refers to the destroyed object.
    connect(menu, &QObject::destroyed, this, [this](QObject *object) {
        if (m_moreMenu == object)
            m_moreMenu = nullptr;
    });

    auto *submenu = new KivoMenu(kText_surface_menu_select_as_speaker_p, menu);
    menu->addMenu(submenu);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const int role = selfRole();
    const bool syncing = room && room->remoteLayoutModeState().syncing;
    // During syncing only controlling roles may change the speaker; for others the submenu stays
    // visible but disabled, and its list is not built.
    submenu->setEnabled(!syncing || canControlRole(role));
    const QString speaker = effectiveSpeakerId();
    if (submenu->isEnabled())
        addSpeakerList(submenu, speaker);

    const UserModel speakerMember = room ? room->queryMember(speaker) : UserModel();
    KivoVideoSourcePlayerSurface *surface = m_cell->surface();
    // The entry appears only when the speaker is an attendee and this user is not. It forwards to
    // the permissions action that onSpeakerIdChanged() gave the surface.
    if (speakerMember && speakerMember->role() == KivoUserRoleAttendee && role != KivoUserRoleAttendee && surface) {
        QAction *permissions = surface->permissionsAction();
        if (!permissions) {
            // Nothing to grant: the menu is not shown.
            menu->deleteLater();
            m_moreMenu = nullptr;
            return;
        }
        QAction *entry = menu->addAction(permissions->isChecked() ? kText_surface_menu_forbid_permission_p
                                                                  : kText_surface_menu_give_permission_p);
        // The action can disappear while the menu is open, for example with its source, so the
        // handler checks a guarded pointer before triggering.
        QPointer<QAction> target = permissions;
        connect(entry, &QAction::triggered, this, [target]() {
            if (target)
                target->trigger();
        });
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        m_moreMenu = nullptr;
        return;
    }
    menu->popupAt(QCursor::pos());
}

// Puts a list view into the submenu through a widget action, with one row for each video source
// whose member is in the room.
void KivoSharingEmbedVideoPage::addSpeakerList(KivoMenu *submenu, const QString &speakerId)
{
    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("container_listview"));
    container->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *list = new QListView(container);
    list->setObjectName(QStringLiteral("listveiw_namelist"));
    list->setFixedWidth(kListWidth);
    list->setFocusPolicy(Qt::NoFocus);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, list, QStringLiteral("floatscrollbar_room"));
    scrollBar->setThickness(6);
    scrollBar->setPosOffset(QPoint(0, 0));
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("video_surface_listview"), sheet)) {
        container->setStyleSheet(sheet);
        // Polishing again makes the style apply the sheet just set to a container that may already
        // have been polished.
        container->style()->unpolish(container);
        container->style()->polish(container);
        container->update();
    }

    auto *model = new KivoSurfaceMenuModel(submenu);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    KivoVideoSourceFactory *factory = sourceFactory();
    QVector<KivoSurfaceMenuModel::MenuItem> items;
    for (const VideoSourceModel &source : factory ? factory->videoSources() : videoSourceVector()) {
        if (const UserModel member = room ? room->queryMember(source->id()) : UserModel())
            items.append({source->id(), member->name()});
    }
    model->setMenuItems(items);
    list->setModel(model);
    // Three names give 3 * 28 = 84 px; from seven on the height stays at 196 and the list scrolls.
    list->setFixedHeight(items.size() < kListMaxRows ? kListRowHeight * items.size() : kListMaxHeight);
    row->addWidget(list);
    connect(list, &QListView::clicked, this, &KivoSharingEmbedVideoPage::selectSpeaker);
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).first == speakerId) {
            // Marks the current speaker's row while the list's own signals are held back, so
            // preselecting is not reported as user input.
            const QSignalBlocker blocker(list);
            list->setCurrentIndex(model->index(i, 0));
        }
    }
    auto *holder = new QWidgetAction(submenu);
    // The action takes ownership of the container and is itself a child of the submenu, as is the
    // model, so all of them go when the menu is deleted.
    holder->setDefaultWidget(container);
    submenu->addAction(holder);
}

// Stores the picked id as the room's local speaker; the display follows through
// localSpeakerIdChanged. Picking the speaker already in effect only closes the menu.
void KivoSharingEmbedVideoPage::selectSpeaker(const QModelIndex &index)
{
    if (!index.model())
        return;
    const QString id = index.data(KivoSurfaceMenuModel::kIdRole).toString();
    if (m_moreMenu)
        m_moreMenu->hide();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (room && id != effectiveSpeakerId())
        room->setLocalSpeakerId(id);
}

// Host and administrator get no reaction, an assistant triggers their own mute action as if it had
// been clicked, and other roles, including an unknown one, see a tip that the host does not allow
// it.
void KivoSharingEmbedVideoPage::onMicBtnMaskClick()
{
    const int role = selfRole();
    if (role == KivoUserRoleAdministrator || role == KivoUserRoleHost)
        return;
    if (role == KivoUserRoleAssistant) {
        if (const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser())
            if (const QSharedPointer<QAction> action = self->action(kKivoUserMuteAction))
                action->activate(QAction::Trigger);
        return;
    }
    showTipOnAllWindows(kText_all_attendee_not_allow_mic_on_by_host);
}

// Follows the same role rules as onMicBtnMaskClick(), with the user's video action and the camera
// tip.
void KivoSharingEmbedVideoPage::onCameraBtnMaskClick()
{
    const int role = selfRole();
    if (role == KivoUserRoleAdministrator || role == KivoUserRoleHost)
        return;
    if (role == KivoUserRoleAssistant) {
        if (const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser())
            if (const QSharedPointer<QAction> action = self->action(kKivoUserVideoAction))
                action->activate(QAction::Trigger);
        return;
    }
    showTipOnAllWindows(kText_all_attendee_not_allow_camera_on_by_host);
}

// Swaps the "more" button's sheet on hover and reports finished drags. It returns false
// throughout, so the events still reach their normal handlers.
bool KivoSharingEmbedVideoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_moreButton && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_moreButton->setStyleSheet(
            QString::fromLatin1(event->type() == QEvent::Enter ? kMoreHoverSheet : kMoreLeaveSheet));
        m_moreButton->style()->unpolish(m_moreButton);
        m_moreButton->style()->polish(m_moreButton);
        m_moreButton->update();
    } else if (watched == this && event->type() == QEvent::MouseButtonRelease) {
        // The previous position is that of the last release, not of the press. If the window stood
        // at (100, 50) and is released at (140, 50), the signal carries both points and false; a
        // release without movement gives true.
        const QPoint previous(m_lastX, m_lastY);
        const QPoint current = pos();
        m_lastX = current.x();
        m_lastY = current.y();
        emit dragMoved(current, previous, current == previous);
    }
    return false;
}

void KivoSharingEmbedVideoPage::resizeEvent(QResizeEvent *event)
{
    KivoWindow::resizeEvent(event);
    // Keeps the toolbar 15 px from the right edge: at a width of 314 its x is 314 - 104 - 15 =
    // 195. Raising it keeps it above the cell that fills the window.
    m_toolBar->move(width() - m_toolBar->width() - 15, 13);
    m_toolBar->raise();
}
