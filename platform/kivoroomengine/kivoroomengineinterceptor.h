#pragma once
// The seam of the room engine. Every call and request of the engine passes it; the answers of
// requests and the events that follow them are delivered through it; the room the engine enters
// is planned through it; the calls into the media side are shown to it. The program runs on
// this base class, the embedded default: the local room answers after the engine's own (scaled)
// delays on the GUI thread's event loop, and the room is the one the caller names. The test face
// (a library of its own that only tests link) installs its own interceptor when a test first
// uses it. The code above the seam is the same in the program and in the tests.

#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivoroomoperations.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class KivoRoomEngine;

// How the request of an operation is answered.
struct KivoScriptedReply
{
    enum Mode { Default, Value, Error, Never, Refuse };
    Mode mode = Default;
    int error = 0;
    QVariant value;
    // Delay of the answer in ms (scaled); -1 keeps the engine's own delay.
    int delayMs = -1;
};

// One call of an operation, as the seam saw it: its fields by name, and their values in the
// order the table of operations declares them.
struct KivoEngineCall
{
    KivoRoomOperations::Operation operation = KivoRoomOperations::NoOperation;
    QVariantMap fields;
    QVariantList args;
};

// One call of a client-report hook: "called" (operation, first: the function) or "finished"
// (operation, code, first and second values).
struct KivoEngineClientReport
{
    bool finished = false;
    int operation = 0;
    int code = 0;
    QString first;
    QString second;
};

// The room about to be entered: the caller's facts and role when the request is made, the rest
// when the room is built.
struct KivoRoomEntryPlan
{
    KivoRoomFacts facts;
    int role = KivoUserRoleAttendee;
    QVariantMap config;           // the room's configuration
    QMap<QString, bool> switches; // "locked", "mute_all", ... "support_wait"
    QVariantMap selfState;        // the own member's state ("muted", "video", "permissions", ...)
    QVariantMap extraInfo;        // of the enter result ("company_id", "company_name")
};

class KivoRoomEngineInterceptor
{
public:
    virtual ~KivoRoomEngineInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoRoomEngineInterceptor *current();
    static void install(KivoRoomEngineInterceptor *interceptor);

    // GUI thread, unless said otherwise.
    // An engine was created.
    virtual void engineCreated(KivoRoomEngine *engine);
    // A call of an operation with its fields.
    virtual void called(const KivoRoomOperations::Call &call);
    // How the request of an operation is answered; Default leaves it to the engine.
    virtual KivoScriptedReply reply(KivoRoomOperations::Operation operation);
    // Runs `run` later on the GUI thread, after delayMs (scaled; 0: as soon as the event loop
    // runs), never inside the caller's stack.
    virtual void deliver(QObject *context, std::function<void()> run, int delayMs);
    // The room of an entry: when the request is made (facts and role as the caller gave them),
    // and when the answer builds the room (everything).
    virtual void prepareEntry(KivoRoomEntryPlan *plan);
    virtual void completeEntry(KivoRoomEntryPlan *plan);
    // A client-report hook as it is called.
    virtual void reported(const KivoEngineClientReport &report);
    // A call into the media side, with its arguments (any thread).
    virtual void mediaCalled(const QString &call, const QVariantList &args);
};
