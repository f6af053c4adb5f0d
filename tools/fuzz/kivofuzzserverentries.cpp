/*
 * Finds the entry function of a target by name and holds the check of the configuration reader.
 * The other entries pass their bytes on to a harness, three of them to the same one in different
 * modes. The configuration entry writes its text to two files, parses both and compares the
 * results, looks for the file's secrets in the error, and tests limits, file rights and addresses
 * only when the configuration was taken.
 */
#include "tools/fuzz/kivofuzzserverentries.h"

#include "server/riloserverconfig.h"
#include "tools/fuzz/kivofuzzjanusrelay.h"
#include "tools/fuzz/kivofuzzjanusrooms.h"
#include "tools/fuzz/kivofuzzrule.h"
#include "tools/fuzz/kivofuzzserverharness.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A secret worth looking for in an error: long enough, with a letter, and nowhere else in the
// file, so that finding it in the error can only come from the value.
bool traceable(const QString &value, const QString &file)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    // A password that is the word "password", on a line password=password, occurs twice in the
    // file and is not looked for, as an error may well name the key.
    return value.size() >= 8 && value.contains(letter) && file.count(value) == 1;
}

// Two readings are compared by this text, so a new setting that should count in the comparison has
// to be added here; the calls of arg() fill the places in rising order.
QString describe(const RiloServerConfig &c)
{
    return QStringLiteral("%1:%2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14")
        .arg(c.address.toString())
        .arg(c.port)
        .arg(c.store, c.cert, c.key, c.log)
        .arg(c.maxFrameBytes)
        .arg(c.requestsPerSecond)
        .arg(c.requestBurst)
        .arg(c.sendQueueBytes)
        .arg(c.connectionsPerAddress)
        .arg(c.database.describe(), c.janus.url.toString(), c.janus.clientUrl.toString());
}

} // namespace

QStringList KivoFuzzServerEntries::targets()
{
    // The order here is the order of the table in entry(); a new target goes to the same position
    // in both.
    return {QStringLiteral("server"), QStringLiteral("docservice"), QStringLiteral("janusrooms"),
            QStringLiteral("serverconfig"), QStringLiteral("serverpush"),
            QStringLiteral("janusrelay")};
}

KivoFuzzServerEntries::Entry KivoFuzzServerEntries::entry(const QString &target)
{
    // Matched to targets() by position alone: "serverconfig" is at index 3, and so is its
    // function.
    const Entry entries[] = {&KivoFuzzServerEntries::server, &KivoFuzzServerEntries::docService,
                             &KivoFuzzServerEntries::janusRooms, &KivoFuzzServerEntries::serverConfig,
                             &KivoFuzzServerEntries::serverPush, &KivoFuzzServerEntries::janusRelay};
    const int index = targets().indexOf(target);
    // indexOf gives -1 for an unknown name, which must not reach the array.
    return index < 0 ? nullptr : entries[index];
}

int KivoFuzzServerEntries::server(const uint8_t *data, size_t size)
{
    KivoFuzzServerHarness::run(KivoFuzzRule::bytes(data, size), KivoFuzzServerHarness::Mode::Server);
    return 0;
}

int KivoFuzzServerEntries::docService(const uint8_t *data, size_t size)
{
    // In this mode the harness also compares the answers to document calls with the store.
    KivoFuzzServerHarness::run(KivoFuzzRule::bytes(data, size), KivoFuzzServerHarness::Mode::Documents);
    return 0;
}

