/*
 * Shows the room's video sources in one view of a stack, chosen from the requested layout,
 * see-him-only, reduced traffic and the number of sources. Source changes arrive through
 * onVideoSourcesChanged, which drops a speaker or see-him-only source that has left and then
 * settles the view again. The requested layout stays in m_layoutMode while reduced traffic or
 * see-him-only overrides it, and setLayoutMode applies it again when they are switched off. New
 * speakers go through setHimAsSpeaker, which records the source even when the current view cannot
 * show it.
 */
#include "video/kivopurevideopage.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivoroomstreameconomizewidget.h"
#include "video/kivoroomvideoemptypage.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const char *const kModule = "UNDEF";
const int kStripHeight = 89;

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// Gives an empty list when there is no room service or factory, so callers handle a missing
// service like a room without sources.
videoSourceVector factorySources()
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    return factory ? factory->videoSources() : videoSourceVector();
}

QSharedPointer<KivoVideoSourceModel> factorySource(const QString &id)
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    return factory && !id.isEmpty() ? factory->queryVideoSource(id) : QSharedPointer<KivoVideoSourceModel>();
}

// Looked up afresh on each call and null without a controller manager, which is why each use in
// the page tests the pointer first.
KivoRoomVideoSeatController *seatController()
{
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    return manager ? manager->controller<KivoRoomVideoSeatController>(true) : nullptr;
}

QWidget *plainContainer(QWidget *parent, QVBoxLayout **layoutOut)
{
    auto *container = new QWidget(parent);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (layoutOut)
        *layoutOut = layout;
    return container;
}
} // namespace

KivoPureVideoPage::KivoPureVideoPage(QWidget *parent)
    : KivoWidget(parent)
{
    setObjectName(QStringLiteral("video_seats_view"));

    m_emptyPage = new KivoRoomVideoEmptyPage(true, this);
    m_emptyPage->setObjectName(QStringLiteral("pure_video_empty_page"));

    m_economizeWidget = new KivoRoomStreamEconomizeWidget(this);
    connect(m_economizeWidget, &KivoRoomStreamEconomizeWidget::showEcoMode, this, &KivoPureVideoPage::onEcoModeChanged);
    connect(m_economizeWidget, &KivoRoomStreamEconomizeWidget::micMaskClicked, this,
            [this]() { emit textHUDShowRequest(kText_all_attendee_not_allow_mic_on_by_host, false); });
    connect(m_economizeWidget, &KivoRoomStreamEconomizeWidget::cameraMaskClicked, this,
            [this]() { emit textHUDShowRequest(kText_all_attendee_not_allow_camera_on_by_host, false); });

    m_seeHimOnlyCell = new KivoRoomVideoSeatCell(1, this);
    m_speakerCell = new KivoRoomVideoSeatCell(1, this);
    // The room is read once here: a page built while there is no current room gets none of these
    // three connections.
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
        connect(room.data(), &KivoRoomModelQt::seeHimOnlyUserIdChanged, this,
                &KivoPureVideoPage::onSeeHimOnlyUserIdChanged);
        connect(room.data(), &KivoRoomModelQt::localSpeakerIdChanged, this, [this](const QString &id) {
            KIVO_LOG(kModule, "[%s][%s] Local speaker changed and set him as speaker: %s", utf8(id).constData());
            setSpeakerById(id);
        });
        connect(room.data(), &KivoRoomModelQt::synchronizeLayoutChanged, this,
                [this](bool synchronizing, int mode, const QString &speakerId, const QString &modifyUserId) {
                    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
                    // Follows only a synchronised speaker layout set by someone else; a change
                    // made by the current user is skipped, as is one with another mode.
                    if (!synchronizing || mode != RoomService::LayoutModeSpeaker || (self && self->id() == modifyUserId))
                        return;
                    KIVO_LOG(kModule, "[%s][%s] Remote layout with speaker changed and set him as speaker: %s modifyuser: %s",
                             utf8(speakerId).constData(), utf8(modifyUserId).constData());
                    setSpeakerById(speakerId);
                });
    }
    if (KivoRoomVideoSeatController *seats = seatController()) {
        seats->mainView(true);
        connect(seats, &KivoRoomVideoSeatController::selfNetworkQualityBad, this,
                &KivoPureVideoPage::selfNetworkQualityResetRequest);
        connect(seats, &KivoRoomVideoSeatController::textHUDShowRequest, this, &KivoPureVideoPage::textHUDShowRequest);
        connect(seats, &KivoRoomVideoSeatController::remoteNetworkQualityBad, this,
                &KivoPureVideoPage::onRemoteNetworkQualityBad);
    }

    m_stripWidget = new QWidget(this);
    m_stripWidget->setFixedHeight(kStripHeight);
    m_stripLayout = new QVBoxLayout(m_stripWidget);
    m_stripLayout->setContentsMargins(0, 0, 0, 2);
    m_stripLayout->setSpacing(0);

    QVBoxLayout *speechLayout = nullptr;
    QWidget *speech = plainContainer(this, &speechLayout);
    speechLayout->addWidget(m_stripWidget);
    speechLayout->addWidget(m_speakerCell);
    QWidget *gallery = plainContainer(this, &m_galleryLayout);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    // The order of these calls must match the View enum, since its values are used as stack
    // indexes: the empty page added first is index 0, the speech container added last is index 4.
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_economizeWidget);
    m_stack->addWidget(m_seeHimOnlyCell);
    m_stack->addWidget(gallery);
    m_stack->addWidget(speech);
    // The views without seats show the page's own background, as when the page was painted as a
    // window of its own; between seats the room view beneath shows. Its widgets take the window's
    // background role, whatever view the page lies in (a view's viewport has another).
    setBackgroundRole(QPalette::Window);
    connect(m_stack, &QStackedLayout::currentChanged, this,
            [this](int view) { setAutoFillBackground(view == EmptyView || view == EconomizeView); });
    // The stack is already on its first widget before the handler is connected, so the starting
    // background has to be set by hand.
    setAutoFillBackground(m_stack->currentIndex() == EmptyView || m_stack->currentIndex() == EconomizeView);

    KivoSettingsModel *settings = kivoSettingsModel();
    updateDisplayMode(settings && settings->isCameraFillModeEnabled());
    if (settings)
        connect(settings, &KivoSettingsModel::currentCameraFillModeChanged, this, &KivoPureVideoPage::updateDisplayMode);
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this, &KivoPureVideoPage::onVideoSourcesChanged);
}

