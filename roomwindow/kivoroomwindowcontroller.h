#pragma once
// Controller of one meeting window (controller name "main_window"; object name "0" for the
// primary window, "1" for the second window of multi-screen mode). It keeps the window's scenes
// sorted by order, highest first, and shows the first (its current scene).
//
// Least form for now: the main view is a plain widget-library window holding an empty room
// window; scenes are kept and ranked but not drawn; there are no tool bars and hot keys yet, so
// only tool plugins with a condition are ever wanted. The meeting window subsystem completes it.

#include "room/kivoroomcontroller.h"
#include "roomwindow/kivotoolpluginconfig.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class KivoRoomSceneController;
class QScreen;
class KivoRoomWindow;
class KivoUserModelQt;
class KivoSharingToolController;

class KivoRoomWindowController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoRoomWindowController(QObject *parent);
    ~KivoRoomWindowController() override;

    // Stores the flag and passes it to every scene of the window.
    void setMultiScreenMode(bool multiScreenMode);
    bool isMultiScreenMode() const;
    // The non-primary window of multi-screen mode.
    void setSecondaryWindow(bool secondary);
    bool isSecondaryWindow() const;
    void attachToolController(KivoSharingToolController *controller);
    KivoSharingToolController *toolController() const;

    // False for a scene the window already has. With load, a scene new to the window is loaded
    // for the room phases (entered, prepared) the window has loaded.
    bool addScene(KivoRoomSceneController *scene, bool load);
    // Removes and returns the current scene; null without scenes.
    KivoRoomSceneController *takeCurrentScene();
    // Removes every scene whose preferred screen differs from index.
    void filterSceneForPreferredScreen(int index);
    bool hasScene(KivoRoomSceneController *scene) const;
    KivoRoomSceneController *currentScene() const;
    QList<KivoRoomSceneController *> scenes() const;

    void relayout();
    // Drops the pending and created tool plugins the window no longer wants (a created one is
    // unregistered without closing its view).
    void updateToolElements();
    // True when the plugin is now pending (the window is not loaded for entering yet), attached,
    // or was already attached; false when the window does not want it or its view cannot be made.
    bool registerToolPlugin(QString toolName, KivoToolPluginConfig config);
    void unregisterToolPlugin(QString toolName, bool closeView);
    QStringList pendingPluginNames() const;
    QStringList pluginNames() const;
    void requestUpdatePluginViewGeometry();
    // Whether a close event of the main view may close the meeting window (true by default).
    void setAllowClose(bool allowClose);
    bool isAllowClose() const;
    void showClosingMasker(bool show);
    bool isClosingMaskerShown() const;
    // Through the current scene, else as a notice over the main view.
    void showTextHUD(QString tip, bool isErrorStyle);
    KivoRoomWindow *roomWindow() const;
    // The leave-or-end request of the meeting window.
    void endupRoom();
    // Members shown on the member tool.
    void setMemberCount(uint count);
    uint memberCount() const;
    // Where a floating chat or participants window opens on that screen: 32 pixels from the
    // left edge and 178 below the top, or beside the floating participants or chat window
    // already standing there.
    QPoint floatingWindowPosition(QScreen *screen);

public slots:
    void onScreenSharingStateChanged(bool isSharing, bool isSelfScreenSharing);
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onPluginViewMoveRequested(QString toolName, QWidget *pluginView, QRect windowRect, QRect mainViewRect);

signals:
    void closingStateChanged(bool allowClose, bool showMasker);
    void currentSceneChanged(QString windowName, QString curSceneName);
    void tipsRequest(QString tip);

protected:
    void onInitView() override;
    void onUninitView() override;
    void loadView(int reason, int errorCode) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sorts by order, highest first; announces a new current scene.
    void sortScenes();
    void detachScene(KivoRoomSceneController *scene);
    // Whether the window wants the plugin in the scene of that name ("" without a scene).
    bool isPluginWanted(const KivoToolPluginConfig &config, const QString &sceneName) const;
    void flushPendingPlugins();
    void updatePluginViewGeometry(QString toolName, QWidget *view, QRect windowRect, QRect mainViewRect);

    bool m_multiScreenMode = false;
    bool m_secondary = false;
    bool m_allowClose = true;
    bool m_closingMasker = false;
    uint m_memberCount = 0;
    QPointer<KivoSharingToolController> m_toolController;
    QList<KivoRoomSceneController *> m_scenes;
    QList<QString> m_loadedSceneNames;
    QPointer<KivoRoomSceneController> m_current;
    QPointer<KivoRoomWindow> m_roomWindow;
    // Tool plugins by tool name: registered before the enter load, and attached to the window.
    QMap<QString, KivoToolPluginConfig> m_pendingPlugins;
    QMap<QString, KivoToolPluginConfig> m_plugins;
};
