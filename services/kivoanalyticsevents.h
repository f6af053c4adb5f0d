#pragma once
// What the application object tells analytics: the properties sent with every event, the
// anonymous and signed-in profiles, the start and end events, the staging file and the rule
// for the first start of a day.

#include "services/kivoanalyticsproperty.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector>

class KivoAnalytics;

namespace AccountService {
class KivoAccountModel;
}

class KivoAnalyticsEvents
{
public:
    // 0 (nothing stored) or a stored launch time on another local calendar day than now.
    static bool isFirstDay(qint64 launchTime, const QDateTime &now);
    // "$app_version", "$os", "$os_version", "$is_first_day", "$device_id", "$screen_width",
    // "$screen_height".
    static QVariantMap commonProperties(const QString &appVersion, bool firstDay, const QString &deviceId,
                                        const QSize &screen);
    static QVariantMap anonymousProfile(const QString &deviceId);
    static QVariantMap startProperties(bool firstDay);
    static QVector<KivoAnalyticsProperty> endProperties(qint64 durationSecs);
    // <data folder>/analytics.stat with native separators.
    static QString statFile(const QString &dataFolder);
    // The geometry size of the primary screen (empty without one).
    static QSize primaryScreenSize();
    // The server's switch and, when allowed, the signed-in user's identity and profile.
    static void applySignIn(KivoAnalytics *analytics, bool allowed, const AccountService::KivoAccountModel *account,
                            const QString &deviceId);

    static const char *startEvent() { return "ClientStart"; }
    static const char *endEvent() { return "ClientEnd"; }

    KivoAnalyticsEvents() = delete;
};
