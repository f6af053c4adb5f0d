#pragma once
// One flush of the analytics kit on a short-lived thread. The number of records to send is
// the dynamic property "count": below 1 everything, else at most that many.

#include <QThread>

class AnalyticsWorkThread : public QThread
{
    Q_OBJECT

public:
    AnalyticsWorkThread();
    ~AnalyticsWorkThread() override;

protected:
    void run() override;
};
