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

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

    QWidget *firstView() const;

private:
    // Scene pixels that the visible opaque viewports of the graphics views inside the embedded
    // widgets paint themselves.
    QRegion opaqueVideoArea() const;
    // The graphics views inside an embedded widget: looked up once, and again after a widget
    // came into or left any widget inside it (not on every paint of the background).
    QList<QGraphicsView *> nestedViews(QWidget *embedded) const;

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
