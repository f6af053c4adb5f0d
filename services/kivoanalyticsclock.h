#pragma once
// The wall clock of analytics: the time property of events and the application's start and
// end times read it, so tests can move time on without waiting.

#include <QDateTime>

#include <functional>

class KivoAnalyticsClock
{
public:
    using Source = std::function<QDateTime()>;

    // The current local date and time (the source's answer when one is set).
    static QDateTime now();
    static qint64 nowSecs();
    // Replaces the clock; an empty source restores the system clock.
    static void setSource(Source source);

    KivoAnalyticsClock() = delete;
};
