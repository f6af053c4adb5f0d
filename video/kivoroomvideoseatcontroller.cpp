/*
 * Owns the seat page and decides which sources it shows, in which layout and whether their video
 * is pulled. onInitView creates the page, viewWillLoad hooks up the camera setting and the source
 * factory, and viewWillUninit takes it all down again; in between the page pointer may be null, so
 * most methods test it first. Changes of speaker or setting and refresh requests end in relayout,
 * which collects the sources anew. The audio-only action is the one switch for pulling, read by
 * applyPullState, and it is also what the bad-network dialog triggers.
 */
#include "video/kivoroomvideoseatcontroller.h"

#include "app/kivocachemanager.h"
#include "app/kivoroomconfigkeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivogallerylayout.h"
#include "platform/kivoutils/kivogridlayout.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivoroomvideoseatpage.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>

namespace {
const char *const kModule = "UNDEF";
const char *const kNetworkDialogName = "seat_view_network_quality";

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

bool isSeatMode(int mode)
{
    // A range test, so it depends on the order of the enumerators: a mode inserted between these
    // two would count as a seat mode.
    return mode >= RoomService::LayoutModeGallery && mode <= RoomService::LayoutModeSideBySide;
}

bool cameraFillMode(bool fallback)
{
    KivoSettingsModel *settings = kivoSettingsModel();
    // Callers pass the last known value as fallback, so missing settings leave the fill mode as it
    // was.
    return settings ? settings->isCameraFillModeEnabled() : fallback;
}

// A positive count from the room configuration (3 otherwise).
int roomCount(const QString &key)
{
    // toInt gives 0 for text that is no number, so such an entry ends up as 3, just as 0 or -2
    // does.
    const int count = kivoRoomConfig(key, 3).toInt();
    return count > 0 ? count : 3;
}
} // namespace

KivoRoomVideoSeatController::KivoRoomVideoSeatController(QObject *parent)
    : KivoRoomController(QStringLiteral("video_seats_view"), parent)
{
}

KivoRoomVideoSeatController::~KivoRoomVideoSeatController()
{
    // The page is created without a parent, so it is deleted here. After viewWillUninit the
    // pointer is null and the delete does nothing.
    delete m_page.data();
}

QWidget *KivoRoomVideoSeatController::viewForLayoutMode(const RoomService::LayoutMode &mode)
{
    // Asking for the view also switches the mode. The result is null as long as onInitView has not
    // created the page.
    setLayoutMode(mode);
    return m_page.data();
}

RoomService::LayoutMode KivoRoomVideoSeatController::layoutMode() const
{
    return m_layoutMode;
}

KivoRoomVideoSeatPage *KivoRoomVideoSeatController::seatPage() const
{
    return m_page.data();
}

void KivoRoomVideoSeatController::relayout(bool fillMode, bool force)
{
    if (m_page)
        m_page->relayoutSeats(seatSources(), fillMode, force);
}

void KivoRoomVideoSeatController::setLayoutMode(const RoomService::LayoutMode &mode)
{
    if (mode == RoomService::LayoutModeGallery) {
        if (m_page) {
            m_page->setSurfaceStyle(1);
            // The surface style is set on each call, but a new layout and a forced relayout happen
            // only on a real change of mode, so repeated calls stay cheap.
            if (m_layoutMode != mode) {
                m_page->setScrollOrientation(Qt::Vertical);
                m_page->setSeatLayout(createGridLayout());
                relayout(m_fillMode, true);
                m_page->setSurfaceStyle(1);
            }
        }
    } else if (mode == RoomService::LayoutModeSpeaker || mode == RoomService::LayoutModeSideBySide) {
        if (m_page) {
            m_page->setSurfaceStyle(0);
            // The modes are compared, not the kinds of layout, so going from speaker to side by
            // side also builds a new gallery layout.
            if (m_layoutMode != mode) {
                m_page->setScrollOrientation(Qt::Horizontal);
                m_page->setSeatLayout(createGalleryLayout());
                relayout(m_fillMode, true);
                m_page->setSurfaceStyle(0);
            }
        }
    } else if (mode >= RoomService::LayoutModeEmbeddedVideo && mode <= RoomService::LayoutModeOwnScreenSharing) {
        // These modes show no seats, so the page is left without a seat layout. A mode outside all
        // the branches is only recorded.
        if (m_layoutMode != mode && m_page)
            m_page->setSeatLayout(nullptr);
    }
    // Stored after the branches, because they compare the new mode with the previous one.
    m_layoutMode = mode;
    // Runs for an unchanged seat mode too, so a repeated call brings pulling back in line with the
    // audio-only action.
    if (m_page && isSeatMode(mode))
        applyPullState();
}

