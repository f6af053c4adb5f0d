/*
 * Feeds usage events and user properties to the sensors_analytics kit and runs the kit from start
 * to shutdown. The tracking helpers turn their arguments into typed properties and end in
 * trackEvent, which joins them with the time and the common properties into one record. The on/off
 * flag, the common properties and the list of flush workers live in the private object and are
 * shared by the methods. Flushing runs on worker threads, so shutdown first waits for them and
 * closes the kit only when none is left running.
 */
#include "services/kivoanalytics.h"

#include "platform/analytics/propertiesnode.h"
#include "platform/analytics/sdk.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/analyticsworkthread.h"
#include "services/kivoanalyticsclock.h"
#include "services/kivoanalyticsprivate.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <string>
#include <vector>

namespace {
const char *const kModule = "Analytics";
// Indexed by a bool, where false converts to 0 and true to 1, so the order of the two texts
// matters.
const char *const kBoolText[] = {"false", "true"};

// The most records the staging file holds.
constexpr int kMaxStagedRecords = 1000;
// Bounded wait for each flush worker at shut-down.
constexpr int kFlushWaitMs = 5000;

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

QByteArray bytes(const QString &text)
{
    return text.toUtf8();
}

// Each entry of the map as a text property, in key order.
void addTextProperties(sensors_analytics::PropertiesNode &node, const QVariantMap &map)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        node.SetString(utf8(it.key()), utf8(it.value().toString()));
}
} // namespace

KivoAnalytics::KivoAnalytics(QObject *parent)
    : QObject(parent)
    , d(new KivoAnalyticsPrivate(this))
{
}

// Does not call uninitialize, so the owner has to do that before destroying the object.
KivoAnalytics::~KivoAnalytics()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoAnalytics::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Returns without opening the kit while analytics is off, and setEnabled does not catch up on it,
// so the flag has to be on before this call.
void KivoAnalytics::init(const QString &statFile, const QString &distinctId, bool isLoginId)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->m_enabled)
        return;
    const QString collector = kivoDeploymentText(QStringLiteral("analytics_collector_url"));
    // The result is only logged: the caller is not told of a failure, and the enabled flag stays
    // as it was.
    const bool ok = sensors_analytics::Sdk::Init(utf8(statFile), utf8(collector), utf8(distinctId), isLoginId,
                                                  kMaxStagedRecords);
    KIVO_LOG(kModule, "[%s][%s] stat file: %s, distinct id: %s, init return %s", bytes(statFile).constData(),
             bytes(distinctId).constData(), kBoolText[ok]);
}

void KivoAnalytics::setEnabled(bool enabled)
{
    d->m_enabled = enabled;
}

bool KivoAnalytics::isEnabled() const
{
    return d->m_enabled;
}

void KivoAnalytics::bindUserId(const QString &userId)
{
    if (!d->m_enabled || userId.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] bindDeviceId, userid: %s", bytes(userId).constData());
    sensors_analytics::Sdk::Login(utf8(userId));
}

// Stored even while analytics is off, so the value is in place once tracking is switched on. A
// second call with the same key replaces the first value.
void KivoAnalytics::setCommonProperty(const QString &key, const QString &value)
{
    d->m_commonProperties.insert(key, QVariant(value));
}

// Replaces the whole map: a key set earlier through setCommonProperty is gone unless the new map
// holds it too.
void KivoAnalytics::setCommonProperties(const QVariantMap &properties)
{
    d->m_commonProperties = properties;
}

QVariantMap KivoAnalytics::commonProperties() const
{
    return d->m_commonProperties;
}

// Values go out as text, so a number 5 is sent as "5". The common properties are not added here,
// unlike in trackEvent.
void KivoAnalytics::profileSet(const QVariantMap &properties)
{
    if (!d->m_enabled)
        return;
    sensors_analytics::PropertiesNode node;
    addTextProperties(node, properties);
    sensors_analytics::Sdk::ProfileSet(node);
}