KivoPureVideoPage::~KivoPureVideoPage() = default;

RoomService::LayoutMode KivoPureVideoPage::layoutMode() const
{
    return m_layoutMode;
}

int KivoPureVideoPage::currentView() const
{
    return m_stack->currentIndex();
}

QSharedPointer<KivoVideoSourceModel> KivoPureVideoPage::speakerSource() const
{
    return m_speakerSource;
}

QSharedPointer<KivoVideoSourceModel> KivoPureVideoPage::seeHimOnlySource() const
{
    return m_seeHimOnlySource;
}

bool KivoPureVideoPage::isSeeHimOnly() const
{
    return m_seeHimOnlyActive;
}

KivoRoomVideoSeatCell *KivoPureVideoPage::speakerCell() const
{
    return m_speakerCell;
}

KivoRoomVideoSeatCell *KivoPureVideoPage::seeHimOnlyCell() const
{
    return m_seeHimOnlyCell;
}

QWidget *KivoPureVideoPage::stripWidget() const
{
    return m_stripWidget;
}

void KivoPureVideoPage::resizeEvent(QResizeEvent *event)
{
    KivoWidget::resizeEvent(event);
    // The strip takes 11.25% of the page height, cut to whole pixels: a page 1000 high gives a
    // strip of 112.
    if (event->size() != event->oldSize())
        m_stripWidget->setFixedHeight(int(float(height()) * 0.1125f));
}

// The mode is stored before it is applied, so it is kept when reduced traffic or see-him-only
// stops its view from showing. The closing checks may override the chosen view: no sources leads
// to the empty page, and a single source leads to see-him-only unless reduced traffic is on.
void KivoPureVideoPage::setLayoutMode(const RoomService::LayoutMode &mode)
{
    m_layoutMode = mode;
    if (KivoRoomVideoSeatController *seats = seatController())
        seats->setSpeakerSourceId(QString());
    if (mode == RoomService::LayoutModeGallery) {
        switchToGallerMode();
    } else if (mode == RoomService::LayoutModeSpeaker) {
        switchToSpeechMode();
    } else {
        m_seeHimOnlyCell->detachSource();
        m_speakerCell->detachSource();
    }
    if (factorySources().isEmpty())
        m_stack->setCurrentIndex(EmptyView);
    seeHimOnlyByCountChanged();
}

