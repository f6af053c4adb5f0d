#pragma once
// Inner state of the event-tracking kit. Guarded by mutex; one delivery at a time.

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QVector>

class SensorsAnalyticsState
{
public:
    static SensorsAnalyticsState &instance();

    // Appends a record to the staging file, or rewrites the whole file from records.
    void appendToFile(const QJsonObject &record);
    void rewriteFile();
    void loadFile();
    // Back to "not initialised", nothing staged.
    void reset();

    QMutex mutex;
    // One delivery at a time; taken before mutex.
    QMutex deliveryMutex;

    bool initialised = false;
    QString stagingFile;
    QString serverUrl;
    QString distinctId;
    QString loginId;
    bool isLoginId = false;
    int maxRecords = 1000;
    QVector<QJsonObject> staged;
};
