#pragma once
// The wall clock of the home screen and of meeting scheduling: "today", past dates, day markers,
// the week strip and the calendars read it, so tests can set the date without waiting for one.

#include <QDate>
#include <QDateTime>

#include <functional>

class KivoHomeClock
{
public:
    using Source = std::function<QDateTime()>;

    // The current local date and time (the source's answer when one is set).
    static QDateTime now();
    static QDate today();
    // Replaces the clock; an empty source restores the system clock.
    static void setSource(Source source);

    KivoHomeClock() = delete;
};