void KivoRoomVideoSeatController::applyPullState()
{
    // Expects a page: both callers test m_page first. A missing action counts like a checked one,
    // so nothing is pulled until an unchecked action has been set.
    if (m_audioOnlyAction && !m_audioOnlyAction->isChecked())
        m_page->startPullVideos();
    else
        m_page->stopAllPullVideos();
}

KivoGridLayout *KivoRoomVideoSeatController::createGridLayout() const
{
    auto *layout = new KivoGridLayout(1, nullptr);
    // Both limits come from the room configuration; with neither set the grid gets 3 rows and 3
    // columns.
    layout->setMaxRowColumnDisplayCountOfEqualMode(roomCount(kKivoRoomConfigMaxMeetingRoomVideoRowCount),
                                                   roomCount(kKivoRoomConfigMaxMeetingRoomVideoColumnCount));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

KivoGalleryLayout *KivoRoomVideoSeatController::createGalleryLayout() const
{
    auto *layout = new KivoGalleryLayout(nullptr);
    layout->setAspectRatio(QSize(1280, 83), QSize(140, 79), 9);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

QVector<QSharedPointer<KivoVideoSourceModel>> KivoRoomVideoSeatController::seatSources() const
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    // A copy, so removing the speaker below leaves the factory's own list as it is. Example: in
    // speaker mode with sources A, B, C and speaker id B, the seats get A and C in the same order;
    // in other modes all three stay.
    videoSourceVector sources = factory ? factory->videoSources() : videoSourceVector();
    if (m_layoutMode == RoomService::LayoutModeSpeaker && !m_speakerSourceId.isEmpty()) {
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [this](const VideoSourceModel &source) {
                                         return source && source->id() == m_speakerSourceId;
                                     }),
                      sources.end());
    }
    return sources;
}

void KivoRoomVideoSeatController::setSpeakerSourceId(const QString &id)
{
    // An unchanged id returns early, because each real change forces a full relayout.
    if (id == m_speakerSourceId)
        return;
    m_speakerSourceId = id;
    relayout(m_fillMode, true);
}

void KivoRoomVideoSeatController::setAudioOnlyAction(QSharedPointer<QAction> action)
{
    // Only stored: there is no connection to the action and pulling is not updated here. A new
    // checked state takes effect on the factory's state signal or the next setLayoutMode with a
    // seat mode.
    m_audioOnlyAction = action;
}

void KivoRoomVideoSeatController::registerReferenceGeometry(std::function<QRect()> function)
{
    if (m_page)
        m_page->registerReferenceGeometry(std::move(function));
}

void KivoRoomVideoSeatController::onInitView()
{
    KivoRoomController::onInitView();
    // Starts with the surface style and scroll direction that gallery mode uses.
    auto *page = new KivoRoomVideoSeatPage(1, Qt::Vertical, nullptr);
    m_page = page;
    connect(page, &KivoRoomVideoSeatPage::videoSourcesChanged, this, &KivoRoomVideoSeatController::videoSourcesChanged);
    connect(page, &KivoRoomVideoSeatPage::selfNetworkQualityBad, this,
            &KivoRoomVideoSeatController::selfNetworkQualityBad);
    connect(page, &KivoRoomVideoSeatPage::remoteNetworkQualityBad, this,
            &KivoRoomVideoSeatController::remoteNetworkQualityBad);
    // The same page signal is connected twice on purpose: once to pass it on to outside listeners,
    // once to show the hint and the offer here.
    connect(page, &KivoRoomVideoSeatPage::selfNetworkQualityBad, this,
            &KivoRoomVideoSeatController::onSelfNetworkQualityBad);
}

void KivoRoomVideoSeatController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const UserModel self = kivoCurrentUser())
        disconnect(self.data(), nullptr, this, nullptr);
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        disconnect(factory, nullptr, this, nullptr);
    // The window lets go of the page before the page is deleted further down.
    if (auto *view = qobject_cast<KivoWindow *>(mainView(false)))
        view->setupCentralWidget(nullptr, false);
    if (KivoRoomVideoSeatPage *page = m_page.data()) {
        // Disconnected first, so that signals raised while the cells are cleared no longer reach
        // the controller. The member is emptied before the delete, so code running during it finds
        // no page.
        disconnect(page, nullptr, this, nullptr);
        page->clearCells();
        m_page = nullptr;
        delete page;
    }
}

