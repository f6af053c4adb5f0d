/*
 * Gives a meeting controller its window, its view parameters and its configuration, and empty
 * hooks for the phases of its life. The parameters are stored first and used once, when the first
 * call that needs the view makes it; from then on changes to them are ignored. Construction
 * registers the controller with the room's controller manager, which afterwards drives the hooks.
 */
#include "room/kivoroomcontroller.h"

#include "app/kivocontrollersupport.h"
#include "app/kivoviewparams.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

namespace {
const char *const kModule = "RoomBaseCtrl";
} // namespace

KivoRoomController::KivoRoomController(const QString &skin, QObject *parent)
    : QObject(parent)
    , d(new KivoRoomControllerPrivate(this, skin))
{
    // Without a room service or manager the controller stays unregistered and keeps the parent it
    // was given. The derived class is not constructed yet at this point, so addController() must
    // not count on its overrides.
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomControllerManager *manager = room ? room->roomControllerManager() : nullptr)
        manager->addController(this);
}

KivoRoomController::~KivoRoomController()
{
    // A main view taken back from its window has no parent left to delete it: it is ours.
    if (QWidget *view = d->mainView.data(); view && !view->parent())
        delete view;
    // Deleted after the view, because the view's destroyed handler set up in onInitView() still
    // reads mainView from it.
    delete d;
    d = nullptr;
}

KivoRoomControllerPrivate *KivoRoomController::privateController() const
{
    return d;
}

QWidget *KivoRoomController::mainView(bool create)
{
    return create ? d->ensureMainView() : d->mainView.data();
}

void KivoRoomController::setParentWidget(QWidget *parent)
{
    if (d->mainView)
        return;
    d->parentWidget = parent;
}

void KivoRoomController::setViewParams(const QVariantMap &params, bool reset)
{
    if (d->mainView)
        return;
    // Without reset, a key missing from params keeps its earlier value: passing just "show_title"
    // changes the title setting and leaves skin, flags and ratio alone.
    if (reset) {
        d->skin.clear();
        d->windowFlags = 1;
        d->aspectRatio = QSize(0, 0);
        d->showTitle = false;
        d->customLayout = false;
    }
    if (params.contains(kKivoViewParamSkin))
        d->skin = params.value(kKivoViewParamSkin).toString();
    if (params.contains(kKivoViewParamWindowFlags))
        d->windowFlags = params.value(kKivoViewParamWindowFlags).toInt();
    if (params.contains(kKivoViewParamShowTitle))
        d->showTitle = params.value(kKivoViewParamShowTitle).toBool();
    if (params.contains(kKivoViewParamAspectRatio))
        d->aspectRatio = params.value(kKivoViewParamAspectRatio).toSize();
    if (params.contains(kKivoViewParamCustomLayout))
        d->customLayout = params.value(kKivoViewParamCustomLayout).toBool();
}

QVariantList KivoRoomController::configuration() const
{
    return d->configuration;
}

void KivoRoomController::showMainView(bool maximum)
{
    QWidget *view = d->ensureMainView();
    if (!view)
        return;
    // The window handle is null until the native window exists; such a view, an embedded one and a
    // full screen one take the plain show() at the end.
    if (view->isWindow() && view->windowHandle() && !view->isFullScreen()) {
        // The screen is read before the window state changes, while the frame still tells where
        // the user had the window.
        const QRect area = KivoScreens::screenOf(view->frameGeometry()).availableGeometry;
        if (maximum)
            view->showMaximized();
        else
            view->showNormal();
        // Centres the view in the screen's available area. With an area of 1920x1040 at the origin
        // and a view of 800x600, the top left corner lands at (560, 220).
        QRect placed(QPoint(0, 0), view->size());
        placed.moveCenter(area.center());
        view->setGeometry(placed);
        return;
    }
    view->show();
}

void KivoRoomController::showMainView()
{
    showMainView(false);
}

void KivoRoomController::showMainView(QWidget *parentWidget)
{
    if (parentWidget == d->parentWidget && d->mainView) {
        d->mainView->show();
        return;
    }
    // The stored parent matters for making the view. With an existing view it stays as it was, and
    // the view is handed to kivoShowControllerViewIn() with the new parent.
    if (!d->mainView)
        d->parentWidget = parentWidget;
    QWidget *view = d->ensureMainView();
    if (!view)
        return;
    kivoShowControllerViewIn(view, parentWidget);
}

void KivoRoomController::hideMainView()
{
    if (d->mainView)
        d->mainView->hide();
}

void KivoRoomController::closeMainView()
{
    if (d->mainView)
        d->mainView->close();
}

bool KivoRoomController::isLoaded(int reason)
{
    // A reason that has no entry yet counts as not loaded.
    return d->loaded.value(reason, false);
}

void KivoRoomController::onInitView()
{
    if (d->mainView)
        return;
    KivoWindow *window = kivoMakeControllerWindow(d->skin, d->windowFlags, d->parentWidget, d->showTitle,
                                                  d->aspectRatio, d->customLayout);
    d->mainView = window;
    // The controller is the context object, so the handler is not called once the controller is
    // gone. The comparison keeps the death of an older window from clearing a newer view.
    connect(window, &QObject::destroyed, this, [this](QObject *sender) {
        KIVO_LOG(kModule, "[%s][%s] [destroyed] main view of %s", metaObject()->className());
        if (d->mainView.data() == sender)
            d->mainView = nullptr;
    });
    if (KivoTitleBar *titleBar = window->titleBar())
        titleBar->setMoveable(true);
}

void KivoRoomController::loadConfig()
{
    if (d->configRead || d->skin.isEmpty() || !d->configuration.isEmpty())
        return;
    // Set before the read, so a missing or empty configuration is not read again on the next call.
    d->configRead = true;
    d->configuration = kivoReadControllerConfig(d->skin);
}

// The hooks do nothing by default, so a derived controller overrides just the phases it needs.
void KivoRoomController::viewDidInit() {}
void KivoRoomController::onUninitView() {}
void KivoRoomController::viewWillUninit() {}
void KivoRoomController::viewDidUninit() {}
void KivoRoomController::loadView(int, int) {}
void KivoRoomController::viewWillLoad(int, int) {}
void KivoRoomController::viewDidLoad(int, int) {}
void KivoRoomController::unloadView(int, int) {}
void KivoRoomController::viewWillUnload(int, int) {}
void KivoRoomController::viewDidUnload(int, int) {}
void KivoRoomController::handleBeginPreparing() {}
void KivoRoomController::handleNetworkBroken(int) {}
void KivoRoomController::handleReconnect(int) {}
void KivoRoomController::handlePreferenceUpdated() {}
void KivoRoomController::handleConferenceEnd(QString) {}
