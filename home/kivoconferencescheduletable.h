#pragma once
// The table of a schedule page. With a KivoConferenceScheduleTableModel it spans the header
// rows and the empty-day row, sizes the rows, keeps its painter up to date after every change
// of the rows, follows hover and press, and turns clicks into: the day header's arrow
// (arrowClicked), the "arrange" link of an empty day that is not past (arrangeClicked), the
// join button of a meeting in progress (the model's attendConferenceRequest) or any other
// cell (otherClicked).

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QTableView>

class KivoConferenceScheduleTableModel;
class KivoConferenceTableDelegate;

class KivoConferenceScheduleTable : public QTableView
{
    Q_OBJECT

public:
    explicit KivoConferenceScheduleTable(QWidget *parent = nullptr);
    ~KivoConferenceScheduleTable() override;

    void setModel(QAbstractItemModel *model) override;
    // The day page shows the arrow after its date header.
    void setArrowVisible(bool visible);
    // "day_schedule_arrow_down" or "day_schedule_arrow_up".
    void setArrowIcon(const QString &iconName);
    // The date of the first header; invalid without a schedule model with date headers.
    QDate headerDate() const;
    KivoConferenceTableDelegate *tableDelegate() const;

signals:
    void arrowClicked();
    void arrangeClicked();
    void otherClicked(const QModelIndex &index);

public slots:
    void onSourceUpdateRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    KivoConferenceScheduleTableModel *scheduleModel() const;
    void onViewUpdateRequested(int type, const QVariant &param);
    void dispatchClick(const QModelIndex &index);

    KivoConferenceTableDelegate *m_delegate = nullptr;
    QRect m_arrowRect = QRect(200, 10, 20, 20);
    QPoint m_releasePos;
};