void KivoRoomVideoSeatController::viewWillLoad(int reason, int errorCode)
{
    if (reason != 1 || errorCode != 0)
        return;
    mainView(true);
    showMainView(false);
    KivoSettingsModel *settings = kivoSettingsModel();
    m_fillMode = cameraFillMode(m_fillMode);
    if (settings) {
        // Loading can happen more than once. Without this, each load would add another connection
        // and one change of the setting would relayout several times.
        disconnect(settings, &KivoSettingsModel::currentCameraFillModeChanged, this, nullptr);
        connect(settings, &KivoSettingsModel::currentCameraFillModeChanged, this, [this](bool enabled) {
            m_fillMode = enabled;
            relayout(enabled, true);
        });
    }
    if (KivoVideoSourceFactory *factory = videoSourceFactory()) {
        disconnect(factory, nullptr, this, nullptr);
        // The signal's value is ignored; the state is read from the audio-only action. Outside the
        // seat modes the change is picked up by the next switch to one.
        connect(factory, &KivoVideoSourceFactory::streamEconomizeStateChanged, this, [this](bool) {
            if (m_page && isSeatMode(m_layoutMode))
                applyPullState();
        });
        // A refresh reads the setting afresh and does not force the relayout, unlike a change of
        // mode, speaker or fill mode.
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this, [this]() {
            relayout(cameraFillMode(m_fillMode), false);
        });
    }
}

void KivoRoomVideoSeatController::onSelfNetworkQualityBad()
{
    // The hint is skipped while an indicator is already up. The offer below is separate and is
    // made at most once per remembered room key.
    if (!KivoIndicatorWrapper::hasIndicator(this, 0))
        emit textHUDShowRequest(kText_network_local_bad, true);
    if (m_audioOnlyAction && m_audioOnlyAction->isChecked())
        return;
    // The room id is part of the key, so each room gets its own offer: id 42 gives
    // "key_stream_economize_room_id_42".
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const QString key = QStringLiteral("%1_%2").arg(QStringLiteral("key_stream_economize_room_id"),
                                                   room ? room->id() : QString());
    // The cached value arrives through a callback, and the dialog's button handler runs later
    // still. Both hold this guarded pointer, which turns null if the controller is deleted first.
    QPointer<KivoRoomVideoSeatController> guard(this);
    KivoCacheManager::instance()->getKeyValue(key, [guard, key](QString value) {
        if (!guard || !value.isEmpty())
            return;
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        QWidget *window = misc ? misc->primaryRoomWindow() : nullptr;
        if (window && KivoIndicatorWrapper::hasDialog(window, QString::fromLatin1(kNetworkDialogName)))
            return;
        const UserModel self = kivoCurrentUser();
        // The offer counts as made only once the dialog is shown (not while waiting for admission).
        if (!window || (self && self->waitState() != 0))
            return;
        // From here on a later bad report for this room finds a value and stops at the first
        // check, whichever button the user picks.
        KivoCacheManager::instance()->addKeyValue(key, QStringLiteral("1"));
        KivoIndicatorWrapper::DialogParam param;
        param.dialogName = QString::fromLatin1(kNetworkDialogName);
        param.objectName = QStringLiteral("dialog_room");
        QWidget *dialog = KivoIndicatorWrapper::showDialog(
            window, kText_audio_only_switch_tips, {kText_cancel, kText_audio_only},
            [guard](KivoToolButton *clicked, bool) {
                // The button is recognised by its text, so the texts passed to showDialog and this
                // comparison have to stay the same. Cancelling or closing without a button changes
                // nothing.
                if (!guard || !clicked || clicked->text() != kText_audio_only)
                    return;
                if (guard->m_audioOnlyAction)
                    guard->m_audioOnlyAction->trigger();
                KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
                const QSharedPointer<KivoRoomModelQt> current = kivoCurrentRoom();
                if (analytics) {
                    analytics->trackEventWithMap(QStringLiteral("Meetingroom_Audi_Only"),
                                                 {{QStringLiteral("audio_only_source"), QStringLiteral("network_error_click")},
                                                  {QStringLiteral("role"), analytics->selfRoleName()},
                                                  {QStringLiteral("meeting_id"), current ? current->number() : QString()}});
                }
            },
            param);
        if (dialog) {
            // The dialog goes away when the user is put into the waiting state, where the offer
            // would not be made either. As it is the receiver, the connection ends with it.
            if (KivoRoomManager *rooms = kivoRoomManager())
                connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, dialog, &QObject::deleteLater,
                        Qt::UniqueConnection);
        }
    });
}
