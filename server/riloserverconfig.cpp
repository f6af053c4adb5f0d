/*
 * Turns the command line and an ini file into the settings the server runs with, and refuses what
 * it cannot run with. parse() is the way in: it reads the file that --config names, lays the other
 * options over it, and has check() judge the merged result. readFile() takes [server] first, then
 * the other groups in turn, and last the separate keys file, whose secrets go onto what the groups
 * set up. A reader that fails returns false with a text for the user in *error and ends the whole
 * run; fields set before that keep their new values, so a configuration that failed is not one to
 * go on with.
 */
#include "server/riloserverconfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <sys/stat.h>

namespace {

// Sizes are in bytes: a frame may be from 1 KiB to 64 MiB, the send queue from 64 KiB to 1 GiB.
// readFile() holds the file's values to these bounds and check() holds the final ones to them
// again, which covers values that no file set.
constexpr qint64 kMinFrameBytes = 1024;
constexpr qint64 kMaxFrameBytes = 64LL * 1024 * 1024;
constexpr qint64 kMinSendQueueBytes = 64 * 1024;
constexpr qint64 kMaxSendQueueBytes = 1024LL * 1024 * 1024;

// The document and room limits' keys and bounds.
constexpr qint64 kMaxDocumentQuotaBytes = 1LL << 50;
// The longest times and the module count below fit an int, so the casts at the end of
// readDocumentAndRoomLimits() lose nothing. Raising one past 2147483647 would need a wider field
// as well.
constexpr qint64 kMaxUploadIdleSeconds = 24 * 3600;
constexpr qint64 kMaxConversionSeconds = 3600;
constexpr qint64 kMaxRoomModules = 100000;
constexpr qint64 kMinRoomModuleBytes = 1024;

// The same names as in the table of readDocumentAndRoomLimits(), and the two must change together:
// a key only in the table is refused as unknown before it is read, and one only here is accepted
// and then does nothing.
QStringList documentAndRoomKeys()
{
    return {QStringLiteral("document_quota_bytes"), QStringLiteral("upload_idle_seconds"),
            QStringLiteral("conversion_seconds"), QStringLiteral("room_modules"), QStringLiteral("room_module_bytes")};
}

// Both bounds are allowed values. *out is written only on success, so callers can point it at a
// variable that already holds the default. Empty text, a fraction, a unit after the number ("64
// KB") and a number too large for 64 bits all fail the conversion.
bool toBoundedInt(const QString &text, qint64 low, qint64 high, qint64 *out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// A config file that holds a secret (`what`) must be one only its owner may read or change:
// false with *error when it is not.
bool ownerOnly(const QString &path, const QString &what, QString *error)
{
    // The mask 077 picks the rights of the group and of everyone else: mode 0600 leaves 0 and
    // passes, 0640 leaves 040 and is refused. A file whose mode cannot be read is refused too, so
    // the answer is true only on a mode that was seen.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 077) == 0)
        return true;
    *error = QStringLiteral("config file %1 holds %2 but others may read or change it"
                          " (mode %3): make it owner-only (chmod 600)")
        .arg(path, what)
        .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return false;
}

// false with *error when the current group of the ini file holds a key that is not known.
bool onlyKnownKeys(const QSettings &ini, const QStringList &known, const QString &path, const QString &group,
                   QString *error)
{
    // childKeys() gives just the keys directly in the group now open, so the caller must have
    // opened the right one; with no group open these are the keys that stand outside every named
    // group. Refusing an unknown key makes a misspelt one stop the start rather than leave a
    // default silently in force.
    for (const QString &k : ini.childKeys()) {
        if (!known.contains(k)) {
            *error = QStringLiteral("config file %1: unknown key \"%2\"").arg(path, k);
            if (!group.isEmpty())
                *error += QStringLiteral(" in [%1]").arg(group);
            return false;
        }
    }
    return true;
}

} // namespace

// Reads "ADDRESS:PORT" and writes *address and *port only when both parts are good. "[::1]:8181"
// gives the address ::1 and port 8181. The host must be a literal address or "localhost", which
// stands for the IPv4 loopback; no name is looked up.
bool RiloServerConfig::parseListen(const QString &text, QHostAddress *address, quint16 *port)
{
    const QString t = text.trimmed();
    // The last colon parts host and port, since an IPv6 address has colons of its own. Without the
    // brackets "::1:8181" would split into "::1" and 8181 by guesswork, so a bare host with a
    // colon is refused below. A position of 0 means an empty host, -1 no colon at all.
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = t.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        return false; // IPv6 needs brackets
    QHostAddress a;
    if (host == QLatin1String("localhost"))
        a = QHostAddress(QHostAddress::LocalHost);
    else if (!a.setAddress(host))
        return false;
    // Port 0 is accepted: on binding, the system then picks a free port, which is why urlFor() is
    // given the bound port instead of reading the configured one.
    qint64 p = 0;
    if (!toBoundedInt(t.mid(colon + 1), 0, 65535, &p))
        return false;
    *address = a;
    *port = static_cast<quint16>(p);
    return true;
}

// Reads the config file over the present values: a [server] key that is absent leaves its field
// alone. The first failure ends the reading. Called by parse() before the command line's options
// are applied.
bool RiloServerConfig::readFile(const QString &path, QString *error)
{
    // Asked first because QSettings reports no error for a file that does not exist; it would just
    // look empty, and the server would start on defaults.
    if (!QFileInfo(path).isReadable()) {
        *error = QStringLiteral("config file %1 cannot be read").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("config file %1 is not a valid ini file").arg(path);
        return false;
    }
    ini.beginGroup(QStringLiteral("server"));
    const QStringList known = {QStringLiteral("listen"), QStringLiteral("store"), QStringLiteral("cert"),
                               QStringLiteral("key"), QStringLiteral("log"), QStringLiteral("max_frame_bytes"),
                               QStringLiteral("requests_per_second"), QStringLiteral("request_burst"),
                               QStringLiteral("send_queue_bytes"), QStringLiteral("connections_per_address"),
                               QStringLiteral("log_level"), QStringLiteral("log_lines_per_second"), QStringLiteral("keys")};
    // Checked before any value is taken, against the keys of all three readers of this group: this
    // method, readStrangerLimits() and readDocumentAndRoomLimits(). A new key of [server] has to
    // be in one of these lists.
    if (!onlyKnownKeys(ini, known + strangerKeys() + documentAndRoomKeys(), path, {}, error))
        return false;
    if (ini.contains(QStringLiteral("listen"))
        && !parseListen(ini.value(QStringLiteral("listen")).toString(), &address, &port)) {
        *error = QStringLiteral("config file %1: listen must be ADDRESS:PORT").arg(path);
        return false;
    }
    const QFileInfo base(path);
    // An absent key leaves *out as it was, while a key with an empty value empties it. With the
    // config file /etc/rilo/server.ini, "store = data" becomes /etc/rilo/data, whatever folder the
    // server is started from.
    auto pathValue = [&](const char *name, QString *out) {
        if (!ini.contains(QLatin1String(name)))
            return;
        const QString v = ini.value(QLatin1String(name)).toString();
        // Relative paths are taken from the config file's folder.
        *out = v.isEmpty() || QFileInfo(v).isAbsolute() ? v : base.absoluteDir().filePath(v);
    };
    pathValue("store", &store);
    pathValue("cert", &cert);
    pathValue("key", &key);
    pathValue("log", &log);
    // Only the path is noted here. The file itself is read at the very end, once the groups it
    // adds secrets to have been read.
    QString keysFile;
    pathValue("keys", &keysFile);
    struct Limit
    {
        const char *name;
        qint64 low;
        qint64 high;
        qint64 *out;
    };
    if (ini.contains(QStringLiteral("log_level"))) {
        // Case and surrounding blanks do not matter, so "Debug" is taken as debug. The --debug
        // option can later turn this on but not off.
        const QString level = ini.value(QStringLiteral("log_level")).toString().trimmed().toLower();
        if (level != QLatin1String("notice") && level != QLatin1String("debug")) {
            *error = QStringLiteral("config file %1: log_level must be notice or debug").arg(path);
            return false;
        }
        debugLog = level == QLatin1String("debug");
    }
    // Working copies, all 64 bits wide so that one table can point at each of them. They start
    // from the present values, which is what an absent key keeps, and go back to the fields only
    // after the whole table has passed. The upper bounds of those cast to int fit an int.
    qint64 frame = maxFrameBytes, rate = requestsPerSecond, burst = requestBurst, queue = sendQueueBytes,
           perAddress = connectionsPerAddress, logLines = logLinesPerSecond;
    const Limit limits[] = {{"max_frame_bytes", kMinFrameBytes, kMaxFrameBytes, &frame},
                            {"requests_per_second", 1, 100000, &rate},
                            {"request_burst", 1, 1000000, &burst},
                            {"send_queue_bytes", kMinSendQueueBytes, kMaxSendQueueBytes, &queue},
                            {"connections_per_address", 0, 100000, &perAddress},
                            {"log_lines_per_second", 0, 1000000, &logLines}};
    for (const Limit &l : limits) {
        if (!ini.contains(QLatin1String(l.name)))
            continue;
        if (!toBoundedInt(ini.value(QLatin1String(l.name)).toString(), l.low, l.high, l.out)) {
            *error = QStringLiteral("config file %1: %2 must be a number from %3 to %4")
                         .arg(path, QLatin1String(l.name))
                         .arg(l.low)
                         .arg(l.high);
            return false;
        }
    }
    maxFrameBytes = frame;
    requestsPerSecond = static_cast<int>(rate);
    requestBurst = static_cast<int>(burst);
    sendQueueBytes = queue;
    connectionsPerAddress = static_cast<int>(perAddress);
    logLinesPerSecond = static_cast<int>(logLines);
    // Both look their keys up relative to the open group, so they must run before endGroup();
    // after it they would find none of their keys and quietly keep the defaults.
    if (!readStrangerLimits(ini, path, error) || !readDocumentAndRoomLimits(ini, path, error))
        return false;
    ini.endGroup();
    // The readers look for their groups from the top level, hence after endGroup(). The keys file
    // has to come last: readJanus() and readDatabase() replace their settings as a whole and would
    // wipe out secrets put there earlier.
    return readDatabase(ini, path, error) && readJanus(ini, path, error) && readCluster(ini, path, error)
        && readDocuments(ini, path, error) && readMail(ini, path, error) && (keysFile.isEmpty() || readKeys(keysFile, error));
}

// Lays the secrets of a separate file over the settings already read, so that the config file need
// not hold them. The janus and postgresql groups are known here, with just the keys listed below;
// anything else is refused.
bool RiloServerConfig::readKeys(const QString &path, QString *error)
{
    if (!QFileInfo(path).isReadable()) {
        *error = QStringLiteral("keys file %1 (the key \"keys\" of [server]) cannot be read").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("keys file %1 is not a valid ini file").arg(path);
        return false;
    }
    // This file must be owner-only whatever it holds, and that is settled before a value is taken
    // from it. The config file, by contrast, has to be owner-only just when it holds a secret
    // itself.
    if (!ownerOnly(path, QStringLiteral("keys"), error))
        return false;
    const QHash<QString, QStringList> known = {{QStringLiteral("janus"), {QStringLiteral("admin_key"), QStringLiteral("room_key")}},
                                               {QStringLiteral("postgresql"), {QStringLiteral("password")}}};
    // The empty list of known keys means that a key standing outside a group is refused.
    if (!onlyKnownKeys(ini, {}, path, {}, error))
        return false;
    for (const QString &group : ini.childGroups()) {
        if (!known.contains(group)) {
            *error = QStringLiteral("keys file %1: unknown group [%2] (only [janus] and [postgresql])").arg(path, group);
            return false;
        }
        ini.beginGroup(group);
        // The result is kept until the group is closed, because the next group's name and the full
        // paths read after the loop ("janus/admin_key") count from the top level.
        const bool onlyKnown = onlyKnownKeys(ini, known.value(group), path, group, error);
        ini.endGroup();
        if (!onlyKnown)
            return false;
    }
    const QString adminKey = ini.value(QStringLiteral("janus/admin_key")).toString();
    const QByteArray roomKey = ini.value(QStringLiteral("janus/room_key")).toString().toUtf8();
    // An empty room key means that none is given here and passes; the length is asked only of one
    // that is there.
    if (!roomKey.isEmpty() && roomKey.size() < 16) {
        *error = QStringLiteral("keys file %1: [janus] room_key must hold 16 or more characters").arg(path);
        return false;
    }
    // The same keys for every Janus instance; what the config file itself holds stays where the
    // keys file has none.
    QList<RiloJanusRooms::Settings *> instances{&janus};
    // These are pointers to the entries of janusMore itself, so that the keys land in the real
    // settings; the list must not change while they are in use.
    for (RiloJanusRooms::Settings &more : janusMore)
        instances.append(&more);
    for (RiloJanusRooms::Settings *j : qAsConst(instances)) {
        if (!adminKey.isEmpty())
            j->adminKey = adminKey;
        if (!roomKey.isEmpty())
            j->roomKey = roomKey;
    }
    // Asked by presence, unlike the Janus keys above: a password line that is there but empty
    // replaces the config file's password with an empty one.
    if (ini.contains(QStringLiteral("postgresql/password")))
        database.password = ini.value(QStringLiteral("postgresql/password")).toString();
    return true;
}

// Takes the type's own defaults and changes nothing but the switch, so the limits stay in one
// place, with KivoAppDCAttempts.
KivoAppDCAttempts::Settings RiloServerConfig::servedAttempts()
{
    KivoAppDCAttempts::Settings attempts;
    attempts.enabled = true;
    return attempts;
}

// The keys of [server] that readStrangerLimits() reads: demo_data, and those of its two tables. A
// key added to a table must be added here too, or readFile() refuses the file as holding an
// unknown key.
QStringList RiloServerConfig::strangerKeys()
{
    return {QStringLiteral("demo_data"), QStringLiteral("max_connections"), QStringLiteral("handshakes_per_address"),
            QStringLiteral("handshake_timeout_seconds"), QStringLiteral("stranger_connections"),
            QStringLiteral("sign_in_seconds"), QStringLiteral("refusals_before_close"),
            QStringLiteral("password_slots"), QStringLiteral("password_wait_seconds"),
            QStringLiteral("codes_per_recipient"), QStringLiteral("codes_per_address"),
            QStringLiteral("code_failures_per_recipient"), QStringLiteral("code_failures_per_address"),
            QStringLiteral("password_failures"), QStringLiteral("password_failures_per_address"),
            QStringLiteral("meeting_password_failures"), QStringLiteral("meeting_password_failures_per_address"),
            QStringLiteral("attempt_window_seconds"), QStringLiteral("backoff_seconds"),
            QStringLiteral("backoff_most_seconds")};
}

// Expects ini to stand in [server]. The numbers and times are gathered in copies and written to
// the fields together at the end, so one bad value changes none of them; demo_data is set at once.
bool RiloServerConfig::readStrangerLimits(const QSettings &ini, const QString &path, QString *error)
{
    if (ini.contains(QStringLiteral("demo_data"))) {
        const QString v = ini.value(QStringLiteral("demo_data")).toString().trimmed().toLower();
        if (v != QLatin1String("true") && v != QLatin1String("false")) {
            *error = QStringLiteral("config file %1: demo_data must be true or false").arg(path);
            return false;
        }
        demoData = v == QLatin1String("true");
    }
    struct Count
    {
        const char *name;
        int low;
        int high;
        int *out;
    };
    // The tables below point into this copy. It starts from the present settings, so a key that is
    // absent keeps its value and whatever has no key is carried over when the copy is written
    // back.
    KivoAppDCAttempts::Settings a = attempts;
    int connections = maxConnections, handshakes = handshakesPerAddress, refusals = refusalsBeforeClose,
        slotCount = passwordSlots, strangers = strangerConnections;
    // The low bound 0 is there for the two connection caps alone; the other counts must be at
    // least 1.
    const Count counts[] = {{"max_connections", 0, 1000000, &connections},
                            {"stranger_connections", 0, 1000000, &strangers},
                            {"handshakes_per_address", 1, 100000, &handshakes},
                            {"refusals_before_close", 1, 10000000, &refusals},
                            {"password_slots", 1, 1024, &slotCount},
                            {"codes_per_recipient", 1, 1000000, &a.codesPerTarget},
                            {"codes_per_address", 1, 1000000, &a.codesPerAddress},
                            {"code_failures_per_recipient", 1, 1000000, &a.codeFailuresPerTarget},
                            {"code_failures_per_address", 1, 1000000, &a.codeFailuresPerAddress},
                            {"password_failures", 1, 1000000, &a.passwordFailures},
                            {"password_failures_per_address", 1, 1000000, &a.passwordFailuresPerAddress},
                            {"meeting_password_failures", 1, 1000000, &a.meetingFailures},
                            {"meeting_password_failures_per_address", 1, 1000000, &a.meetingFailuresPerAddress}};
    for (const Count &c : counts) {
        if (!ini.contains(QLatin1String(c.name)))
            continue;
        qint64 v = 0;
        if (!toBoundedInt(ini.value(QLatin1String(c.name)).toString(), c.low, c.high, &v)) {
            *error = QStringLiteral("config file %1: %2 must be a number from %3 to %4")
                         .arg(path, QLatin1String(c.name))
                         .arg(c.low)
                         .arg(c.high);
            return false;
        }
        *c.out = static_cast<int>(v);
    }
    // Times: seconds, fractions allowed, from a millisecond up to a day.
    qint64 handshakeMs = handshakeTimeoutMs, waitMs = passwordWaitMs, signInMs = signInTimeoutMs;
    // Milliseconds are gathered in 64 bits, the type that the attempt settings' times share with
    // the three local copies, so one table serves both.
    struct Time
    {
        const char *name;
        qint64 *outMs;
    };
    const Time times[] = {{"handshake_timeout_seconds", &handshakeMs},
                          {"sign_in_seconds", &signInMs},
                          {"password_wait_seconds", &waitMs},
                          {"attempt_window_seconds", &a.windowMs},
                          {"backoff_seconds", &a.backoffMs},
                          {"backoff_most_seconds", &a.backoffMostMs}};
    for (const Time &t : times) {
        if (!ini.contains(QLatin1String(t.name)))
            continue;
        bool ok = false;
        // Given in seconds and kept in milliseconds: "0.25" becomes 250, "1.5" becomes 1500. The
        // lower bound of 0.001 is one millisecond, so no accepted number rounds down to 0.
        const double seconds = ini.value(QLatin1String(t.name)).toString().trimmed().toDouble(&ok);
        if (!ok || seconds < 0.001 || seconds > 86400) {
            *error = QStringLiteral("config file %1: %2 must be a number of seconds from 0.001 to 86400")
                         .arg(path, QLatin1String(t.name));
            return false;
        }
        *t.outMs = qRound64(seconds * 1000);
    }
    // The casts lose nothing: the longest time, a day, is 86400000 ms and fits an int. Whether
    // backoff_most_seconds is below backoff_seconds is left to check(), since a file may give just
    // one of them and the other then keeps its default.
    maxConnections = connections;
    handshakesPerAddress = handshakes;
    handshakeTimeoutMs = static_cast<int>(handshakeMs);
    strangerConnections = strangers;
    signInTimeoutMs = static_cast<int>(signInMs);
    refusalsBeforeClose = refusals;
    passwordSlots = slotCount;
    passwordWaitMs = static_cast<int>(waitMs);
    attempts = a;
    return true;
}

// Works as readStrangerLimits() does: ini stands in [server], copies start from the present
// values, and the fields are set once every value has passed.
bool RiloServerConfig::readDocumentAndRoomLimits(const QSettings &ini, const QString &path, QString *error)
{
    qint64 quota = documentQuotaBytes, idle = uploadIdleSeconds, conversion = conversionSeconds,
           modules = roomModules, moduleBytes = roomModuleBytes;
    // A quota of 0 is accepted, the other limits need a positive number. room_module_bytes may go
    // up to the largest send queue here even when the configured queue is smaller;
    // roomModuleBytesServed() brings it down to what can be sent.
    const struct
    {
        const char *name;
        qint64 low;
        qint64 high;
        qint64 *out;
    } limits[] = {{"document_quota_bytes", 0, kMaxDocumentQuotaBytes, &quota},
                  {"upload_idle_seconds", 1, kMaxUploadIdleSeconds, &idle},
                  {"conversion_seconds", 1, kMaxConversionSeconds, &conversion},
                  {"room_modules", 1, kMaxRoomModules, &modules},
                  {"room_module_bytes", kMinRoomModuleBytes, kMaxSendQueueBytes, &moduleBytes}};
    for (const auto &l : limits) {
        const QString value = ini.value(QLatin1String(l.name)).toString();
        if (ini.contains(QLatin1String(l.name)) && !toBoundedInt(value, l.low, l.high, l.out)) {
            *error = QStringLiteral("config file %1: %2 must be a number from %3 to %4")
                         .arg(path, QLatin1String(l.name))
                         .arg(l.low)
                         .arg(l.high);
            return false;
        }
    }
    documentQuotaBytes = quota;
    uploadIdleSeconds = static_cast<int>(idle);
    conversionSeconds = static_cast<int>(conversion);
    roomModules = static_cast<int>(modules);
    roomModuleBytes = moduleBytes;
    return true;
}

// Half the send queue, so that one message of the largest size still leaves room for as much again
// before the limit is reached. With the smallest queue, 65536 bytes, that is 32768.
qint64 RiloServerConfig::largestMessageBytes() const
{
    return sendQueueBytes / 2;
}

// At most a quarter of the send queue: with a queue of 4 MiB the largest message is 2 MiB and the
// modules get 1 MiB of it, even if room_module_bytes says 8 MiB. Code that enforces the limit
// should ask this and not the raw field.
qint64 RiloServerConfig::roomModuleBytesServed() const
{
    // A joining member gets the room's modules in one message, with the rest of the room.
    return qMin(roomModuleBytes, largestMessageBytes() / 2);
}

// Without a [janus] group the settings stay as they are. Everything is gathered in a copy and
// taken over at the end. A failure before endGroup() leaves ini inside the group; readFile() stops
// at the first failure, so no later reader meets it.
bool RiloServerConfig::readJanus(QSettings &ini, const QString &path, QString *error)
{
    if (!ini.childGroups().contains(QStringLiteral("janus")))
        return true;
    ini.beginGroup(QStringLiteral("janus"));
    const QStringList known = {QStringLiteral("url"), QStringLiteral("client_url"), QStringLiteral("admin_key"),
                               QStringLiteral("room_key"), QStringLiteral("plain_hosts")};
    if (!onlyKnownKeys(ini, known, path, QStringLiteral("janus"), error))
        return false;
    RiloJanusRooms::Settings j = janus;
    // One address, or several separated by commas (the ini reader gives those as a list).
    const auto wsUrls = [&](const char *name, QList<QUrl> *out) {
        const QVariant value = ini.value(QLatin1String(name));
        // QSettings hands over a value with unquoted commas as a list and one without as plain
        // text; both become a list here. Blank entries are dropped, so a trailing comma does no
        // harm, and an absent key ends as an empty list.
        QStringList texts = value.type() == QVariant::StringList ? value.toStringList() : QStringList{value.toString()};
        for (QString &text : texts)
            text = text.trimmed();
        texts.removeAll(QString());
        for (const QString &text : qAsConst(texts)) {
            const QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))
                || url.host().isEmpty()) {
                *error = QStringLiteral("config file %1: [janus] %2 must be a ws:// or wss:// address, or several separated by commas")
                             .arg(path, QLatin1String(name));
                return false;
            }
            // Holds for both keys: two Janus instances may share neither their url nor their
            // client_url.
            if (out->contains(url)) {
                *error = QStringLiteral("config file %1: [janus] %2 names %3 twice").arg(path, QLatin1String(name), text);
                return false;
            }
            out->append(url);
        }
        return true;
    };
    QList<QUrl> urls;
    QList<QUrl> clientUrls;
    if (!wsUrls("url", &urls) || !wsUrls("client_url", &clientUrls))
        return false;
    // The lists are matched by position, the second client_url belonging to the second url, so a
    // missing entry would shift the rest onto the wrong instance. Giving no client_url at all is
    // allowed; each instance then has an empty one.
    if (!clientUrls.isEmpty() && clientUrls.size() != urls.size()) {
        *error = QStringLiteral("config file %1: [janus] client_url names %2 address(es) for %3 in url: as many, in the same order")
                     .arg(path)
                     .arg(clientUrls.size())
                     .arg(urls.size());
        return false;
    }
    // value(0) gives an empty address when the list is empty, which is refused further down as
    // "names no url".
    j.url = urls.value(0);
    j.clientUrl = clientUrls.value(0);
    // Tokens and the admin key cross plain ws:// only to a loopback address or to a host the
    // config names as reached over a trusted network.
    j.plainHosts.clear();
    for (const QString &host : ini.value(QStringLiteral("plain_hosts")).toStringList())
        if (!host.trimmed().isEmpty())
            j.plainHosts.append(host.trimmed());
    // Every address of both lists is tried, not just the first, so an instance further down the
    // list cannot bring in a plain address that the rule forbids.
    for (const auto &[name, list] : {std::make_pair("url", urls), std::make_pair("client_url", clientUrls)}) {
        for (const QUrl &url : list) {
            if (!RiloJanusRooms::plainAllowed(url, j.plainHosts)) {
                *error = QStringLiteral("config file %1: [janus] %2 is a plain ws:// address of %3, which is not a loopback "
                                        "address: give a wss:// address, or name the host in plain_hosts if the network to it is trusted")
                             .arg(path, QLatin1String(name), url.host());
                return false;
            }
        }
    }
    // The keys are taken exactly as written, without trimming, since a blank may be part of a
    // secret. They replace the earlier ones even when absent, and the keys file may fill them in
    // later.
    j.adminKey = ini.value(QStringLiteral("admin_key")).toString();
    j.roomKey = ini.value(QStringLiteral("room_key")).toString().toUtf8();
    ini.endGroup();
    if (j.url.isEmpty()) {
        *error = QStringLiteral("config file %1: [janus] names no url").arg(path);
        return false;
    }
    // The admin key makes rooms: only its owner may read or change the file.
    if (!j.adminKey.isEmpty() && !ownerOnly(path, QStringLiteral("the Janus admin key"), error))
        return false;
    // The room key opens every meeting's media room.
    if (!j.roomKey.isEmpty() && j.roomKey.size() < 16) {
        *error = QStringLiteral("config file %1: [janus] room_key must hold 16 or more characters").arg(path);
        return false;
    }
    if (!j.roomKey.isEmpty() && !ownerOnly(path, QStringLiteral("the media room key"), error))
        return false;
    // The first instance goes to janus and the others to janusMore: three addresses give one there
    // and two here. The others are copies of the first with their own addresses, so they share its
    // keys and plain hosts. The list is emptied first so that reading again does not add to it.
    janus = j;
    janusMore.clear();
    for (int i = 1; i < urls.size(); ++i) {
        RiloJanusRooms::Settings more = j;
        more.url = urls.at(i);
        more.clientUrl = clientUrls.value(i);
        janusMore.append(more);
    }
    return true;
}

