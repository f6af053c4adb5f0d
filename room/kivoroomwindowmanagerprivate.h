#pragma once
// Private part of KivoRoomWindowManager: the windows in use and the detached ones, the scene
// controllers, the layout manager and the sharing tool controller, and the operations that
// build, place and rearrange the meeting windows and distribute the scenes.

#include "platform/oscompat/kivoscreeninfo.h"
#include "roomwindow/kivotoolpluginconfig.h"

#include <QMap>
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class KivoRoomLayoutManager;
class KivoRoomModelQt;
class KivoRoomSceneController;
class KivoRoomWindowController;
class KivoRoomWindowManager;
class KivoSharingToolController;

class KivoRoomWindowManagerPrivate
{
public:
    explicit KivoRoomWindowManagerPrivate(KivoRoomWindowManager *manager);
    ~KivoRoomWindowManagerPrivate();

    // False when the mode is unchanged; else tells the layout manager, the windows and the
    // sharing tool controller and emits multiScreenModeChanged.
    bool setMultiScreenMode(bool mode);
    // Two windows "0" and "1" in multi-screen mode, else "0" alone ("1" is detached).
    void adjustWindowForMultiScreen();
    // The stored primary window name sits on the primary screen, the other window on the first
    // other screen.
    KivoScreenInfo screenForWindow(const QString &name) const;
    void updateWindowGeometry(bool force);
    // Creates the two scene controllers once and hands each to the window it prefers.
    void adjustSceneForWindows();
    void adjustSceneOrder(bool isSharing);
    // Room and own-user connections made when the room is entered.
    void connectRoomProperties();
    void connectSelfProperties();
    // Follows the room's controls (its end flag) from now on, once per room.
    void followRoomControls(const QSharedPointer<KivoRoomModelQt> &room);
    // The window that shows the scene, null when none does.
    KivoRoomWindowController *windowOfScene(KivoRoomSceneController *scene) const;
    // Every sharing scene learns the room's sharing state.
    void setSharingScenesState(bool sharing);
    // This client stopped sharing: the scenes, their order and the layout follow.
    void stopSharingLocally();
    // The participants, documents and chat plugins, replacing records of the same names.
    void registerToolPlugins();
    // Every window re-evaluates its tools, then is offered every plugin.
    void updateWindowTools();
    // The deferred video-seats view of the sharing scene, once the windows exist.
    void applyDeferredVideoSeatsView();

    bool initialized = false;
    bool multiScreenMode = false;
    QMap<QString, KivoRoomWindowController *> windows;
    QMap<QString, KivoRoomWindowController *> detachedWindows;
    QVector<KivoRoomSceneController *> scenes;
    bool conferenceEnded = false;
    // The room's end flag (ended or deleted) was acted on: its later phases show nothing more.
    bool endFlagActedOn = false;
    QPointer<KivoRoomLayoutManager> layoutManager;
    // The room was prepared before the windows were shown (their showing waited for the media):
    // the layout manager, attached with the windows, still lacks the room's sharing state.
    bool layoutAwaitsPreparedRoom = false;
    KivoSharingToolController *sharingToolController = nullptr;
    QMap<QString, KivoToolPluginConfig> toolPlugins;
    // Waits for the first sharing module after another member started sharing without one.
    QMetaObject::Connection moduleAddedConnection;
    // The meeting already told it goes on without sound and pictures (null for none): a room
    // prepared again tells it no second time.
    QPointer<KivoRoomModelQt> mediaMissingTold;
    // The notice that the meeting is ready, while it shows: a window of its own that goes with
    // the meeting's windows.
    QPointer<QWidget> preparedDialog;
    // The notice that the meeting is ready, waiting for the meeting's windows to be shown.
    std::function<void()> pendingPreparedDialog;
    // Where each meeting window stood (and whether maximised) when a screen share hid it: it
    // comes back there.
    struct Place
    {
        QRect geometry;
        Qt::WindowStates states;
    };
    QHash<QWidget *, Place> placesBeforeShare;

private:
    // Connections of a window controller and its main view to the manager.
    void wireWindow(KivoRoomWindowController *window);
    void connectScenes();

    KivoRoomWindowManager *q;
};
