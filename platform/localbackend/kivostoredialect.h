#pragma once
// Where the store's SQL differs between its two databases, SQLite (the file of the embedded
// default and of a single server) and PostgreSQL (a database several servers share). Every
// other statement of the store is written so that both accept it; these are the few that
// cannot be: the schema version, the column types of the schema, whether a column exists, and
// locking out a second migrator.
//
// Schema statements are written for SQLite; PostgreSQL gets BIGINT for every INTEGER (times in
// milliseconds and byte counts pass 2^31) and an identity column for an INTEGER PRIMARY KEY,
// whose sequence continues after the highest id (syncIdentities) once a migration has seeded
// rows with ids of their own, as SQLite's rowid does.

#include <QSqlDatabase>
#include <QString>

class KivoStoreDialect
{
public:
    enum class Kind { SQLite, PostgreSQL };

    static Kind kindOf(const QSqlDatabase &db);
    // A CREATE or ALTER statement written for SQLite, as this kind takes it.
    static QString schemaStatement(Kind kind, const QString &sql);
    // The schema version of a database (0 for an empty one), -1 when it cannot be read.
    static int schemaVersion(QSqlDatabase &db);
    static bool setSchemaVersion(QSqlDatabase &db, int version);
    static bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column);
    // Inside a migration's transaction: waits until no other server migrates the same
    // database (PostgreSQL; the lock ends with the transaction). SQLite's writer lock does it there.
    static bool lockForMigration(QSqlDatabase &db);
    // PostgreSQL: every identity sequence continues after the highest id of its table.
    static bool syncIdentities(QSqlDatabase &db);
};
