#pragma once
// Scenes for meeting-window tests: a room scene and a scene controller that record what the
// window does to them (phases, activation, notices, wheel turns, hot keys).

#include "video/kivoroomscene.h"
#include "video/kivoroomscenecontroller.h"

#include <QStringList>

class KivoRecordingRoomScene : public KivoRoomScene
{
    Q_OBJECT

public:
    explicit KivoRecordingRoomScene(QObject *parent = nullptr);

    void showTextHUD(QString text, bool isErrorStyle) override;
    void handleWheelEvent(Qt::KeyboardModifiers modifiers, int delta, QPoint position) override;

    QStringList *journal = nullptr;
    int wheelTurns = 0;
};

class KivoRecordingSceneController : public KivoRoomSceneController
{
    Q_OBJECT

public:
    KivoRecordingSceneController(const QString &name, int order, QObject *parent = nullptr);

    QString sceneName() override;
    QGraphicsScene *scene() override;
    void onLoadScene(int reason) override;
    void onSceneActivated() override;
    void onSceneDeactivated() override;
    void handleReconnect(int errorCode) override;
    void handleNetworkBroken(int errorCode) override;
    void showTextHUD(QString tips, bool isErrorStyle) override;
    bool onRoomHotKeyRequested(QString keyString) override;

    // What happened, in order: "load 1", "activated", "deactivated", "reconnect", "broken",
    // "hud <text>", "key <key>".
    QStringList journal;
    QList<int> loads;
    // Keys this scene consumes.
    QStringList consumedKeys;
    KivoRecordingRoomScene *roomScene = nullptr;

private:
    QString m_name;
};
