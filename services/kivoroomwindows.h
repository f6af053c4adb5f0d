#pragma once
// The meeting windows of the room service as the layers that do not build on the meeting layer
// see them (home, sign-in, the program): shown after a room is entered, closed all at once, and
// the end of their conference. The meeting layer's room window manager is the one implementation;
// the room service hands it out once its parts are created. GUI thread only.

#include <QObject>
#include <QString>

class KivoRoomWindows : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // First time: windows, scenes and their order; then the windows are placed and shown.
    virtual void showRoomWindow() = 0;
    virtual bool isConferenceEnded() const = 0;

public slots:
    // Closes window "0" (and with it every window).
    virtual void onForceCloseAllRoomWindow() = 0;

signals:
    void roomConferenceEnd(QString endUser, QString endUserId);
    void roomConferenceDeleted();
};
