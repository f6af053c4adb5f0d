#pragma once
// Several rilo-servers on one PostgreSQL store, for the tests of a cluster: inside the private
// network namespace of the test program (KivoTestNetns::enter, called by start()), one
// PostgreSQL server of the test's own (KivoTestPostgres: socket only) with one database, and N
// rilo-server programs, server i listening with plain ws on the loopback address address(i)
// (127.0.0.11, 127.0.0.12, ...; every 127/8 address is the namespace's own loopback) at port
// 8181, each with a store folder, log and owner-only config file of its own (the database, its
// own advertised address in [cluster], and Janus's [janus] group when startJanus() came first).
// Server 0 starts first and seeds the demo company; the others start once it listens. A server
// is killed (SIGKILL: no goodbye to anyone), stopped (SIGTERM) and started again alone; the
// others go on. Everything ends with the object (servers, Janus, PostgreSQL).

#include "platform/localbackend/kivostoreserver.h"
#include "tests/support/kivotestnetns.h"
#include "tests/support/kivotestpostgres.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

class KivoTestCluster
{
public:
    // `program`: the rilo-server program; `folder`: a folder of the test's own for everything.
    KivoTestCluster(const QString &program, const QString &folder);
    ~KivoTestCluster();
    KivoTestCluster(const KivoTestCluster &) = delete;
    KivoTestCluster &operator=(const KivoTestCluster &) = delete;

    // Enters the namespace (or starts the program again inside one and does not return) and
    // starts PostgreSQL; false with *why where either cannot be had (*skip: the test skips
    // with why, else it fails).
    bool prepare(QString *why, bool *skip);
    // Optional, after prepare() and before start(): one Janus in the namespace (see
    // KivoTestNetns::startJanus) that every server is given, with these keys. False with *why
    // (*skip when janus is missing).
    bool startJanus(const QString &sourceDir, const QString &adminKey, const QString &roomKey, QString *why, bool *skip);
    // Starts `count` servers; false with *why when one does not come up listening.
    bool start(int count, QString *why);
    // More lines for every server's config file (before start(); groups of their own).
    void setExtraConfig(const QString &ini) { m_extraConfig = ini; }

    int count() const { return int(m_servers.size()); }
    static QString address(int index);
    // What clients reach server `index` at (its advertised address).
    QUrl url(int index) const;
    // Every server's address, separated by commas (a client's list of servers).
    QString urlList() const;
    QString logFile(int index) const;
    QString storeFolder(int index) const;
    // The verification outbox of server `index` (codes it sent).
    QString outbox(int index) const;
    qint64 pid(int index) const; // 0 when not running
    bool running(int index) const;

    bool kill(int index);
    bool stop(int index);
    // Starts server `index` again (after kill() or stop()); false with *why.
    bool restart(int index, QString *why);

    KivoStoreServer database() const { return m_database; }
    // One statement on the cluster's database, on a connection of the test's own: the first
    // column of its first row (invalid when there is none, or it failed).
    QVariant lookUp(const QString &sql, const QVariantList &values = {}) const;
    KivoTestPostgres &postgres() { return m_postgres; }
    KivoTestNetns &net() { return m_net; }

private:
    struct Server
    {
        std::unique_ptr<QProcess> process;
        QString folder;
    };
    bool writeConfig(int index, QString *why);
    bool launch(int index, QString *why);

    QString m_program;
    QString m_folder;
    KivoTestNetns m_net;
    KivoTestPostgres m_postgres;
    KivoStoreServer m_database;
    QString m_janusConfig;
    QString m_extraConfig;
    std::vector<Server> m_servers;
};
