#pragma once
// Base of the controllers that own a scene of the meeting window ("purevideo", "sharing"):
// the window's phases reach it as the virtual operations below; the room window manager sets
// its order and preferred screen; the window controller ranks its scenes by order, highest
// first. Text notices are shown only once the room is prepared (load reason 3). GUI thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QGraphicsScene;
class QWidget;

class KivoRoomSceneController : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomSceneController(QObject *parent = nullptr);
    ~KivoRoomSceneController() override;

    virtual QString sceneName() = 0;
    virtual QGraphicsScene *scene() = 0;
    virtual void setParentWindow(QWidget *window);
    virtual QWidget *parentWindow();

public slots:
    virtual void showTextHUD(QString tips, bool isErrorStyle);
    virtual void showProgressHUD(QString tips);
    virtual void hideHUD();
    virtual void onRoomWindowReadyMaxRestore();

public:
    virtual bool isMultiScreenMode();
    virtual void setMultiScreenMode(bool multiScreen);
    // Sets order and default order, without signal.
    virtual void initOrder(int order);
    virtual int defaultOrder();
    // False when unchanged; else stores it and emits orderChanged.
    virtual bool setOrder(int order);
    virtual int order();
    virtual bool onRoomHotKeyRequested(QString keyString);
    virtual bool onToolStateChanged(QString toolName, bool state);
    virtual bool onToolTriggered(QString toolName, QPoint buttonPosition, bool checked);
    virtual void onInitScene();
    virtual void onUninitScene();
    // Reason 1 clears prepared, 3 sets it; overriding classes begin with this step.
    virtual void onLoadScene(int reason);
    virtual void onUnloadScene(int reason);
    virtual void onSceneActivated();
    virtual void onSceneDeactivated();
    virtual void handleBeginPreparing();
    virtual void handleNetworkBroken(int errorCode);
    virtual void handleReconnect(int errorCode);
    virtual void handleDisconnect(int errorCode);
    virtual void handlePreferenceUpdated();
    // The canvas tool bar of a sharing module asks to be shown; nothing in the base.
    virtual void onCanvasToolBarShowRequested(int state);

public slots:
    void showTextHUD(QString tips);

public:
    int preferredScreen() const;
    void setPreferredScreen(int screen);
    bool isPrepared() const;
    // "<address>_hud": the id of this controller's progress notice.
    QString hudId() const;

signals:
    void orderChanged(int order);

private:
    QPointer<QWidget> m_parentWindow;
    QMetaObject::Connection m_windowDestroyed;
    int m_preferredScreen = 0;
    bool m_multiScreenMode = false;
    int m_defaultOrder = 0;
    int m_order = 0;
    bool m_prepared = false;
};
