/*
 * Builds the property maps, the staging path and the first-day answer from the arguments given,
 * keeping no state of its own. Only applySignIn() acts on the service: it passes on the switch
 * first, then the edition, the user id and the profile. The edition goes out under the "version"
 * key, the same key that anonymousProfile() fills with "basic".
 */
#include "services/kivoanalyticsevents.h"

#include "services/kivoaccountmodel.h"
#include "services/kivoanalytics.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

bool KivoAnalyticsEvents::isFirstDay(qint64 launchTime, const QDateTime &now)
{
    if (launchTime == 0)
        return true;
    // Compares calendar dates, not elapsed time: a launch at 23:59 and a start at 00:01 give true,
    // while 00:01 and 23:59 of one day give false. The stored seconds are turned into local time,
    // so now has to be local as well.
    return QDateTime::fromSecsSinceEpoch(launchTime).date() != now.date();
}

QVariantMap KivoAnalyticsEvents::commonProperties(const QString &appVersion, bool firstDay, const QString &deviceId,
                                                  const QSize &screen)
{
    QVariantMap map;
    map.insert(QStringLiteral("$app_version"), appVersion);
    map.insert(QStringLiteral("$os"), QStringLiteral("Linux"));
    map.insert(QStringLiteral("$os_version"), QSysInfo::kernelVersion());
    map.insert(QStringLiteral("$is_first_day"), firstDay);
    map.insert(QStringLiteral("$device_id"), deviceId);
    map.insert(QStringLiteral("$screen_width"), screen.width());
    map.insert(QStringLiteral("$screen_height"), screen.height());
    return map;
}

QVariantMap KivoAnalyticsEvents::anonymousProfile(const QString &deviceId)
{
    QVariantMap map;
    map.insert(QStringLiteral("version"), QStringLiteral("basic"));
    map.insert(QStringLiteral("$device_id"), deviceId);
    return map;
}

QVariantMap KivoAnalyticsEvents::startProperties(bool firstDay)
{
    return QVariantMap{{QStringLiteral("is_first_time"), firstDay}};
}

QVector<KivoAnalyticsProperty> KivoAnalyticsEvents::endProperties(qint64 durationSecs)
{
    return {KivoAnalyticsProperty{QStringLiteral("event_duration"), QStringLiteral("number"),
                                  QVariant(static_cast<qlonglong>(durationSecs))}};
}

QString KivoAnalyticsEvents::statFile(const QString &dataFolder)
{
    return QDir::toNativeSeparators(dataFolder + QDir::separator() + QStringLiteral("analytics.stat"));
}

QSize KivoAnalyticsEvents::primaryScreenSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // A default QSize is -1 by -1, not 0 by 0, so that is what a caller gets without a screen.
    return screen ? screen->geometry().size() : QSize();
}

void KivoAnalyticsEvents::applySignIn(KivoAnalytics *analytics, bool allowed,
                                      const AccountService::KivoAccountModel *account, const QString &deviceId)
{
    if (!analytics)
        return;
    // Passed on before the checks below, so a refusal switches the service off even when there is
    // no account.
    analytics->setEnabled(allowed);
    // An account id of 0 counts as not signed in: no identity is bound and no profile is set.
    if (!allowed || !account || account->m_id == 0)
        return;
    const QString edition = account->editionName();
    analytics->setCommonProperty(QStringLiteral("version"), edition);
    analytics->bindUserId(QString::number(account->m_id));
    QVariantMap profile;
    profile.insert(QStringLiteral("version"), edition);
    profile.insert(QStringLiteral("company_id"), QString::number(account->m_companyId));
    profile.insert(QStringLiteral("$device_id"), deviceId);
    analytics->profileSet(profile);
}
