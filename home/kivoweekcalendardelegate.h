#pragma once
// Painter of the week strip: the base painting, then for each day cell the strip's request to
// paint the hint of that day (type 1) under the day number.

#include <QItemDelegate>
#include <QPointer>

class KivoWeekCalendarDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KivoWeekCalendarDelegate(QWidget *parent = nullptr);
    ~KivoWeekCalendarDelegate() override;

    // The week strip whose hint requests this delegate sends.
    void setView(QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<QWidget> m_view;
};
