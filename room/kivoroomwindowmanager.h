#pragma once
// Owner of the meeting windows of one meeting (window "0" is the primary one).
//
// Least form for now: one plain primary meeting window, registered with the app-misc
// service, whose end drives the service's meeting-window watchdog. The meeting window
// subsystem replaces the window and adds screens, scenes and layouts.

#include <QObject>
#include <QPointer>

class QWidget;

class KivoRoomWindowManager : public QObject
{
    Q_OBJECT
public:
    explicit KivoRoomWindowManager(QObject *parent = nullptr);
    ~KivoRoomWindowManager() override;

    void initialize(bool detectScreens);
    void uninitialize();

    // Creates the meeting windows and shows them.
    void showRoomWindow();
    // The primary meeting window while it exists, else null.
    QWidget *primaryRoomWindow() const;
    // A normal text notice on every visible meeting window, then showTipAllWindowRequest.
    void showTipAllWindow(const QString &tip);

signals:
    void showTipAllWindowRequest(QString tip);

public slots:
    // Closes the primary meeting window (and with it the meeting).
    void onForceCloseAllRoomWindow();
    void onPreLoad(int reason, int errorCode);
    void onPostLoad(int reason, int errorCode);
    void onPreUnload(int reason, int errorCode);
    void onPostUnload(int reason, int errorCode);
    void onRoomNetworkBroken(int errorCode);
    void onRoomReconnect(int errorCode);

private:
    void onPrimaryWindowDestroyed();

    bool m_initialized = false;
    QPointer<QWidget> m_primaryWindow;
};
