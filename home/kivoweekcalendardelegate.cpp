#include "home/kivoweekcalendardelegate.h"

#include "home/kivoweekcalendar.h"
#include "home/kivoweekcalendarmodel.h"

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
    QItemDelegate::paint(painter, option, index);
    auto *view = qobject_cast<KivoWeekCalendar *>(m_view.data());
    // The model's selected date is read, not changed, here: it is set once the model exists.
    auto *model = const_cast<KivoWeekCalendarModel *>(qobject_cast<const KivoWeekCalendarModel *>(index.model()));
    if (index.row() != 1 || !view || !model)
        return;
    emit view->requestPaintHint(1, painter, option.rect, index.data(KivoWeekCalendarModel::DateRole).toDate(),
                                model->selectedDate());
}