int KivoFuzzServerEntries::janusRelay(const uint8_t *data, size_t size)
{
    KivoFuzzJanusRelay::run(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzServerEntries::janusRooms(const uint8_t *data, size_t size)
{
    KivoFuzzJanusRooms::run(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzServerEntries::serverConfig(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    // Counts the inputs of the process, so that no two of them share a file name in the one
    // directory.
    static quint64 serial = 0;
    ++serial;
    const QByteArray text = KivoFuzzRule::bytes(data + 1, size - 1);
    const bool ownerOnly = data[0] & 1;
    // Each reading gets a file of its own: QSettings keeps what it read of a file by its name
    // and reads it again only when the file's size or time changed (a later input could be
    // served an earlier one's text), and a file taken from that cache is not checked for its
    // form again (a broken file read a second time would pass).
    const auto written = [&](const char *which) {
        const QString path = dir.filePath(QStringLiteral("rilo-server-%1-%2.ini").arg(serial).arg(QLatin1String(which)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            KivoFuzzRule::broken("config file not written", path);
        file.write(text);
        file.close();
        // The rights are set before the file is parsed, since the rule on secrets below depends on
        // them.
        file.setPermissions(ownerOnly ? QFile::ReadOwner | QFile::WriteOwner
                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return path;
    };
    const auto arguments = [&](const QString &path) {
        QStringList list{QStringLiteral("rilo-server"), QStringLiteral("--config"), path};
        if (data[0] & 2)
            list << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
        return list;
    };
    const QString path = written("a");
    const QString pathAgain = written("b");
    // Removes both files on each return from here on; broken() aborts without running destructors,
    // so the files of a finding stay behind.
    struct Gone
    {
        QStringList paths;
        ~Gone()
        {
            for (const QString &p : paths)
                QFile::remove(p);
        }
    } gone{{path, pathAgain}};

    RiloServerConfig config;
    QString error;
    const bool taken = config.parse(arguments(path), &error);
    RiloServerConfig again;
    QString againError;
    const bool takenAgain = again.parse(arguments(pathAgain), &againError);
    // An error may name the file it is about, and the two readings differ in that name, so the
    // second path is turned into the first before comparing.
    againError.replace(pathAgain, path);
    if (takenAgain != taken || againError != error || describe(again) != describe(config))
        KivoFuzzRule::broken("config read twice differently", QString::fromUtf8(text));

    // What the file says, as QSettings reads it: the secrets to look for.
    QSettings ini(path, QSettings::IniFormat);
    const QString shown = QString::fromUtf8(text);
    const QStringList secrets = {ini.value(QStringLiteral("postgresql/password")).toString(),
                                 ini.value(QStringLiteral("janus/admin_key")).toString(),
                                 ini.value(QStringLiteral("janus/room_key")).toString()};
    for (const QString &secret : secrets) {
        // Runs before the return for a refused configuration, because a refusal is where an error
        // text is to be expected.
        if (traceable(secret, shown) && error.contains(secret))
            KivoFuzzRule::broken("config error shows a secret", shown);
    }
    if (!taken)
        return 0;
    if (!config.check().isEmpty())
        KivoFuzzRule::broken("config taken that the server's check refuses", shown);
    // The frame limit may be from 1024 to 67108864 bytes, both included; connectionsPerAddress
    // alone may be 0.
    if (config.maxFrameBytes < 1024 || config.maxFrameBytes > 64LL * 1024 * 1024 || config.requestsPerSecond < 1
        || config.requestBurst < 1 || config.connectionsPerAddress < 0)
        KivoFuzzRule::broken("config limit out of its range", shown);
    // One secret of the three is enough to require an owner-only file.
    const bool secret = !config.database.password.isEmpty() || !config.janus.adminKey.isEmpty()
                        || !config.janus.roomKey.isEmpty();
    if (secret && !ownerOnly)
        KivoFuzzRule::broken("config secret taken from a file others may read", shown);
    // An empty key means none is set and passes; 15 characters break the rule, 16 do not.
    if (!config.janus.roomKey.isEmpty() && config.janus.roomKey.size() < 16)
        KivoFuzzRule::broken("config media room key too short", shown);
    // An address that is not set is skipped; the others are judged with the configuration's own
    // list of plain hosts.
    for (const QUrl &url : {config.janus.url, config.janus.clientUrl}) {
        if (!url.isEmpty() && !RiloJanusRooms::plainAllowed(url, config.janus.plainHosts))
            KivoFuzzRule::broken("config sends tokens over plain ws:// to an untrusted host", shown);
    }
    return 0;
}

int KivoFuzzServerEntries::serverPush(const uint8_t *data, size_t size)
{
    // The harness keeps a separate server for each mode, and in this one its services are joined
    // to the push relay.
    KivoFuzzServerHarness::run(KivoFuzzRule::bytes(data, size), KivoFuzzServerHarness::Mode::Pushes);
    return 0;
}
