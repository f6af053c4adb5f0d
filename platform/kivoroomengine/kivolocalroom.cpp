/*
 * Clears the chat and the sharing modules when the current room changes, and fills an embedded
 * room with simulated members. onRoomChanged() posts one delayed addSimulatedMembers(1) per member
 * and starts the chat timer; a document shared by the local member makes the simulated members
 * report it opened after a delay. Joins, chat lines and reports go through the room's
 * KivoRoomCore. A member's number k, counted from 0, ties together its id "sim-(k + 1)", its name
 * and its delays, and m_simulated says how many numbers are taken.
 */
#include "platform/kivoroomengine/kivolocalroom.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoremoteroom.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Enough for the gallery's largest page (5 x 5).
constexpr int kMaxSimulated = 25;
constexpr int kChatIntervalMs = 20000;
constexpr int kJoinIntervalMs = 300;
// A simulated member's client needs a while to fetch and draw a document.
constexpr int kOpenDelayMs = 800;
// Multiplied by the member's number so that the reports come one after another: member 0 after 800
// ms, member 3 after 800 + 3 * 250 = 1550 ms.
constexpr int kOpenSpreadMs = 250;
constexpr uint kOpenSyncCommand = 10001;

// A courseware module that shows a document (its content has a non-empty "file_metadata").
bool showsDocument(const QVariantMap &params)
{
    if (params.value(kKivoSharingModuleType).toUInt() != kKivoSharingModuleTypeCourseware)
        return false;
    const QJsonObject content =
        KivoJsonReader::read(params.value(kKivoSharingModuleContent).toString().toUtf8()).object();
    // A missing key, or a value that is no object, reads as an empty object and so counts as no
    // document.
    return !content.value(QStringLiteral("file_metadata")).toObject().isEmpty();
}

const char *const kNames[] = {"Ada",  "Bruno", "Chen", "Dana", "Emil", "Fatima", "Goran", "Hana", "Ivo",
                              "Jun",  "Kira",  "Lars", "Mina", "Nils", "Olga",   "Pablo", "Quinn", "Rosa",
                              "Sven", "Tara",  "Uma",  "Vlad", "Wen",  "Ximena", "Yusuf"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kMaxSimulated, "one name per simulated member");
const char *const kLines[] = {"Hello everyone", "Can you hear me?", "I will share my screen later",
                              "Agreed", "One moment please", "Thanks!"};

} // namespace

KivoLocalRoom::KivoLocalRoom(KivoRoomEngine *engine)
    : QObject(engine)
    , m_engine(engine)
{
    connect(engine->roomManager(), &KivoRoomManager::currentRoomChanged, this, &KivoLocalRoom::onRoomChanged);
    connect(engine->sharingModuleManager(), &KivoSharingModuleManager::added, this, &KivoLocalRoom::onModuleAdded);
    m_chatTimer.setInterval(kivoScaledMs(kChatIntervalMs));
    connect(&m_chatTimer, &QTimer::timeout, this, &KivoLocalRoom::onChatTick);
}

KivoLocalRoom::~KivoLocalRoom() = default;

// The environment variable wins whenever it holds a whole number, even 0 or a negative one; the
// deployment setting is read only when the variable is unset or no number. A negative or
// unreadable count gives 0, and 40 gives 25.
int KivoLocalRoom::simulatedMemberCount()
{
    bool ok = false;
    int n = qEnvironmentVariable("RILO_SIMULATED_MEMBERS").toInt(&ok);
    if (!ok)
        n = kivoDeploymentValue(QStringLiteral("room_simulated_members"), 0).toInt(&ok);
    if (!ok || n < 0)
        return 0;
    return qMin(n, kMaxSimulated);
}

int KivoLocalRoom::addSimulatedMembers(int n)
{
    KivoRoomManager *manager = m_engine->roomManager();
    int added = 0;
    for (int i = 0; i < n && m_simulated < kMaxSimulated; ++i) {
        // The number is used up even when the room does not take the member, so the result can be
        // smaller than n and an id is not tried twice in the same room.
        const int k = m_simulated++;
        const QString id = QStringLiteral("sim-%1").arg(k + 1);
        // Varies the members by number: 0 is muted with video, 1 unmuted with video, 2 muted
        // without video, 5 unmuted without video.
        const QVariantMap state{{QStringLiteral("muted"), k % 2 == 0}, {QStringLiteral("video"), k % 3 != 2}};
        // A member of the embedded meeting: the room holds it, the models follow from what the
        // room tells.
        const auto room = manager->currentRoom();
        const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr;
        // A member counts only when the core took it and the room's model can find it. Without a
        // room the loop goes on but adds nobody.
        if (!core || core->place(room.data(), id, QString::fromLatin1(kNames[k]), KivoUserRoleAttendee, state).error != 0
            || !room->queryMember(id))
            continue;
        ++added;
        // A member who joins opens the documents already shared.
        for (const SharingModuleModel &module :
             m_engine->sharingModuleManager()->enumModuleList(kKivoSharingModuleTypeCourseware)) {
            const auto self = manager->currentUser();
            if (module && self && module->creatorId() == self->id() && showsDocument(module->params()))
                reportOpenedLater(k, module->id());
        }
    }
    return added;
}

