#pragma once
// The week strip of the week page: a two-row table of weekday names and day numbers. A click
// on a day makes it the model's current index (and so the selected date); every day cell asks
// for its hint to be painted (type 1) through the painter.

#include <QTableView>

class KivoWeekCalendar : public QTableView
{
    Q_OBJECT

public:
    explicit KivoWeekCalendar(QWidget *parent = nullptr);
    ~KivoWeekCalendar() override;

    // With a week model, its selected date becomes the current index; a width stored with
    // setUniformColumnWidth is applied.
    void setModel(QAbstractItemModel *model) override;
    // Every column gets the width; without a model it is kept for setModel.
    void setUniformColumnWidth(int width);

signals:
    void requestPaintHint(int type, QPainter *painter, const QRect &rect, const QDate &date, const QDate &selectDate);
};