// Reads the one address under [cluster]. The group is closed before anything is judged, so ini is
// back at the top on each way out. Without the group, or with an empty value, advertisedUrl stays
// as it was.
bool RiloServerConfig::readCluster(QSettings &ini, const QString &path, QString *error)
{
    if (!ini.childGroups().contains(QStringLiteral("cluster")))
        return true;
    ini.beginGroup(QStringLiteral("cluster"));
    const bool known = onlyKnownKeys(ini, {QStringLiteral("advertised_url")}, path, QStringLiteral("cluster"), error);
    const QString text = ini.value(QStringLiteral("advertised_url")).toString().trimmed();
    ini.endGroup();
    if (!known)
        return false;
    if (text.isEmpty())
        return true;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss")) || url.host().isEmpty()
        || url.port() <= 0 || !url.path().isEmpty() || url.hasQuery() || !url.userInfo().isEmpty()) {
        *error = QStringLiteral("config file %1: [cluster] advertised_url must be a ws:// or wss:// address with a port")
                     .arg(path);
        return false;
    }
    advertisedUrl = url;
    return true;
}

// Every key of [mail] may be missing, and then its field becomes empty. The three are judged first
// and set together, so a bad one leaves the earlier mail settings whole.
bool RiloServerConfig::readMail(QSettings &ini, const QString &path, QString *error)
{
    if (!ini.childGroups().contains(QStringLiteral("mail")))
        return true;
    ini.beginGroup(QStringLiteral("mail"));
    const bool known = onlyKnownKeys(ini, {QStringLiteral("sendmail"), QStringLiteral("from"), QStringLiteral("server_address")},
                                     path, QStringLiteral("mail"), error);
    const QString program = ini.value(QStringLiteral("sendmail")).toString().trimmed();
    const QString from = ini.value(QStringLiteral("from")).toString().trimmed();
    const QString address = ini.value(QStringLiteral("server_address")).toString().trimmed();
    ini.endGroup();
    if (!known)
        return false;
    // A relative path is refused and not taken from the config file's folder as the other paths
    // are. Whether the program exists is not looked at here.
    if (!program.isEmpty() && !QFileInfo(program).isAbsolute()) {
        *error = QStringLiteral("config file %1: [mail] sendmail must be an absolute path (e.g. /usr/sbin/sendmail)").arg(path);
        return false;
    }
    if (!from.isEmpty() && !KivoAppDCDelivery::validMailAddress(from)) {
        *error = QStringLiteral("config file %1: [mail] from must be a mail address").arg(path);
        return false;
    }
    if (!address.isEmpty()) {
        // Kept as text once it has passed. Unlike advertised_url it may go without a port and may
        // carry a path.
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))
            || url.host().isEmpty()) {
            *error = QStringLiteral("config file %1: [mail] server_address must be a ws:// or wss:// address").arg(path);
            return false;
        }
    }
    mail.sendmail = program;
    mail.from = from;
    mailServerAddress = address;
    return true;
}

