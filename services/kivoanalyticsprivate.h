#pragma once
// Hidden state of the analytics service: the on/off switch, the flush workers started so far
// and the properties sent with every event. GUI thread only.

#include <QObject>
#include <QVariantMap>
#include <QVector>

class KivoAnalytics;
class QThread;

class KivoAnalyticsPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoAnalyticsPrivate(KivoAnalytics *owner);
    ~KivoAnalyticsPrivate() override;

    KivoAnalytics *q = nullptr;
    bool m_enabled = true;
    // Every flush worker in start order; entries stay until the service ends.
    QVector<QThread *> m_flushThreads;
    QVariantMap m_commonProperties;
};
