#include "platform/kivoupgradeutils/kivoonlineversionreader.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivomask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

namespace Kivo {
namespace Upgrade {

namespace {

// Numbers and flags may also arrive written as text.
uint toUInt(const QJsonValue &value)
{
    return value.toVariant().toUInt();
}

QString versionText(uint packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((packed >> 28) & 0xFu)
        .arg((packed >> 24) & 0xFu)
        .arg((packed >> 20) & 0xFu)
        .arg(packed & 0xFFFFFu);
}

QString firstText(const QJsonObject &root, const QString &preferred, const QString &fallback)
{
    return root.contains(preferred) ? root.value(preferred).toString() : root.value(fallback).toString();
}

} // namespace

bool KivoOnlineVersionReader::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = KivoJsonReader::read(json, &error);
    const QJsonObject root = doc.object();
    const QJsonValue code = root.value(QStringLiteral("ret")).toObject().value(QStringLiteral("code"));
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !code.isDouble()) {
        m_returnCode = -1;
        m_returnMessage.clear();
        return false;
    }
    m_returnCode = code.toInt();
    m_returnMessage = root.value(QStringLiteral("ret")).toObject().value(QStringLiteral("message")).toString();
    if (m_returnCode != 0)
        return false;

    m_localVersion = toUInt(root.value(QStringLiteral("local_version")));
    m_targetVersion = toUInt(root.value(QStringLiteral("target_version")));
    m_forceUpdate = root.value(QStringLiteral("force_update")).toVariant().toBool();
    m_updateType = root.value(QStringLiteral("update_type")).toVariant().toInt();
    m_downloadUrl = firstText(root, QStringLiteral("target_file_url"), QStringLiteral("dl_file"));
    m_packageHash = firstText(root, QStringLiteral("target_file_hash"), QStringLiteral("upd_pkg_hash"));
    m_fileList.clear();
    const QJsonArray files = root.value(QStringLiteral("file_list")).toArray();
    for (const QJsonValue &item : files) {
        const QJsonObject file = item.toObject();
        KivoOnlineVersionInfo entry;
        entry.file_flag = file.value(QStringLiteral("file_flag")).toVariant().toInt();
        entry.file_hash = file.value(QStringLiteral("file_hash")).toString();
        entry.file_name = file.value(QStringLiteral("file_name")).toString();
        entry.file_size = toUInt(file.value(QStringLiteral("file_size")));
        entry.install_folder = file.value(QStringLiteral("install_folder")).toString();
        m_fileList << entry;
    }
    return true;
}

QString KivoOnlineVersionReader::toString() const
{
    QStringList files;
    for (const KivoOnlineVersionInfo &entry : m_fileList)
        files << QStringLiteral("%1:%2/%3").arg(entry.file_flag).arg(entry.install_folder, entry.file_name);
    return QStringLiteral("code:%1, local:%2, target:%3, type:%4, force:%5, url:%6, hash:%7, files:[%8]")
        .arg(m_returnCode)
        .arg(versionText(m_localVersion), versionText(m_targetVersion))
        .arg(m_updateType)
        .arg(m_forceUpdate ? QStringLiteral("true") : QStringLiteral("false"), kivoMaskUrl(m_downloadUrl), m_packageHash,
             files.join(QLatin1Char(',')));
}

} // namespace Upgrade
} // namespace Kivo