QString RiloServerConfig::clientAddress() const
{
    if (!mailServerAddress.isEmpty())
        return mailServerAddress;
    if (!advertisedUrl.isEmpty())
        return advertisedUrl.toString();
    return urlFor(port);
}

// An empty or absent folder key empties documentsFolder; without the [documents] group it stays
// untouched.
bool RiloServerConfig::readDocuments(QSettings &ini, const QString &path, QString *error)
{
    if (!ini.childGroups().contains(QStringLiteral("documents")))
        return true;
    ini.beginGroup(QStringLiteral("documents"));
    const bool known = onlyKnownKeys(ini, {QStringLiteral("folder")}, path, QStringLiteral("documents"), error);
    const QString text = ini.value(QStringLiteral("folder")).toString().trimmed();
    ini.endGroup();
    if (!known)
        return false;
    // Relative paths are taken from the config file's folder.
    documentsFolder = text.isEmpty() || QFileInfo(text).isAbsolute() ? text : QFileInfo(path).absoluteDir().filePath(text);
    return true;
}

// Starts from a fresh KivoStoreServer instead of the present one, so a key missing from
// [postgresql] falls back to that type's default. Only a group that passed every check replaces
// the settings.
bool RiloServerConfig::readDatabase(QSettings &ini, const QString &path, QString *error)
{
    if (!ini.childGroups().contains(QStringLiteral("postgresql")))
        return true;
    ini.beginGroup(QStringLiteral("postgresql"));
    const QStringList known = {QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("database"),
                               QStringLiteral("user"), QStringLiteral("password"), QStringLiteral("options")};
    if (!onlyKnownKeys(ini, known, path, QStringLiteral("postgresql"), error))
        return false;
    KivoStoreServer db;
    db.host = ini.value(QStringLiteral("host")).toString().trimmed();
    db.database = ini.value(QStringLiteral("database")).toString().trimmed();
    db.user = ini.value(QStringLiteral("user")).toString().trimmed();
    // Not trimmed, unlike the others, because a blank at either end may belong to the password.
    db.password = ini.value(QStringLiteral("password")).toString();
    db.options = ini.value(QStringLiteral("options")).toString().trimmed();
    if (ini.contains(QStringLiteral("port"))) {
        qint64 p = 0;
        if (!toBoundedInt(ini.value(QStringLiteral("port")).toString(), 1, 65535, &p)) {
            *error = QStringLiteral("config file %1: [postgresql] port must be a number from 1 to 65535").arg(path);
            return false;
        }
        db.port = static_cast<int>(p);
    }
    // The groups after this one are read from the top again.
    ini.endGroup();
    // The group need not be there, but once it is, it must name a database; the other keys may be
    // left out.
    if (db.database.isEmpty()) {
        *error = QStringLiteral("config file %1: [postgresql] names no database").arg(path);
        return false;
    }
    // The database password is a secret: only its owner may read or change the file.
    if (!db.password.isEmpty() && !ownerOnly(path, QStringLiteral("the database password"), error))
        return false;
    database = db;
    return true;
}

