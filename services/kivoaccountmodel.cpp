/*
 * Holds one account's record and fills it from three sources that treat absent data differently.
 * fromMemberMap() overwrites the fields it knows, so a missing key clears them; fromAccountJson()
 * changes just the fields whose keys are present; updateFrom() copies a chosen set of fields from
 * another record. The rest derives texts from the record: a one-line summary, the short text for
 * an avatar and the edition's name.
 */
#include "services/kivoaccountmodel.h"

#include "platform/oscompat/kivodeployment.h"

namespace AccountService {

namespace {

// Minutes as a time of day; null for a day or more.
QTime minutesAsTime(qint64 minutes)
{
    // 605 minutes give 10:05 and 1439 give 23:59, while 1440 and negative values give a null time.
    // The check comes first so that the casts to int can't overflow.
    if (minutes < 0 || minutes >= 24 * 60)
        return QTime();
    return QTime(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
}

bool isCjkIdeograph(QChar c)
{
    // Surrogate halves lie above this range, so an ideograph outside the basic plane doesn't
    // count.
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
}

} // namespace

KivoAccountModel::KivoAccountModel()
    : m_appId(defaultAppId())
{
}

qint32 KivoAccountModel::defaultAppId()
{
    // Text that isn't a number gives 0.
    return kivoDeploymentValue(QStringLiteral("default_app_id")).toInt();
}

void KivoAccountModel::fromMemberMap(const QVariantMap &map)
{
    // A missing key reads as an invalid QVariant, which converts to 0, false or empty, so a
    // partial map wipes the fields it lacks. The app fields, the conference time and m_wxUnionId
    // aren't touched.
    m_id = map.value(QStringLiteral("id")).toUInt();
    m_isAdmin = map.value(QStringLiteral("is_admin")).toBool();
    m_canModify = map.value(QStringLiteral("can_modify")).toBool();
    m_activated = map.value(QStringLiteral("activated")).toBool();
    m_registerTime = map.value(QStringLiteral("register_time")).toDateTime();
    m_name = map.value(QStringLiteral("name")).toString();
    m_shortName = map.value(QStringLiteral("short_name")).toString();
    m_wxName = map.value(QStringLiteral("wechat_name")).toString();
    m_departmentId = map.value(QStringLiteral("department_id")).toUInt();
    m_department = map.value(QStringLiteral("department")).toString();
    // The account JSON fills both department fields from one key; a member map keeps them equal
    // too, or a refreshed signed-in record would blank the department the personal centre shows.
    m_departmentName = m_department;
    m_cellphone = map.value(QStringLiteral("cellphone")).toString();
    m_countryCode = map.value(QStringLiteral("country_code")).toString();
    m_email = map.value(QStringLiteral("email")).toString();
    m_avatar = map.value(QStringLiteral("avatar")).toString();
    m_isUser = map.value(QStringLiteral("is_user")).toBool();
    m_selected = map.value(QStringLiteral("selected_status")).toBool();
    m_memberName = map.value(QStringLiteral("name")).toString();
    m_companyId = map.value(QStringLiteral("company_id")).toUInt();
    m_companyName = map.value(QStringLiteral("company_name")).toString();
    m_bindStatus = map.value(QStringLiteral("bind_status")).toInt();
    m_version = map.value(QStringLiteral("version")).toInt();
    m_serviceMode = map.value(QStringLiteral("service_mode")).toInt();
    // Remembers the last company name that wasn't empty, so it survives a map without one.
    if (!m_companyName.isEmpty())
        m_lastCompanyName = m_companyName;
}

void KivoAccountModel::fromAccountJson(const QVariantMap &json)
{
    // Leaves value alone when the key is missing, so v may still hold the previous field's data
    // and is read only behind a true answer. A key with a null value counts as present and resets
    // its field.
    auto has = [&json](const char *key, QVariant &value) {
        const auto it = json.constFind(QLatin1String(key));
        if (it == json.constEnd())
            return false;
        value = it.value();
        return true;
    };
    QVariant v;
    if (has("id", v))
        m_id = v.toUInt();
    if (has("is_admin", v))
        m_isAdmin = v.toBool();
    if (has("name", v))
        m_name = v.toString();
    if (has("short_name", v))
        m_shortName = v.toString();
    if (has("wx_name", v))
        m_wxName = v.toString();
    if (has("cellphone", v))
        m_cellphone = v.toString();
    if (has("email", v))
        m_email = v.toString();
    if (has("department_name", v))
        m_department = v.toString();
    // Milliseconds since 1970 here, whereas the member map holds something QVariant can turn into
    // a date and time by itself.
    if (has("register_timestamp", v))
        m_registerTime = QDateTime::fromMSecsSinceEpoch(v.toLongLong());
    if (has("country_code", v))
        m_countryCode = v.toString();
    if (has("appid", v))
        m_appId = v.toInt();
    if (has("app_biz_type", v))
        m_appBizType = v.toInt();
    if (has("app_type", v))
        m_appType = v.toInt();
    if (has("app_status", v))
        m_appStatus = v.toInt();
    if (has("business_type", v))
        m_businessType = v.toInt();
    if (has("company_id", v))
        m_companyId = static_cast<quint32>(v.toInt());
    if (has("company_name", v))
        m_companyName = v.toString();
    if (has("department_id", v))
        m_departmentId = static_cast<quint32>(v.toInt());
    if (has("department_name", v))
        m_departmentName = v.toString();
    if (has("status", v))
        m_bindStatus = v.toInt();
    if (has("app_timestamp", v))
        m_appTime = QDateTime::fromMSecsSinceEpoch(v.toLongLong());
    // Minutes, stored as a time of day: a duration of 90 becomes 01:30, and a day or longer
    // becomes null.
    if (has("app_duration", v))
        m_appDuration = minutesAsTime(v.toLongLong());
    if (has("activated", v))
        m_activated = v.toBool();
    // Mode and edition sit in a nested object; each is tested by itself, so a partial object
    // changes only what it holds, and a value that isn't an object changes nothing.
    if (has("service", v)) {
        const QVariantMap service = v.toMap();
        if (service.contains(QStringLiteral("mode")))
            m_serviceMode = service.value(QStringLiteral("mode")).toInt();
        if (service.contains(QStringLiteral("edition")))
            m_version = service.value(QStringLiteral("edition")).toInt();
    }
    if (has("user_account", v)) {
        const QVariantMap userAccount = v.toMap();
        if (userAccount.contains(QStringLiteral("conference_time")))
            m_conferenceTime = userAccount.value(QStringLiteral("conference_time")).toInt();
    }
    if (has("wx_unionid", v))
        m_wxUnionId = v.toString();
}

// Copies field by field, so a new field has to be added here to be carried over. m_isUser,
// m_selected, m_memberName, m_conferenceTime and m_wxUnionId keep this record's own values.
void KivoAccountModel::updateFrom(const KivoAccountModel &other)
{
    m_id = other.m_id;
    m_isAdmin = other.m_isAdmin;
    m_canModify = other.m_canModify;
    m_activated = other.m_activated;
    m_name = other.m_name;
    m_shortName = other.m_shortName;
    m_wxName = other.m_wxName;
    m_department = other.m_department;
    m_cellphone = other.m_cellphone;
    m_countryCode = other.m_countryCode;
    m_email = other.m_email;
    m_avatar = other.m_avatar;
    m_registerTime = other.m_registerTime;
    m_appId = other.m_appId;
    m_appBizType = other.m_appBizType;
    m_appType = other.m_appType;
    m_appStatus = other.m_appStatus;
    m_appTime = other.m_appTime;
    m_appDuration = other.m_appDuration;
    m_businessType = other.m_businessType;
    m_companyId = other.m_companyId;
    m_companyName = other.m_companyName;
    // An empty name from other clears m_companyName but leaves the last known one.
    if (!m_companyName.isEmpty())
        m_lastCompanyName = m_companyName;
    m_departmentId = other.m_departmentId;
    m_departmentName = other.m_departmentName;
    m_bindStatus = other.m_bindStatus;
    m_serviceMode = other.m_serviceMode;
    m_version = other.m_version;
}

QString KivoAccountModel::toString() const
{
    // One pass over the markers, so texts that contain "%n" stay as they are.
    return QStringLiteral("id:%1, name:%2, department:%3, cellphone:%4, email:%5, avatar:%6register time:%7, "
                          "is admin:%8, can modify:%9, activated:%10, m_version:%11, m_serviceMode:%12")
        .arg(QString::number(m_id), m_name, m_department, m_cellphone, m_email, m_avatar, m_registerTime.toString(),
             QString::number(m_isAdmin ? 1 : 0), QString::number(m_canModify ? 1 : 0),
             QString::number(m_activated ? 1 : 0), QString::number(m_version), QString::number(m_serviceMode));
}

QString KivoAccountModel::avatarText() const
{
    if (!m_shortName.isEmpty())
        return m_shortName;
    return avatarTextOf(m_name);
}

QString KivoAccountModel::avatarTextOf(const QString &name)
{
    // Also keeps at(1) below in range.
    if (name.size() < 2)
        return name;
    // Only the first two characters decide: 王小明 gives its last two, 小明, while Alice gives Al, and
    // 李A, being mixed, stays 李A.
    if (isCjkIdeograph(name.at(0)) && isCjkIdeograph(name.at(1)))
        return name.right(2);
    return name.left(2);
}

QString KivoAccountModel::editionName() const
{
    // Compared as whole values, not as flags: 6 is basic, as are 0 and every other number.
    if (m_version == 2)
        return QStringLiteral("pro");
    if (m_version == 4 || m_version == 8)
        return QStringLiteral("enterprise");
    return QStringLiteral("basic");
}

} // namespace AccountService
