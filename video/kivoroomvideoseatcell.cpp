/*
 * Wraps a player and its overlay and routes signals between the attached source, the overlay and
 * the current room. The player is the one place where the attached source is stored: source() and
 * the handlers ask it each time, so there is no second copy to keep in step. attachSource moves
 * the quality signal from the old source to the new one, and the handler then decides whether a
 * report concerns the user's own seat or somebody else's.
 */
#include "video/kivoroomvideoseatcell.h"

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QHBoxLayout>

namespace {
const char *const kModule = "UNDEF";
}

KivoRoomVideoSeatCell::KivoRoomVideoSeatCell(const int &surfaceStyle, QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Created without a parent and handed to the player as its scene; surface() gets it back from
    // there by a cast, so the cell keeps no pointer to it.
    auto *overlay = new KivoVideoSourcePlayerSurface(surfaceStyle, nullptr);
    connect(overlay, &KivoVideoSourcePlayerSurface::networkQualityToastRequest, this,
            &KivoRoomVideoSeatCell::networkQualityToastRequest);
    connect(overlay, &KivoVideoSourcePlayerSurface::seeHimRequest, this, &KivoRoomVideoSeatCell::onSeeHimRequest);
    connect(overlay, &KivoVideoSourcePlayerSurface::setSpeechRequest, this,
            &KivoRoomVideoSeatCell::onSetSpeechRequest);
    m_player = new KivoVideoSourcePlayer(this, overlay);
    m_player->setBackgroundIconPolicy(1);
    m_player->setDisplayMode(2);
    m_player->setObjectName(QStringLiteral("video_player"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_player);
}

KivoRoomVideoSeatCell::~KivoRoomVideoSeatCell()
{
    // The player is a child widget, deleted only after this body has run, so it can still be used
    // here to let go of the source.
    detachSource();
}

void KivoRoomVideoSeatCell::attachSource(QSharedPointer<KivoVideoSourceModel> source)
{
    // Attaching the same source again is a no-op, which also prevents a second quality connection
    // that would report each change twice.
    if (!m_player || m_player->source() == source)
        return;
    // The old source is read from the player while it is still attached. Without the disconnect,
    // its later quality changes would be taken for those of the new source. The fullscreen action
    // is cut in both directions.
    if (const QSharedPointer<KivoVideoSourceModel> previous = m_player->source()) {
        disconnect(previous.data(), nullptr, this, nullptr);
        if (const QSharedPointer<QAction> fullscreen = previous->action(QStringLiteral("fullscreen"))) {
            disconnect(fullscreen.data(), nullptr, this, nullptr);
            disconnect(this, nullptr, fullscreen.data(), nullptr);
        }
    }
    detachSource();
    if (source) {
        connect(source.data(), &KivoVideoSourceModel::networkQualityChanged, this,
                &KivoRoomVideoSeatCell::onSourceNetworkQualityChanged);
    }
    // A null source is allowed: nothing is connected then and the player is handed the null
    // pointer.
    m_player->attach(source);
}

void KivoRoomVideoSeatCell::detachSource()
{
    if (m_player)
        m_player->dettach();
}

QSharedPointer<KivoVideoSourceModel> KivoRoomVideoSeatCell::source() const
{
    return m_player ? m_player->source() : QSharedPointer<KivoVideoSourceModel>();
}

KivoVideoSourcePlayer *KivoRoomVideoSeatCell::player() const
{
    return m_player;
}

KivoVideoSourcePlayerSurface *KivoRoomVideoSeatCell::surface() const
{
    return m_player ? qobject_cast<KivoVideoSourcePlayerSurface *>(m_player->scene()) : nullptr;
}

void KivoRoomVideoSeatCell::setSurfaceStyle(int style)
{
    if (KivoVideoSourcePlayerSurface *overlay = surface())
        overlay->setStyle(style);
}

void KivoRoomVideoSeatCell::onSourceNetworkQualityChanged(bool good)
{
    if (!KivoCoreService::instance()->roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room service is nullptr");
        return;
    }
    KivoVideoSourcePlayerSurface *overlay = surface();
    const QSharedPointer<KivoVideoSourceModel> current = source();
    if (!overlay || !current)
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    // Without a room, or for a source whose id is no member, the member is null and the seat
    // counts as somebody else's.
    const UserModel member = room ? room->queryMember(current->id()) : UserModel();
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    const bool ownSeat = member && self && member->id() == self->id();
    // The own seat only raises a signal, and only for bad quality; its overlay is not touched. For
    // another member both values reach the overlay, so a return to good quality shows there as
    // well.
    if (ownSeat) {
        if (!good)
            emit selfNetworkQualityBad();
        return;
    }
    overlay->setNetworkQualityGood(good);
}

void KivoRoomVideoSeatCell::onSetSpeechRequest(const QString &id)
{
    // The id comes from the overlay's request, not from the attached source; without a current
    // room the request is dropped.
    KIVO_LOG(kModule, "[%s][%s] Set local speaker by click: %s", id.toUtf8().constData());
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
        room->setLocalSpeakerId(id);
}

void KivoRoomVideoSeatCell::onSeeHimRequest(bool confirm)
{
    const QSharedPointer<KivoVideoSourceModel> current = source();
    if (!current)
        return;
    KIVO_LOG(kModule, "[%s][%s] Set see him only by click: %s %s", confirm ? "true" : "false",
             current->id().toUtf8().constData());
    // Confirming passes the id of this seat's source and withdrawing passes an empty one. The
    // source is asked at the time of the click, so the id fits what the seat holds now.
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
        room->setSeeHimOnlyId(confirm ? current->id() : QString());
}
