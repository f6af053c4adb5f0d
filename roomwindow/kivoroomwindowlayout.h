#pragma once
// Places the parts of one meeting window on its container: title bar, top tool bar, content
// widget, room view, bottom tool bar container, waiting view and the plugin view that follows
// the waiting state. Display modes: 0 normal, 1 full screen with the sharing scene, 2 full
// screen with another scene. It owns none of the widgets it places.
//
// Least form for now: placement, display modes and the waiting state; the tool bars are not
// faded in full screen yet (see KivoRoomWindowAnimation).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class KivoRoomWindowAnimation;
class QAction;

class KivoRoomWindowLayout : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomWindowLayout(QWidget *parent);
    ~KivoRoomWindowLayout() override;

    void setTitleBar(QWidget *titleBar);
    void setTopToolbar(QWidget *toolbar);
    void setToolbarContainer(QWidget *container);
    void setRoomView(QWidget *view);
    void setContentWidget(QWidget *content);
    void setWaitingView(QWidget *view);
    void setPluginSupportView(QWidget *view);
    void setWaitingState(bool waiting);
    void setFullScreenAction(QAction *action);
    void setSceneName(QString sceneName);
    KivoRoomWindowAnimation *animation() const;
    int displayMode() const;
    bool isWaiting() const;

signals:
    void displayModeChanged(int displayMode);
    void geometryChanged();

public slots:
    void adjustDisplayMode(bool);
    void relayout();
    void updateVisibility();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_displayMode = 0;
    QPointer<QWidget> m_titleBar;
    QPointer<QWidget> m_topToolbar;
    QPointer<QWidget> m_toolbarContainer;
    QPointer<QWidget> m_roomView;
    QPointer<QWidget> m_contentWidget;
    QPointer<QWidget> m_waitingView;
    QPointer<QWidget> m_pluginSupportView;
    bool m_waiting = false;
    QPointer<QAction> m_fullScreenAction;
    QString m_sceneName;
    QPointer<KivoRoomWindowAnimation> m_animation;
};
