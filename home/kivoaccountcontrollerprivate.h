#pragma once
// Private part of KivoAccountController: the view parameters, the main view, the configuration
// and the per-reason ready and loaded marks. The account controller manager drives the phases
// through ready, load, unload and uninitialize; each call runs one phase.
//
// Reason 1 (signed in) is the only key the bookkeeping uses.

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantList>

class KivoAccountController;
class KivoWindow;
class QObject;
class QWidget;

class KivoAccountControllerPrivate
{
public:
    KivoAccountControllerPrivate(KivoAccountController *owner, const QString &skin);

    // Marks the reason ready when the error code is 0, then runs the load phase when a view
    // exists.
    void ready(int reason, int errorCode, int phase);
    // Nothing once loaded or without a view; after phase 3 without error the reason is loaded.
    void load(int reason, int errorCode, int phase);
    // Clears the sign-in ready mark; runs the phase only while the sign-in load is in place.
    void unload(int reason, int errorCode, int phase);
    // 1 viewWillUninit; 2 onUninitView and releases the view; 3 viewDidUninit and clears the marks.
    void uninitialize(int phase);

    // Builds the view when missing (configuration, view, viewDidInit) and runs the sign-in
    // load the controller missed while it had no view. Null when no view could be built.
    QWidget *ensureMainView();
    void onMainViewDestroyed(QObject *sender);

    bool hasView() const;

    using PhaseHook = void (KivoAccountController::*)(int reason, int errorCode);
    // The load or unload hook of a phase (1 to 3).
    static PhaseHook phaseHook(bool unloading, int phase);

    QPointer<QWidget> parentWidget;
    QString skin;
    int windowFlags = 1;
    bool showTitle = false;
    QSize aspectRatio = QSize(0, 0);
    bool customLayout = false;
    QPointer<KivoWindow> mainView;
    // The main view as the object it is while its destroyed() is delivered (the guard above is
    // not cleared yet then, and the object is no KivoWindow any more).
    QObject *mainViewObject = nullptr;
    bool configRead = false;
    QMap<int, bool> loaded;
    QMap<int, bool> readyStates;
    QVariantList configuration;
    KivoAccountController *owner = nullptr;
};
