#pragma once
// The tool plugins of one meeting window, a part of its controller (KivoRoomWindowController):
// a plugin is a view that a tool of the window's tool bars shows where the plugin places it.
// A plugin is wanted when its visibility condition holds in the current scene (without a
// condition: when its tool is visible); an unwanted one is refused. Before the window is loaded
// for entering, plugins wait in the pending list and their views are made when it is; after,
// the view is made at once and attached to the window. A plugin is listed once: pending or
// created. Its log lines carry the window controller's operation names. GUI thread only.

#include "roomwindow/kivotoolpluginconfig.h"

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

class KivoRoomWindowController;
class KivoRoomWindowControllerPrivate;
class QWidget;

class KivoRoomToolPluginRegistry
{
public:
    KivoRoomToolPluginRegistry(KivoRoomWindowController *owner, KivoRoomWindowControllerPrivate *window);

    // Whether the window wants the plugin in the scene of that name ("" without a scene).
    bool isWanted(const QString &toolName, const KivoToolPluginConfig &config, const QString &sceneName) const;
    // Drops the pending and created plugins the current scene no longer wants (a created one is
    // unregistered without closing its view).
    void dropUnwanted();
    // True when the plugin is now pending, attached, or was already attached; false when the
    // window does not want it or its view cannot be made.
    bool registerPlugin(const QString &toolName, const KivoToolPluginConfig &config);
    // Makes and attaches the views of the pending plugins (the window is loaded for entering).
    void flushPending();
    void unregisterPlugin(const QString &toolName, bool closeView);
    // Forgets the pending plugins and unregisters every created one, closing its view.
    void closeAll();
    QStringList pendingNames() const;
    QStringList names() const;
    bool contains(const QString &toolName) const;

    // Shows the plugin view of a checked tool where its plugin places it, hides it otherwise.
    void updateViewVisibleState(const QString &toolName, bool visible);
    void updateViewGeometry(const QString &toolName, QWidget *view, const QRect &windowRect,
                            const QRect &mainViewRect);

private:
    KivoRoomWindowController *q = nullptr;
    KivoRoomWindowControllerPrivate *w = nullptr;
    QMap<QString, KivoToolPluginConfig> m_pending;
    QMap<QString, KivoToolPluginConfig> m_plugins;
};
