#pragma once
// Paces the painting of video: views and graphics scenes register once, and one timer asks the
// live ones to repaint at a fixed rate (15 per second) while any of them cannot say when it has
// something new (a scene, a widget without frameArrived()). A widget is repainted only while it is
// visible and carries the dynamic property "render_enable" set to true; a video player only when
// its source has a frame it has not painted yet (the meeting layer, which owns the players, takes
// their repaint through IKivoSettingsMeetingHooks::renderTick). Entries are held weakly and
// dropped on the tick after their object is destroyed.
//
// A registered widget that has a frameArrived() signal (a video player) is repainted when a
// frame arrives, without waiting for a tick, and starts no timer: arrivals are gathered and
// repainted together in one pass, at once when the last pass is at least one display refresh
// ago, else when that refresh is over, so that the widgets are repainted at most once per
// display refresh however many frames arrive. A tick leaves a widget waiting for such a pass to
// it. The timer stops on the tick that finds nothing left that needs it. GUI thread only.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>

class QGraphicsScene;
class QTimer;
class QWidget;

class KivoRenderHelper : public QObject
{
    Q_OBJECT

public:
    // The parent is not used: the helper has no Qt parent and its owner deletes it.
    explicit KivoRenderHelper(QObject *parent);
    ~KivoRenderHelper() override;

    // Registers a widget or a scene once; anything else only starts the timer.
    void addWidget(QObject *object);

    bool isTicking() const;
    // The time between two display refreshes of the primary screen (60 per second when the
    // screen does not say), in milliseconds.
    int refreshInterval() const;

protected:
    // Follows a registered widget's "render_enable".
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    // One repaint pass: scenes first, then widgets.
    void renderTimeout();

private slots:
    void onFrameArrived();
    // Repaints the widgets whose frames arrived since the last pass.
    void refreshPass();

private:
    // Repaints the widgets of one pass.
    void repaint(QVector<QWidget *> widgets);

    int m_frameRate = 15;
    QVector<QPointer<QWidget>> m_widgets;
    // Each registered widget's "render_enable", kept as it changes.
    QHash<const QObject *, bool> m_enabled;
    // The registered widgets without frameArrived(), which only the timer repaints.
    QVector<QPointer<QWidget>> m_polled;
    QVector<QPointer<QGraphicsScene>> m_scenes;
    QTimer *m_timer = nullptr;
    QVector<QPointer<QWidget>> m_arrived;
    QTimer *m_refreshTimer = nullptr;
    QElapsedTimer m_lastPass;
};
