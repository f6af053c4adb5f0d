/*
 * Answers questions about settings by trying sources in order: values received from the
 * data-collection library, then deployment texts or built-in defaults. Requests to the library
 * return only a sequence number; what arrives later is kept in the private object, which the
 * getters read. Decrypted application values and parsed banners are cached there on first use.
 * Links depend on the interface language, which is looked up anew on each call. The share-link
 * methods come in two forms, one with a callback per request and one that keeps a single current
 * link.
 */
#include "services/kivopreference.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivosecurity.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/ikivosettingsparts.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreferenceprivate.h"
#include "services/kivoroomlinkparam.h"
#include "services/kivoroomservice.h"

#include <QDateTime>

#include <vector>

namespace {

constexpr const char *kModule = "Preference";

// One server setting: the number callers ask for, the name it is stored under, and the value that
// stands in for it until the server's is there.
struct ServerConfigEntry
{
    int type;
    const char *key;
    int defaultValue;
};

// Type bit -> key of the server configuration and the value used while it is not received.
constexpr ServerConfigEntry kServerConfigTable[] = {
    {1, "show_company_cell_phone", 1},
    {2, "allow_use_camera", 1},
    {4, "allow_use_mic", 1},
    {8, "enable_employee_download_company_file", 1},
    {16, "enable_analytics_data_upload", 1},
    {32, "conference_begin_time_threshold", 30},
};

// A configured link under a non-Chinese interface: "?lang=en", or "&lang=en" when it already
// has a query.
QString withEnglish(const QString &link)
{
    return link + (link.contains(QLatin1Char('?')) ? QStringLiteral("&lang=en") : QStringLiteral("?lang=en"));
}

} // namespace

KivoPreference::KivoPreference(const QString &appName, QObject *parent)
    : QObject(parent)
{
    Q_UNUSED(appName);
    d = new KivoPreferencePrivate(this);
}

KivoPreference::~KivoPreference()
{
    // The private object is deleted here, before the QObject base is torn down, so it still has a
    // complete QObject behind it while it goes.
    delete d;
    d = nullptr;
}

void KivoPreference::initialize()
{
    const char *appdcVersion = kivo_appdc_get_version();
    // The masked text is held in a local because the log call below takes a raw pointer into it.
    const QByteArray uploadTarget = kivoMaskUrl(KivoCoreService::documentUploadTarget()).toUtf8();
    KIVO_LOG(kModule,
             "[%s][%s] ######## appdc version: %s, meetingroom version: %s, engine version: %s, document upload "
             "target: %s ########",
             appdcVersion ? appdcVersion : "", KivoPlatformSeam::sdkVersion(), KivoPlatformSeam::engineVersion(),
             uploadTarget.constData());
}

void KivoPreference::update()
{
    // The number is used for the log line only; no completion is stored, so a caller cannot wait
    // for this request through the method.
    const KivoSeq seq = kivo_appdc_preference_update();
    KIVO_LOG(kModule, "[%s][%s] preference seq: %u", seq);
}

void KivoPreference::updateServerConfig()
{
    const KivoSeq seq = kivo_appdc_preference_server_config();
    KIVO_LOG(kModule, "[%s][%s] get server config seq: %u", seq);
}

void KivoPreference::clearServerConfig()
{
    // With the received values gone, getServerConfig() gives the table's defaults again until new
    // ones are stored.
    d->serverConfig.clear();
}

QVariant KivoPreference::getServerConfig(int type) const
{
    for (const ServerConfigEntry &entry : kServerConfigTable) {
        // The type is compared as a whole, not tested bit by bit: 32 finds the threshold and gives
        // 30 while nothing is received, but 3 matches no row and ends in an invalid QVariant.
        if (entry.type != type)
            continue;
        const QString key = QString::fromLatin1(entry.key);
        auto it = d->serverConfig.constFind(key);
        if (it == d->serverConfig.constEnd()) {
            KIVO_LOG(kModule, "[%s][%s] key %s is not exist: ", entry.key);
            return QVariant(entry.defaultValue);
        }
        return it.value();
    }
    return QVariant();
}

