#pragma once
// Fading of the meeting window's tool bars in full screen. In full screen the bars are
// translucent (0.96); a 100 ms timer watches the pointer, hides the bars with a 500 ms fade after
// 51 ticks without hover and shows them with a 150 ms fade when the pointer comes back. With the
// sharing scene (mode 1) both bars fade; with another scene (mode 2) only the bottom bar does.
// Each faded widget carries the property "show" (whether it is shown). It owns none of them.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QMenu;
class QParallelAnimationGroup;
class QWidget;

class KivoRoomWindowAnimation : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomWindowAnimation(QWidget *parent);
    ~KivoRoomWindowAnimation() override;

    void setTopToolbar(QWidget *toolbar);
    void setToolbarContainer(QWidget *container);
    // Views (the chat editor) that fade with the bars between 1 and 0.
    void addFadeView(QWidget *view);
    // Pop-ups (the camera menu) whose hover keeps the bars and which hide with them.
    void addHoverWidget(QWidget *widget);

    int displayMode() const;
    int idleTicks() const;
    QTimer *timer();
    // The running fade of that direction, or null.
    QParallelAnimationGroup *runningGroup(bool show) const;
    // Whether the bottom bar is shown or coming: false once it has faded out.
    bool isBottomBarShown() const;

signals:
    // The bottom bar starts to come back, has faded out, or is back for a new display mode.
    void bottomBarShownChanged(bool shown);

public slots:
    void onDisplayModeAdjusted(int mode);
    void onAnimationTimeOut();

private:
    void restoreNormal();
    void step(bool hover, bool shown, bool withTop, const QList<QMenu *> &menus);
    void startAnimation(bool show, bool withTop);
    void setBottomBarShown(bool shown);

    int m_displayMode = 0;
    QPointer<QWidget> m_topToolbar;
    QPointer<QWidget> m_container;
    QTimer m_timer;
    int m_idleTicks = 0;
    bool m_bottomBarShown = true;
    QPointer<QParallelAnimationGroup> m_groups[2];
    QList<QPointer<QWidget>> m_hoverWidgets;
    QList<QPointer<QWidget>> m_fadeViews;
};
