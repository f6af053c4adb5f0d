// Preferences, server configuration, feature switches and share links.
#include "platform/kivoappdc/kivoappdcexport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUrl>

// The banners of the preference value "advertising": the home screen's and the account pages'
// invitation to the yearly plan, both leading to the web site's pricing page. Closed, each stays
// hidden for a week.
QByteArray kivoAppDCSeededAdvertising(const QString &site)
{
    // The result is one banner object. interval_time is a text, not a number: 7 x 24 x 60 x 60 =
    // 604800 seconds. The path is appended to site as it stands, so site must come without a
    // closing slash.
    auto banner = [&site](const char *id, const QString &zh, const QString &en) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), QString::fromLatin1(id));
        o.insert(QStringLiteral("interval_time"), QStringLiteral("604800"));
        o.insert(QStringLiteral("show_close"), true);
        o.insert(QStringLiteral("content_zh"), zh);
        o.insert(QStringLiteral("content_en"), en);
        o.insert(QStringLiteral("target_url"), site + QStringLiteral("/pricing"));
        o.insert(QStringLiteral("concurrent_close"), false);
        return o;
    };
    QJsonObject advertising;
    advertising.insert(QStringLiteral("head_banner"),
                       banner("1", QStringLiteral("\u5e74\u5ea6\u5957\u9910\u8d60\u9001\u4e00\u4e2a\u6708\u4f1a\u8bae\u65f6\u957f"),
                              QStringLiteral("The yearly plan comes with a month of meeting time for free.")));
    advertising.insert(QStringLiteral("account_banner"),
                       banner("2", QStringLiteral("\u5347\u7ea7\u5957\u9910\uff0c\u4f1a\u8bae\u65f6\u957f\u66f4\u5145\u88d5"),
                              QStringLiteral("Upgrade your plan for more meeting time.")));
    return QJsonDocument(advertising).toJson(QJsonDocument::Compact);
}

extern "C" {

KivoSeq kivo_appdc_preference_update(void)
{
    // The handler changes nothing and answers with code 0. __func__ passes the exported name to
    // the engine, so renaming the function also changes the name the engine gets.
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::PreferenceUpdate,
                                               [] { return KivoAppDCResult::error(0); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_preference_reg_update_callback, KivoAppDCStatusCallback,
                      KivoAppDCReply::PreferenceUpdate)

const char *kivo_appdc_preference_get_config(const char *key)
{
    // A null key is answered here and does not reach the state's lookup.
    if (!key)
        return nullptr;
    return KivoAppDCState::instance().config(QByteArray(key));
}

KivoSeq kivo_appdc_preference_server_config(void)
{
    // The configuration is read when the handler runs, not when the call is made.
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ServerConfig, [] {
        return KivoAppDCResult::text(KivoAppDCState::instance().serverConfig());
    });
}

// The handler answers with a text, hence the text callback; the update request above answers with
// a bare code and has the status callback. The reply kind here must stay the one given to the
// request.
KIVO_APPDC_DEFINE_REG(kivo_appdc_preference_reg_server_config_callback, KivoAppDCTextCallback,
                      KivoAppDCReply::ServerConfig)

bool kivo_appdc_preference_feature_enabled(int bit)
{
    // The lock is held until the result has been computed, so the bits are read under the state's
    // mutex.
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    // bit is a mask, not a position. With featureBits 6, a bit of 2 or 4 gives true and 1 gives
    // false; 3 gives true as well, because one shared bit is enough, and 0 gives false.
    return (KivoAppDCState::instance().featureBits & static_cast<quint32>(bit)) != 0;
}

KivoSeq kivo_appdc_preference_share_link(const char *json, int kind)
{
    const QString body = kivoAppDCText(json);
    // body is captured by value, so the handler does not depend on the caller's json pointer.
    return KivoAppDCEngine::instance().request(__func__, {body, kind}, KivoAppDCReply::ShareLink, [body] {
        bool ok = false;
        const QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
        const QString number = o.value(QStringLiteral("conference_id")).toString();
        // toString gives an empty text for a JSON number, so the id must be quoted: "123" is
        // accepted, a bare 123 is refused like a missing id.
        if (!ok || number.isEmpty())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const char *domain = KivoAppDCState::instance().config("invite_domain");
        // The link names the meeting only; its password never goes into it.
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        // Used when no invite domain is configured. Names under .invalid are reserved and do not
        // resolve, so such a link leads to nobody's site.
        url.setHost(QString::fromLatin1(domain ? domain : "meeting.invalid"));
        url.setPath(QStringLiteral("/j/") + QString::fromLatin1(QUrl::toPercentEncoding(number)));
        return KivoAppDCResult::text(url.toString(QUrl::FullyEncoded).toUtf8());
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_preference_reg_sharelink_callback, KivoAppDCTextCallback, KivoAppDCReply::ShareLink)

} // extern "C"
