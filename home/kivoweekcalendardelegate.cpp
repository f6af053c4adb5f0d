#include "home/kivoweekcalendardelegate.h"

#include "home/kivoweekcalendar.h"
#include "home/kivoweekcalendarmodel.h"

namespace {
// How far the day of the month is lifted above the middle of its row, in pixels.
constexpr int kDayNumberLift = 4;
} // namespace

KivoWeekCalendarDelegate::KivoWeekCalendarDelegate(QWidget *parent)
    : QItemDelegate(parent)
{
}

KivoWeekCalendarDelegate::~KivoWeekCalendarDelegate() = default;

void KivoWeekCalendarDelegate::setView(QWidget *view)
{
    m_view = view;
}

void KivoWeekCalendarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    // The day of the month sits a little above the middle of its row, so that the meeting dot
    // painted near the row's bottom stays clear of the digits.
    if (index.row() == 1)
        opt.rect.adjust(0, 0, 0, -kDayNumberLift * 2);
    QItemDelegate::paint(painter, opt, index);
    auto *view = qobject_cast<KivoWeekCalendar *>(m_view.data());
    // The model's selected date is read, not changed, here: it is set once the model exists.
    auto *model = const_cast<KivoWeekCalendarModel *>(qobject_cast<const KivoWeekCalendarModel *>(index.model()));
    if (index.row() != 1 || !view || !model)
        return;
    emit view->requestPaintHint(1, painter, option.rect, index.data(KivoWeekCalendarModel::DateRole).toDate(),
                                model->selectedDate());
}
