#pragma once

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVector>

class KivoRoomController;
class KivoRoomService;

// Room controller manager: keeps the registry of the in-room controllers (each registers when
// it is constructed; the manager becomes its parent) and turns room events into phased calls
// on them. After entering it loads every controller for reason 1, prepares the room's modules
// (room post-enter data 0, documents 1, whiteboard 2, video sharing 3, courseware 4) with
// progress in percent, plays the own stream and loads every controller for reason 3. The own
// microphone and camera state is decided and applied as the room is entered, before the first
// load (and so before the meeting window shows it); the preparation's end does not apply it
// again, so that what the member switched meanwhile stays. Leaving, disconnection and removal unload
// with reason 3, 1 and 2; the own mute, camera and permission state recorded then is restored
// on the next entry of the same room service. GUI thread only.
class KivoRoomControllerManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomControllerManager(QObject *parent);
    ~KivoRoomControllerManager() override;

    // Registers a controller; false for null or one already registered. A controller made
    // while the room is entered is marked ready for the enter load (it runs when its view is
    // made).
    bool addController(KivoRoomController *controller);
    // Runs the uninitialise phases of a registered controller and forgets it (not deleted).
    void removeController(KivoRoomController *controller);
    // The registered controllers, in registration order.
    const QList<KivoRoomController *> &controllers() const { return m_controllers; }

    // The first registered controller of type T (with that object name in the named form);
    // with create, a new one (named, registered) when none matches.
    template <typename T>
    T *controller(bool create)
    {
        for (KivoRoomController *each : m_controllers) {
            if (T *found = qobject_cast<T *>(each))
                return found;
        }
        return create ? registerNew<T>(QString(), false) : nullptr;
    }
    template <typename T>
    T *controller(const QString &name, bool create)
    {
        for (KivoRoomController *each : m_controllers) {
            T *found = qobject_cast<T *>(each);
            if (found && found->objectName() == name)
                return found;
        }
        return create ? registerNew<T>(name, true) : nullptr;
    }

    // Starts preparing the room's modules (also the retry of a failed preparation).
    void startPrepare();
    // Ends the preparation once every started module has reported; false while reports are
    // missing or when a module failed.
    bool checkIfRoomPrepared();
    // The prepared check handed to every controller: every started module reported success.
    bool isRoomPrepared() const;

    // True: join muted.
    bool getMuteState();
    // True: join with the camera on.
    bool getVideoEnableState();
    void forceSetSelfState(bool mute, bool video, unsigned int permissions);
    // The entry's own state: the join's choice on the first entry, else the one recorded when
    // the room was lost.
    void applyOwnChoice();
    // Plays the own stream once the room is prepared.
    void tryPlaySelfStream();

public slots:
    void onPreferenceUpdated(bool success);
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);
    void onRoomWillLogout();
    void onRoomNetworkBroken(int errorCode);
    void onRoomReconnect(int errorCode);
    void onRoomDisconnect(int errorCode);
    void onRoomKickout(int reason);
    void onRoomConferenceEnd(QString info);

protected slots:
    void onRoomInitFinished(bool succeed);
    void onDocumentInitFinished(bool succeed);
    void onWhiteboardInitFinished(int error_code);
    void onVideoSharingModuleInitFinished(bool succeed);
    void onCoursewareInitFinished(bool succeed);

signals:
    void neededRegisterVideoParams();
    void beginPrepareRoom();
    void prepareProcessing(int percent);
    void endPrepareRoom(bool succeed);
    void preLoad(int reason, int errorCode);
    void postLoad(int reason, int errorCode);
    void preUnload(int reason, int errorCode);
    void postUnload(int reason, int errorCode);

private:
    template <typename T>
    T *registerNew(const QString &name, bool named)
    {
        T *made = new T(nullptr);
        if (named)
            made->setObjectName(name);
        addController(made);
        return made;
    }

    KivoRoomService *roomService() const;
    bool isFeatureEnabled(const char *feature) const;
    // Connects the report of every module whose source exists and is not connected yet.
    void connectReports();
    void startModule(int module);
    // Records a module's report (only one of the running preparation) and checks the end.
    void moduleReported(int module, bool succeed);
    // Records false for every started module and ends the running preparation.
    void failPreparation();
    // The three load or unload phases on every controller between the pre and post signals.
    void loadPhases(int reason, int errorCode);
    void unloadPhases(int reason, int errorCode);
    // The own user's stream-parameter function is dropped.
    void clearSelfStreamParams();

    QList<KivoRoomController *> m_controllers;
    // Modules started by the current preparation, in start order, and which reported success.
    QVector<int> m_prepareModules;
    QMap<int, bool> m_moduleReady;
    bool m_preparing = false;
    bool m_firstEntry = true;
    bool m_savedMute = false;
    bool m_savedVideo = false;
    unsigned int m_savedPermissions = 0;
    // Module id → connection of its report.
    QMap<int, QMetaObject::Connection> m_reports;
};
