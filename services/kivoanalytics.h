#pragma once
// The client's analytics channel: named events with typed properties, a set of properties
// sent with every event, the user profile and identity, and uploads on short-lived worker
// threads that are waited for (bounded) at shut-down. The events are staged and sent by the
// analytics kit. The core service locator creates the one instance. GUI thread only.

#include "services/kivoanalyticsproperty.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

class KivoAnalyticsPrivate;

class KivoAnalytics : public QObject
{
    Q_OBJECT

public:
    explicit KivoAnalytics(QObject *parent = nullptr);
    ~KivoAnalytics() override;

    void initialize();
    // Waits for every flush worker (at most 5000 ms each) and shuts the kit down.
    void uninitialize();
    // Uploads up to count staged records on a new worker thread (below 1: all).
    void flush(int count);

    // Starts the kit with the staging file, the collector address of the deployment and the
    // distinct id.
    void init(const QString &statFile, const QString &distinctId, bool isLoginId);
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void bindUserId(const QString &userId);
    void setCommonProperty(const QString &key, const QString &value);
    void setCommonProperties(const QVariantMap &properties);
    QVariantMap commonProperties() const;
    void profileSet(const QVariantMap &properties);

    void trackEvent(const QString &event, const QVector<KivoAnalyticsProperty> &properties);
    void trackEventWithText(const QString &event, const QString &key, const QString &value);
    void trackEventWithFlag(const QString &event, const QString &key, bool value);
    void trackPlainEvent(const QString &event);
    void trackEventWithMap(const QString &event, const QVariantMap &properties);

    // "host", "admin", "assistant" or "attendee": the local user's role in the current room.
    QString selfRoleName() const;
    void waitAllFinish();

private:
    friend class KivoAnalyticsPrivate;
    KivoAnalyticsPrivate *d;
};
