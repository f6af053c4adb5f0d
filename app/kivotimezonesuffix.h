#pragma once
// The time-zone suffix written after a date and time: " (GMT+08:00)", " (GMT-05:00)",
// " (GMT+05:30)", from the offset the date-time has from UTC.

#include <QDateTime>
#include <QString>

QString kivoTimeZoneSuffix(const QDateTime &dateTime);
