#pragma once
// The days with meetings in the coming year, and the dot the calendars draw under each of them.
// One instance for the whole program. It asks the conference service for the days when started
// and again after every successful create, update or delete of a meeting; a failed answer
// keeps the days it had.

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QSet>

class QPainter;

class KivoConferenceCalendarHint : public QObject
{
    Q_OBJECT

public:
    static KivoConferenceCalendarHint *instance();
    ~KivoConferenceCalendarHint() override;

    // Follows the meeting scheduling controller's successful operations (created and
    // registered when missing) and asks for the days.
    void start();
    QSet<QDateTime> days() const;

public slots:
    // Asks for the days from the start of today to 365 days later.
    void updateData();
    // type 0: the month calendar (a white dot on the selected day); 1: the week strip.
    void paintHint(int type, QPainter *painter, const QRect &rect, const QDate &date, const QDate &selectDate);

private:
    KivoConferenceCalendarHint();

    QSet<QDateTime> m_days;
};
