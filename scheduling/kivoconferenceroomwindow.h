#pragma once
// The modal meeting-room picker: date, start time, duration and a drop-down of the free rooms
// on top; below them the occupancy grid of every room over the day, a page for a failed room
// query (with retry) and a page saying that no room is free; cancel and confirm. The window
// sends no request: a change of the chosen time emits conferenceTimeChanged, and the meeting
// controller refills the drop-down and the grid.

#include "platform/kivoutils/kivowindow.h"
#include "scheduling/kivoroomdetailitem.h"

#include <QDateTime>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVector>

class KivoCalendarWindow;
class KivoConferenceRoomDetailTable;
class KivoConferenceRoomDetailTableModel;
class KivoConferenceTimeModel;
class KivoFloatScrollBar;
class KivoListViewEditor;
class KivoTimeSelectEditor;
class KivoToolButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QScrollBar;
class QStackedLayout;

class KivoConferenceRoomWindow : public KivoWindow
{
    Q_OBJECT

public:
    KivoConferenceRoomWindow(QObject *parent, KivoWindow::Flags flags);
    ~KivoConferenceRoomWindow() override;

    // Weekday text of QDate::dayOfWeek (empty outside 1..7).
    static QString weekdayText(int dayOfWeek);
    // "yyyy-MM-dd   weekday".
    static QString dateFieldText(const QDate &date);

    void setDateText(const QString &text);
    void setStartTime(const QString &text);
    void setDurationHourIndex(int row);
    void setDurationMinuteIndex(int row);
    // 0 grid, 1 failed query, 2 no free room.
    void switchPageIndex(int index);
    int pageIndex() const;

    QString dateText() const;
    QString startTimeText() const;
    QPair<int, int> startTimeIndexes() const;
    QDateTime startDateTime() const;
    QTime duration() const;
    int durationHourIndex() const;
    int durationMinuteIndex() const;
    int roomIndex() const;
    // Whether the text is a start time that may be chosen for the date in the date field.
    bool isStartTimeValid(const QString &text) const;

    KivoListViewEditor *roomEditor() const;
    QLabel *emptyRoomLabel() const;
    KivoToolButton *confirmButton() const;
    KivoToolButton *cancelButton() const;
    KivoToolButton *retryButton() const;
    QLineEdit *dateEdit() const;
    KivoTimeSelectEditor *startTimeEditor() const;
    KivoListViewEditor *durationHourEditor() const;
    KivoListViewEditor *durationMinuteEditor() const;
    KivoCalendarWindow *calendar() const;
    KivoConferenceTimeModel *hourModel() const;
    KivoConferenceTimeModel *minuteModel() const;

    KivoConferenceRoomDetailTable *timeScaleView() const;
    KivoConferenceRoomDetailTable *roomListView() const;
    KivoConferenceRoomDetailTable *occupancyView() const;
    KivoConferenceRoomDetailTable *hoverView() const;
    QScrollBar *detailHorizontalScrollBar() const;
    QScrollBar *detailVerticalScrollBar() const;
    QScrollBar *timeScaleHorizontalScrollBar() const;

    // The grid's part of opening the picker: the time scale gets its own model, the three room
    // views share the rooms model; section sizes; scroll bars coupled.
    void setGridModels(KivoConferenceRoomDetailTableModel *timeScaleModel,
                       KivoConferenceRoomDetailTableModel *roomsModel);
    // A new chosen time: the scale from the start of the meeting's day with its hour count.
    void updateGridScale(const QDateTime &begin, const QTime &length);
    // The rooms' rows for the current scale (the chosen one is the selected row).
    void updateGridRooms(const QVector<KivoRoomDetailItem> &rows, const QDateTime &begin, const QTime &length);

signals:
    void conferenceTimeChanged();
    void selectRoomFinished();
    void selectRoomCanceled();
    void updateView();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    QWidget *buildEditorRow(QWidget *parent);
    QWidget *buildGridPage(QWidget *parent);
    QWidget *buildErrorPage(QWidget *parent);
    QWidget *buildEmptyPage(QWidget *parent);
    QDate fieldDate() const;
    void updateTimeLists(bool isToday);
    void updateMinuteList(const QModelIndex &hourIndex);
    void checkStartTime(const QString &text);
    void onDateSelected(const QDate &date);
    void showCalendar();
    // Section sizes of the four grid views (again after every model reset).
    void applyGridSections();

    QLineEdit *m_dateEdit = nullptr;
    KivoCalendarWindow *m_calendar = nullptr;
    KivoTimeSelectEditor *m_startEditor = nullptr;
    KivoConferenceTimeModel *m_hourModel = nullptr;
    KivoConferenceTimeModel *m_minuteModel = nullptr;
    QString m_lastValidStart;
    KivoListViewEditor *m_durationHour = nullptr;
    KivoListViewEditor *m_durationMinute = nullptr;
    KivoConferenceTimeModel *m_durationHourModel = nullptr;
    KivoConferenceTimeModel *m_durationMinuteModel = nullptr;
    KivoListViewEditor *m_roomEditor = nullptr;
    QLabel *m_emptyRoomLabel = nullptr;
    QLabel *m_separator = nullptr;
    QStackedLayout *m_stack = nullptr;
    KivoToolButton *m_confirm = nullptr;
    KivoToolButton *m_cancel = nullptr;
    KivoToolButton *m_retry = nullptr;

    KivoConferenceRoomDetailTable *m_timeScaleView = nullptr;
    KivoConferenceRoomDetailTable *m_roomListView = nullptr;
    KivoConferenceRoomDetailTable *m_occupancyView = nullptr;
    KivoConferenceRoomDetailTable *m_hoverView = nullptr;
    QScrollArea *m_timeScaleArea = nullptr;
    QScrollArea *m_detailArea = nullptr;
    QPointer<KivoConferenceRoomDetailTableModel> m_timeScaleModel;
    QPointer<KivoConferenceRoomDetailTableModel> m_roomsModel;
};
