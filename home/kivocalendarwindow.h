#pragma once
// The month calendar pop-up: a title with the month, previous and next month buttons, a
// "today" button and the month grid. A click on a date closes it and reports the date; the
// today button selects today and, with hide-on-select, also closes and reports it.

#include <QDate>
#include <QWidget>

class KivoCalendarWidget;
class QLabel;

class KivoCalendarWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoCalendarWindow(QWidget *parent = nullptr);
    ~KivoCalendarWindow() override;

    KivoCalendarWidget *calendarWidget() const;
    // Today when there is no calendar.
    QDate selectedDate() const;
    // blockSignals: the calendar says nothing about this change.
    void setSelectedDate(const QDate &date, bool blockSignals);
    void setHideOnSelect(bool hideOnSelect);

signals:
    void dateSelected(const QDate &date);

private:
    void setMonthTitle(const QDate &date);
    void onTodayClicked();

    bool m_hideOnSelect = false;
    QLabel *m_title = nullptr;
};
