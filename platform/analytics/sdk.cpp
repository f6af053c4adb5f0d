/*
 * Stages tracked events and profile updates as JSON records, in memory and in a local file, and
 * drains them through the interceptor on a flush. A successful Init comes first: it sets the
 * identity, loads the records left in the file and moves the id counter past them. Track and
 * ProfileSet then share stage, and both flush calls share deliver. All of them work on the one
 * SensorsAnalyticsState under its mutex; deliver also holds deliveryMutex, taken first, and lets
 * go of the state's mutex while the interceptor delivers.
 */
#include "platform/analytics/sdk.h"

#include "platform/analytics/sensorsanalyticsinterceptor.h"
#include "platform/analytics/sensorsanalyticsstate.h"
#include "platform/oscompat/kivopaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>
#include <QSet>

namespace sensors_analytics {

namespace {

QString text(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The switch has no default label, so a compiler that checks enum switches can point out a type
// missing here.
const char *typeWord(PropertiesNode::Type type)
{
    switch (type) {
    case PropertiesNode::Type::String:
        return "string";
    case PropertiesNode::Type::Number:
        return "number";
    case PropertiesNode::Type::Bool:
        return "bool";
    case PropertiesNode::Type::DateTime:
        return "datetime";
    case PropertiesNode::Type::List:
        return "list";
    }
    return "string";
}

QJsonValue jsonOf(const PropertiesNode::Property &p)
{
    switch (p.type) {
    case PropertiesNode::Type::Number:
        // JSON numbers are doubles, exact only up to 2^53: 9007199254740993 is stored as
        // 9007199254740992.
        return QJsonValue(static_cast<double>(p.number));
    case PropertiesNode::Type::Bool:
        return QJsonValue(p.flag);
    case PropertiesNode::Type::List: {
        QJsonArray list;
        for (const std::string &item : p.list)
            list.append(text(item));
        return list;
    }
    // Both become plain JSON strings; only the types map of the accepted record still tells them
    // apart.
    case PropertiesNode::Type::String:
    case PropertiesNode::Type::DateTime:
        break;
    }
    return QJsonValue(text(p.text));
}

// Guarded by the state's mutex. deliver removes records by this id, so two staged records must not
// share one.
qint64 g_nextRecordId = 1;

// Stages one record; the caller holds the state's mutex. Returns the record as accepted.
SensorsAnalyticsRecord stage(SensorsAnalyticsState &s, const QString &kind, const QString &event,
                             const PropertiesNode &properties)
{
    SensorsAnalyticsRecord record;
    record.kind = kind;
    record.event = event;
    record.distinctId = s.distinctId;
    record.loginId = s.loginId;
    // QJsonObject keeps its keys sorted, so the order list is what preserves the sequence in which
    // the properties were set.
    for (const PropertiesNode::Property &p : properties.properties()) {
        const QString name = text(p.name);
        record.properties.insert(name, jsonOf(p));
        record.types.insert(name, QString::fromLatin1(typeWord(p.type)));
        record.order.append(name);
    }

    QJsonObject json;
    json.insert(QStringLiteral("record_id"), static_cast<double>(g_nextRecordId++));
    json.insert(QStringLiteral("type"), kind);
    if (!event.isEmpty())
        json.insert(QStringLiteral("event"), event);
    // Anonymous "d1" logged in as "u7" gives distinct_id "u7" and anonymous_id "d1"; without a
    // login only distinct_id "d1" is written.
    json.insert(QStringLiteral("distinct_id"), s.loginId.isEmpty() ? s.distinctId : s.loginId);
    if (!s.loginId.isEmpty())
        json.insert(QStringLiteral("anonymous_id"), s.distinctId);
    json.insert(QStringLiteral("time"), static_cast<double>(QDateTime::currentMSecsSinceEpoch()));
    json.insert(QStringLiteral("properties"), record.properties);

    s.staged.append(json);
    // An append is enough while nothing leaves. With a limit of 3, a fourth record pushes out the
    // first, and the file must be rewritten to lose that line.
    if (s.staged.size() > s.maxRecords) {
        while (s.staged.size() > s.maxRecords)
            s.staged.removeFirst();
        s.rewriteFile();
    } else {
        s.appendToFile(json);
    }
    return record;
}

// Holds deliveryMutex throughout, so two flushes cannot pick the same records. Returns the
// interceptor's verdict, which stays false even when the failed records are dropped.
bool deliver(int partSize, bool dropFailed)
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    QMutexLocker delivery(&s.deliveryMutex);

    SensorsAnalyticsInterceptor *interceptor = SensorsAnalyticsInterceptor::current();
    interceptor->flushed(partSize < 1 ? 0 : partSize);
    // Ids rather than positions, because stage may append and evict while the mutex is free. If 5
    // and 6 are picked and 5 is evicted meanwhile, only 6 is removed and delivered receives 1.
    QSet<qint64> ids;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.initialised)
            return false;
        const int n = partSize < 1 ? s.staged.size() : qMin(partSize, s.staged.size());
        for (int i = 0; i < n; ++i)
            ids.insert(static_cast<qint64>(s.staged.at(i).value(QStringLiteral("record_id")).toDouble()));
    }
    const bool ok = interceptor->deliver(ids.size());