bool KivoPreference::isFeatureEnabled(int bit) const
{
    return kivo_appdc_preference_feature_enabled(bit);
}

QVariant KivoPreference::getRoomConfig(const QString &key, const QVariant &defaultValue) const
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoRoomService *room = core->roomService();
    if (!room)
        return defaultValue;
    KivoRoomEngine *engine = room->roomEngine();
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    // The shared pointer keeps the room model alive during the lookup. A missing room service,
    // engine, manager or current room ends in the caller's default.
    const QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : nullptr;
    return current ? current->getRoomConfig(key, defaultValue) : defaultValue;
}

QString KivoPreference::defaultUserId() const
{
    const char *id = kivo_appdc_get_default_user_id();
    return id ? QString::fromUtf8(id) : QString();
}

QString KivoPreference::defaultUserName() const
{
    const char *name = kivo_appdc_get_default_user_name();
    return name ? QString::fromUtf8(name) : QString();
}

void KivoPreference::setDefaultUserInfo(const QString &userId, const QString &userName, int role)
{
    // The UTF-8 copies are named locals so that their pointers stay valid until the library call
    // returns.
    const QByteArray id = userId.toUtf8();
    const QByteArray name = userName.toUtf8();
    kivo_appdc_set_default_user_info(id.constData(), name.constData(), role);
}

// Turns a hex text from the deployment configuration into plain text by decrypting twice: the
// first pass has no output buffer and yields the length, the second writes the bytes. A missing
// setting or a failed pass gives an empty string, which callers cannot tell from an empty
// plaintext.
QString KivoPreference::decryptedText(const QString &cipherKey) const
{
    const QByteArray cipher = QByteArray::fromHex(kivoDeploymentText(cipherKey).toLatin1());
    const QByteArray key = kivoDeploymentText(QStringLiteral("aes_key")).toLatin1();
    const QByteArray iv = kivoDeploymentText(QStringLiteral("aes_iv")).toLatin1();
    if (cipher.isEmpty() || key.isEmpty() || iv.isEmpty())
        return QString(); // not configured
    const auto *input = reinterpret_cast<const unsigned char *>(cipher.constData());
    const int length = KIVO::Security::AES_Decrypt(input, cipher.size(), nullptr, key.constData(), iv.constData());
    if (length <= 0)
        return QString();
    // One zeroed byte more than the reported length, so the buffer ends in a terminator: a length
    // of 16 allocates 17.
    std::vector<unsigned char> output(static_cast<size_t>(length) + 1, 0);
    const int written =
        KIVO::Security::AES_Decrypt(input, cipher.size(), output.data(), key.constData(), iv.constData());
    if (written <= 0)
        return QString();
    const auto *text = reinterpret_cast<const char *>(output.data());
    // The text ends at the first zero byte or at the reported length, whichever comes first: 16
    // bytes holding 10 characters and then zeros give 10 characters.
    return QString::fromUtf8(text, static_cast<int>(qstrnlen(text, static_cast<uint>(length))));
}

unsigned int KivoPreference::appId() const
{
    // Zero doubles as "not cached". A missing or non-numeric text also converts to 0, so a failed
    // attempt is repeated on the next call rather than remembered.
    if (d->appIdCache != 0)
        return d->appIdCache;
    d->appIdCache = decryptedText(QStringLiteral("app_id_cipher")).trimmed().toUInt();
    return d->appIdCache;
}

QString KivoPreference::appSign() const
{
    // An empty cache means not yet decrypted, so here too a failure is tried again on the next
    // call.
    if (!d->appSignCache.isEmpty())
        return d->appSignCache;
    d->appSignCache = decryptedText(QStringLiteral("app_sign_cipher"));
    return d->appSignCache;
}

bool KivoPreference::isChinese() const
{
    const IKivoSettingsParts *settings = IKivoSettingsParts::registered();
    // Without registered settings the answer is false, so links and texts take their English form.
    return settings && settings->isLanguageChineseVariant();
}

QString KivoPreference::configValue(const char *key) const
{
    const char *value = kivo_appdc_preference_get_config(key);
    // Null becomes an empty string, so callers need one isEmpty() test to choose their fallback,
    // whether the key is missing or its value is empty.
    return value ? QString::fromLatin1(value) : QString();
}