// Reduced traffic comes before see-him-only, and both come before the gallery. In the see-him-only
// case the source is shown again instead, which does not lead back here because seeHimOnly calls
// setLayoutMode only when it is switched off.
void KivoPureVideoPage::switchToGallerMode()
{
    if (m_ecoMode) {
        KIVO_LOG(kModule, "[%s][%s] Can not show galler mode page cause in eco mode!");
        return;
    }
    if (m_seeHimOnlyActive) {
        KIVO_LOG(kModule, "[%s][%s] Can not show galler mode page cause in see him only mode!");
        seeHimOnly(true, m_seeHimOnlySource);
        return;
    }
    // Adding a widget to a layout also takes it out of the one it was in, so a seat view last used
    // in the strip moves over here.
    if (QWidget *seats = seatViewForLayoutMode(RoomService::LayoutModeGallery))
        m_galleryLayout->addWidget(seats);
    m_stack->setCurrentIndex(GalleryView);
}

// Applies the same two guards as the gallery, then shows the strip and looks for a source for the
// large cell. A recorded speaker wins, which covers one chosen while the gallery was showing.
void KivoPureVideoPage::switchToSpeechMode()
{
    if (m_ecoMode) {
        KIVO_LOG(kModule, "[%s][%s] Can not show speech mode page cause in eco mode!");
        return;
    }
    if (m_seeHimOnlyActive) {
        KIVO_LOG(kModule, "[%s][%s] Can not show speech mode page cause in see him only mode!");
        seeHimOnly(true, m_seeHimOnlySource);
        return;
    }
    if (QWidget *seats = seatViewForLayoutMode(RoomService::LayoutModeSpeaker))
        m_stripLayout->addWidget(seats);
    m_stack->setCurrentIndex(SpeechView);
    if (m_speakerSource) {
        applySpeakerSource(m_speakerSource);
        return;
    }
    const QSharedPointer<KivoVideoSourceModel> candidate = findSpeakerCandidate();
    if (candidate) {
        KIVO_LOG(kModule, "[%s][%s] Switch to speech mode and we find a speaker to show: %s",
                 utf8(candidate->id()).constData());
        // The room is told first; setSpeakerById is then called directly, so the cell is filled
        // whether or not the room reports a changed id.
        makeLocalSpeaker(candidate);
        setSpeakerById(candidate->id());
    } else {
        KIVO_LOG(kModule, "[%s][%s] Switch to speech mode but we can't find a speaker to show!");
    }
}

QWidget *KivoPureVideoPage::seatViewForLayoutMode(RoomService::LayoutMode mode) const
{
    if (mode != RoomService::LayoutModeGallery && mode != RoomService::LayoutModeSpeaker)
        return nullptr;
    KivoRoomVideoSeatController *seats = seatController();
    return seats ? seats->viewForLayoutMode(mode) : nullptr;
}

void KivoPureVideoPage::makeLocalSpeaker(const QSharedPointer<KivoVideoSourceModel> &source)
{
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
        room->setLocalSpeakerId(source->id());
}

void KivoPureVideoPage::setSpeakerById(const QString &id)
{
    setHimAsSpeaker(factorySource(id));
}

// Records the source before checking whether it can be shown, so a speaker set in the gallery or
// under reduced traffic is picked up later by switchToSpeechMode. A null source, as an empty id
// gives, starts a search for a replacement and shows a tip in the room's windows.
void KivoPureVideoPage::setHimAsSpeaker(QSharedPointer<KivoVideoSourceModel> source)
{
    m_speakerSet = !source.isNull();
    m_speakerSource = source;
    if (m_ecoMode || m_layoutMode == RoomService::LayoutModeGallery) {
        KIVO_LOG(kModule, "[%s][%s] Can not set sepaker to cell cause in eco mode or gallery layout: %s %d",
                 flagText(m_ecoMode), int(m_layoutMode));
        return;
    }
    if (source) {
        applySpeakerSource(source);
        updateSpeakerPull();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] Set him as speaker failed cause target user is invalid, we try to find anthor...");
    // m_speakerSource was just set to null, so the search goes past the recorded speaker to the
    // synchronised one and then to the first source.
    const QSharedPointer<KivoVideoSourceModel> candidate = findSpeakerCandidate();
    if (candidate) {
        KIVO_LOG(kModule, "[%s][%s] Find anthor speaker to show: %s", utf8(candidate->id()).constData());
        // Nothing is attached here: the id goes to the room, and the cell is filled when
        // localSpeakerIdChanged comes back to setSpeakerById.
        makeLocalSpeaker(candidate);
    } else {
        KIVO_LOG(kModule, "[%s][%s] Try to set speaker failed! dettach the old source!");
        m_speakerCell->detachSource();
    }
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr)
        windows->showTipAllWindow(kText_sync_layout_embed_speaker_camera_off);
    updateSpeakerPull();
}

