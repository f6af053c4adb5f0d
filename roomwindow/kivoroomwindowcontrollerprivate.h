#pragma once
// Private part of KivoRoomWindowController: the window, its hot keys, its scenes and the state
// of its tools and flows. The device side, the tool plugins and recording are parts of their
// own (KivoRoomWindowDevices, KivoRoomToolPluginRegistry, KivoRoomWindowRecording), made with it.

#include "roomwindow/kivoroomtoolpluginregistry.h"
#include "roomwindow/kivoroomwindowdevices.h"
#include "roomwindow/kivoroomwindowrecording.h"

#include <QDateTime>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class KivoRoomHotKeyCollection;
class KivoRoomSceneController;
class KivoRoomWindow;
class KivoRoomWindowController;
class KivoSharingToolController;
class KivoToolElementList;
class QWidget;

class KivoRoomWindowControllerPrivate
{
public:
    explicit KivoRoomWindowControllerPrivate(KivoRoomWindowController *owner);

    void initMainView();
    void initRoomWindow();
    void initTitleBar();
    // Fixes the main view's size: the default size, shrunk by its aspect ratio until it fits
    // the screen's available area less a margin.
    void adjustWindowSize();
    // The title bar shows the title, elided to leave room for the bracketed number.
    void updateTitle(QString title, QString number, bool setWindowTitle);
    void registerGesture();
    void unregisterGesture();
    // Builds the tool element lists of the two bottom tool bars and hands the window what their
    // menus show.
    void initToolBar();
    // A tool or plugin condition in the current scene; false without a scene.
    bool evaluateToolCondition(const QString &condition) const;
    QString currentSceneName() const;
    void applyPreference();
    // Calls the function for every scene of the list, in list order.
    void forEachScene(const std::function<void(KivoRoomSceneController *)> &function) const;
    // Sorts the scenes by descending order and shows the first; the result of attaching its
    // graphics scene to the window, false without a window.
    bool sortSceneByOrder(bool force);
    void syncWindowSceneState();
    // Removal of a destroyed scene whose name was kept when it was added.
    void onSceneDestroyed(QObject *scene, const QString &name);
    // The leave confirmation of every way of closing the window.
    void requestClose();
    void endupRoom();
    void enableSettingsButton(bool enabled);
    void enableEndUpRoomButton(bool enabled);
    // The own user enters (true) or leaves (false) the waiting room.
    void onSelfNeedEntryWaitState(bool wait);
    // The own role may end the meeting (host, administrator) or help run it (assistant).
    bool isSelfManager() const;
    int memberCountToShow() const;
    void setContentEnabled(bool enabled);
    void showPrepareFailed();

    void connectAllowControlSignals(bool connect);
    // Closes the main view after a confirmed leave or end.
    void closeConfirmed();
    // Ends the meeting for everybody: the room's end flag, then the end request.
    void endConference();
    // An end request that failed: the window closes and the home window tells so.
    void endFailed();

    QPointer<KivoRoomWindow> roomWindow;
    KivoRoomHotKeyCollection *hotKeys = nullptr;
    QVector<KivoRoomSceneController *> scenes;
    QMap<QString, bool> sceneNames;
    QString titleText;
    KivoToolElementList *centralTools = nullptr;
    KivoToolElementList *rightTools = nullptr;
    bool allowClose = true;
    // The leave question while it is open: a further close request brings it forward.
    QPointer<QWidget> leaveDialog;
    int swipeGestureType = 0;
    bool fullScreenTipShown = false;
    // Where the window stood before it went full screen (or maximised): the size fixed again
    // on its way back must not leave it in the screen's corner.
    std::optional<QPoint> normalPosition;
    bool multiScreenMode = false;
    bool secondaryWindow = false;
    bool firstWaitState = true;
    KivoRoomWindowController *q = nullptr;
    // The parts of the controller.
    std::unique_ptr<KivoRoomWindowDevices> devices;
    std::unique_ptr<KivoRoomToolPluginRegistry> toolPlugins;
    std::unique_ptr<KivoRoomWindowRecording> recording;

    // Not in the window's own state: the sharing tool controller handed to the window, the
    // closing mask flag and the last member count.
    QPointer<KivoSharingToolController> toolController;
    bool closingMasker = false;
    int memberCount = 0;
};
