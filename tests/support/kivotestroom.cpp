/*
 * Drives the room service through the core service and the test faces beneath it. There are two
 * ways in: enter asks the room manager directly and waits for its result, while
 * loginWithVideoSources hands a token to the login handler and waits for the room preparation to
 * end. Only enter creates a missing room service. The other methods supply data for these paths or
 * for video modules, and leave ends it all.
 */
#include "tests/support/kivotestroom.h"

#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivovideosourcefactory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSize>

bool KivoTestRoom::enter(const QString &selfId, const QString &selfName, int role)
{
    KivoRoomEngine::registerMetaType();
    KivoRoomEngineTesting::instance();
    KivoCoreService *core = KivoCoreService::instance();
    if (!core->roomService())
        core->initRoomService();
    KivoRoomManager *rooms = engine() ? engine()->roomManager() : nullptr;
    if (!rooms)
        return false;
    // wait only counts a signal that arrives after it has begun, so the result has to come from
    // the event loop, not from inside the enter call.
    QSignalSpy entered(rooms, &KivoRoomManager::enterResult);
    if (!rooms->enter(QStringLiteral("r1"), QStringLiteral("Weekly"), selfId, selfName, role)) {
        qWarning("the room engine refused to enter");
        return false;
    }
    if (!entered.wait(30000)) {
        qWarning("no enter result");
        return false;
    }
    if (entered.first().first().toInt() != 0)
        qWarning("enter result %d", entered.first().first().toInt());
    // Success takes both: error code 0 and a current room in the manager.
    return entered.first().first().toInt() == 0 && rooms->currentRoom();
}

bool KivoTestRoom::loginWithVideoSources(const QString &selfId, const QString &selfName)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (!room)
        return false;
    QSignalSpy ended(room->roomControllerManager(), &KivoRoomControllerManager::endPrepareRoom);
    // Scripted before the login, because the preparation that the login starts asks for the
    // listing.
    answerDocumentListings();
    if (!room->loginHandler()->login(token(selfId, selfName)) || !ended.wait(5000))
        return false;
    KivoVideoSourceFactory *factory = room->videoSourceFactory();
    // The post-enter set-up is skipped when the factory already has its window factory.
    if (!factory->sharingModuleWindowFactory()) {
        QSignalSpy done(factory, &KivoVideoSourceFactory::initializeFinished);
        factory->initializePostEnter();
        // The set-up may finish inside the call above. The spy then already holds the signal, and
        // waiting for another would run into the time limit.
        if (done.isEmpty() && !done.wait(5000))
            return false;
    }
    factory->applySync();
    factory->enable(true);
    return true;
}

void KivoTestRoom::answerDocumentListings(int count)
{
    KivoAppDCAnswer answer;
    answer.text = QByteArrayLiteral("{\"file_list\":[]}");
    // One scripted answer serves one request, so `count` listings need as many entries.
    for (int i = 0; i < count; ++i)
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::beforeReturn(answer));
}

void KivoTestRoom::leave()
{
    // The service goes first, while the engine's test face it was running on still exists.
    KivoCoreService::instance()->uninitRoomService();
    KivoRoomEngineTesting::destroy();
}

KivoRoomEngine *KivoTestRoom::engine()
{
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    // Null until a room service exists, which enter relies on when it looks for the room manager.
    return service ? service->roomEngine() : nullptr;
}

QString KivoTestRoom::token(const QString &userId, const QString &userName)
{
    KivoLocalRoomToken token;
    token.meetingId = QStringLiteral("r1");
    token.number = QStringLiteral("123456789");
    token.title = QStringLiteral("Review");
    token.hostId = 5;
    token.hostName = QStringLiteral("Hanna");
    token.userId = userId;
    token.userName = userName;
    return QString::fromLatin1(token.encode());
}

QVariantMap KivoTestRoom::videoModule(uint subType, const QString &creator, const QString &title)
{
    // Creator "7" publishes on stream "7_aux". Both values travel as compact JSON text under
    // "sharing_params" in the module's extra info, not as map entries of their own.
    const QJsonObject sharing{{QStringLiteral("creator_id"), creator},
                              {QStringLiteral("stream_id"), creator + QStringLiteral("_aux")}};
    return {{kKivoSharingModuleType, kKivoSharingModuleTypeVideo},
            {kKivoSharingModuleSubType, subType},
            {kKivoSharingModuleTitle, title},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModuleSize, QSize(320, 180)},
            {kKivoSharingModuleReserved, 0u},
            {kKivoSharingModuleExtraInfo,
             QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("sharing_params"), sharing}})
                                   .toJson(QJsonDocument::Compact))}};
}
