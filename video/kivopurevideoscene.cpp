/*
 * Keeps a page and a camera menu on the host view as child widgets of its viewport, not as scene
 * items, so it has to place them itself when the host view changes. setHostView and setPageVisible
 * lead to placePage, which gives the page its parent and visibility, while scene rectangle changes
 * resize it. The page exists between createPage and destroyPage; layout, source and action calls
 * made outside that time are dropped. A detached menu is hidden and left without a parent, not
 * deleted.
 */
#include "video/kivopurevideoscene.h"

#include "platform/kivoutils/kivowidget.h"
#include "platform/oscompat/kivolog.h"
#include "video/kivopurevideopage.h"

#include <QAction>
#include <QGraphicsView>

namespace {
const char *const kModule = "Pure Video";
}

KivoPureVideoScene::KivoPureVideoScene(QObject *parent)
    : KivoRoomScene(parent)
{
    connect(this, &QGraphicsScene::sceneRectChanged, this, &KivoPureVideoScene::onSceneRectChanged);
}

KivoPureVideoScene::~KivoPureVideoScene()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    forgetPage();
    detachCameraMenu();
    clear();
    KIVO_LOG(kModule, "[%s][%s] exit");
}

KivoPureVideoPage *KivoPureVideoScene::page() const
{
    return m_page;
}

QWidget *KivoPureVideoScene::cameraMenuView() const
{
    return m_cameraMenuView;
}

// The page starts hidden and in the gallery layout; placePage at the end gives it a viewport and
// decides whether it shows. A second call while a page exists does nothing.
void KivoPureVideoScene::createPage()
{
    if (m_page)
        return;
    auto *page = new KivoPureVideoPage(nullptr);
    page->hide();
    page->setLayoutMode(RoomService::LayoutModeGallery);
    page->move(0, 0);
    page->resize(sceneRect().size().toSize());
    page->registerReferenceGeometry([this]() { return QRect(QPoint(0, 0), sceneRect().size().toSize()); });
    m_page = page;
    connect(page, &QObject::destroyed, this, [this]() { m_page = nullptr; });
    connect(page, &KivoPureVideoPage::selfNetworkQualityResetRequest, this,
            &KivoPureVideoScene::selfNetworkQualityResetRequest);
    connect(page, &KivoPureVideoPage::textHUDShowRequest, this,
            [this](QString text, bool isErrorStyle) { showTextHUD(text, isErrorStyle); });
    placePage();
}

QWidget *KivoPureVideoScene::overlaidPage() const
{
    return m_page;
}

void KivoPureVideoScene::setHostView(QGraphicsView *view)
{
    // The base has to take the view first, since placePage and placeCameraMenu read it back
    // through hostView().
    KivoRoomScene::setHostView(view);
    placePage();
    if (m_cameraMenuView)
        placeCameraMenu(m_cameraMenuView->pos());
}

// Ends in the base class's setHostView by name: this class's own version calls placePage and would
// recurse without end. With no host view the page loses its parent and is hidden.
void KivoPureVideoScene::placePage()
{
    if (!m_page)
        return;
    QGraphicsView *host = hostView();
    QWidget *port = host ? host->viewport() : nullptr;
    if (m_page->parentWidget() != port) {
        // (a widget given another parent is hidden)
        m_page->setParent(port);
        m_page->move(0, 0);
        const QSize size = sceneRect().size().toSize();
        if (port && !size.isEmpty())
            m_page->setFixedSize(size);
    }
    // Lowered so that the camera menu and other children of the viewport lie above the page.
    if (port)
        m_page->lower();
    m_page->setVisible(port && m_pageVisible);
    // (the base follows the page too)
    KivoRoomScene::setHostView(host);
}

void KivoPureVideoScene::placeCameraMenu(QPoint position)
{
    QWidget *menu = m_cameraMenuView;
    if (!menu)
        return;
    QGraphicsView *host = hostView();
    QWidget *port = host ? host->viewport() : nullptr;
    if (menu->parentWidget() != port)
        menu->setParent(port);
    menu->move(position);
    if (!port) {
        menu->hide();
        return;
    }
    menu->raise();
    menu->show();
    menu->setFocus(Qt::OtherFocusReason);
}

void KivoPureVideoScene::forgetPage()
{
    if (!m_page)
        return;
    KivoPureVideoPage *page = m_page;
    // Cut before the delayed deletion: the old page's destroyed handler would otherwise set m_page
    // to null, even if createPage had stored a new page there by then.
    disconnect(page, nullptr, this, nullptr);
    m_page = nullptr;
    page->hide();
    page->deleteLater();
}

void KivoPureVideoScene::destroyPage()
{
    forgetPage();
}

void KivoPureVideoScene::setPageVisible(bool visible)
{
    // Remembered even without a page or view, and applied when placePage next finds both.
    m_pageVisible = visible;
    placePage();
}

void KivoPureVideoScene::updateVideoSources(const videoSourceVector &sources, const videoSourceVector &filtered,
                                            bool fillMode)
{
    if (m_page)
        m_page->updateVideoSources(sources, filtered, fillMode);
}

void KivoPureVideoScene::setLayoutMode(const RoomService::LayoutMode &mode)
{
    if (m_page)
        m_page->setLayoutMode(mode);
}

void KivoPureVideoScene::reapplyLayoutMode(bool reapply)
{
    if (m_page && reapply)
        m_page->setLayoutMode(m_page->layoutMode());
}

void KivoPureVideoScene::setStreamEconomizeAction(QSharedPointer<QAction> action)
{
    if (m_page)
        m_page->setStreamEconomizeAction(std::move(action));
}

void KivoPureVideoScene::setStreamEconomizeModel(KivoRoomStreamEconomizeTableModel *model)
{
    if (m_page)
        m_page->setStreamEconomizeModel(model);
}

void KivoPureVideoScene::onSceneRectChanged(QRectF rectf)
{
    // An empty rectangle is ignored, so the page keeps its last size.
    if (m_page && rectf.width() * rectf.height() > 0) {
        m_page->setFixedSize(int(rectf.width()), int(rectf.height()));
        m_page->move(0, 0);
    }
}

// Attaching the menu already held only places it again at the new position; a null menu takes the
// held one off the view.
void KivoPureVideoScene::attachCameraMenu(QWidget *menu, QPoint position)
{
    if (menu == m_cameraMenuView) {
        if (menu)
            placeCameraMenu(position);
        return;
    }
    if (QWidget *placed = m_cameraMenuView) {
        KIVO_LOG(kModule, "[%s][%s] detach camera menu view");
        m_cameraMenuView = nullptr;
        placed->hide();
        disconnect(placed, nullptr, this, nullptr);
        // (out of the view: the menu's controller keeps it)
        placed->setParent(nullptr);
    }
    if (!menu)
        return;
    KIVO_LOG(kModule, "[%s][%s] attach camera menu view");
    connect(menu, &QObject::destroyed, this, [this](QObject *gone) {
        if (m_cameraMenuView.data() == gone || !m_cameraMenuView)
            m_cameraMenuView = nullptr;
    });
    m_cameraMenuView = menu;
    if (auto *widget = qobject_cast<KivoWidget *>(menu))
        widget->setPanel(true);
    placeCameraMenu(position);
}

void KivoPureVideoScene::detachCameraMenu()
{
    attachCameraMenu(nullptr, QPoint(0, 0));
}
