/*
 * Builds, places, shows and hides a controller's one main view, while the state sits in the
 * private object. Requests that need a view go through ensureMainView there, which calls back into
 * loadConfig, onInitView and viewDidInit, so a subclass's overrides take effect. A parent widget
 * has to be recorded before that call, because onInitView hands it to the new window. When the
 * window is destroyed the private object forgets it, and the next request builds another.
 */
#include "home/kivoaccountcontroller.h"

#include "app/kivocontrollersupport.h"
#include "home/kivoaccountcontrollerprivate.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivoscreens.h"

KivoAccountController::KivoAccountController(const QString &skin, QObject *parent)
    : QObject(parent)
    , d(new KivoAccountControllerPrivate(this, skin))
{
}

KivoAccountController::~KivoAccountController()
{
    delete d;
    d = nullptr;
}

QWidget *KivoAccountController::mainView(bool create, QWidget *parentWidget)
{
    if (!create)
        return d->mainView.data();
    if (!d->hasView())
        d->parentWidget = parentWidget;
    return d->ensureMainView();
}

void KivoAccountController::showMainView(bool maximum)
{
    QWidget *view = d->ensureMainView();
    if (!view)
        return;
    if (!view->isWindow()) {
        view->show();
        return;
    }
    // The screen under the view's current frame decides where it goes. A view of 800x600 on an
    // available area of 1920x1040 starting at 0,0 gets its top left corner at 560,220. With no
    // valid area the position is left as it is.
    const QRect area = KivoScreens::screenOf(view->frameGeometry()).availableGeometry;
    if (area.isValid()) {
        QRect placed(QPoint(0, 0), view->size());
        placed.moveCenter(area.center());
        view->setGeometry(placed);
    }
    if (maximum)
        view->showMaximized();
    else
        view->showNormal();
}

void KivoAccountController::showMainView()
{
    showMainView(false);
}

void KivoAccountController::showMainView(QWidget *parentWidget)
{
    if (parentWidget == d->parentWidget.data() && d->hasView()) {
        d->mainView->show();
        return;
    }
    if (!d->hasView())
        d->parentWidget = parentWidget;
    QWidget *view = d->ensureMainView();
    if (!view)
        return;
    kivoShowControllerViewIn(view, parentWidget);
}

void KivoAccountController::hideMainView()
{
    if (d->hasView())
        d->mainView->hide();
}

void KivoAccountController::closeMainView()
{
    if (d->hasView())
        d->mainView->close();
}

bool KivoAccountController::isLoaded(int reason) const
{
    return d->loaded.value(reason, false);
}

QString KivoAccountController::skin() const
{
    return d->skin;
}

QVariantList KivoAccountController::configuration() const
{
    return d->configuration;
}

void KivoAccountController::onInitView()
{
    if (d->hasView())
        return;
    KivoWindow *window = kivoMakeControllerWindow(d->skin, d->windowFlags, d->parentWidget.data(), d->showTitle,
                                                  d->aspectRatio, d->customLayout);
    d->mainView = window;
    d->mainViewObject = window;
    // Makes uninitialize release the window with deleteLater rather than an immediate delete.
    window->setDeleteOnClose(true);
    connect(window, &QObject::destroyed, this, [this](QObject *sender) { d->onMainViewDestroyed(sender); });
}

void KivoAccountController::loadConfig()
{
    if (d->configRead || d->skin.isEmpty() || !d->configuration.isEmpty())
        return;
    // Set before the read, so a resource that yields nothing is not read again each time a view is
    // built.
    d->configRead = true;
    d->configuration = kivoReadControllerConfig(d->skin);
}

// The default hooks are empty, so a subclass overrides only the phases it needs.
void KivoAccountController::viewDidInit() {}
void KivoAccountController::onUninitView() {}
void KivoAccountController::viewWillUninit() {}
void KivoAccountController::viewDidUninit() {}
void KivoAccountController::loadView(int, int) {}
void KivoAccountController::viewWillLoad(int, int) {}
void KivoAccountController::viewDidLoad(int, int) {}
void KivoAccountController::unloadView(int, int) {}
void KivoAccountController::viewWillUnload(int, int) {}
void KivoAccountController::viewDidUnload(int, int) {}
void KivoAccountController::handlePreferenceUpdated() {}
