#pragma once
// Everything that lives for one meeting: the room engine and the in-room managers built on it
// (login handler, courseware factory, video source factory, room controller and window
// managers), their wiring, and the room features of the features configuration.
//
// The core service locator creates it before a room is entered, stores it, then calls
// initialize(); it deletes it when the meeting is over. GUI thread only.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include "services/kivoroomparts.h"

class KivoCoursewareFactory;
class KivoRoomControllerManager;
class KivoRoomEngine;
class KivoRoomLoginHandler;
class KivoRoomWindowManager;
class KivoRoomWindows;
class KivoVideoSourceFactory;
class KivoWhiteboardManager;
class QWidget;

class KivoRoomService : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomService(QObject *parent = nullptr);
    ~KivoRoomService() override;

    // Creates and wires the engine and the managers; a second call only warns.
    void initialize(uint appId, const QByteArray &appSign, int bizType);
    // Tears everything down in order; may be followed by a new initialize().
    void uninitialize();
    // Reads ":/config/features" (feature name to condition text).
    void loadFeaturesConfig();
    // The feature's condition for the current room and user; the default before the room
    // login has completed or for a feature the configuration does not name.
    bool isFeatureEnabled(const QString &feature, bool defaultValue) const;

    KivoRoomEngine *roomEngine() const;
    KivoRoomLoginHandler *loginHandler() const;
    KivoCoursewareFactory *coursewareFactory() const;
    KivoVideoSourceFactory *videoSourceFactory() const;
    KivoRoomWindowManager *roomWindowManager() const;
    // The room window manager for the layers that do not build on the meeting layer.
    KivoRoomWindows *roomWindows() const;
    KivoRoomControllerManager *roomControllerManager() const;
    // The same manager, under the name the sharing and document code uses.
    KivoRoomControllerManager *controllerManager() const;
    // Null while no room engine exists.
    KivoWhiteboardManager *whiteboardManager() const;
    QWidget *screenshotView() const;
    void setScreenshotView(QWidget *view);

public slots:
    void onRoomSDKInitFinished(int error_code);

private:
    bool m_initialized = false;
    QMap<QString, QVariant> m_features;
    KivoRoomEngine *m_roomEngine = nullptr;
    // Created and taken down by the meeting layer (services/ikivomeetingparts.h).
    KivoRoomParts m_parts;
    QWidget *m_screenshotView = nullptr;
};
