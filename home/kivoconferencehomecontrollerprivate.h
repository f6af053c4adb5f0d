#pragma once
// State of the home-screen controller: the window, the schedule models, the actions, the
// debounce timers and the date cursors of pending requests.

#include "home/kivoconferencehomewindow.h"
#include "services/kivoconferencemodel.h"

#include <QDate>
#include <QDateTime>
#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class KivoConferenceHomeController;
class KivoConferenceScheduleTableModel;
class KivoWeekCalendarModel;
class QAction;
class QActionGroup;

class KivoConferenceHomeControllerPrivate : public QObject
{
    Q_OBJECT

public:
    // Timers in the order their expiries are matched.
    enum Timer { TodayRefresh, TodayFlip, DayRefresh, DayFlip, WeekRefresh, WeekFlip, DateChange, TimerCount };

    explicit KivoConferenceHomeControllerPrivate(KivoConferenceHomeController *owner);

    // Refreshes the list of the page the window shows.
    void updateSchedule();
    // Slides the meeting scheduling controller's detail panel out, when it has one open.
    static void hideConferenceDetail();
    // Arms the timer that fires at 00:00:01 of the next day.
    void addDateChangedListener();
    void stopTimers();
    void createModelsAndActions();
    void wireWindow();
    QString weekTitle();

    // Joining: every path ends in tryAttendConference (device check, then the attend request).
    void tryAttendConference(const QString &tokenId, const QString &password, bool recordHistory,
                             std::function<void(bool)> callback);
    bool tryAttendConferenceImpl(const QString &tokenId, const QString &password, bool recordHistory);
    void popMessageBox(int errorCode);
    // The "Join" analytics event with the four device settings.
    void trackJoin(const QString &currentPage, const QString &role);

    // Places a sub-window centred on the home-screen window (minus offset) and shows it.
    void showOverWindow(QWidget *view, const QPoint &offset);
    // Signs out and returns to sign-in.
    void logoutToEntry();
    // The account is signed out elsewhere: every window of the signed-in screens goes.
    void closeAccountWindows();
    void showRoomDeletedNotice(const QString &content);

    void onUpdateTodayScheduleImpl();
    void onFlipTodaySchedulePageImpl();
    void onUpdateDayScheduleImpl(const QDate &begin);
    void onFlipDaySchedulePageImpl(const QDate &begin);
    void onUpdateWeekScheduleImpl(const QDate &date);
    void onFlipWeekSchedulePageImpl();

    QPointer<KivoConferenceHomeWindow> window;
    KivoConferenceScheduleTableModel *todayModel = nullptr;
    KivoConferenceScheduleTableModel *dayModel = nullptr;
    KivoConferenceScheduleTableModel *weekModel = nullptr;
    KivoWeekCalendarModel *weekCalendarModel = nullptr;
    QAction *refreshAction = nullptr;
    QAction *arrangeAction = nullptr;
    QAction *joinAction = nullptr;
    QAction *homePageAction = nullptr;
    QAction *conferencePageAction = nullptr;
    QAction *dayViewAction = nullptr;
    QAction *weekViewAction = nullptr;
    QAction *selfAccountAction = nullptr;
    QAction *personalCenterAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *logoutAction = nullptr;
    QAction *previousWeekAction = nullptr;
    QAction *nextWeekAction = nullptr;
    QActionGroup *pageGroup = nullptr;
    QActionGroup *viewGroup = nullptr;
    bool showAll = false;
    int timerIds[TimerCount] = {-1, -1, -1, -1, -1, -1, -1};
    bool roomDeletedPending = false;
    QString roomDeletedName;
    KivoConferenceHomeController *owner = nullptr;
    QVector<QMetaObject::Connection> serviceConnections;

public slots:
    void onRefreshConferenceTrigger(bool checked);
    void onPageChanged(int pageIndex);
    void onUpdateTodaySchedule();
    void onFlipTodaySchedulePage();
    void onUpdateDaySchedule(QDate begin);
    void onFlipDaySchedulePage(QDate begin);
    void onUpdateWeekSchedule(QDate date);
    void onFlipWeekSchedulePage();
    void onDateChanged();
    void onServiceConferenceChanged();
    void onCurrentAccountUpdated();
    void onDisplayAllConferenceResponse(bool displayAll);
    void onPageActionTriggered(QAction *action);
    void onViewActionTriggered(QAction *action);
    void onAttendConferenceResponse(const QString &tokenId, const QString &instanceId, const QString &from,
                                    int hostId);
    void onAttendHisotryConference();
    void onAccountPayTriggered(bool checked);
    void onAccountCenterTriggered(bool checked);
    void onAccountBindMobileRequest();
    void onSettingsTriggered();
    void onLogoutTriggered();
    void onAppDCErrorNotify(int errorCode, const QString &description);
    void onAppDCMessageNotify(int messageId, const QString &content);
    void onOrganizationStatueChange(int status, int type);
    void onServiceConferenceStatusChanged(int status, int lockConference);
    // Meeting detail from a list row, arranging, and following created or changed meetings.
    void onDisplayConferenceDetailByClick(int pageIndex, QModelIndex index);
    void onDisplayConferenceDetailById(QString conferenceId, QString instanceId);
    void onRequestArrangeConference();
    void onConferenceCreate(int errorCode, QString conferenceId);
    void onConferenceUpdate(int errorCode);
    void wireConferenceController();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    using Completion = std::function<void(KivoConferenceScheduleTableModel *, QVector<ConferenceService::KivoConferenceModel>)>;
    // Shared body of the six requests: spinner, page, the query and its completion.
    void query(KivoConferenceScheduleTableModel *model, bool flip, const QDateTime &from, const QDateTime &to,
               int listKind, bool displayAll, const Completion &onSuccess);

public:
    // Kills the timer when it runs and starts it again with 500 ms.
    void restartTimer(Timer timer);
};
