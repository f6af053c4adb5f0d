#pragma once
// The room window widget inside a meeting window's main view (room view, tool bars, panels).
//
// Least form for now: no room view, tool bars or content yet; it keeps the plugin views of the
// window's tools by tool name and asks the window controller to place them (its whole rectangle
// counts as the main view rectangle while it has no tool bar). The meeting window subsystem adds
// its content.

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class KivoRoomWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoRoomWindow(QWidget *parent);
    ~KivoRoomWindow() override;

    // Registers view under the tool name (a null view removes the name) and returns the view
    // registered before, or null. The view becomes a child of the window; with filterEvents its
    // resizes are reported, with show it is shown ("plugin_support_show" holds show).
    QWidget *attachPluginView(const QString &toolName, QWidget *view, bool joinGroup, bool show, bool filterEvents);
    QWidget *pluginView(const QString &toolName) const;
    QStringList pluginToolNames() const;
    // The area above the tool bar, origin 0,0.
    QRect mainViewRect() const;
    // pluginViewMoveRequested for every plugin view, in tool-name order.
    void requestUpdatePluginViewGeometry();

public slots:
    // Sizes the sharing-list menu to the current sharing modules.
    void onCurrentSharingListRefresh();

signals:
    void pluginViewMoveRequested(QString toolName, QWidget *pluginView, QRect windowRect, QRect mainViewRect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void detachPluginView(QWidget *view);

    QMap<QString, QPointer<QWidget>> m_pluginViews;
};
