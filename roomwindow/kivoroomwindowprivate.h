#pragma once
// Private part of KivoRoomWindow: the window's parts and the state drawn on its tools.

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class KivoExclusiveWidgetGroup;
class KivoLoginMaskView;
class KivoRoomInviteWindow;
class KivoRoomTopToolbar;
class KivoRoomWaitingView;
class KivoRoomWindow;
class KivoRoomWindowLayout;
class KivoToolBar;
class KivoToolButton;
class QGraphicsView;

class KivoRoomWindowPrivate
{
public:
    explicit KivoRoomWindowPrivate(KivoRoomWindow *window);

    // The area above the tool bar container, origin 0,0.
    QRect mainViewRect() const;
    // The registered plugin view that is visible and contains a point of the map; a value
    // counts when it converts to QPoint or QPointF.
    bool hitsVisiblePluginView(const QVariantMap &points) const;
    void detachPluginView(QWidget *view);

    QPointer<QWidget> toolbarContainer;
    KivoToolBar *rightToolbar = nullptr;
    KivoToolBar *centralToolbar = nullptr;
    std::function<bool()> lockRoomChecker = []() { return true; };
    QWidget *sharingListView = nullptr;
    bool hasPermissions = false;
    int memberCount = 1;
    QColor markBorder;
    QColor markNormal;
    QColor markHover;
    QColor markPressed;
    bool recording = false;
    bool cameraError = false;
    KivoToolButton *cameraToolButton = nullptr;
    bool microphoneError = false;
    KivoToolButton *microphoneToolButton = nullptr;
    KivoToolButton *microphoneSwitchButton = nullptr;
    bool speakerError = false;
    KivoToolButton *speakerToolButton = nullptr;
    QPointer<QGraphicsView> roomView;
    KivoLoginMaskView *loadingMask = nullptr;
    QMap<QString, QWidget *> pluginViews;
    KivoExclusiveWidgetGroup *exclusiveGroup = nullptr;
    QPointer<KivoRoomInviteWindow> inviteWindow;
    QWidget *container = nullptr;
    QWidget *contentWidget = nullptr;
    KivoRoomWindowLayout *layout = nullptr;
    QPointer<KivoRoomTopToolbar> topToolbar;
    QPointer<KivoRoomWaitingView> waitingView;
    KivoRoomWindow *window = nullptr;
};
