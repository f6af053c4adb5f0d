#pragma once
// Top controller of everything outside a meeting: the home window with the sign-in entry
// window (index 0) and the signed-in home screen (index 1), room entry through the room
// service's login handler (with an entry that waits while a previous meeting is still being
// left), the notices after a meeting ended, the joined-meeting history of both screens and two
// hot keys. The application core creates one, shows it, hands it launch-URL quick joins and
// tips and tells it when the meeting window is gone.

#include <QObject>
#include <QString>

class KivoHomeControllerPrivate;
class QWidget;

class KivoHomeController : public QObject
{
    Q_OBJECT
public:
    explicit KivoHomeController(QObject *parent = nullptr);
    ~KivoHomeController() override;

    // Builds the home window on first call. Not visible hides it; visible and centred shows it
    // centred on its screen; visible and not centred raises it.
    void showMainView(bool visible, bool centred);
    // The home window while it exists, else null.
    QWidget *mainView() const;
    void raiseMainView();
    // Closes the home window (it deletes itself on close) and forgets it.
    void closeMainView();
    // A tip on the current screen (the entry controller's without a home window).
    void showTip(const QString &text);
    // Joins the meeting of a quick-join launch URL on the current screen.
    void tryProtocolQuickJoin(bool autoTrigger);
    // The primary meeting window is gone.
    void handleNativeRoomDestroyed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void loginResponse(bool success);
    void autoLoginResponse(bool success);
    void logoutResponse();
    void homePageTypeChanged(int previousPageType, int currentPageType);
    void roomLoginSucceed();

private:
    friend class KivoHomeControllerPrivate;
    KivoHomeControllerPrivate *d;
};
