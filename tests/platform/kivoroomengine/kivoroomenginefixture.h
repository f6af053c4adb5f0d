#pragma once
// Shared set-up of the room engine's contract tests: a test face, an engine and a room.

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivotestwait.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

// Marks the span of a call: an answer that runs inside it is a fault.
struct KivoCallGuard
{
    bool inCall = false;
    int answers = 0;
    int wrongPlace = 0;
    void answered()
    {
        ++answers;
        if (inCall || QThread::currentThread() != QCoreApplication::instance()->thread())
            ++wrongPlace;
    }
};

class KivoRoomEngineFixture
{
public:
    // `plainScale`: how far the engine's delays (and the requests' time-outs) shrink in a plain
    // build.
    explicit KivoRoomEngineFixture(double plainScale = 0.01)
    {
        kivoSetTimeScale(kivoTestTimeScale(plainScale));
        KivoRoomEngine::registerMetaType();
        testing = KivoRoomEngineTesting::instance();
        engine = std::make_unique<KivoRoomEngine>();
    }
    ~KivoRoomEngineFixture()
    {
        engine.reset();
        KivoRoomEngineTesting::destroy();
    }

    KivoRoomManager *manager() const { return engine->roomManager(); }
    QSharedPointer<KivoRoomModelQt> room() const { return manager()->currentRoom(); }

    // Enters room "r1" as "me" with the given role; true when entered.
    bool enterRoom(int role = KivoUserRoleHost)
    {
        QSignalSpy spy(manager(), &KivoRoomManager::enterResult);
        if (!manager()->enter(QStringLiteral("r1"), QStringLiteral("Weekly"), QStringLiteral("me"),
                              QStringLiteral("Me"), role))
            return false;
        return spy.wait(30000) && spy.at(0).at(0).toInt() == 0;
    }

    // In deterministic mode: runs every queued answer and event, and what they queue, until
    // nothing is left; returns how many ran.
    int settle()
    {
        return kivoPumpUntilIdle([this] { return testing->pump(); });
    }

    KivoRoomEngineTesting *testing = nullptr;
    std::unique_ptr<KivoRoomEngine> engine;
};