void KivoAnalytics::trackEvent(const QString &event, const QVector<KivoAnalyticsProperty> &properties)
{
    if (!d->m_enabled || event.isEmpty())
        return;

    const QByteArray name = bytes(event);
    sensors_analytics::PropertiesNode node;
    // The stamp is text cut to the minute: an event at 14:05:59 carries 14:05.
    node.SetString("time", utf8(KivoAnalyticsClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
    addTextProperties(node, d->m_commonProperties);

    if (properties.isEmpty()) {
        sensors_analytics::Sdk::Track(name.toStdString(), node);
        KIVO_LOG(kModule, "[%s][%s] track event: %s", name.constData());
        return;
    }

    // The loop only fills the node and the single Track call after it sends the record, so three
    // properties still make one event. The type name picks the kit's setter.
    for (const KivoAnalyticsProperty &property : properties) {
        const QByteArray key = bytes(property.key);
        if (property.type == QLatin1String("number")) {
            // A value that cannot be converted, such as the text "abc", is sent as 0.
            const qlonglong value = property.value.toLongLong();
            node.SetNumber(key.toStdString(), value);
            KIVO_LOG(kModule, "[%s][%s] track event: %s, pro: %s, is number, value: %lld", name.constData(),
                     key.constData(), value);
        } else if (property.type == QLatin1String("bool")) {
            const bool value = property.value.toBool();
            node.SetBool(key.toStdString(), value);
            KIVO_LOG(kModule, "[%s][%s] track event: %s, pro: %s, value: %s", name.constData(), key.constData(),
                     kBoolText[value]);
        } else if (property.type == QLatin1String("datetime")) {
            // An invalid date-time formats as an empty text.
            const QByteArray value =
                bytes(property.value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            node.SetDateTime(key.toStdString(), value.toStdString());
            KIVO_LOG(kModule, "[%s][%s] track event: %s, pro: %s, value: %s", name.constData(), key.constData(),
                     value.constData());
        } else if (property.type == QLatin1String("list")) {
            std::vector<std::string> values;
            // Serves the log line only; the elements "a" and "b" give "a, b, " with the separator
            // left at the end, while the kit receives the separate values.
            QString joined;
            const QVariantList list = property.value.toList();
            for (const QVariant &element : list) {
                const QString text = element.toString();
                values.push_back(utf8(text));
                joined += text + QStringLiteral(", ");
            }
            node.SetList(key.toStdString(), values);
            KIVO_LOG(kModule, "[%s][%s] track event: %s,  pro: %s, value: %s", name.constData(), key.constData(),
                     bytes(joined).constData());
        } else {
            // Takes "string" and also any type name not matched above, so an unknown type is sent
            // as text and not dropped.
            const QByteArray value = bytes(property.value.toString());
            node.SetString(key.toStdString(), value.toStdString());
            KIVO_LOG(kModule, "[%s][%s] track event: %s, pro: %s, value: %s", name.constData(), key.constData(),
                     value.constData());
        }
    }
    sensors_analytics::Sdk::Track(name.toStdString(), node);
}

void KivoAnalytics::trackEventWithText(const QString &event, const QString &key, const QString &value)
{
    trackEvent(event, {KivoAnalyticsProperty{key, QStringLiteral("string"), QVariant(value)}});
}

// The flag travels as text: the "string" type leads trackEvent to its last branch, where true
// becomes "true", so the kit gets a string property and not a boolean one.
void KivoAnalytics::trackEventWithFlag(const QString &event, const QString &key, bool value)
{
    trackEvent(event, {KivoAnalyticsProperty{key, QStringLiteral("string"), QVariant(value)}});
}

void KivoAnalytics::trackPlainEvent(const QString &event)
{
    trackEvent(event, QVector<KivoAnalyticsProperty>());
}

// Each value is flattened to text, whatever its type in the map. An empty map gives an empty list,
// which trackEvent sends with just the time and the common properties.
void KivoAnalytics::trackEventWithMap(const QString &event, const QVariantMap &properties)
{
    if (event.isEmpty())
        return;
    QVector<KivoAnalyticsProperty> list;
    list.reserve(properties.size());
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        list.append(KivoAnalyticsProperty{it.key(), QStringLiteral("string"), QVariant(it.value().toString())});
    trackEvent(event, list);
}

void KivoAnalytics::flush(int count)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->m_enabled)
        return;
    auto *worker = new AnalyticsWorkThread();
    // Set before start, so that the count is in place when the thread begins to run.
    worker->setProperty("count", count);
    // Keeps the worker where waitAllFinish and uninitialize can find it, as this method returns
    // without waiting for it.
    d->m_flushThreads.append(worker);
    worker->start(QThread::InheritPriority);
}

QString KivoAnalytics::selfRoleName() const
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    // Any link of the chain may be null, for instance outside a room; the null then passes down to
    // the user, and the answer is "attendee".
    const QSharedPointer<KivoUserModelQt> user = manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
    if (!user)
        return QStringLiteral("attendee");
    // Compares whole values and not bits: 4 gives "assistant", but 5 matches no case and gives
    // "attendee".
    switch (user->role()) {
    case 1:
        return QStringLiteral("host");
    case 32:
        return QStringLiteral("admin");
    case 4:
        return QStringLiteral("assistant");
    default:
        return QStringLiteral("attendee");
    }
}

// The bound applies to each thread in turn, so three stuck workers can hold the caller for 15000
// ms before scaling. A timeout is not reported, so callers must check isRunning themselves.
void KivoAnalytics::waitAllFinish()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    for (QThread *thread : qAsConst(d->m_flushThreads)) {
        if (thread->isRunning())
            thread->wait(static_cast<unsigned long>(kivoScaledMs(kFlushWaitMs)));
    }
}

void KivoAnalytics::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Every started worker is waited for (bounded), also when analytics was switched off after
    // it started: the kit must not be shut down under a running upload.
    waitAllFinish();
    if (!d->m_enabled)
        return;
    // Counted again because the wait above may have timed out; a single worker still running is
    // enough to leave the kit open.
    int running = 0;
    for (QThread *thread : qAsConst(d->m_flushThreads)) {
        if (thread->isRunning())
            ++running;
    }
    if (running > 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %d flush thread(s) still running, kit shutdown skipped", running);
        return;
    }
    sensors_analytics::Sdk::Shutdown();
}
