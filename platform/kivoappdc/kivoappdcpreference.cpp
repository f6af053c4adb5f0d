// Preferences, server configuration, feature switches and share links.
#include "platform/kivoappdc/kivoappdcexport.h"

#include <QMutexLocker>
#include <QUrl>

extern "C" {

KivoSeq kivo_appdc_preference_update(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::PreferenceUpdate,
                                               [] { return KivoAppDCResult::error(0); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_preference_reg_update_callback, KivoAppDCStatusCallback,
                      KivoAppDCReply::PreferenceUpdate)

const char *kivo_appdc_preference_get_config(const char *key)
{
    if (!key)
        return nullptr;
    return KivoAppDCState::instance().config(QByteArray(key));
}

KivoSeq kivo_appdc_preference_server_config(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ServerConfig, [] {
        return KivoAppDCResult::text(KivoAppDCState::instance().serverConfig());
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_preference_reg_server_config_callback, KivoAppDCTextCallback,
                      KivoAppDCReply::ServerConfig)

bool kivo_appdc_preference_feature_enabled(int bit)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    return (KivoAppDCState::instance().featureBits & static_cast<quint32>(bit)) != 0;
}

KivoSeq kivo_appdc_preference_share_link(const char *json, int kind)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body, kind}, KivoAppDCReply::ShareLink, [body] {
        bool ok = false;
        const QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
        const QString number = o.value(QStringLiteral("conference_id")).toString();
        if (!ok || number.isEmpty())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const char *domain = KivoAppDCState::instance().config("invite_domain");
        // The link names the meeting only; its password never goes into it.
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(QString::fromLatin1(domain ? domain : "meeting.invalid"));
        url.setPath(QStringLiteral("/j/") + QString::fromLatin1(QUrl::toPercentEncoding(number)));
        return KivoAppDCResult::text(url.toString(QUrl::FullyEncoded).toUtf8());
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_preference_reg_sharelink_callback, KivoAppDCTextCallback, KivoAppDCReply::ShareLink)

} // extern "C"
