#pragma once
// One tool plugin of a meeting window: a view another in-room controller contributes to a tool
// of the window (participants, documents, chat). The window controller creates the view through
// createView, attaches it to its room window, places it through queryGeometry and gives it back
// through uninitView.

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

struct KivoToolPluginConfig
{
    QString toolName;
    // The view joins the window's exclusive group of plugin views.
    bool joinGroup = true;
    // The view is shown when it is attached (its property "plugin_support_show").
    bool showOnAttach = false;
    // Condition deciding whether the window wants the plugin; when empty, the plugin is wanted
    // while its tool is visible in the window's central tool bar.
    QString visibleCondition;
    // The window filters the view's events (applied when the view is made at registration).
    bool filterEvents = false;
    // Makes the view with the window's main view as parent; null: cannot be made now.
    std::function<QWidget *(QWidget *parent)> createView;
    // Gives the view back to its controller.
    std::function<bool(QWidget *view)> uninitView;
    // Where the view goes: room window rectangle, main view rectangle (the area above the tool
    // bar, origin 0,0) and the view; a null or empty rectangle leaves the view where it is.
    std::function<QRect(QRect windowRect, QRect mainViewRect, QWidget *view)> queryGeometry;
};
