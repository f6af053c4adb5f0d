#include "video/kivopurevideoscenecontroller.h"

#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivoroomscene.h"
#include "video/kivoroomvideoseatcontroller.h"

#include <QGraphicsView>
#include <QWidget>

namespace {
const char *const kModule = "PureVideo";
}

KivoPureVideoSceneController::KivoPureVideoSceneController(QObject *parent)
    : KivoRoomSceneController(parent)
    , m_scene(new KivoRoomScene(this))
{
}

KivoPureVideoSceneController::~KivoPureVideoSceneController()
{
    // The seat page belongs to the seat controller: it must not go with the scene.
    detachSeatPage();
}

void KivoPureVideoSceneController::onLoadScene(int reason)
{
    KivoRoomSceneController::onLoadScene(reason);
    KIVO_LOG(kModule, "[%s][%s] reason: %d", reason);
    if (reason == 1)
        attachSeatPage();
}

void KivoPureVideoSceneController::onUninitScene()
{
    detachSeatPage();
}

void KivoPureVideoSceneController::attachSeatPage()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *controllers = room ? room->roomControllerManager() : nullptr;
    KivoRoomVideoSeatController *seats =
        controllers ? controllers->controller<KivoRoomVideoSeatController>(true) : nullptr;
    if (!seats)
        return;
    seats->mainView(true);
    const RoomService::LayoutMode mode =
        m_layoutMode == RoomService::LayoutModeNone ? RoomService::LayoutModeGallery : m_layoutMode;
    QWidget *page = seats->viewForLayoutMode(mode);
    if (!page)
        return;
    KIVO_LOG(kModule, "[%s][%s] init pure video scene");
    m_seatPage = page;
    connect(m_scene, &QGraphicsScene::sceneRectChanged, this, &KivoPureVideoSceneController::placeSeatPage,
            Qt::UniqueConnection);
    placeSeatPage();
}

void KivoPureVideoSceneController::placeSeatPage()
{
    QWidget *page = m_seatPage.data();
    if (!page)
        return;
    // Over the view that shows the scene, while the scene is the window's current one.
    QGraphicsView *view = m_scene->views().value(0);
    if (!view || !m_active) {
        page->hide();
        return;
    }
    if (page->parentWidget() != view)
        page->setParent(view);
    page->setGeometry(view->rect());
    page->show();
    page->raise();
}

void KivoPureVideoSceneController::onSceneActivated()
{
    m_active = true;
    placeSeatPage();
}

void KivoPureVideoSceneController::onSceneDeactivated()
{
    m_active = false;
    placeSeatPage();
}

void KivoPureVideoSceneController::detachSeatPage()
{
    QWidget *page = m_seatPage.data();
    m_seatPage = nullptr;
    if (!page)
        return;
    // The page belongs to the seat controller: it leaves the view before the view goes.
    page->hide();
    page->setParent(nullptr);
}

QString KivoPureVideoSceneController::sceneName()
{
    return QStringLiteral("purevideo");
}

QGraphicsScene *KivoPureVideoSceneController::scene()
{
    return m_scene;
}

RoomService::LayoutMode KivoPureVideoSceneController::layoutMode() const
{
    return m_layoutMode;
}

void KivoPureVideoSceneController::onConfirmEndMediaSharingForScreenSharing(QString tip, QStringList,
                                                                           QSharedPointer<KivoSharingModuleModelQt>)
{
    KIVO_LOG(kModule, "[%s][%s] tip: %s", tip.toUtf8().constData());
}

void KivoPureVideoSceneController::onLayoutModeChanged(RoomService::LayoutMode mode)
{
    m_layoutMode = mode;
    if (!m_seatPage)
        return;
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *controllers = room ? room->roomControllerManager() : nullptr;
    if (KivoRoomVideoSeatController *seats =
            controllers ? controllers->controller<KivoRoomVideoSeatController>(false) : nullptr)
        seats->viewForLayoutMode(mode);
}
