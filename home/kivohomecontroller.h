#pragma once
// Controller of the home window, the first window of the client.
//
// The home window holds two screens: the sign-in entry window of the entry controller while
// nobody is signed in, and the signed-in home screen of the home-screen controller once a
// sign-in succeeded. A room token from either screen enters the meeting through the room
// service's login handler; the outcome goes back to the screen shown.

#include <QObject>
#include <QPointer>
#include <QString>

class KivoConferenceHomeController;
class KivoConferenceHomeWindow;
class KivoHomeEntryController;
class KivoHomeWindow;
class QWidget;

class KivoHomeController : public QObject
{
    Q_OBJECT
public:
    explicit KivoHomeController(QObject *parent = nullptr);
    ~KivoHomeController() override;

    // Creates the home window on first call. show false hides it; show true with second
    // true shows it centred, raised and activated; show true with second false raises it.
    void showMainView(bool show, bool second);
    // The home window while it exists, else null.
    QWidget *mainView() const;
    void raiseMainView();
    // Closes the home window (it deletes itself on close) and forgets it.
    void closeMainView();
    void showTip(const QString &text);
    void tryProtocolQuickJoin(bool autoTrigger);
    // The primary meeting window is gone: the home window comes back to the front.
    void handleNativeRoomDestroyed();

signals:
    void loginResponse(bool success);
    void logoutResponse();
    void autoLoginResponse(bool success);
    void roomLoginSucceed();

private:
    void buildMainView();
    // Switches to the signed-in home screen with the signed-in account.
    void showHomeScreen();
    // Puts the signed-in screen at its index of the home window (once).
    void attachSignedInScreen();
    void showCentered();

    // The entry screen is shown (index 0 of the home window).
    bool isEntryShown() const;

    // The signed-in home screen's controller, created and registered on first use; null
    // without an account service.
    KivoConferenceHomeController *conferenceHome() const;

    // Entering a meeting with a room token: from the sign-in screens or the home screen. The
    // answer (started or pending) goes back to the screen that asked.
    void onHomeEntryEnterRoomRequested(const QString &token, int attendType);
    void onScheduleEnterRoomRequested(const QString &token, int attendType);
    bool onEnterRoomRequested(const QString &token, int attendType);
    bool tryEnterNativeRoom();
    void onRoomCanLogin(bool can);
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);

    QPointer<KivoHomeWindow> m_mainView;
    KivoHomeEntryController *m_entry = nullptr;
    QPointer<KivoConferenceHomeWindow> m_home;
    // An entry the room's login handler could not start yet.
    bool m_pendingEnter = false;
};
