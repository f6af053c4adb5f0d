#pragma once
// One account: the signed-in user, an organisation member, a search hit or a selected attendee.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <QVector>

namespace AccountService {

class KivoAccountModel
{
public:
    KivoAccountModel();

    quint32 m_id = 0;
    bool m_isAdmin = false;
    bool m_canModify = false;
    bool m_activated = false;
    QString m_name;
    QString m_shortName; // first choice for the avatar text
    QString m_wxUnionId;
    QString m_wxName;
    QString m_department;
    QString m_cellphone;
    QString m_countryCode;
    QString m_email;
    QString m_avatar;
    QDateTime m_registerTime;
    bool m_passwordSet = false; // written by the account service's password-set query only
    qint32 m_appId = 0;         // the deployment's default application id until the backend says
    qint32 m_appBizType = 0;
    qint32 m_appType = 0;
    qint32 m_appStatus = 0;
    QDateTime m_appTime;
    QTime m_appDuration;
    qint32 m_businessType = 0;
    quint32 m_companyId = 0;
    QString m_companyName;
    QString m_lastCompanyName; // last non-empty company name; never cleared here
    quint32 m_departmentId = 0;
    QString m_departmentName;
    qint32 m_bindStatus = 0;
    qint32 m_version = 0;      // edition of the service plan
    qint32 m_serviceMode = 0;
    qint32 m_conferenceTime = 0;
    bool m_selected = false;
    bool m_isUser = false;
    QString m_memberName;

    // Fills every member-map field; missing keys read as 0, false, empty or invalid.
    void fromMemberMap(const QVariantMap &map);
    // Applies the backend's account object: only keys present in it overwrite fields.
    void fromAccountJson(const QVariantMap &json);
    // Copies the profile fields of a fresh record into this one.
    void updateFrom(const KivoAccountModel &other);

    QString toString() const;
    QString avatarText() const;
    QString editionName() const;
    bool isAdmin() const { return m_isAdmin; }
    bool isServiceModeTwo() const { return m_serviceMode == 2; }
    qint32 conferenceTime() const { return m_conferenceTime; }
    void setConferenceTime(qint32 time) { m_conferenceTime = time; }

    // The two-character avatar text of a name: the last two characters when the name starts
    // with two CJK ideographs, else the first two (a shorter name whole).
    static QString avatarTextOf(const QString &name);
    // The deployment's default application id (0 when not configured).
    static qint32 defaultAppId();
};

} // namespace AccountService

Q_DECLARE_METATYPE(AccountService::KivoAccountModel)
