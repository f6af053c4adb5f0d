#pragma once
// The analytics collector's address. It is a deployment value (host, path "/sa" and the query
// "project=production&token=" with the deployment's access token), never compiled in.

#include <QString>

// Deployment setting that holds the collector address.
extern const QString kKivoAnalyticsCollectorUrlSetting;

// The collector address of this deployment; empty when it is not configured.
QString kivoAnalyticsCollectorUrl();