// A null source clears the controller's speaker but leaves the large cell as it is; detaching is
// up to the caller.
void KivoPureVideoPage::applySpeakerSource(QSharedPointer<KivoVideoSourceModel> source)
{
    KivoRoomVideoSeatController *seats = seatController();
    if (!source) {
        if (seats)
            seats->setSpeakerSourceId(QString());
        return;
    }
    if (seats)
        seats->setSpeakerSourceId(source->id());
    m_speakerCell->attachSource(source);
    configureOverlay(m_speakerCell, source);
}

bool KivoPureVideoPage::configureOverlay(KivoRoomVideoSeatCell *cell, const QSharedPointer<KivoVideoSourceModel> &source)
{
    KivoVideoSourcePlayerSurface *surface = cell->surface();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room && source ? room->queryMember(source->id()) : UserModel();
    if (!member)
        return false;
    // A cell with no surface still counts as configured, because the member was found and false is
    // kept for a missing member.
    if (!surface)
        return true;
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    const int selfRole = self ? self->role() : KivoUserRoleUnknown;
    const bool privileged = selfRole == KivoUserRoleAdministrator || selfRole == KivoUserRoleHost ||
                            selfRole == KivoUserRoleAssistant;
    const bool isSelf = self && source->id() == self->id();
    surface->setPermissionsAction(source->action(QStringLiteral("permissions")).data());
    surface->setMuteAction(source->action(QStringLiteral("mute")).data());
    // Allowed on the current user's own source, and on other sources when the current user is an
    // administrator, host or assistant.
    surface->setMicButtonVisibleIfAllowed(isSelf || privileged);
    surface->setCameraAction(source->action(QStringLiteral("camera")).data());
    surface->setUserInfo(source->id(), source->name(), isSelf, member->role() == KivoUserRoleHost,
                         member->role() == KivoUserRoleAdministrator);
    surface->setCloseAction(nullptr);
    return true;
}

// Tries the recorded speaker, then the speaker of a synchronised remote layout, then the first
// source; null when there is none. With no recorded speaker, a synchronised speaker u7 who has no
// source, and sources u2 and u5, the result is u2.
QSharedPointer<KivoVideoSourceModel> KivoPureVideoPage::findSpeakerCandidate() const
{
    if (m_speakerSource)
        return m_speakerSource;
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
        const KivoRemoteLayoutModeState state = room->remoteLayoutModeState();
        if (state.syncing && state.mode == RoomService::LayoutModeSpeaker) {
            if (const QSharedPointer<KivoVideoSourceModel> speaker = factorySource(state.speakerId))
                return speaker;
        }
    }
    const videoSourceVector sources = factorySources();
    return sources.isEmpty() ? QSharedPointer<KivoVideoSourceModel>() : sources.first();
}

// Works only in the speech layout. With sources A and B and speaker C, the record is cleared
// first, since findSpeakerCandidate would otherwise hand C back, and the id of the replacement
// goes to the room. A speaker still in the list ends the check early.
void KivoPureVideoPage::checkSetHimAsSpeakerIsValid(const videoSourceVector &sources)
{
    if (m_layoutMode != RoomService::LayoutModeSpeaker || m_stack->currentIndex() == EconomizeView)
        return;
    KIVO_LOG(kModule, "[%s][%s] Checking speaker is valid or not...");
    if (m_speakerSource && !sources.contains(m_speakerSource)) {
        m_speakerSet = false;
        m_speakerSource.reset();
    } else if (!m_speakerSource) {
        m_speakerSet = false;
    }
    if (m_speakerSet)
        return;
    const QSharedPointer<KivoVideoSourceModel> candidate = findSpeakerCandidate();
    if (candidate) {
        KIVO_LOG(kModule, "[%s][%s] Current speaker is invalid, we find anthor and set to local record: %s",
                 utf8(candidate->id()).constData());
        makeLocalSpeaker(candidate);
    } else {
        KIVO_LOG(kModule, "[%s][%s] Current speaker is invalid but we can't find anthor speaker to replace.");
        m_speakerCell->detachSource();
    }
}

