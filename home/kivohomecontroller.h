#pragma once
// Controller of the home window, the first window of the client.
//
// For now the home window is a plain frameless window of two screens: the sign-in entry window
// of the entry controller while nobody is signed in, and the signed-in home screen (showing the
// account) once a sign-in succeeded; its controller comes later.

#include <QObject>
#include <QPointer>
#include <QString>

class KivoConferenceHomeWindow;
class KivoHomeEntryController;
class QStackedLayout;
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
    void showCentered();

    // The entry screen is shown (index 0 of the home window).
    bool isEntryShown() const;

    QPointer<QWidget> m_mainView;
    QPointer<QStackedLayout> m_screens;
    KivoHomeEntryController *m_entry = nullptr;
    QPointer<KivoConferenceHomeWindow> m_home;
};
