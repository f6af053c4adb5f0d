#include "tests/support/kivostorecommitfault.h"

#include "platform/localbackend/kivolocalbackend.h"

bool KivoStoreCommitFault::arm(Reach reach)
{
    // A room's record is updated when a change is written onto it, and inserted when the room
    // is written whole.
    const char *const every = "CREATE TRIGGER commit_fault_insert AFTER INSERT ON running_rooms"
                              " BEGIN INSERT INTO commit_fault (ref) VALUES (1); END";
    return KivoLocalBackend::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS commit_fault_target (id INTEGER PRIMARY KEY)"))
           && KivoLocalBackend::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS commit_fault (ref INTEGER"
                                                    " REFERENCES commit_fault_target (id) DEFERRABLE INITIALLY DEFERRED)"))
           && KivoLocalBackend::exec(QStringLiteral("CREATE TRIGGER commit_fault_update AFTER UPDATE ON running_rooms"
                                                    " BEGIN INSERT INTO commit_fault (ref) VALUES (1); END"))
           && (reach == Reach::Recorded || KivoLocalBackend::exec(QString::fromLatin1(every)));
}

bool KivoStoreCommitFault::disarm()
{
    return KivoLocalBackend::exec(QStringLiteral("DROP TRIGGER IF EXISTS commit_fault_update"))
           && KivoLocalBackend::exec(QStringLiteral("DROP TRIGGER IF EXISTS commit_fault_insert"));
}