void KivoPureVideoPage::onSeeHimOnlyUserIdChanged(const QString &id)
{
    if (m_ecoMode)
        return;
    if (id.isEmpty()) {
        seeHimOnly(false, QSharedPointer<KivoVideoSourceModel>());
        return;
    }
    const QSharedPointer<KivoVideoSourceModel> source = factorySource(id);
    seeHimOnly(!source.isNull(), source);
}

// Switching on attaches the source and shows it; switching off releases the cell and applies the
// stored layout again. Under reduced traffic the request is not recorded and the view stays as it
// is.
void KivoPureVideoPage::seeHimOnly(bool on, QSharedPointer<KivoVideoSourceModel> source)
{
    if (m_ecoMode) {
        updateSeeHimOnlyPull();
        return;
    }
    // Active only with a source to show: an active state without one would ask the layout for
    // see-him-only again and again.
    m_seeHimOnlyActive = on && source;
    m_seeHimOnlySource = source;
    if (on && source) {
        m_seeHimOnlyCell->attachSource(source);
        // Without a surface there is no overlay to set up, and the view is shown all the same.
        if (m_seeHimOnlyCell->surface() && !configureOverlay(m_seeHimOnlyCell, source)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] user pointer is null...");
            return;
        }
        m_stack->setCurrentIndex(SeeHimOnlyView);
    } else {
        m_seeHimOnlyCell->detachSource();
        // The active flag was cleared above, so the guard in the layout switch no longer turns
        // back to see-him-only. A room with exactly one source still ends there, through the count
        // check that closes setLayoutMode.
        setLayoutMode(m_layoutMode);
    }
    updateSeeHimOnlyPull();
}

// m_autoSeeHimOnly marks see-him-only that was entered because there was a single source. When a
// second source arrives only that kind is ended; one that was already active before the count fell
// to one stays.
void KivoPureVideoPage::seeHimOnlyByCountChanged()
{
    const videoSourceVector sources = factorySources();
    if (sources.size() == 1) {
        KIVO_LOG(kModule, "[%s][%s] See him only cause we got only one member!");
        if (!m_seeHimOnlyActive)
            m_autoSeeHimOnly = true;
        seeHimOnly(true, sources.first());
    } else if (sources.size() > 1 && m_autoSeeHimOnly) {
        // Cleared before the call, because seeHimOnly runs setLayoutMode, which comes back to this
        // method and would otherwise repeat without end.
        m_autoSeeHimOnly = false;
        seeHimOnly(false, QSharedPointer<KivoVideoSourceModel>());
    }
}

void KivoPureVideoPage::updateVideoSources(const videoSourceVector &sources, const videoSourceVector &filtered,
                                           bool fillMode)
{
    // Kept for onEcoModeChanged, which uses it to choose between the layout and the empty page.
    m_sourceCount = sources.size();
    m_economizeWidget->updateSources(sources, filtered, fillMode);
}

// The reduced-traffic view is left alone. Otherwise a page coming from the empty view gets its
// layout back first, then a see-him-only source or speaker that has left is dropped, and the count
// check comes last because it may switch the view once more.
void KivoPureVideoPage::onVideoSourcesChanged()
{
    if (m_stack->currentIndex() == EconomizeView)
        return;
    const videoSourceVector sources = factorySources();
    if (sources.isEmpty()) {
        m_stack->setCurrentIndex(EmptyView);
        return;
    }
    if (m_stack->currentIndex() == EmptyView) {
        KIVO_LOG(kModule, "[%s][%s] Set layout mode by recorvery from empty page: %d", int(m_layoutMode));
        setLayoutMode(m_layoutMode);
    }
    // The list is searched by shared pointer, so a new object for the same user counts as a source
    // that has left.
    if (m_seeHimOnlyActive && (!m_seeHimOnlySource || !sources.contains(m_seeHimOnlySource))) {
        m_seeHimOnlyActive = false;
        m_seeHimOnlySource.reset();
        if (m_layoutMode == RoomService::LayoutModeGallery)
            m_stack->setCurrentIndex(GalleryView);
        else if (m_layoutMode == RoomService::LayoutModeSpeaker)
            m_stack->setCurrentIndex(SpeechView);
    }
    checkSetHimAsSpeakerIsValid(sources);
    seeHimOnlyByCountChanged();
}

