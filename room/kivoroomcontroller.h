#pragma once
// Base of every controller that lives inside a meeting. It gives each controller one main
// view (a widget-library window made on first use from view parameters), a JSON configuration
// read once from ":/config/<skin>", and a phased life: the room controller manager delivers
// load phases for a reason, unload phases for a reason and three uninitialise phases, which
// reach the controller as the virtual hooks below. A controller registers with the room
// service's controller manager when it is constructed (the manager becomes its parent).
//
// Load reasons: 1 entered the room, 2 entered again (an enter load had completed before),
// 3 the room preparation ended. Unload reasons: 1 disconnected, 2 removed from the room,
// 3 left the room. GUI thread only.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class KivoRoomControllerPrivate;
class QWidget;

class KivoRoomController : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomController(const QString &skin, QObject *parent = nullptr);
    ~KivoRoomController() override;

    // With create, the view is made first when missing (and a late enter load delivered);
    // without, the current view or null.
    QWidget *mainView(bool create);
    // Parent given to the view when it is made; ignored once the view exists.
    void setParentWidget(QWidget *parent);
    // Ignored once the view exists. With reset the skin becomes empty, the window flags 1,
    // the aspect ratio 0x0, show title and custom layout false; then every key present
    // ("skin", "window_flags", "show_title", "aspect_ratio", "custom_layout") overrides.
    void setViewParams(const QVariantMap &params, bool reset);
    // The configuration read by loadConfig (a JSON array's elements, or one object).
    QVariantList configuration() const;

    // The private part, driven by the room controller manager.
    KivoRoomControllerPrivate *privateController() const;

public slots:
    void showMainView(bool maximum);
    void showMainView();
    void showMainView(QWidget *parentWidget);
    void hideMainView();
    void closeMainView();

    // Whether the load phases of that reason (1 or 3) completed without error.
    virtual bool isLoaded(int reason);

protected slots:
    // Makes the main view (a KivoWindow); derived controllers may make another one.
    virtual void onInitView();
    // Reads ":/config/<skin>" once.
    virtual void loadConfig();
    virtual void viewDidInit();
    // Uninitialise phase 2, before the view is closed.
    virtual void onUninitView();
    // Uninitialise phase 1.
    virtual void viewWillUninit();
    // Uninitialise phase 3.
    virtual void viewDidUninit();
    // Load phases 2, 1 and 3.
    virtual void loadView(int reason, int errorCode);
    virtual void viewWillLoad(int reason, int errorCode);
    virtual void viewDidLoad(int reason, int errorCode);
    // Unload phases 2, 1 and 3.
    virtual void unloadView(int reason, int errorCode);
    virtual void viewWillUnload(int reason, int errorCode);
    virtual void viewDidUnload(int reason, int errorCode);
    virtual void handleBeginPreparing();
    virtual void handleNetworkBroken(int errorCode);
    virtual void handleReconnect(int errorCode);
    virtual void handlePreferenceUpdated();
    virtual void handleConferenceEnd(QString info);

private:
    friend class KivoRoomControllerPrivate;
    friend class KivoRoomControllerManager;
    KivoRoomControllerPrivate *d;
};
