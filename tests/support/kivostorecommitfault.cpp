#include "tests/support/kivostorecommitfault.h"

#include "platform/localbackend/kivolocalbackend.h"

#include <QSqlQuery>

namespace {

// Statements of the schema's own: run as they are (PostgreSQL prepares none of them).
bool run(const QString &sql)
{
    QSqlQuery q(KivoLocalBackend::database());
    return q.exec(sql);
}

// A trigger that leaves the row behind on each `event` ("INSERT", "UPDATE") of a room's record
// (of the room's only, when one is named).
bool addTrigger(const QString &event, const QString &room)
{
    const QString name = QStringLiteral("commit_fault_") + event.toLower();
    QString quoted = room;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    const bool server = KivoLocalBackend::storeServer().isSet();
    const QString when = room.isEmpty() ? QString()
                                        : QString(server ? QStringLiteral(" WHEN (NEW.id = '%1')") : QStringLiteral(" WHEN NEW.id = '%1'"))
                                              .arg(quoted);
    if (server)
        return run(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON running_rooms FOR EACH ROW%3 EXECUTE FUNCTION commit_fault_row()")
                       .arg(name, event, when));
    return run(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON running_rooms%3 BEGIN INSERT INTO commit_fault (ref) VALUES (1); END")
                   .arg(name, event, when));
}

bool dropTrigger(const QString &event, const QString &table = QStringLiteral("running_rooms"))
{
    const QString name = QStringLiteral("commit_fault_") + event.toLower();
    return run(KivoLocalBackend::storeServer().isSet() ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table)
                                                       : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
}

// The tables a fault's rows break at the commit (and on PostgreSQL the function that adds them).
bool makeFaultTables()
{
    if (!run(QStringLiteral("CREATE TABLE IF NOT EXISTS commit_fault_target (id INTEGER PRIMARY KEY)"))
        || !run(QStringLiteral("CREATE TABLE IF NOT EXISTS commit_fault (ref INTEGER"
                               " REFERENCES commit_fault_target (id) DEFERRABLE INITIALLY DEFERRED)")))
        return false;
    return !KivoLocalBackend::storeServer().isSet()
           || run(QStringLiteral("CREATE OR REPLACE FUNCTION commit_fault_row() RETURNS trigger LANGUAGE plpgsql AS"
                                 " $$ BEGIN INSERT INTO commit_fault (ref) VALUES (1); RETURN NULL; END $$"));
}

} // namespace

bool KivoStoreCommitFault::arm(Reach reach, const QString &room)
{
    if (!makeFaultTables())
        return false;
    // A room's record is updated when a change is written onto it, and inserted when the room
    // is written whole.
    return addTrigger(QStringLiteral("UPDATE"), room) && (reach == Reach::Recorded || addTrigger(QStringLiteral("INSERT"), room));
}

bool KivoStoreCommitFault::armChat(const QString &text)
{
    if (!makeFaultTables())
        return false;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    if (KivoLocalBackend::storeServer().isSet())
        return run(QStringLiteral("CREATE TRIGGER commit_fault_chat AFTER INSERT ON running_chat FOR EACH ROW"
                                  " WHEN (NEW.body LIKE '%%1%') EXECUTE FUNCTION commit_fault_row()")
                       .arg(quoted));
    return run(QStringLiteral("CREATE TRIGGER commit_fault_chat AFTER INSERT ON running_chat WHEN NEW.body LIKE '%%1%'"
                              " BEGIN INSERT INTO commit_fault (ref) VALUES (1); END")
                   .arg(quoted));
}

bool KivoStoreCommitFault::disarm()
{
    return dropTrigger(QStringLiteral("UPDATE")) && dropTrigger(QStringLiteral("INSERT"))
           && dropTrigger(QStringLiteral("CHAT"), QStringLiteral("running_chat"));
}
