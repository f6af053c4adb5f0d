#pragma once
// Base of every screen controller that lives only while a user is signed in (home screen,
// meeting scheduling, service plans, personal centre). It gives each controller one main view
// (a hidden widget-library window built on first use), a JSON configuration read once from
// ":/config/<skin>", and a phased life driven by the account controller manager:
//
//   load phases    viewWillLoad, loadView, viewDidLoad      (reason 1, sign-in error code)
//   unload phases  viewWillUnload, unloadView, viewDidUnload (reason 1 with the kick-out
//                                                             reason, or reason 2 with 0)
//   uninitialise   viewWillUninit, onUninitView, viewDidUninit
//
// A sign-in that happens before the view exists is remembered; the load phases then run when
// the view is first built. Register a controller with the manager (addController or the typed
// lookup), which becomes its parent. GUI thread only.

#include <QObject>
#include <QString>
#include <QVariantList>

class KivoAccountControllerPrivate;
class QWidget;

class KivoAccountController : public QObject
{
    Q_OBJECT

public:
    explicit KivoAccountController(const QString &skin, QObject *parent = nullptr);
    // Frees the private part only: the main view is left alone (it deletes itself on close or
    // is released by the uninitialise phases).
    ~KivoAccountController() override;

    // Without create, the main view or null. With create, the parent widget is recorded (only
    // while no view exists) and the view is returned, built first when missing.
    QWidget *mainView(bool create, QWidget *parentWidget = nullptr);

public slots:
    // Builds the view when needed; a top-level view is centred on its screen's available
    // area and shown, maximised when asked. A child view is only shown.
    void showMainView(bool maximum);
    void showMainView();
    // Shows the view inside the widget, kept centred there.
    void showMainView(QWidget *parentWidget);
    void hideMainView();
    void closeMainView();

protected slots:
    // Builds the hidden main view (a KivoWindow) unless one exists.
    virtual void onInitView();
    // Reads ":/config/<skin>" once.
    virtual void loadConfig();
    virtual void viewDidInit();
    // Uninitialise phase 2, before the view is released.
    virtual void onUninitView();
    // Uninitialise phases 1 and 3.
    virtual void viewWillUninit();
    virtual void viewDidUninit();
    // Load phases 2, 1 and 3.
    virtual void loadView(int reason, int errorCode);
    virtual void viewWillLoad(int reason, int errorCode);
    virtual void viewDidLoad(int reason, int errorCode);
    // Unload phases 2, 1 and 3.
    virtual void unloadView(int reason, int errorCode);
    virtual void viewWillUnload(int reason, int errorCode);
    virtual void viewDidUnload(int reason, int errorCode);
    // The backend preferences changed.
    virtual void handlePreferenceUpdated();

public slots:
    // Whether the load phases of that reason completed without error.
    virtual bool isLoaded(int reason) const;

protected:
    // The controller's name: names the main view and the configuration resource.
    QString skin() const;
    // What loadConfig read: a JSON array's elements, or one object as a variant map.
    QVariantList configuration() const;

private:
    friend class KivoAccountControllerPrivate;
    friend class KivoAccountControllerManager;
    KivoAccountControllerPrivate *d;
};
