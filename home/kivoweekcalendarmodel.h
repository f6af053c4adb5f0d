#pragma once
// One week from Sunday to Saturday for the week strip: row 0 the weekday names, row 1 the day
// numbers; the column of the current index is highlighted. Qt::UserRole + 1 gives a column's
// date. The selected date moves with the current index and with whole-week flips.

#include <QAbstractTableModel>
#include <QDate>
#include <QFont>
#include <QModelIndex>
#include <QStringList>
#include <QVector>

class KivoWeekCalendarModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum { DateRole = Qt::UserRole + 1 };

    explicit KivoWeekCalendarModel(QObject *parent = nullptr);
    ~KivoWeekCalendarModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The week becomes the seven days from the Sunday on or before the date.
    void setWeek(const QDate &date);
    QVector<QDate> week() const;
    // (1, column) of the date; invalid outside the week.
    QModelIndex indexOfDate(const QDate &date) const;
    // Without one, the week's first date (today for an empty week) becomes the selected date.
    QDate selectedDate();
    // Highlights the index's column and selects its date.
    void setCurrentIndex(const QModelIndex &index);
    QModelIndex currentIndex() const;
    void resetToToday();
    // Seven days on or back; the highlighted column stays (the same weekday).
    void flipWeek(bool forward);

signals:
    void selectedDateChanged(const QDate &date);

private:
    void setSelectedDate(const QDate &date);

    QStringList m_names;
    QDate m_selectedDate;
    QModelIndex m_currentIndex;
    QVector<QDate> m_week;
    QFont m_nameFont;
    QFont m_dayFont;
};
