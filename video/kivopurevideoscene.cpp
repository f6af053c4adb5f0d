#include "video/kivopurevideoscene.h"

#include "platform/kivoutils/kivowidget.h"
#include "platform/oscompat/kivolog.h"
#include "video/kivopurevideopage.h"

#include <QAction>
#include <QGraphicsProxyWidget>

namespace {
const char *const kModule = "Pure Video";
const qreal kCameraMenuZ = 2147483647.0;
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

void KivoPureVideoScene::createPage()
{
    if (m_page)
        return;
    auto *page = new KivoPureVideoPage(nullptr);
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
    QGraphicsProxyWidget *proxy = addWidget(page);
    proxy->setZValue(100);
}

void KivoPureVideoScene::forgetPage()
{
    if (!m_page)
        return;
    KivoPureVideoPage *page = m_page;
    disconnect(page, nullptr, this, nullptr);
    m_page = nullptr;
    if (QGraphicsProxyWidget *proxy = page->graphicsProxyWidget())
        proxy->setWidget(nullptr);
    page->deleteLater();
}

void KivoPureVideoScene::destroyPage()
{
    forgetPage();
}

void KivoPureVideoScene::setPageVisible(bool visible)
{
    if (m_page)
        m_page->setVisible(visible);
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
    if (m_page && rectf.width() * rectf.height() > 0)
        m_page->setFixedSize(int(rectf.width()), int(rectf.height()));
}

void KivoPureVideoScene::attachCameraMenu(QWidget *menu, QPoint position)
{
    if (menu == m_cameraMenuView) {
        if (!menu)
            return;
        if (QGraphicsProxyWidget *proxy = menu->graphicsProxyWidget()) {
            proxy->setPos(position);
            menu->show();
            proxy->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else if (!menu) {
        KIVO_LOG(kModule, "[%s][%s] detach camera menu view");
        QWidget *placed = m_cameraMenuView;
        m_cameraMenuView = nullptr;
        if (!placed)
            return;
        placed->hide();
        disconnect(placed, nullptr, this, nullptr);
        if (QGraphicsProxyWidget *proxy = placed->graphicsProxyWidget()) {
            removeItem(proxy);
            proxy->setWidget(nullptr);
            delete proxy;
        }
        return;
    } else {
        KIVO_LOG(kModule, "[%s][%s] attach camera menu view");
        connect(menu, &QObject::destroyed, this, [this](QObject *gone) {
            if (m_cameraMenuView.data() == gone || !m_cameraMenuView)
                m_cameraMenuView = nullptr;
        });
        m_cameraMenuView = menu;
        if (auto *widget = qobject_cast<KivoWidget *>(menu))
            widget->setPanel(true);
    }
    QGraphicsProxyWidget *proxy = addWidget(menu);
    if (!proxy)
        return;
    proxy->setZValue(kCameraMenuZ);
    proxy->setPos(position);
    menu->show();
    proxy->setFocus(Qt::OtherFocusReason);
}

void KivoPureVideoScene::detachCameraMenu()
{
    attachCameraMenu(nullptr, QPoint(0, 0));
}
