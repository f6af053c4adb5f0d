#pragma once
// Places the parts of a meeting window (title bar, top tool bar, content, room view, bottom tool
// bar container, waiting view, one plugin view) in its container, for three display modes:
// 0 normal, 1 full screen with the sharing scene, 2 full screen with another scene. It owns none
// of the widgets; it is a child of the container and filters its resizes.

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;
class KivoRoomWindowAnimation;

class KivoRoomWindowLayout : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomWindowLayout(QWidget *parent);
    ~KivoRoomWindowLayout() override;

    void setTitleBar(QWidget *titleBar);
    void setRoomView(QWidget *roomView);
    void setTopToolbar(QWidget *toolbar);
    void setToolbarContainer(QWidget *container);
    void setContentWidget(QWidget *content);
    void setWaitingView(QWidget *waitingView);
    void setPluginSupportView(QWidget *view);
    void setWaitingState(bool waiting);
    void setFullScreenAction(QAction *action);
    // Only "sharing" and "purevideo" are taken.
    void setSceneName(QString sceneName);
    KivoRoomWindowAnimation *animation() const;

    int displayMode() const;
    // How high a band at the room view's bottom the bottom bar covers: in full screen, while the
    // bar is shown or coming, the part of the view it lies over; else 0.
    int roomViewBottomCover() const;
    bool isWaiting() const;
    QString sceneName() const;

public slots:
    void adjustDisplayMode(bool checked = false);
    void relayout();
    void updateVisibility();

signals:
    void displayModeChanged(int displayMode);
    void geometryChanged();
    void roomViewBottomCoverChanged(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRoomViewBottomCover();

    int m_displayMode = 0;
    int m_roomViewBottomCover = 0;
    QPointer<QWidget> m_titleBar;
    QPointer<QWidget> m_topToolbar;
    QPointer<QWidget> m_toolbarContainer;
    QPointer<QWidget> m_roomView;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_waitingView;
    QPointer<QWidget> m_pluginSupportView;
    bool m_waiting = false;
    QPointer<QAction> m_fullScreenAction;
    QString m_sceneName;
    QPointer<KivoRoomWindowAnimation> m_animation;
};
