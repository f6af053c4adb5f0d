#pragma once
// Controller of the sign-in entry screen. The home controller creates it once, asks for its
// window, hands over the joined-meeting history model, shows the password sign-in page, starts
// the automatic sign-in, forwards the room-login events to the room slots below and follows
// the signals. It owns the entry window with its twelve pages (types 0 to 11), the actions the
// pages' buttons trigger and the verification-code countdown; it decides which page shows,
// what the back action does and which busy state or tip the current page shows while a
// meeting is entered or left. All logic lives in the private part.

#include <QAction>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class KivoConferenceHistoryListModel;
class KivoHomeEntryControllerPrivate;
class QWidget;

class KivoHomeEntryController : public QObject
{
    Q_OBJECT

public:
    explicit KivoHomeEntryController(QObject *parent = nullptr);
    ~KivoHomeEntryController() override;

    // Builds the window and its pages on the first call (parent: the given widget); later calls
    // return the same window and ignore the argument.
    QWidget *window(QWidget *parent);
    // Hands the joined-meeting history to the quick-join page (when it exists).
    void attachRoomHistoryModel(KivoConferenceHistoryListModel *model);
    // Switches to the password sign-in page (when the window exists).
    void showLoginPage();
    // Sign-in with the credentials the data-collection library keeps.
    void tryAutoLogin();
    // A launch URL's quick join while the entry screen shows.
    void tryAutoQuickJoin(const QString &roomNumber, bool autoTrigger);
    // The window's current page type; -1 without a window.
    int currentPageType() const;
    // A text HUD on the current page.
    void showTip(const QString &text);

public slots:
    // Busy states and tips on the current page while a meeting is entered or left. A refused entry
    // shows failureTip, or the lost connection's tip when that is empty.
    void onEnterRoomResponse(bool success, const QString &failureTip = QString());
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);
    void onRoomKickout();
    void onRoomLeaving();
    void handleNativeRoomDestroyed();
    void onConferenceWillEnd();
    void onConferenceEnded(bool success);

signals:
    void autoLoginResponse(bool success);
    // A sign-in succeeded: the signed-in home screen is wanted.
    void scheduleShowRequest();
    void historyRemoveRequest(QModelIndex index);
    void pageTypeChanged(int previousPageType, int currentPageType);
    void enterRoomRequested(QString token, int attendType);
    // A blocking notice the home controller shows over its window; func answers the clicked
    // button's action.
    void fatalIndicatorShowRequested(QString title, QString text, QStringList buttonsText,
                                     std::function<bool(QAction *)> func);

private:
    friend class KivoHomeEntryControllerPrivate;
    KivoHomeEntryControllerPrivate *d;
};
