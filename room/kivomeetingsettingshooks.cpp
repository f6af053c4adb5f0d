/*
 * Lets the settings layer act on the running meeting through plain widgets, user ids and numbers.
 * The preview calls work on a player that createPreviewPlayer() made earlier, while the calls
 * about users and tips find the room service's objects anew through the service locator on each
 * call. Outside a meeting those lookups give null, and the calls then do nothing or return 0 or
 * false.
 */
#include "room/kivomeetingsettingshooks.h"

#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

namespace {

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

} // namespace

QWidget *KivoMeetingSettingsHooks::createPreviewPlayer(QWidget *parent)
{
    auto *player = new KivoVideoSourcePlayer(parent);
    player->setAdditiveComposition(true);
    return player;
}

void KivoMeetingSettingsHooks::attachPreview(QWidget *player, QSharedPointer<KivoVideoSourceModel> source)
{
    // Another kind of widget, or null, fails the cast and is ignored.
    if (auto *videoPlayer = qobject_cast<KivoVideoSourcePlayer *>(player))
        videoPlayer->attach(source);
}

void KivoMeetingSettingsHooks::setPreviewDisplayMode(QWidget *player, int mode)
{
    if (auto *videoPlayer = qobject_cast<KivoVideoSourcePlayer *>(player))
        videoPlayer->setDisplayMode(mode);
}

void KivoMeetingSettingsHooks::stopUserVideo(const QString &userId)
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    bool onStage = false;
    if (VideoSourceModel source = factory ? factory->queryVideoSourceOfUser(userId, onStage) : nullptr)
        source->stopPresent();
}

int KivoMeetingSettingsHooks::sharingKindOfUser(const QString &userId)
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    KivoSharingModuleWindowFactory *sharing = factory ? factory->sharingModuleWindowFactory() : nullptr;
    if (!sharing)
        return 0;
    // Kind 1 is asked first, so a user with sharing modules of both kinds is reported as 1.
    if (sharing->querySharingModuleOfUser(userId, 1))
        return 1;
    if (sharing->querySharingModuleOfUser(userId, 2))
        return 2;
    return 0;
}

bool KivoMeetingSettingsHooks::showTipOnMeetingWindows(const QString &text)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr;
    if (!windows)
        return false;
    windows->showTipAllWindow(text);
    return true;
}

void KivoMeetingSettingsHooks::renderTick(QVector<QWidget *> &widgets)
{
    // Takes the players out of the caller's list and leaves it the other widgets. For player,
    // label, player the list ends as just the label, and both players go to renderTogether() in
    // one call.
    QVector<KivoVideoSourcePlayer *> players;
    for (int i = 0; i < widgets.size();) {
        if (auto *player = qobject_cast<KivoVideoSourcePlayer *>(widgets.at(i))) {
            players.append(player);
            widgets.removeAt(i);
        } else {
            ++i;
        }
    }
    KivoVideoSourcePlayer::renderTogether(players);
}
