#pragma once
// One row of the schedule table: a date header, the empty-day row of the day page
// (placeholder) or a meeting. A header's label is empty only when it heads an invalid date.

#include <QDateTime>
#include <QString>

class KivoScheduleItem
{
public:
    bool header = false;
    bool placeholder = false;
    bool roomOccupied = false;
    int status = 0; // 1 not started, 2 in progress, 4 ended, 8 cancelled
    int hostId = 0;
    QString headerText;
    QString timeRange; // "HH:mm - HH:mm"
    QString subject;   // elided
    QString hostName;  // elided
    QDateTime begin;   // of a header row: the first day it heads
    QDateTime createTime;
    QDateTime end;
    QString conferenceId;
    QString instanceId;
    QString tokenId;

    bool isHeader() const { return header; }
    bool isMeeting() const { return !placeholder && !header; }
};