void KivoPureVideoPage::setStreamEconomizeAction(QSharedPointer<QAction> action)
{
    m_economizeWidget->setStreamEconomizeAction(action);
    if (KivoRoomVideoSeatController *seats = seatController())
        seats->setAudioOnlyAction(action);
}

void KivoPureVideoPage::setStreamEconomizeModel(KivoRoomStreamEconomizeTableModel *model)
{
    m_economizeWidget->setModel(model);
}

void KivoPureVideoPage::registerReferenceGeometry(std::function<QRect()> function)
{
    if (KivoRoomVideoSeatController *seats = seatController())
        seats->registerReferenceGeometry(std::move(function));
}

void KivoPureVideoPage::onEcoModeChanged(bool eco)
{
    // Set before anything else, since setLayoutMode and the two pull updates below read it to
    // decide.
    m_ecoMode = eco;
    if (eco)
        m_stack->setCurrentIndex(EconomizeView);
    else if (m_sourceCount > 0)
        setLayoutMode(m_layoutMode);
    else
        m_stack->setCurrentIndex(EmptyView);
    updateSpeakerPull();
    updateSeeHimOnlyPull();
}

void KivoPureVideoPage::onRemoteNetworkQualityBad()
{
    emit textHUDShowRequest(kText_network_remote_bad, true);
}

// Uses the source attached to the cell, not m_speakerSource, which in the gallery may be recorded
// without being shown.
void KivoPureVideoPage::updateSpeakerPull()
{
    if (m_speakerSet && m_speakerCell->source())
        updatePullStreamAction(m_speakerCell->source()->id());
}

void KivoPureVideoPage::updateSeeHimOnlyPull()
{
    if (m_seeHimOnlyActive && m_seeHimOnlyCell->source())
        updatePullStreamAction(m_seeHimOnlyCell->source()->id());
}

// Brings reception of another user's stream in line with the reduced-traffic state. When it is on,
// an active video is stopped and audio is left as it is. When it is off, video restarts if the
// member's video is enabled, and audio if the member is neither muted nor speaker muted. The tests
// for an already active stream make a repeated call change nothing.
void KivoPureVideoPage::updatePullStreamAction(const QString &userId)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!streams || !room || userId.isEmpty())
        return;
    const UserModel member = room->queryMember(userId);
    const StreamModel stream = streams->queryUserStream(userId, true);
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (!member || !stream || (self && stream->userId() == self->id())) {
        KIVO_LOG(kModule, "[%s][%s] User or stream is NULL or is self.: user[%s], stream[%s]", flagText(!member),
                 flagText(!stream));
        return;
    }
    const QByteArray name = utf8(member->name());
    if (!m_ecoMode) {
        if (member->isVideoEnabled() && !stream->isVideoActive()) {
            stream->setVideoActive(true);
            KIVO_LOG(kModule, "[%s][%s] Active speaker video cause not in eco mode %s", name.constData());
        }
        if (!member->isMuted() && !member->isSpeakerMuted() && !stream->isAudioActive()) {
            stream->setAudioActive(true);
            KIVO_LOG(kModule, "[%s][%s] Active user audio cause not in eco mode %s", name.constData());
        }
    } else if (member->isVideoEnabled() && stream->isVideoActive()) {
        stream->setVideoActive(false);
        KIVO_LOG(kModule, "[%s][%s] Deactive user video cause now in eco mode %s", name.constData());
    }
}

// One number drives both indicator placement and display mode: 2 when filling, 1 otherwise. A cell
// without a surface or player is passed over.
void KivoPureVideoPage::updateDisplayMode(bool fillMode)
{
    const int mode = fillMode ? 2 : 1;
    for (KivoRoomVideoSeatCell *cell : {m_speakerCell, m_seeHimOnlyCell}) {
        if (KivoVideoSourcePlayerSurface *surface = cell->surface())
            surface->setIndicatorPlacement(mode);
        if (KivoVideoSourcePlayer *player = cell->player())
            player->setDisplayMode(mode);
    }
}
