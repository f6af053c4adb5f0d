/*
 * Turns the preference JSON for the advertisement banners into one filled configuration object,
 * stopping at empty text, a parse error or an absent banner key and then handing back the
 * constructor's defaults with ok left false.
 */
#include "services/kivoadverconfig.h"

#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

constexpr const char *kModule = "Preference";

} // namespace

KivoAdverConfig::KivoAdverConfig()
    : contentZh(QStringLiteral("<span style=\"color: red\">Dovan</span>"))
    , targetUrl(kivoDeploymentText(QStringLiteral("official_website")) + QStringLiteral("/pricing"))
{
}

KivoAdverConfig KivoParseJsonGetAdverConfig(const QString &json, const QString &bannerKey, bool &ok)
{
    ok = false;
    KivoAdverConfig config;
    if (json.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] json is empty...");
        return config;
    }
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] parase json falid...");
        return config;
    }
    // A document whose root is an array gives an empty object here, so it ends at the banner key
    // check below and not at the parse check above.
    const QJsonObject root = document.object();
    if (!root.contains(bannerKey)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] invalid banner key....");
        return config;
    }
    // From here on each key that is read overwrites its default, present or not: without
    // "show_close" the field turns from true to false, and without "interval_time" it goes from 1
    // to 0.
    const QJsonObject banner = root.value(bannerKey).toObject();
    // Numbers come as decimal strings; a JSON number has no string form and reads as 0.
    config.id = banner.value(QStringLiteral("id")).toString().toInt();
    config.showClose = banner.value(QStringLiteral("show_close")).toBool();
    config.intervalTime = banner.value(QStringLiteral("interval_time")).toString().toInt();
    config.contentZh = banner.value(QStringLiteral("content_zh")).toString();
    config.contentEn = banner.value(QStringLiteral("content_en")).toString();
    config.targetUrl = banner.value(QStringLiteral("target_url")).toString();
    config.concurrentClose = banner.value(QStringLiteral("concurrent_close")).toBool();
    ok = true;
    return config;
}
