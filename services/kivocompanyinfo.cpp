/*
 * Fills the company summary from a variant map; every field is assigned anew, so a missing key or
 * "admin" map leaves zero or empty strings.
 */
#include "services/kivocompanyinfo.h"

void KivoCompanyInfo::fromMap(const QVariantMap &map)
{
    m_id = map.value(QStringLiteral("id")).toUInt();
    m_name = map.value(QStringLiteral("name")).toString();
    const QVariantMap admin = map.value(QStringLiteral("admin")).toMap();
    m_adminId = admin.value(QStringLiteral("id")).toUInt();
    m_adminName = admin.value(QStringLiteral("name")).toString();
    m_adminCellphone = admin.value(QStringLiteral("cellphone")).toString();
    m_adminCountryCode = admin.value(QStringLiteral("country_code")).toString();
}
