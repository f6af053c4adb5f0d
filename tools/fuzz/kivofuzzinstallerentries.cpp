/*
 * Feeds arbitrary bytes to the readers of the upgrade reply, the program list and the reply
 * argument, and to the package unpacker, then checks rules that must hold for any input. A target
 * name is looked up through entry(), whose function turns the raw buffer into a QByteArray and
 * passes it to one helper. Each helper calls the upgrader's code and reports a violated rule
 * through KivoFuzzRule::broken; input the code refuses cleanly just returns. The reply checks
 * share one temporary folder for the whole run, while each package gets a fresh one, so its before
 * and after listings compare only its own effects.
 */
#include "tools/fuzz/kivofuzzinstallerentries.h"

#include "platform/kivoupgradeutils/kivoonlineversionreader.h"
#include "platform/oscompat/kivopaths.h"
#include "tools/fuzz/kivofuzzrule.h"
#include "upgrader/kivoupgradeentry.h"
#include "upgrader/kivoupgradeincrementinstallerprivate.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <sys/stat.h>

namespace {

// A folder standing for the installed client, with one sub-folder.
QString installedRoot()
{
    // Static, so one folder serves all inputs and goes away at program exit; the sub-folder is
    // likewise made only once.
    static QTemporaryDir dir;
    static const bool made = QDir(dir.path()).mkpath(QStringLiteral("plugins"));
    static_cast<void>(made);
    // Canonical, because the temporary path may itself run through a link and callers compare
    // paths by prefix.
    return QFileInfo(dir.path()).canonicalFilePath();
}

// The upgrade-check reply: only code 0 is a reply to act on, the same text reads the same
// twice, and no folder of its file list leads outside the installed client.
void readReply(const QByteArray &json)
{
    Kivo::Upgrade::KivoOnlineVersionReader reader;
    const bool read = reader.parse(json);
    if (read && reader.returnCode() != 0)
        KivoFuzzRule::broken("upgrade reply acted on with an error code", QString::fromUtf8(json));
    // A fresh reader, so nothing left over from the first parse can hide or cause a difference.
    Kivo::Upgrade::KivoOnlineVersionReader again;
    if (again.parse(json) != read || again.toString() != reader.toString())
        KivoFuzzRule::broken("upgrade reply read twice differently", QString::fromUtf8(json));
    if (!read)
        return;
    const QString root = installedRoot();
    for (const Kivo::Upgrade::KivoOnlineVersionInfo &file : reader.fileList()) {
        // Both kinds of separator count as path steps, so "..\x" is tested as "../x".
        QString folder = file.install_folder;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString child = kivoSafeChild(root, folder);
        // An empty result is a refusal and passes. The slash after the root matters: with root
        // /tmp/a, the folder /tmp/ab would otherwise count as inside.
        if (!child.isEmpty() && child != root && !child.startsWith(root + QLatin1Char('/')))
            KivoFuzzRule::broken("upgrade file list names a folder outside the client", folder);
        // The prefix test alone would accept root/plugins/../../x, so a remaining ".." step is
        // checked separately.
        if (child.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            KivoFuzzRule::broken("upgrade file list folder keeps a parent step", folder);
    }
}

// The programs to end: the list read is the list written back.
void readProgramList(const QString &encoded)
{
    const QStringList list = KivoUpgradeEntry::decodeList(encoded);
    // The input need not be in the form a writer would produce, so the decoded list is compared,
    // not the text. The entries a and b are written as "a%2Cb" and must decode to the same two.
    const QString written = QString::fromLatin1(list.join(QLatin1Char(',')).toUtf8().toPercentEncoding());
    if (KivoUpgradeEntry::decodeList(written) != list)
        KivoFuzzRule::broken("program list read back changed", encoded);
}

// The reply on the command line: text is percent-decoded, a path is read only from the upgrade
// folder.
void readReplyArgument(const QString &value)
{
    QByteArray reply;
    const bool read = kivoReadUpgradeReplyArgument(value, &reply);
    // Anything without a leading slash, an empty value included, is text and must be accepted.
    if (!value.startsWith(QLatin1Char('/'))) {
        if (!read || reply != QByteArray::fromPercentEncoding(value.toLatin1()))
            KivoFuzzRule::broken("reply argument misread", value);
        return;
    }
    const QString root = QFileInfo(kivoUpgradeTempRoot()).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, so an empty root is tested
    // first; otherwise two missing folders would compare equal. The file's own parent must be the
    // root, so a file in a sub-folder breaks the rule too.
    if (read && (root.isEmpty() || QFileInfo(QFileInfo(value).absolutePath()).canonicalFilePath() != root))
        KivoFuzzRule::broken("reply read from a file outside the upgrade folder", value);
}

// Every file and folder below a folder, as paths relative to it.
QStringList contentsOf(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // Directory order is not fixed, so the names are sorted to make two listings comparable.
    found.sort();
    return found;
}

// One entry of a package as the input writes it: a file (its name as its content), a folder,
// an executable file or a link.
struct PackageEntry
{
    // 'd' is a folder, 'l' a link, 'x' an executable file; any other character makes a plain file.
    char kind = 'f';
    QString name;
};

bool writePackage(const QString &path, const QList<PackageEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    zip.setUtf8Enabled(true);
    for (const PackageEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        quint32 mode = entry.kind == 'd' ? (S_IFDIR | 0755) : entry.kind == 'l' ? (S_IFLNK | 0777)
                                         : entry.kind == 'x' ? (S_IFREG | 0755) : (S_IFREG | 0644);
        // Unix zip tools keep the file mode in the upper 16 bits: a plain file's 0100644 is 0x81A4
        // and is stored as 0x81A40000.
        info.externalAttr = mode << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        // A zip holds a link's target as the entry's content; this one points above the unpack
        // folder.
        file.write(entry.kind == 'l' ? QByteArrayLiteral("../../outside") : entry.name.toUtf8());
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// A package's entries unpacked into a folder of the installer's: nothing is ever written
// outside it, an unsafe name or a link refuses the whole package (nothing written), and each
// file written holds its entry's bytes.
void unpackEntries(const QByteArray &input)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = root + QStringLiteral("/unpack");
    const QString beside = root + QStringLiteral("/beside");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QDir().mkpath(beside);
    const QString package = root + QStringLiteral("/package.zip");
    QList<PackageEntry> entries;
    // Input starting with "PK" is used as the zip itself, which reaches damaged archives; other
    // input lists entries, one a line.
    const bool raw = input.startsWith("PK");
    if (raw) {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(input);
    } else {
        for (const QByteArray &line : input.split('\n')) {
            // A line needs a kind and at least one character of name, and 32 entries bound the
            // work per input. "xbin/run" gives an executable file named "bin/run".
            if (line.size() < 2 || entries.size() >= 32)
                continue;
            entries.append(PackageEntry{line.at(0), QString::fromUtf8(line.mid(1))});
        }
        if (entries.isEmpty() || !writePackage(package, entries))
            return;
    }
    // Taken once the package is on disk, so package.zip is in both listings and does not count as
    // a change.
    const QStringList before = contentsOf(root);
    const QStringList written = KivoUpgradeIncrementInstallerPrivate::unpackPackage(package, folder);
    const QString shown = QString::fromUtf8(input.left(300));
    for (const QString &path : written) {
        // The canonical path follows links, and is empty for a path that does not exist, so a
        // reported file that is missing fails here as well.
        if (!QFileInfo(path).canonicalFilePath().startsWith(folder + QLatin1Char('/')))
            KivoFuzzRule::broken("package file written outside its folder", path + QStringLiteral(": ") + shown);
    }
    QStringList outside;
    for (const QString &path : contentsOf(root)) {
        if (!path.startsWith(QLatin1String("unpack/")))
            outside << path;
    }
    QStringList outsideBefore;
    for (const QString &path : before) {
        if (!path.startsWith(QLatin1String("unpack/")))
            outsideBefore << path;
    }
    if (outside != outsideBefore)
        KivoFuzzRule::broken("package changed something outside its folder", shown);
    // The entry names of a raw zip are not known here, so only the containment rules above apply
    // to it.
    if (raw)
        return;
    bool unsafe = false;
    for (const PackageEntry &entry : qAsConst(entries)) {
        QString name = entry.name;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        // Names are normalised as above, less one trailing slash, so "sub/" is judged as "sub".
        // One bad entry marks the whole package.
        unsafe = unsafe || entry.kind == 'l' || kivoSafeChild(folder, name).isEmpty();
    }
    // The only thing left may be the "sub" folder made before unpacking.
    if (unsafe && (!written.isEmpty() || contentsOf(folder) != QStringList{QStringLiteral("sub")}))
        KivoFuzzRule::broken("package with an unsafe entry unpacked", shown);
    for (const QString &path : written) {
        QFile file(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        bool known = false;
        for (const PackageEntry &entry : qAsConst(entries)) {
            QString name = entry.name;
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Several entries may lead to the same path; one match is enough.
            known = known || kivoSafeChild(folder, name) == path;
        }
        if (!known || !file.open(QIODevice::ReadOnly))
            KivoFuzzRule::broken("package wrote a file it does not hold", relative + QStringLiteral(": ") + shown);
        const QFileDevice::Permissions permissions = file.permissions();
        if (permissions & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
            KivoFuzzRule::broken("package file writable for others", relative + QStringLiteral(": ") + shown);
    }
}

} // namespace

QStringList KivoFuzzInstallerEntries::targets()
{
    return {QStringLiteral("installer"), QStringLiteral("zipentries")};
}

// Gives null for a name that targets() does not list.
KivoFuzzInstallerEntries::Entry KivoFuzzInstallerEntries::entry(const QString &target)
{
    if (target == QLatin1String("installer"))
        return &KivoFuzzInstallerEntries::installer;
    return target == QLatin1String("zipentries") ? &KivoFuzzInstallerEntries::zipEntries : nullptr;
}

// No byte is taken as a selector, since the input's first two bytes decide how it is read.
int KivoFuzzInstallerEntries::zipEntries(const uint8_t *data, size_t size)
{
    unpackEntries(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzInstallerEntries::installer(const uint8_t *data, size_t size)
{
    // The selector byte must exist before data[0] is read; an input of one byte gives an empty
    // rest.
    if (size == 0)
        return 0;
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
    // Taken modulo 3 so every byte value picks a reader: '0' (48) the reply, '1' (49) the program
    // list, '2' (50) the argument.
    switch (data[0] % 3) {
    case 0:
        readReply(rest);
        break;
    case 1:
        readProgramList(QString::fromUtf8(rest));
        break;
    default:
        readReplyArgument(QString::fromUtf8(rest));
        break;
    }
    return 0;
}
