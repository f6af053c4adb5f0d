#pragma once
// A PostgreSQL server of a test program's own, for the store's PostgreSQL road: a cluster made
// with initdb (Debian's /usr/lib/postgresql/<version>/bin) in a new folder under the test's
// temporary folder, started with pg_ctl, listening on no TCP address, only on a socket in that
// folder, with password login (SCRAM) for its one role and a password made for this run.
// PostgreSQL refuses to run as root: as root the cluster belongs to, and runs as, an
// unprivileged account (postgres, else nobody) through runuser. The folder is then made
// passable (not readable) for that account. start() once per program (initTestCase), then a
// database per store; stop() or the destructor stops the server and removes the folder.

#include "platform/localbackend/kivostoreserver.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class KivoTestPostgres
{
public:
    KivoTestPostgres() = default;
    ~KivoTestPostgres();
    KivoTestPostgres(const KivoTestPostgres &) = delete;
    KivoTestPostgres &operator=(const KivoTestPostgres &) = delete;

    // False with *why (for QSKIP) when no server can be started here: PostgreSQL not
    // installed, no unprivileged account, initdb or the start failing.
    bool start(QString *why);
    void stop();
    bool isRunning() const { return m_running; }
    // A new empty database of that name (a name of the test's own, new to this server) and how to reach it,
    // password included; an unset server with *why when it cannot be made.
    KivoStoreServer createDatabase(const QString &name, QString *why = nullptr);
    // The database "postgres" of this server: for looking into a store from the test.
    KivoStoreServer adminDatabase() const;
    QString password() const { return m_password; }
    // One statement on a database of a server, on a connection of the test's own (outside any
    // store): the first column of its first row (invalid when there is none, or it failed).
    static QVariant lookUp(const KivoStoreServer &server, const QString &sql, const QVariantList &values = {});
    QString socketFolder() const { return m_folder; }

private:
    bool runTool(const QString &tool, const QStringList &arguments, QString *output);

    QString m_bin;
    QString m_folder;
    QString m_password;
    QString m_account; // empty: runs as this user
    bool m_running = false;
};
