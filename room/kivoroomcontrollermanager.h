#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class KivoRoomController;

// Room controller manager: keeps the registry of the in-room controllers (each registers when
// it is constructed; the manager becomes its parent) and drives their load, unload and
// uninitialise phases.
//
// Least form for now: registration, lookup, removal and the uninitialise phases at removal
// and destruction; the login results are taken without effect and no preparation runs yet.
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

    // The prepared check handed to every controller: every started module reported success.
    bool isRoomPrepared() const;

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

signals:
    void neededRegisterVideoParams();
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

    QList<KivoRoomController *> m_controllers;
    // Modules started by the current preparation, in start order, and which reported success.
    QVector<int> m_prepareModules;
    QMap<int, bool> m_moduleReady;
};
