#pragma once
// A PostgreSQL database that holds the store instead of the SQLite file (rilo-server's config
// names one; several servers can share it). host is a name, an address or the folder of the
// server's socket (starting with "/"); options are libpq connection options
// ("sslmode=require;connect_timeout=5"). The password is a secret: describe() leaves it out,
// and it is never logged.

#include <QSqlDatabase>
#include <QString>

struct KivoStoreServer
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString options;

    // A QPSQL connection of that name to this database (added, not opened).
    QSqlDatabase addConnection(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(options);
        return db;
    }
    // No database named: the store is the SQLite file.
    bool isSet() const { return !database.isEmpty(); }
    // "postgresql://rilo@db.example:5432/rilo" (the password never).
    QString describe() const
    {
        QString h = host.isEmpty() ? QStringLiteral("localhost") : host;
        return QStringLiteral("postgresql://%1%2%3:%4/%5")
            .arg(user, user.isEmpty() ? QString() : QStringLiteral("@"), h)
            .arg(port)
            .arg(database);
    }
};
