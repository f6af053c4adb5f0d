/*
 * Parses the upgrade reply into a private record that the getters then read. parse() checks the
 * envelope first, then builds a complete new record and assigns it in one step, so the getters do
 * not see a half-read reply. Before the first usable reply they return the record's defaults. The
 * return value of parse() tells whether the latest reply can be used; the getters alone do not.
 */
#include "app/kivoonlineversionreader.h"

#include "app/kivoupgradekeys.h"
#include "platform/oscompat/kivojsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// Declared in the header and completed only here, so fields can change without touching the
// header.
struct KivoOnlineVersionReader::Record
{
    int retCode = 0;
    QString retMessage;
    // This default, like the one of `platform`, lasts only until a reply with code 0 is taken; a
    // reply without the member then sets 0.
    uint updateType = 1;
    uint appid = 0;
    QString appName;
    QString downloadUrl;
    QString packageHash;
    QString releaseNotes;
    int remindType = 0;
    bool showRedDot = false;
    QString description;
    QString appWebsite;
    bool forceUpdate = false;
    uint source = 0;
    uint localVersion = 0;
    uint targetVersion = 0;
    uint platform = 1;
    QList<KivoOnlineVersionFile> fileList;
};

namespace {
// Members read through the generic conversion accept numbers and flags written as text.
uint toUInt(const QJsonValue &value)
{
    // Going through QVariant turns both 12 and "12" into 12; a missing member or text that is no
    // number gives 0.
    return value.toVariant().toUInt();
}
} // namespace

KivoOnlineVersionReader::KivoOnlineVersionReader(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Record>())
{
}

// Defined here because destroying the unique_ptr needs the complete Record type.
KivoOnlineVersionReader::~KivoOnlineVersionReader() = default;

bool KivoOnlineVersionReader::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = KivoJsonReader::read(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    if (!root.contains(kKivoUpgradeRet))
        return false;
    const QJsonObject ret = root.value(kKivoUpgradeRet).toObject();
    if (!ret.contains(kKivoUpgradeCode))
        return false;

    const QJsonValue code = ret.value(kKivoUpgradeCode);
    // Only a JSON number counts as a code. The text "0" becomes -1 and is handled as a failure.
    const int retCode = code.isDouble() ? code.toInt() : -1;
    const QString retMessage = ret.value(kKivoUpgradeMessage).toString();
    // The other fields keep the values of the last usable reply, so after a failure the getters
    // pair a new code with older data.
    if (retCode != 0) {
        d->retCode = retCode;
        d->retMessage = retMessage;
        return false;
    }

    // A usable reply replaces the held values whole, so nothing of an earlier reply lingers.
    Record fresh;
    fresh.retCode = retCode;
    fresh.retMessage = retMessage;
    fresh.updateType = toUInt(root.value(kKivoUpgradeUpdateType));
    fresh.appid = toUInt(root.value(kKivoUpgradeAppid));
    fresh.appName = root.value(kKivoUpgradeAppName).toString();
    fresh.downloadUrl = root.value(kKivoUpgradeDlFile).toString();
    fresh.packageHash = root.value(kKivoUpgradeUpdPkgHash).toString();
    fresh.releaseNotes = root.value(kKivoUpgradeReleaseNotes).toString();
    // Read strictly, unlike the toUInt() members: the text "2" gives 0 here, and the red dot flag
    // below needs a real JSON boolean.
    fresh.remindType = root.value(kKivoUpgradeRemindType).toInt(0);
    fresh.showRedDot = root.value(kKivoUpgradeShowRedDot).toBool(false);

    // When present, this member overrides the address read above, even with an empty value, which
    // then makes parse() return false. The hash below follows the same pattern.
    if (root.contains(kKivoUpgradeTargetFileUrl))
        fresh.downloadUrl = root.value(kKivoUpgradeTargetFileUrl).toString();
    if (root.contains(kKivoUpgradeTargetFileHash))
        fresh.packageHash = root.value(kKivoUpgradeTargetFileHash).toString();
    if (root.contains(kKivoUpgradeDescription))
        fresh.description = root.value(kKivoUpgradeDescription).toString();
    if (root.contains(kKivoUpgradeAppWebsite))
        fresh.appWebsite = root.value(kKivoUpgradeAppWebsite).toString();
    // The conversion takes true, a non-zero number or text; the texts "false", "0" and "" count as
    // false.
    if (root.contains(kKivoUpgradeForceUpdate))
        fresh.forceUpdate = root.value(kKivoUpgradeForceUpdate).toVariant().toBool();
    if (root.contains(kKivoUpgradeSource))
        fresh.source = toUInt(root.value(kKivoUpgradeSource));
    fresh.localVersion = toUInt(root.value(kKivoUpgradeLocalVersion));
    fresh.targetVersion = toUInt(root.value(kKivoUpgradeTargetVersion));
    fresh.platform = toUInt(root.value(kKivoUpgradePlatform));
    if (root.contains(kKivoUpgradeFileList)) {
        const QJsonArray files = root.value(kKivoUpgradeFileList).toArray();
        for (const QJsonValue &item : files) {
            // An element that is not an object gives an empty object and so an entry of zeros and
            // empty texts; the list keeps the length of the reply's array.
            const QJsonObject file = item.toObject();
            KivoOnlineVersionFile entry;
            entry.fileFlag = file.value(kKivoUpgradeFileFlag).toVariant().toInt();
            entry.fileHash = file.value(kKivoUpgradeFileHash).toString();
            entry.fileName = file.value(kKivoUpgradeFileName).toString();
            entry.fileSize = toUInt(file.value(kKivoUpgradeFileSize));
            entry.installFolder = file.value(kKivoUpgradeInstallFolder).toString();
            fresh.fileList.append(entry);
        }
    }
    *d = fresh;
    // The code is known to be 0 here, so the address decides. The new record is held even when the
    // answer is false.
    return d->retCode == 0 && !d->downloadUrl.isEmpty();
}