QString KivoPreference::website() const
{
    return kivoDeploymentText(QStringLiteral("official_website"));
}

QString KivoPreference::copyrightText() const
{
    const QString configured = configValue("copyright_en_string");
    // The library's text wins over the deployment's, and the interface language plays no part in
    // the choice.
    return configured.isEmpty() ? kivoDeploymentText(QStringLiteral("copyright_text")) : configured;
}

QString KivoPreference::officialWebsite() const
{
    const QString configured = configValue("app_offical_website");
    if (!configured.isEmpty())
        return isChinese() ? configured : withEnglish(configured);
    // The fallback appends its query directly, without the check for an existing "?" that
    // withEnglish() makes, so the deployment text must be a plain address with no query.
    return isChinese() ? website() : website() + QStringLiteral("?lang=en");
}

QString KivoPreference::privacyPolicyLink() const
{
    // A configured link with a query gets "&lang=en" like every other link of this kind.
    const QString configured = configValue("privacy_policy_link");
    if (!configured.isEmpty())
        return isChinese() ? configured : withEnglish(configured);
    // The path is joined by plain concatenation, so the deployment address must not end in a
    // slash; the terms, pricing and purchase links are built the same way.
    const QString link = website() + QStringLiteral("/privacy");
    return isChinese() ? link : link + QStringLiteral("?lang=en");
}

QString KivoPreference::serviceProtocolLink() const
{
    const QString configured = configValue("service_protocol_link");
    if (!configured.isEmpty())
        return isChinese() ? configured : withEnglish(configured);
    const QString link = website() + QStringLiteral("/terms");
    return isChinese() ? link : link + QStringLiteral("?lang=en");
}

QString KivoPreference::pricingLink() const
{
    const QString configured = configValue("pricing_link");
    if (!configured.isEmpty())
        return isChinese() ? configured : withEnglish(configured);
    const QString link = website() + QStringLiteral("/pricing");
    return isChinese() ? link : link + QStringLiteral("?lang=en");
}

QString KivoPreference::purchaseQuestionLink() const
{
    const QString configured = configValue("purchase_question_link");
    // No language item is added in either case, unlike the links above.
    return configured.isEmpty() ? website() + QStringLiteral("/purchase/question") : configured;
}

QString KivoPreference::inviteDomain() const
{
    return configValue("invite_domain");
}

QString KivoPreference::localizedText(const QPair<QString, QString> &texts) const
{
    // The first text of the pair is the Chinese one, the second serves every other language.
    return isChinese() ? texts.first : texts.second;
}

// ---------- advertisement banners ----------

namespace {

// Banner keys by index. The banner slots' ids and close times are kept in the user's ini
// settings (IniFormat, UserScope, the application's organisation and name), one group per slot.
const char *const kBannerKeys[] = {"head_banner", "account_banner"};

// A banner may show unless the user closed this very banner less than its interval ago. A close
// time in the future counts as elapsed (the difference wraps).
bool advertVisible(const KivoAdverConfig &config, int storedId, const char *closeGroup, quint64 now)
{
    // A different id means the stored close time belongs to another banner, so the new one shows
    // at once.
    if (storedId != config.id)
        return true;
    const IKivoSettingsParts *settings = IKivoSettingsParts::registered();
    const quint64 closed = settings ? settings->advertisementsTimeStamp(QString::fromLatin1(closeGroup)) : 0;
    const quint64 elapsed = now - closed;
    // The interval is in seconds, like now. With 3600 and a close at 1000, the banner is hidden at
    // 4000 (3000 elapsed) and shows from 4600. Testing for <= 0 first keeps a negative interval
    // from turning into a huge unsigned number in the cast.
    return config.intervalTime <= 0 || elapsed >= static_cast<quint64>(config.intervalTime);
}

} // namespace

