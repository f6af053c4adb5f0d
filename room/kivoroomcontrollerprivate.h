#pragma once
// Private part of KivoRoomController: the view parameters, the view, the configuration and
// what the controller remembers between phases. The room controller manager drives the
// phases through the operations below.

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantList>

#include <functional>

class KivoRoomController;
class QWidget;

class KivoRoomControllerPrivate
{
public:
    KivoRoomControllerPrivate(KivoRoomController *controller, const QString &skin);

    // Operations of the room controller manager.
    // Marks the reason ready when the error is 0, then runs the load phase when a view exists.
    void ready(int reason, int errorCode, int phase);
    void load(int reason, int errorCode, int phase);
    void unload(int reason, int errorCode, int phase);
    void uninitialize(int phase);
    // handleNetworkBroken (broken) or handleReconnect when a view exists.
    void notifyNetworkState(bool broken, int errorCode);
    void setPreparedCheck(std::function<bool()> check);
    // One more completed enter load, when a view exists.
    void increaseLoadCount();
    void resetStates();

    // Makes the view when missing and delivers a late enter load (and the prepared load).
    QWidget *ensureMainView();

    QWidget *parentWidget = nullptr;
    int windowFlags = 1;
    QString skin;
    bool showTitle = false;
    QSize aspectRatio = QSize(0, 0);
    bool customLayout = false;
    QPointer<QWidget> mainView;
    bool configRead = false;
    QMap<int, bool> loaded;
    QMap<int, bool> readyStates;
    QVariantList configuration;
    int loadCount = 0;
    std::function<bool()> preparedCheck;
    KivoRoomController *controller = nullptr;

private:
    bool hasView() const;
    // The three load phases of reason 3 while it is not loaded.
    void loadPrepared();
};