uint KivoOnlineVersionReader::localVersion() const { return d->localVersion; }
uint KivoOnlineVersionReader::targetVersion() const { return d->targetVersion; }

QString KivoOnlineVersionReader::targetVersionText() const
{
    return versionText(d->targetVersion);
}

QString KivoOnlineVersionReader::versionText(uint packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((packed >> 28) & 0xFu)
        .arg((packed >> 24) & 0xFu)
        .arg((packed >> 20) & 0xFu)
        .arg(packed & 0xFFFFFu);
}

QString KivoOnlineVersionReader::releaseNotes() const { return d->releaseNotes; }
int KivoOnlineVersionReader::remindType() const { return d->remindType; }
// Also 0 before any parse, and unchanged by a malformed reply, so 0 alone does not prove success.
int KivoOnlineVersionReader::retCode() const { return d->retCode; }
QString KivoOnlineVersionReader::retMessage() const { return d->retMessage; }
bool KivoOnlineVersionReader::showRedDot() const { return d->showRedDot; }
bool KivoOnlineVersionReader::forceUpdate() const { return d->forceUpdate; }
uint KivoOnlineVersionReader::updateType() const { return d->updateType; }
uint KivoOnlineVersionReader::appid() const { return d->appid; }
QString KivoOnlineVersionReader::appName() const { return d->appName; }
QString KivoOnlineVersionReader::downloadUrl() const { return d->downloadUrl; }
QString KivoOnlineVersionReader::packageHash() const { return d->packageHash; }
QString KivoOnlineVersionReader::description() const { return d->description; }
QString KivoOnlineVersionReader::appWebsite() const { return d->appWebsite; }
uint KivoOnlineVersionReader::source() const { return d->source; }
uint KivoOnlineVersionReader::platform() const { return d->platform; }
QList<KivoOnlineVersionFile> KivoOnlineVersionReader::fileList() const { return d->fileList; }
