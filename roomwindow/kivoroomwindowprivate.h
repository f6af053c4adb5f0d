#pragma once
// Private part of KivoRoomWindow: the window's parts and the state drawn on its tools.

#include <QColor>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QRectF>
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
class KivoToolBarWidgetAction;
class QPainter;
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

    // The central tool bar's menu widget of a menu type for a tool, or null.
    KivoToolBarWidgetAction *makeMenuWidget(const QString &menuType, const QString &toolName);
    QWidget *buildSharingListMenu(QWidget *parent);
    QWidget *buildRoomMoreMenu(QWidget *parent);
    QWidget *buildDeviceConsole(QWidget *parent, bool microphone);
    QWidget *buildDeviceMore(QWidget *parent, bool microphone);
    // The member count, placed for an icon that starts at (12, 0) (a tool with a three-character
    // Chinese name), and the recording mark, placed for an icon that starts at (6, 0) (the record
    // tool's two-character Chinese name), both moved with the tool's icon where a longer name
    // widens the tool. button: the button the mark is painted on (the meeting window's, or the
    // desktop tool bar's that borrows the painter while the screen is shared).
    void paintMemberMark(QPainter *painter, QIcon::Mode mode, const KivoToolButton *button);
    void paintRecordMark(QPainter *painter, const KivoToolButton *button) const;
    // How far the tool's icon lies to the right of where a mark's place assumes it (iconLeft).
    static QPoint markShift(const KivoToolButton *button, int iconLeft = 12);
    // The red mark of a device error, over the lower right of the tool's icon and clear of its
    // menu arrow.
    void paintDeviceError(QPainter *painter, const KivoToolButton *button) const;
    // A click on a device tool's mask: reports the device's last error when the tool is in the
    // given check state (stopping at a privacy denial), then clicks the tool.
    void clickDeviceTool(KivoToolButton *button, const QString &device, bool checkWhenChecked);
    // Text of the audio-only button for that state.
    static QString economizeText(bool on);
    // The member mark's text and rectangle for a member count.
    static QString memberMarkLayout(int count, QRectF *rect);

    QPointer<QWidget> toolbarContainer;
    KivoToolBar *rightToolbar = nullptr;
    KivoToolBar *centralToolbar = nullptr;
    std::function<bool()> lockRoomChecker = []() { return true; };
    QPointer<QWidget> sharingListView;
    bool hasPermissions = false;
    int memberCount = 1;
    QColor markBorder;
    QColor markNormal;
    QColor markHover;
    QColor markPressed;
    bool recording = false;
    bool cameraError = false;
    QPointer<KivoToolButton> cameraToolButton;
    bool microphoneError = false;
    bool microphoneMissing = false;
    QPointer<KivoToolButton> microphoneToolButton;
    QPointer<KivoToolButton> microphoneSwitchButton;
    bool speakerError = false;
    QPointer<KivoToolButton> speakerToolButton;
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