void KivoLocalRoom::onModuleAdded(quint64 id, const QVariantMap &params)
{
    const auto self = m_engine->roomManager()->currentUser();
    if (!self || params.value(kKivoSharingModuleCreatorId).toString() != self->id() || !showsDocument(params))
        return;
    for (int k = 0; k < m_simulated; ++k)
        reportOpenedLater(k, id);
}

void KivoLocalRoom::reportOpenedLater(int k, quint64 id)
{
    QPointer<KivoLocalRoom> guard(this);
    KivoEngineCalls::post(this, [guard, k, id]() {
        if (!guard)
            return;
        // Everything is looked up again once the delay is over: the room may have been left, the
        // module closed or the member gone meanwhile, and then nothing is sent.
        KivoRoomManager *manager = guard->m_engine->roomManager();
        const auto room = manager->currentRoom();
        const auto self = manager->currentUser();
        const SharingModuleModel module = guard->m_engine->sharingModuleManager()->queryModule(id);
        if (!room || !self || !module || module->creatorId() != self->id())
            return;
        const UserModel member = room->queryMember(QStringLiteral("sim-%1").arg(k + 1));
        const std::shared_ptr<KivoRoomCore> core = room->roomCore();
        if (!member || !core)
            return;
        // The module id travels as a string because a JSON reader that keeps numbers as doubles
        // would lose digits of a quint64 above 2^53.
        const QJsonObject command{{QStringLiteral("cmd"), QString::number(kOpenSyncCommand)},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("module_id"), QString::number(id)}}}};
        KIVO_LOG("RoomEngine", "[%s][%s] simulated member %s opened module %llu", qUtf8Printable(member->id()),
                 static_cast<unsigned long long>(id));
        // Sent through the room to the module's creator, as a member's client sends it.
        core->apply(room.data(), RiloRoomProtocol::Intent::Command,
                    {{QStringLiteral("to"), QJsonArray{self->id()}},
                     {QStringLiteral("content"), QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact))}},
                    member->id());
    }, kOpenDelayMs + kOpenSpreadMs * k);
}

void KivoLocalRoom::onRoomChanged(const QSharedPointer<KivoRoomModelQt> &room)
{
    // Done before the check for a room, so leaving clears as well as entering and the next room
    // starts without the old chat and modules. Numbering also begins again at sim-1.
    m_engine->messageInterface()->clear();
    m_engine->sharingModuleManager()->clear();
    m_simulated = 0;
    m_chatTimer.stop();
    if (!room)
        return;
    // A room kept at a server has real members only.
    const int n = KivoRemoteRoom::serverInUse() ? 0 : simulatedMemberCount();
    if (n <= 0)
        return;
    KIVO_LOG("RoomEngine", "[%s][%s] simulated members: %d", n);
    QPointer<KivoLocalRoom> guard(this);
    for (int i = 0; i < n; ++i) {
        // Member i is asked for after 300 * (i + 1) ms, the first at 300 ms and the fifth at 1500
        // ms. A delivery that finds no current room adds nobody.
        KivoEngineCalls::post(this, [guard]() {
            if (guard && guard->m_engine->roomManager()->currentRoom())
                guard->addSimulatedMembers(1);
        }, kJoinIntervalMs * (i + 1));
    }
    m_chatTimer.start();
}

void KivoLocalRoom::onChatTick()
{
    const auto room = m_engine->roomManager()->currentRoom();
    if (!room || m_simulated == 0)
        return;
    const int k = m_chatLine % m_simulated;
    const UserModel member = room->queryMember(QStringLiteral("sim-%1").arg(k + 1));
    const char *line = kLines[m_chatLine % int(sizeof(kLines) / sizeof(kLines[0]))];
    // Moves on even when the member is not found, so a gap in the numbers costs one tick and does
    // not stop the chat.
    ++m_chatLine;
    // Said in the room, as a member's client says it (the chat hears of it from the room).
    const std::shared_ptr<KivoRoomCore> core = room->roomCore();
    if (member && core)
        core->apply(room.data(), RiloRoomProtocol::Intent::Chat, {{QStringLiteral("text"), QString::fromLatin1(line)}},
                    member->id());
}
