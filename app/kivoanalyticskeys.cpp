#include "app/kivoanalyticskeys.h"

#include "platform/oscompat/kivodeployment.h"

// Deployment setting that holds the collector address.
const QString kKivoAnalyticsCollectorUrlSetting = QString::fromLatin1("analytics_collector_url");

QString kivoAnalyticsCollectorUrl()
{
    return kivoDeploymentText(kKivoAnalyticsCollectorUrlSetting);
}
