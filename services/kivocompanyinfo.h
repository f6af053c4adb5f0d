#pragma once
// Summary of a company: its id, name and administrator.

#include <QMetaType>
#include <QString>
#include <QVariantMap>

class KivoCompanyInfo
{
public:
    quint32 m_id = 0;
    QString m_name;
    quint32 m_adminId = 0;
    QString m_adminCellphone;
    QString m_adminCountryCode;
    QString m_adminName;

    // {"id", "name", "admin": {"id", "name", "cellphone", "country_code"}}
    void fromMap(const QVariantMap &map);
};

Q_DECLARE_METATYPE(KivoCompanyInfo)
