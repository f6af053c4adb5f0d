#include "tools/fuzz/kivofuzzinstallerentries.h"

#include "platform/kivoupgradeutils/kivoonlineversionreader.h"
#include "platform/oscompat/kivopaths.h"
#include "tools/fuzz/kivofuzzrule.h"
#include "upgrader/kivoupgradeentry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A folder standing for the installed client, with one sub-folder.
QString installedRoot()
{
    static QTemporaryDir dir;
    static const bool made = QDir(dir.path()).mkpath(QStringLiteral("plugins"));
    static_cast<void>(made);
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
    Kivo::Upgrade::KivoOnlineVersionReader again;
    if (again.parse(json) != read || again.toString() != reader.toString())
        KivoFuzzRule::broken("upgrade reply read twice differently", QString::fromUtf8(json));
    if (!read)
        return;
    const QString root = installedRoot();
    for (const Kivo::Upgrade::KivoOnlineVersionInfo &file : reader.fileList()) {
        QString folder = file.install_folder;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString child = kivoSafeChild(root, folder);
        if (!child.isEmpty() && child != root && !child.startsWith(root + QLatin1Char('/')))
            KivoFuzzRule::broken("upgrade file list names a folder outside the client", folder);
        if (child.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            KivoFuzzRule::broken("upgrade file list folder keeps a parent step", folder);
    }
}

// The programs to end: the list read is the list written back.
void readProgramList(const QString &encoded)
{
    const QStringList list = KivoUpgradeEntry::decodeList(encoded);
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
    if (!value.startsWith(QLatin1Char('/'))) {
        if (!read || reply != QByteArray::fromPercentEncoding(value.toLatin1()))
            KivoFuzzRule::broken("reply argument misread", value);
        return;
    }
    const QString root = QFileInfo(kivoUpgradeTempRoot()).canonicalFilePath();
    if (read && (root.isEmpty() || QFileInfo(QFileInfo(value).absolutePath()).canonicalFilePath() != root))
        KivoFuzzRule::broken("reply read from a file outside the upgrade folder", value);
}

} // namespace

QStringList KivoFuzzInstallerEntries::targets()
{
    return {QStringLiteral("installer")};
}

KivoFuzzInstallerEntries::Entry KivoFuzzInstallerEntries::entry(const QString &target)
{
    return target == QLatin1String("installer") ? &KivoFuzzInstallerEntries::installer : nullptr;
}

int KivoFuzzInstallerEntries::installer(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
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