// True means go on and serve. False means stop and show *error, which is either a fault or, with
// *help set, the text asked for by --help or --version; a caller tells the two apart by *help to
// choose its exit code. help may be null. The first argument is taken as the program's name.
bool RiloServerConfig::parse(const QStringList &arguments, QString *error, bool *help)
{
    if (help)
        *help = false;
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("rilo-server: the Rilo backend for many clients"));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help."));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Config file (ini, group [server])."),
                                    QStringLiteral("file"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address and port, e.g. 127.0.0.1:8181."),
                                    QStringLiteral("address:port"));
    const QCommandLineOption storeOption(QStringLiteral("store"), QStringLiteral("The store's folder."),
                                         QStringLiteral("file"));
    const QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM)."),
                                        QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("TLS private key (PEM)."),
                                       QStringLiteral("file"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Log file (default: standard error)."),
                                       QStringLiteral("file"));
    const QCommandLineOption demoOption(QStringLiteral("demo-data"),
                                        QStringLiteral("Seed a new store with the demo company (for a trial; passwords "
                                                       "in the store's demo-accounts.txt)."));
    const QCommandLineOption debugOption(QStringLiteral("debug"), QStringLiteral("A line in the log for every request."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Shows the version."));
    p.addOptions({helpOption, versionOption, config, listen, storeOption, certOption, keyOption, logOption, demoOption,
                  debugOption});
    // parse() reports a bad option back to the caller, where QCommandLineParser's process() would
    // end the program itself.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    // Help and version are answered before the config file is touched, so they work even when that
    // file is broken.
    if (p.isSet(helpOption)) {
        if (help)
            *help = true;
        *error = p.helpText()
                 + QStringLiteral("\nAdministration of the store the config names (members, companies):\n"
                                  "  rilo-server admin --help\n");
        return false;
    }
    if (p.isSet(versionOption)) {
        if (help)
            *help = true;
        *error = QStringLiteral("rilo-server %1").arg(QCoreApplication::applicationVersion());
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().constFirst());
        return false;
    }
    if (p.isSet(config) && !readFile(p.value(config), error))
        return false;
    if (p.isSet(listen) && !parseListen(p.value(listen), &address, &port)) {
        *error = QStringLiteral("--listen must be ADDRESS:PORT, not \"%1\"").arg(p.value(listen));
        return false;
    }
    // Paths given as options are kept as written, so a relative one counts from the folder the
    // server runs in, not from the config file's.
    if (p.isSet(storeOption))
        store = p.value(storeOption);
    if (p.isSet(certOption))
        cert = p.value(certOption);
    if (p.isSet(keyOption))
        key = p.value(keyOption);
    if (p.isSet(logOption))
        log = p.value(logOption);
    // These two flags can only turn a setting on; without them the file's choice stands.
    if (p.isSet(debugOption))
        debugLog = true;
    if (p.isSet(demoOption))
        demoData = true;
    // Judged only now, because file and options complete each other: the certificate may come from
    // one and its key from the other.
    const QString problem = check();
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    return true;
}

