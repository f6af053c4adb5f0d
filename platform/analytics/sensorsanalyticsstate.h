#pragma once
// Inner state of the event-tracking kit, shared by the kit and its test face. Guarded by
// mutex; delivery waits on gate without holding it.

#include "platform/analytics/sensorsanalyticstesting.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QWaitCondition>

class SensorsAnalyticsState
{
public:
    static SensorsAnalyticsState &instance();

    // Appends a record to the staging file, or rewrites the whole file from records.
    void appendToFile(const QJsonObject &record);
    void rewriteFile();
    void loadFile();

    QMutex mutex;
    // One delivery at a time; taken before mutex.
    QMutex deliveryMutex;
    QWaitCondition gate;

    bool initialised = false;
    QString stagingFile;
    QString serverUrl;
    QString distinctId;
    QString loginId;
    bool isLoginId = false;
    int maxRecords = 1000;
    QVector<QJsonObject> staged;

    // Test face.
    QVector<SensorsAnalyticsTesting::InitCall> initCalls;
    QStringList loginIds;
    QVector<SensorsAnalyticsTesting::Record> tracked;
    QVector<SensorsAnalyticsTesting::Record> profiles;
    QVector<int> flushCalls;
    int delivered = 0;
    int shutdowns = 0;
    int runningDeliveries = 0;
    bool initFails = false;
    bool deliveryFails = false;
    int deliveryDelayMs = 0;
    bool held = false;
};
