/*
 * Records calls as short lines in one journal, so that a test can compare their order with a list.
 * The controller owns the journal and lends it to its scene, which puts the notices of both in one
 * sequence; wheel turns are only counted. Of the recording overrides, onLoadScene alone also runs
 * the base class.
 */
#include "tests/support/kivotestscenes.h"

KivoRecordingRoomScene::KivoRecordingRoomScene(QObject *parent)
    : KivoRoomScene(parent)
{
}

void KivoRecordingRoomScene::showTextHUD(QString text, bool)
{
    // A scene made without a controller has no journal and records no notices.
    if (journal)
        journal->append("hud " + text);
}

void KivoRecordingRoomScene::handleWheelEvent(Qt::KeyboardModifiers, int, QPoint)
{
    ++wheelTurns;
}

KivoRecordingSceneController::KivoRecordingSceneController(const QString &name, int order, QObject *parent)
    : KivoRoomSceneController(parent)
    , roomScene(new KivoRecordingRoomScene(this))
    , m_name(name)
{
    roomScene->journal = &journal;
    initOrder(order);
}

QString KivoRecordingSceneController::sceneName()
{
    return m_name;
}

QGraphicsScene *KivoRecordingSceneController::scene()
{
    return roomScene;
}

void KivoRecordingSceneController::onLoadScene(int reason)
{
    KivoRoomSceneController::onLoadScene(reason);
    loads.append(reason);
    journal.append("load " + QString::number(reason));
}

void KivoRecordingSceneController::onSceneActivated()
{
    journal.append("activated");
}

void KivoRecordingSceneController::onSceneDeactivated()
{
    journal.append("deactivated");
}

void KivoRecordingSceneController::handleReconnect(int)
{
    journal.append("reconnect");
}

void KivoRecordingSceneController::handleNetworkBroken(int)
{
    journal.append("broken");
}

void KivoRecordingSceneController::showTextHUD(QString tips, bool)
{
    journal.append("hud " + tips);
}

bool KivoRecordingSceneController::onRoomHotKeyRequested(QString keyString)
{
    journal.append("key " + keyString);
    // The key is in the journal either way; only those listed in consumedKeys are reported as
    // handled.
    return consumedKeys.contains(keyString);
}