// Gives the banner list of one slot, parsed from the library's configuration on the first
// successful call and cached afterwards. The visibility flags are set during that parse only, so
// they hold their initial values until this method has succeeded for the slot, and a later cached
// call does not refresh them.
QVector<KivoAdverConfig> KivoPreference::advertisements(int index) const
{
    // Tested before the cache, so with the feature off the result is empty even if banners were
    // parsed earlier.
    if (!isFeatureEnabled(128))
        return QVector<KivoAdverConfig>();
    if (index < 0 || index > 1) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] advertisements type is invalid...");
        return QVector<KivoAdverConfig>();
    }
    // A reference into the private object, so the append at the end fills the cache although the
    // method is const.
    QVector<KivoAdverConfig> &banners = d->advertisements[index];
    if (!banners.isEmpty())
        return banners;

    const char *value = kivo_appdc_preference_get_config("advertising");
    const QString json = value ? QString::fromUtf8(value) : QString();
    KIVO_LOG(kModule, "[%s][%s] advertising json: %s", json.toUtf8().constData());
    const QString bannerKey = QString::fromLatin1(kBannerKeys[index]);
    bool ok = false;
    const KivoAdverConfig config = KivoParseJsonGetAdverConfig(json, bannerKey, ok);
    if (!ok) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] parse json error!!!");
        // The list is still empty at this point, so the next call parses again.
        return banners;
    }

    const IKivoSettingsParts *settings = IKivoSettingsParts::registered();
    // The fallback -1 stands for no stored id; a banner with another id then counts as never
    // closed.
    const int storedId = settings ? settings->advertisementsId(bannerKey) : -1;
    const quint64 now = static_cast<quint64>(QDateTime::currentSecsSinceEpoch());
    // Slot 0 feeds two places that share one stored id but have separate close times, so closing
    // the banner in one leaves the other showing.
    if (index == 0) {
        d->homeAdvertVisible = advertVisible(config, storedId, "home_avert_key", now);
        d->weekDayAdvertVisible = advertVisible(config, storedId, "weak_day_avert_key", now);
    } else {
        d->accountAdvertVisible = advertVisible(config, storedId, "account_avert_key", now);
    }
    banners.append(config);
    return banners;
}

bool KivoPreference::homeAdvertVisible() const
{
    return d->homeAdvertVisible;
}

bool KivoPreference::weekDayAdvertVisible() const
{
    return d->weekDayAdvertVisible;
}

bool KivoPreference::accountAdvertVisible() const
{
    return d->accountAdvertVisible;
}

// Share links

bool KivoPreference::getShareLink(const KivoRoomLinkParam &param, QPointer<QObject> caller,
                                  std::function<void(QString link, int errorCode)> callback)
{
    // The temporary JSON bytes live until the end of this full expression, long enough for the
    // call but not beyond it.
    const KivoSeq seq = kivo_appdc_preference_share_link(param.toJson().toUtf8().constData(), 1);
    if (seq == 0) {
        KIVO_LOG("Preference", "[%s][%s] update room share link failed");
        // The callback is not stored and will not be called, so the caller has to act on false
        // itself.
        return false;
    }
    // Stored under the request number so the answer can be matched to its caller; the weak pointer
    // lets a destroyed caller be recognised by then.
    d->pendingShareLinks.insert(seq, {caller, std::move(callback)});
    return true;
}

void KivoPreference::updateRoomShareLink(const KivoRoomLinkParam &param)
{
    // Until the new answer arrives the previous meeting's link must not be shown.
    d->roomShareLink.clear();
    const KivoSeq seq = kivo_appdc_preference_share_link(param.toJson().toUtf8().constData(), 1);
    // A refused request leaves none outstanding: a late answer to an earlier one belongs to
    // another meeting.
    d->roomShareLinkRequest = seq == 0 ? 0xFFFFFFFFu : seq;
    if (seq == 0)
        KIVO_LOG("Preference", "[%s][%s] update room share link failed");
}

QString KivoPreference::roomShareLink() const
{
    return d->roomShareLink;
}

void KivoPreference::clearRoomShareLink()
{
    d->roomShareLink.clear();
    // The same "none outstanding" mark as after a refused request. Clearing the text alone would
    // leave the earlier request's number in place, and its answer could still be taken for the
    // current one.
    d->roomShareLinkRequest = 0xFFFFFFFFu;
}
