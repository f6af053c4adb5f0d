#pragma once
// Base of the graphics scenes a meeting window shows in its room view (the video-only scene,
// the sharing scene): notices and dialogs over the scene's first view, hot keys, gestures and
// the double click that asks for full screen. GUI thread only.
// A double click counts only when its first press landed on this scene: when a window above
// (the documents window) hides on the first press, the second press reaches the scene as a
// double click, and must not enlarge the page.
// The scene's background brush is filled only where no embedded video view paints every pixel
// of its own (an opaque viewport): those views repaint many times a second, and the background
// beneath them would only be painted over again.
// A scene may lay a page of widgets over the viewport of the view it is shown in (its host view,
// told by whoever shows it) in place of an embedded item: the page's seats then paint straight
// into the window, each only where it changed, with nothing of the scene painted beneath or
// around them. Such a page lies above every item of the scene; the presses and double clicks its
// widgets leave reach the scene through the viewport, as for an embedded widget.

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class KivoToolButton;
class QGraphicsView;
class QMouseEvent;
class QPainter;
class QRegion;
class QWidget;

class KivoRoomScene : public QGraphicsScene
{
    Q_OBJECT

public:
    using DialogCallback = std::function<void(KivoToolButton *clicked, bool optionChecked)>;

    explicit KivoRoomScene(QObject *parent = nullptr);
    ~KivoRoomScene() override;

    // Removes the camera menu view from the scene.
    virtual void detachCameraMenu();
    virtual void onViewResize();
    virtual void showTextHUD(QString text, bool isErrorStyle);
    virtual void showProgressHUD(QString text);
    virtual void hideHUD();
    // A dialog of the widget library over the first view ("dialog_room"); null without a view.
    virtual QWidget *showDialog(const QString &text, const QStringList &buttons, const QString &title,
                                const QString &subText, const QString &optionText, const DialogCallback &callback,
                                bool optionChecked, const QVariantList &buttonGroups);
    // Whether the scene consumed the key.
    virtual bool handleHotKeyEvent(QString keyString);
    virtual void pinchGestureEvent(QPoint centre, double scale, bool finished);
    virtual void swipeGestureEvent(int mouseEvent, int direction, int touchCount, QPoint endPoint);
    virtual void handleWheelEvent(Qt::KeyboardModifiers modifiers, int delta, QPoint position);
    virtual bool isFullScreenRequestBlocked();

    // The view the scene is shown in (null: shown nowhere); a page laid over a view moves with it.
    virtual void setHostView(QGraphicsView *view);
    QGraphicsView *hostView() const;

    // Keeps the lookup of the video views inside the embedded widgets up to date.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // How high a band at the scene's bottom edge the window covers (its bottom tool bar lying over
    // the picture in full screen; 0 when nothing does). Every seat in the scene is told how much
    // of its own bottom lies in the band, now and whenever seats come, go, move or resize, so
    // that its name plate stays above the band.
    void setBottomCover(int height);
    int bottomCover() const;

    void hideDialog(QString id);
    // "<address>_hud": the id of this scene's progress notice.
    QString hudId() const;

signals:
    void fullScreenStateRequest();
    // A press reached the page laid over the host view (before any of its widgets took it).
    void pagePressed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

    QWidget *firstView() const;
    // The page laid over the host view's viewport at its top left corner, or null.
    virtual QWidget *overlaidPage() const;

private:
    // Scene pixels that the visible opaque viewports of the graphics views inside the embedded
    // widgets paint themselves.
    QRegion opaqueVideoArea() const;
    // The graphics views inside an embedded widget: looked up once, and again after a widget
    // came into or left any widget inside it (not on every paint of the background).
    QList<QGraphicsView *> nestedViews(QWidget *embedded) const;

    // A press or double click that reached a widget of the page laid over the view first: the
    // same as one on an embedded widget (the page's widgets may take it before the scene would).
    void onPageMouseEvent(QWidget *page, QMouseEvent *event);

    // Forgets every lookup and takes the scene's event filter off the widgets it watched.
    void forgetNestedViews() const;
    // Tells each seat's overlay how much of the seat lies in the covered band (on the next turn
    // of the event loop, once for any number of changes).
    void scheduleBottomCover();
    void applyBottomCover();

    struct NestedViews
    {
        QPointer<QWidget> embedded; // null: looked up for a widget that is gone
        QList<QPointer<QGraphicsView>> views;
        QList<QPointer<QWidget>> watched; // the widgets the scene filters for this lookup
        QMetaObject::Connection gone;     // drops the entry when the embedded widget goes
    };
    mutable QHash<QWidget *, NestedViews> m_nestedViews;
    QPointer<QGraphicsView> m_hostView;
    // Watches the presses on the page laid over the host view (null: none).
    QPointer<QObject> m_pageWatch;
    int m_bottomCover = 0;
    // Whether some seat's overlay was told of a covered band (and must hear when it is gone).
    bool m_seatsCovered = false;
    bool m_bottomCoverScheduled = false;
    // Runs from the last left press on this scene; invalid when none is waiting for its double click.
    QElapsedTimer m_leftPress;
};

// "0x<address, full pointer width>_hud": the notice id of an object, so that each object
// hides only its own notice.
QString kivoHudId(const void *object);