    QMutexLocker lock(&s.mutex);
    if (!ok && !dropFailed)
        return false;
    int removed = 0;
    // Runs backwards so that a removal does not shift the positions still to be visited.
    for (int i = s.staged.size() - 1; i >= 0; --i) {
        const auto id = static_cast<qint64>(s.staged.at(i).value(QStringLiteral("record_id")).toDouble());
        if (ids.contains(id)) {
            s.staged.remove(i);
            ++removed;
        }
    }
    if (removed > 0 && !s.stagingFile.isEmpty())
        s.rewriteFile();
    lock.unlock();
    if (ok)
        interceptor->delivered(removed);
    return ok;
}

} // namespace

bool Sdk::Init(const std::string &staging_file_path, const std::string &server_url,
               const std::string &distinct_id, bool is_login_id, int max_staging_record_size)
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    SensorsAnalyticsInterceptor *interceptor = SensorsAnalyticsInterceptor::current();
    const bool allowed = interceptor->initAllowed();
    QMutexLocker lock(&s.mutex);

    SensorsAnalyticsInitCall call;
    call.stagingFile = text(staging_file_path);
    call.serverUrl = text(server_url);
    call.distinctId = text(distinct_id);
    call.isLoginId = is_login_id;
    call.maxRecords = max_staging_record_size;

    // An empty server address does not stop a start; an empty file path or id, or a limit below 1,
    // does.
    bool ok = allowed && !call.stagingFile.isEmpty() && !call.distinctId.isEmpty()
              && max_staging_record_size > 0;
    if (ok) {
        // The staged events are the user's: the file is owner-only from its creation.
        QFile probe(call.stagingFile);
        // Append keeps the records of an earlier run; WriteOnly alone would truncate the file.
        ok = kivoMakePrivateFile(call.stagingFile) && probe.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    call.result = ok;
    if (!ok) {
        // A failed Init also switches off a kit that was already running.
        s.initialised = false;
        interceptor->initCalled(call);
        return false;
    }

    s.initialised = true;
    s.stagingFile = call.stagingFile;
    s.serverUrl = call.serverUrl;
    s.isLoginId = is_login_id;
    s.distinctId = call.distinctId;
    // Without is_login_id this clears the user of an earlier Login.
    s.loginId = is_login_id ? call.distinctId : QString();
    s.maxRecords = max_staging_record_size;
    s.loadFile();
    if (s.staged.size() > s.maxRecords) {
        while (s.staged.size() > s.maxRecords)
            s.staged.removeFirst();
        s.rewriteFile();
    }
    // Loaded ids 4, 9 and 7 make the next one 10.
    for (const QJsonObject &record : qAsConst(s.staged))
        g_nextRecordId = qMax(g_nextRecordId,
                              static_cast<qint64>(record.value(QStringLiteral("record_id")).toDouble()) + 1);
    interceptor->initCalled(call);
    return true;
}

// Affects records staged from now on; those already staged keep their identity. An empty id is
// ignored.
void Sdk::Login(const std::string &login_id)
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    QMutexLocker lock(&s.mutex);
    if (!s.initialised || login_id.empty())
        return;
    s.loginId = text(login_id);
    SensorsAnalyticsInterceptor::current()->loggedIn(s.loginId);
}

void Sdk::Track(const std::string &event, const PropertiesNode &properties)
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    QMutexLocker lock(&s.mutex);
    if (!s.initialised || event.empty())
        return;
    SensorsAnalyticsInterceptor::current()->recorded(stage(s, QStringLiteral("track"), text(event), properties));
}

void Sdk::ProfileSet(const PropertiesNode &properties)
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    QMutexLocker lock(&s.mutex);
    if (!s.initialised)
        return;
    SensorsAnalyticsInterceptor::current()->recorded(stage(s, QStringLiteral("profile_set"), QString(), properties));
}

bool Sdk::Flush()
{
    return deliver(0, false);
}

// A part_size below 1 means every staged record.
bool Sdk::FlushPart(int part_size, bool drop_failed_record)
{
    return deliver(part_size < 1 ? 0 : part_size, drop_failed_record);
}

// Only memory is cleared: the staging file stays, and the next Init on it loads its records again.
void Sdk::Shutdown()
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    {
        QMutexLocker lock(&s.mutex);
        s.initialised = false;
        s.staged.clear();
        s.loginId.clear();
    }
    SensorsAnalyticsInterceptor::current()->shutDown();
}

} // namespace sensors_analytics