// Tells just whether both files are named; it opens neither. check() and urlFor() decide between
// wss and ws by it.
bool RiloServerConfig::secure() const
{
    return !cert.isEmpty() && !key.isEmpty();
}

// Looks at the settings as a whole and returns the first problem as a text, or an empty string
// when there is none. It changes nothing and can be called again after a field has been set by
// hand.
QString RiloServerConfig::check() const
{
    // Comes before the loopback test so that, past this line, not secure means that neither file
    // is given; half a pair gets the message that fits it.
    if (cert.isEmpty() != key.isEmpty())
        return QStringLiteral("a TLS certificate needs its key and a key its certificate (--cert and --key)");
    if (!secure() && !address.isLoopback())
        return QStringLiteral("plain ws is served only on a loopback address: give --cert and --key to listen on %1")
            .arg(address.toString());
    if (store.isEmpty())
        return QStringLiteral("no store folder given (--store)");
    if (maxFrameBytes < kMinFrameBytes || maxFrameBytes > kMaxFrameBytes)
        return QStringLiteral("max_frame_bytes out of range");
    if (requestsPerSecond < 1 || requestBurst < 1)
        return QStringLiteral("request limits must be positive");
    if (sendQueueBytes < kMinSendQueueBytes || sendQueueBytes > kMaxSendQueueBytes)
        return QStringLiteral("send_queue_bytes out of range");
    if (connectionsPerAddress < 0)
        return QStringLiteral("connections_per_address must not be negative");
    // Can only be judged on the final pair: a file that raises backoff_seconds alone may pass the
    // default of the other. Equal values are allowed.
    if (attempts.backoffMostMs < attempts.backoffMs)
        return QStringLiteral("backoff_most_seconds must not be less than backoff_seconds");
    if (documentQuotaBytes < 0 || uploadIdleSeconds < 1 || conversionSeconds < 1 || roomModules < 1
        || roomModuleBytes < kMinRoomModuleBytes)
        return QStringLiteral("document and room limits must be positive");
    return {};
}

QString RiloServerConfig::urlFor(quint16 boundPort) const
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1://%2:%3").arg(secure() ? QStringLiteral("wss") : QStringLiteral("ws"), host).arg(boundPort);
}
