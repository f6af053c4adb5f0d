#pragma once
// The month grid of the calendar pop-up: the selected day as a filled blue circle, weekend days
// dark in the selected month and light outside it, and after every cell a request to paint the
// cell's hint (type 0).

#include <QCalendarWidget>

class KivoCalendarWidget : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit KivoCalendarWidget(QWidget *parent = nullptr);
    ~KivoCalendarWidget() override;

signals:
    void requestPaintHint(int type, QPainter *painter, const QRect &rect, const QDate &date, const QDate &selectDate);

protected:
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override;
};
