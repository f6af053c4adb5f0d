#pragma once
// The signed-in home screen: a title bar (logo, the home and conference tabs, the account
// area, refresh, minimise and close) above a stack of three pages: the home page (join box,
// arrange card, today's meetings), the day page and the week page. The window owns the
// presentation only: a click either emits one of its signals or triggers a QAction the
// controller attached to a named button. It decides layout, the shown page, pop-up placement,
// masks, the loading spinner, tips, the meeting password prompt and a few input rules
// (Return, paste, focus). Widgets are found again by object name; the names are a contract
// with the controller and the theme's style sheets.

#include <QDate>
#include <QModelIndex>
#include <QRect>
#include <QSharedPointer>
#include <QWidget>

namespace AccountService {
class KivoAccountModel;
}
class KivoConferenceHistoryListModel;
class KivoConferenceHomeWindowPrivate;
class QAbstractItemModel;
class QAction;

class KivoConferenceHomeWindow : public QWidget
{
    Q_OBJECT

public:
    enum StackedIndex { HomePage = 0, DayPage = 1, WeekPage = 2 };
    Q_ENUM(StackedIndex)

    // accountEntryEnabled adds the account entry ("account_with_money") to the account menu.
    explicit KivoConferenceHomeWindow(bool accountEntryEnabled, QWidget *parent = nullptr,
                                      Qt::WindowFlags flags = Qt::WindowFlags());
    ~KivoConferenceHomeWindow() override;

    // Frame.
    void setCurrentPage(StackedIndex page);
    int currentStackedIndex() const;
    void setHomePageAction(QAction *action);
    // Attaching the page action switches the tab's menu and menu arrow off.
    void setConferencePageAction(QAction *action);
    void setRefreshAction(QAction *action);
    void setArrangeAction(QAction *action);
    void setUpgradeRedDotAction(const QSharedPointer<QAction> &action);
    void setDayDateAnchorRect(const QRect &rect);
    void enableHomePageMask(bool enabled, bool titleEnabled);
    void enableWindowMask(bool enabled);
    void setLoading(bool show, bool maskWindow);
    void hideLoadingTip(bool unmaskWindow);
    void showProgressTip(const QString &text, bool maskWindow);
    void showTip(const QString &text, bool onWindow);
    void showPasswordPrompt(const QString &tokenId, bool recordHistory, bool show);

    // Title-bar menus and the account display.
    void setAccount(const QSharedPointer<AccountService::KivoAccountModel> &account);
    void setSelfAccountAction(QAction *action);
    void setPersonalCenterAction(QAction *action);
    void setSettingsAction(QAction *action);
    void setLogoutAction(QAction *action);
    void setDayViewAction(QAction *action);
    void setWeekViewAction(QAction *action);
    void setDisplayAllChecked(bool checked);
    void hidePopupMenus();

    // Home page.
    void setTodayScheduleModel(QAbstractItemModel *model);
    void setHistoryModel(KivoConferenceHistoryListModel *model);
    void setAttendAction(QAction *action);
    void setBindMobileAction(QAction *action);
    QString joinInputText() const;
    void clearJoinBox();
    void fillJoinInput(const QString &number, bool join);
    void showAccountBindTip(bool show);

    // Day and week pages.
    void setDayScheduleModel(QAbstractItemModel *model);
    void setWeekScheduleModel(QAbstractItemModel *model);
    void setWeekCalendarModel(QAbstractItemModel *model);
    void setPreviousWeekAction(QAction *action);
    void setNextWeekAction(QAction *action);
    void setWeekTitle(const QString &title);
    QDate dayCalendarDate() const;
    void resetDayCalendarToday();
    void scrollToTop(int page);

signals:
    void accountBindMobileRequest();
    void pageChanged(KivoConferenceHomeWindow::StackedIndex page);
    void skipToAllConferencePage();
    void requestArrangeConference();
    void requestDisplayConferenceDetail(KivoConferenceHomeWindow::StackedIndex pageIndex, QModelIndex index);
    void requestUpdateDaySchedule(QDate begin);
    void requestFlipDaySchedulePage(QDate begin);
    void requestFlipTodaySchedulePage();
    void requestFlipWeekSchedulePage();
    void requestDisplayAllConference(bool all);
    void titleClick();
    void accountMenuShow();
    void attendConferenceRequested(QString tokenId, QString password, bool recordHistory);
    void historyRemoveRequest(QModelIndex index);
    void homePageMaskClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onConferencePageMenuClicked();
    void onAccountMiscMenuClicked();
    void onHomeReturnShortcutActivated();

private:
    friend class KivoConferenceHomeWindowPrivate;
    KivoConferenceHomeWindowPrivate *d;
};
