/*
 * Connects the room engine's seam to whichever KivoRoomEngineTesting is active, looked up afresh
 * in each call that needs one, so test faces can come and go while the installed object stays.
 * Without an active face, notices are dropped, the scripted reply is a default-made one, an entry
 * plan is left as it came and deliveries take the base class's path. Calls into the media side do
 * not depend on that face: they are turned into text and kept here, with one mutex guarding both
 * the journal's lines and its switch.
 */
#include "platform/kivoroomengine/testing/kivoroomengineinterceptortesting.h"

#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"

#include <QMutexLocker>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace {

// Writes one argument for the journal, so that QRect(10, 20, 640, 360) reads "10,20 640x360".
// Sizes and rectangles need cases of their own because QVariant::toString() gives an empty string
// for them; another type it cannot convert leaves an empty place between the commas.
QString text(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::QRectF: {
        const QRectF rect = value.toRectF();
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

} // namespace

KivoRoomEngineInterceptorTesting &KivoRoomEngineInterceptorTesting::installed()
{
    // Never destroyed: the media thread may still report calls at the end of the process.
    static KivoRoomEngineInterceptorTesting *instance = [] {
        // The initialiser of a function-local static runs once even when threads arrive together,
        // so one object is made, and it is installed before a caller gets it.
        auto *created = new KivoRoomEngineInterceptorTesting;
        KivoRoomEngineInterceptor::install(created);
        return created;
    }();
    return *instance;
}

void KivoRoomEngineInterceptorTesting::engineCreated(KivoRoomEngine *engine)
{
    if (KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active())
        testing->setEngine(engine);
}

void KivoRoomEngineInterceptorTesting::called(const KivoRoomOperations::Call &call)
{
    if (KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active())
        testing->recordCall(call);
}

KivoScriptedReply KivoRoomEngineInterceptorTesting::reply(KivoRoomOperations::Operation operation)
{
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active();
    return testing ? testing->takeScript(operation) : KivoScriptedReply();
}

// For a deterministic test face the context and the delay are not passed on: a delivery due in 500
// ms is queued just like one due at once, in the order of the calls.
void KivoRoomEngineInterceptorTesting::deliver(QObject *context, std::function<void()> run, int delayMs)
{
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active();
    if (testing && testing->isDeterministic()) {
        testing->enqueue(std::move(run));
        return;
    }
    KivoRoomEngineInterceptor::deliver(context, std::move(run), delayMs);
}

void KivoRoomEngineInterceptorTesting::prepareEntry(KivoRoomEntryPlan *plan)
{
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active();
    if (!testing)
        return;
    // The room the test built takes the place of what the caller gave.
    const QVariantMap facts = testing->roomFacts();
    // Copies a fact only when its key is there: a "title" that is present but empty blanks the
    // caller's title, while a missing one leaves it alone. Inside this method the name hides the
    // file's text() function.
    auto text = [&facts](const char *key, QString *value) {
        const QString k = QString::fromLatin1(key);
        if (facts.contains(k))
            *value = facts.value(k).toString();
    };
    text("id", &plan->facts.id);
    text("number", &plan->facts.number);
    text("title", &plan->facts.title);
    text("host_id", &plan->facts.hostId);
    text("host_name", &plan->facts.hostName);
    if (facts.contains(QStringLiteral("begin_ms")))
        plan->facts.beginTime = facts.value(QStringLiteral("begin_ms")).toLongLong();
    const QVariantMap self = testing->selfState();
    if (self.contains(QStringLiteral("role")))
        plan->role = self.value(QStringLiteral("role")).toInt();
}

// Unlike prepareEntry(), this assigns the password, duration, configuration and self state whether
// or not the test set them, so a missing "password" becomes empty and a missing "duration_s"
// becomes 0. Switches and extra information are merged key by key instead: the test's value wins
// and the plan's other keys stay.
void KivoRoomEngineInterceptorTesting::completeEntry(KivoRoomEntryPlan *plan)
{
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active();
    if (!testing)
        return;
    const QVariantMap facts = testing->roomFacts();
    plan->facts.password = facts.value(QStringLiteral("password")).toString();
    plan->facts.durationSeconds = facts.value(QStringLiteral("duration_s")).toLongLong();
    plan->config = testing->roomConfig();
    // The face's switches over the room's own (a meeting's waiting room).
    const QMap<QString, bool> switches = testing->roomSwitches();
    for (auto it = switches.begin(); it != switches.end(); ++it)
        plan->switches.insert(it.key(), it.value());
    plan->selfState = testing->selfState();
    const QVariantMap extra = testing->enterExtraInfo();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        plan->extraInfo.insert(it.key(), it.value());
}

void KivoRoomEngineInterceptorTesting::reported(const KivoEngineClientReport &report)
{
    if (KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active())
        testing->recordReport(report);
}

void KivoRoomEngineInterceptorTesting::mediaCalled(const QString &call, const QVariantList &args)
{
    QStringList parts;
    for (const QVariant &arg : args)
        parts.append(text(arg));
    // The arguments are already text by now, so the lock is held only for the check and the
    // append.
    QMutexLocker locker(&m_mutex);
    if (m_mediaJournalOn)
        m_mediaJournal.append(call + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void KivoRoomEngineInterceptorTesting::setMediaJournalEnabled(bool enabled)
{
    QMutexLocker locker(&m_mutex);
    m_mediaJournalOn = enabled;
}

QStringList KivoRoomEngineInterceptorTesting::mediaJournal() const
{
    QMutexLocker locker(&m_mutex);
    return m_mediaJournal;
}

// The opening bracket is part of the match, so asking for "play" does not also return lines of
// "playAll(...)".
QStringList KivoRoomEngineInterceptorTesting::mediaJournal(const QString &call) const
{
    QMutexLocker locker(&m_mutex);
    QStringList result;
    for (const QString &entry : m_mediaJournal) {
        if (entry.startsWith(call + QLatin1Char('(')))
            result.append(entry);
    }
    return result;
}

void KivoRoomEngineInterceptorTesting::clearMediaJournal()
{
    QMutexLocker locker(&m_mutex);
    m_mediaJournal.clear();
}
