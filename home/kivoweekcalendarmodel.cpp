/*
 * Holds seven consecutive dates and derives the cells from them. The week, the selected date and
 * the highlighted index are three separate pieces of state: setWeek replaces the dates and keeps
 * the highlight's column, while setCurrentIndex turns a column into the selected date.
 * resetToToday and flipWeek change the selected date first and then build the week around it.
 */
#include "home/kivoweekcalendarmodel.h"

#include "app/kivouitexts.h"
#include "home/kivohomeclock.h"
#include "home/kivopixelfont.h"

#include <QColor>

namespace {
constexpr int kDaysInWeek = 7;

} // namespace

KivoWeekCalendarModel::KivoWeekCalendarModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_names{kText_conference_sunday,   kText_conference_monday, kText_conference_tuesday,
              kText_conference_wednesday, kText_conference_thursday, kText_conference_friday,
              kText_conference_saturday}
    , m_selectedDate(KivoHomeClock::today())
    , m_nameFont(kivoPixelFont(14))
    , m_dayFont(kivoPixelFont(20))
{
    // Today is selected from the start, but no column is highlighted until a current index is set.
    setWeek(m_selectedDate);
}

KivoWeekCalendarModel::~KivoWeekCalendarModel() = default;

int KivoWeekCalendarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

int KivoWeekCalendarModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_week.size();
}

QVariant KivoWeekCalendarModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of other models and cells out of range, so the lookups by column below stay
    // inside the week.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column();
    const bool dayRow = index.row() == 1;
    switch (role) {
    case Qt::DisplayRole:
        return dayRow ? QVariant(m_week.at(column).day()) : QVariant(m_names.value(column));
    case Qt::FontRole:
        return dayRow ? m_dayFont : m_nameFont;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QColor(Qt::transparent);
    case Qt::ForegroundRole:
        if (!dayRow)
            return QColor(QStringLiteral("#757a80"));
        return QColor(m_currentIndex.isValid() && m_currentIndex.column() == column ? QStringLiteral("#2953ff")
                                                                                     : QStringLiteral("#0f0f0f"));
    case DateRole:
        return m_week.at(column);
    default:
        return {};
    }
}

void KivoWeekCalendarModel::setWeek(const QDate &date)
{
    beginResetModel();
    m_week.clear();
    // An invalid date leaves the week empty and the table without columns. A Wednesday goes back 3
    // % 7 = 3 days, a Sunday 7 % 7 = 0.
    if (date.isValid()) {
        // dayOfWeek: Monday 1 ... Sunday 7; a Sunday starts its own week.
        const QDate sunday = date.addDays(-(date.dayOfWeek() % kDaysInWeek));
        for (int day = 0; day < kDaysInWeek; ++day)
            m_week.append(sunday.addDays(day));
    }
    // The highlight keeps its column.
    if (m_currentIndex.isValid())
        m_currentIndex = m_week.isEmpty() ? QModelIndex() : createIndex(1, m_currentIndex.column());
    endResetModel();
}

QVector<QDate> KivoWeekCalendarModel::week() const
{
    return m_week;
}

QModelIndex KivoWeekCalendarModel::indexOfDate(const QDate &date) const
{
    const int column = m_week.indexOf(date);
    return column < 0 ? QModelIndex() : index(1, column);
}

QDate KivoWeekCalendarModel::selectedDate()
{
    // Fills in the member directly, without selectedDateChanged; this is why the getter is not
    // const.
    if (!m_selectedDate.isValid())
        m_selectedDate = m_week.isEmpty() ? KivoHomeClock::today() : m_week.first();
    return m_selectedDate;
}

void KivoWeekCalendarModel::setSelectedDate(const QDate &date)
{
    m_selectedDate = date;
    emit selectedDateChanged(date);
}

void KivoWeekCalendarModel::setCurrentIndex(const QModelIndex &index)
{
    // An index of another model counts as none: the highlight goes, but the selected date stays.
    m_currentIndex = index.isValid() && index.model() == this ? index : QModelIndex();
    if (!m_currentIndex.isValid())
        return;
    // The date is read from row 1, so a click on a weekday name selects the day below it. Choosing
    // the selected day again sends no signal.
    const QDate date = this->index(1, index.column()).data(DateRole).toDate();
    if (date != m_selectedDate)
        setSelectedDate(date);
}

QModelIndex KivoWeekCalendarModel::currentIndex() const
{
    return m_currentIndex;
}

void KivoWeekCalendarModel::resetToToday()
{
    setSelectedDate(KivoHomeClock::today());
    setWeek(m_selectedDate);
    // setWeek has kept the old column, so the highlight is moved to today's here. The reset was
    // announced before that, hence the extra dataChanged for the day row.
    m_currentIndex = indexOfDate(m_selectedDate);
    if (!m_week.isEmpty())
        emit dataChanged(index(1, 0), index(1, m_week.size() - 1));
}

void KivoWeekCalendarModel::flipWeek(bool forward)
{
    // Seven days keep the weekday, so the kept column still matches: from Wednesday the 10th to
    // Wednesday the 17th, both column 3. The signal goes out before setWeek, so a directly
    // connected slot still sees the old week.
    setSelectedDate(selectedDate().addDays(forward ? kDaysInWeek : -kDaysInWeek));
    setWeek(m_selectedDate);
}
