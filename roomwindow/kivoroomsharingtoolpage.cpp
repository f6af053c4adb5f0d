/*
 * Lays out a strip with a caption, a two-page title stack, a separator and a page tool bar. Page 0
 * of the stack is the sharing module's own view, page 1 the title of a shared screen. An attached
 * tool controller drives the strip: its signals change the page, the source title and the caption,
 * while zoom changes and button clicks go back to it from the tool bar. Page changes requested by
 * the controller run through onTitleStackChangeRequest, whereas setVisible sets the page directly
 * before showing. Widths are fixed by hand in applyWidth, so a change of content or caption has to
 * pass through there.
 */
#include "roomwindow/kivoroomsharingtoolpage.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarepagetoolbar.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoscreesharetitle.h"
#include "screenshare/kivozoomvaluesmodel.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>

namespace {
const char *const kModule = "Sharing Toolbar";
} // namespace

KivoRoomSharingToolPage::KivoRoomSharingToolPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();

    // Appends the title container to the page's layout, so it must run after that layout exists
    // and at exactly this point to put the title before the separator.
    setupSharingListView();

    layout->addSpacing(12);
    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("list_view_line"));
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFrameShadow(QFrame::Plain);
    m_separator->setFixedSize(1, 14);
    layout->addWidget(m_separator);
    layout->addSpacing(6);

    m_pageToolBar = new KivoCoursewarePageToolBar(this);
    m_pageToolBar->adjustWidthToPageCount();
    connect(m_pageToolBar, &KivoCoursewarePageToolBar::pageToolBarSizeChanged, this,
            &KivoRoomSharingToolPage::onPageToolBarSizeChanged);
    layout->addWidget(m_pageToolBar, 1, Qt::AlignVCenter);
    layout->addStretch();

    setFixedHeight(32);
    adjustSize();
}

KivoRoomSharingToolPage::~KivoRoomSharingToolPage() = default;

void KivoRoomSharingToolPage::setupSharingListView()
{
    m_titleContainer = new QWidget(this);
    m_caption = new QLabel(m_titleContainer);
    m_caption->setText(QStringLiteral("%1:").arg(kText_is_sharing_module));
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_caption->setObjectName(QStringLiteral("label_sharing_title"));
    m_caption->setFixedWidth(QFontMetrics(m_caption->font()).horizontalAdvance(m_caption->text()) - 8);
    // The property records whether the caption is wanted. isVisible() could not serve for that, as
    // it is also false while a parent is hidden; applyWidth reads the property instead.
    m_caption->setProperty("custom_visible", true);

    m_stackWidget = new QWidget(m_titleContainer);
    auto *stack = new QStackedLayout(m_stackWidget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Without a controller or a view the stack holds just the screen title for now, at index 0.
    // setVisible puts the view in front of it later, once there is one.
    if (KivoCurrentSharingModuleController *controller = sharingModuleController(true)) {
        if (QWidget *view = controller->mainView(true))
            stack->addWidget(view);
        connect(controller, &KivoCurrentSharingModuleController::customSizeChanged, this,
                &KivoRoomSharingToolPage::onCurrentSharingModuleCustomSizeChanged, Qt::UniqueConnection);
    } else {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] current sharing controller is nullptr");
    }

    m_screenShareTitle = new KivoScreeShareTitle(m_stackWidget);
    m_screenShareTitle->setObjectName(QStringLiteral("screen_share_title"));
    // The caption and the title text share 210 px: a caption of 60 leaves 150 for the text.
    m_screenShareTitle->setMaxTextWidth(210 - m_caption->width());
    stack->addWidget(m_screenShareTitle);

    // The first widget added to a QStackedLayout becomes the current one, so this is 0 whether or
    // not the view was there.
    m_titleStackIndex = stack->currentIndex();

    auto *containerLayout = new QHBoxLayout(m_titleContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    containerLayout->addWidget(m_caption);
    containerLayout->addWidget(m_stackWidget);
    if (auto *pageLayout = qobject_cast<QBoxLayout *>(layout()))
        pageLayout->addWidget(m_titleContainer);
}

void KivoRoomSharingToolPage::attachToolController(KivoSharingToolController *controller)
{
    // Attaching the same controller again must not connect its signals a second time, or each slot
    // would run twice.
    if (controller == m_toolController.data())
        return;
    if (m_toolController) {
        // Exactly the stored connections are cut, which leaves the page's own connection to the
        // tool bar in place.
        for (const QMetaObject::Connection &connection : qAsConst(m_toolConnections))
            disconnect(connection);
    }
    m_toolConnections.clear();
    m_toolController = controller;
    // Null just detaches the previous controller.
    if (!controller)
        return;

    m_toolConnections = {
        connect(m_pageToolBar, &KivoCoursewarePageToolBar::zoomValueChanged, controller,
                &KivoSharingToolController::zoomValueChangedManually),
        connect(m_pageToolBar, &KivoCoursewarePageToolBar::canvasToolButtonClicked, controller,
                &KivoSharingToolController::canvasToolButtonClicked),
        connect(controller, &KivoSharingToolController::coursewareScaleValueChangedFromWidget, m_pageToolBar,
                &KivoCoursewarePageToolBar::onUpdateScaleValue),
        connect(controller, &KivoSharingToolController::titleStackChangeRequest, this,
                &KivoRoomSharingToolPage::onTitleStackChangeRequest),
        connect(controller, &KivoSharingToolController::screenSharingSourceChanged, this,
                &KivoRoomSharingToolPage::onScreenSharingSourceChanged),
        connect(controller, &KivoSharingToolController::roomSharingChanged, this,
                &KivoRoomSharingToolPage::onRoomSharingChanged),
        connect(controller, &KivoSharingToolController::selfPermissionChanged, this,
                &KivoRoomSharingToolPage::onSelfPermissionsChanged),
        connect(controller, &KivoSharingToolController::postLoad, this,
                &KivoRoomSharingToolPage::onToolControllerPostLoad),
        connect(controller, &KivoSharingToolController::multiScreenModeChanged, this,
                &KivoRoomSharingToolPage::onMultiScreenModeChanged),
    };

    // Signals sent before the connections were made have been missed, so the present state is
    // applied once by hand.
    onMultiScreenModeChanged(controller->isMultiScreenMode());
    // The controller keeps the function and may call it after the page is gone. The guarded
    // pointer then yields a factor of 1.0 instead of reaching a destroyed page.
    QPointer<KivoRoomSharingToolPage> page = this;
    controller->registerZoomValueQueryFunc([page]() -> double {
        // The tool bar counts in percent and the controller receives a factor: 150 becomes 1.5.
        return page ? page->m_pageToolBar->currentZoomValue() / 100.0 : 1.0;
    });
    m_pageToolBar->attach(controller->paginationModel());
    m_pageToolBar->setZoomValueModel(controller->zoomValuesModel());
}

KivoSharingToolController *KivoRoomSharingToolPage::toolController() const
{
    return m_toolController.data();
}

void KivoRoomSharingToolPage::onToolControllerPostLoad(int reason, int errorCode)
{
    // The title is brought up to date whatever the reason or the error code of the load.
    Q_UNUSED(reason)
    Q_UNUSED(errorCode)
    onMultiScreenModeChanged(m_toolController ? m_toolController->isMultiScreenMode() : false);
}

// show() and hide() of QWidget end here as well. Before the strip appears, the module's view is
// taken back into the stack, since it may have got another parent in the meantime, and the page is
// chosen from the controller's state. Hiding leaves the stack as it is.
void KivoRoomSharingToolPage::setVisible(bool visible)
{
    if (visible) {
        KivoCurrentSharingModuleController *controller = sharingModuleController(true);
        QWidget *view = controller ? controller->mainView(false) : nullptr;
        QStackedLayout *stack = stackLayout();
        if (view && stack) {
            view->setParent(m_stackWidget);
            // Inserting at 0 moves the screen title to index 1, which keeps the fixed meaning of
            // the two indexes even if the view was not there at construction.
            if (stack->count() < 2)
                stack->insertWidget(0, view);
            if (m_toolController) {
                const int index = m_toolController->isScreenSharing() ? 1 : 0;
                stack->setCurrentIndex(index);
                m_titleStackIndex = index;
            }
            // Changing the parent of a widget hides it, so the view has to be shown again
            // explicitly when its page is the current one.
            if (stack->currentIndex() == 0)
                view->show();
        }
    }
    // Called last, so that the strip appears with its title already settled.
    QWidget::setVisible(visible);
}

int KivoRoomSharingToolPage::titleStackIndex() const
{
    return m_titleStackIndex;
}

uint KivoRoomSharingToolPage::permissions() const
{
    return m_permissions;
}

QLabel *KivoRoomSharingToolPage::captionLabel() const
{
    return m_caption;
}

QWidget *KivoRoomSharingToolPage::titleContainer() const
{
    return m_titleContainer;
}

QWidget *KivoRoomSharingToolPage::titleStackWidget() const
{
    return m_stackWidget;
}

KivoScreeShareTitle *KivoRoomSharingToolPage::screenShareTitle() const
{
    return m_screenShareTitle;
}

QFrame *KivoRoomSharingToolPage::separator() const
{
    return m_separator;
}

KivoCoursewarePageToolBar *KivoRoomSharingToolPage::pageToolBar() const
{
    return m_pageToolBar;
}

void KivoRoomSharingToolPage::onTitleStackChangeRequest(int index)
{
    // -1 stands for no change; the present page and its connections stay as they are.
    if (index == -1)
        return;
    KIVO_LOG(kModule, "[%s][%s] index:%d", index);
    m_titleStackIndex = index;

    KivoCurrentSharingModuleController *existing = sharingModuleController(false);
    // Both size connections are cut first and made again for page 0 alone. Repeated requests for
    // page 0 thus never connect twice, and while page 1 is shown the width of the module's view
    // cannot override that of the screen title.
    if (existing) {
        disconnect(existing, &KivoCurrentSharingModuleController::customSizeChanged, this,
                   &KivoRoomSharingToolPage::onCurrentSharingModuleCustomSizeChanged);
    }
    disconnect(m_pageToolBar, &KivoCoursewarePageToolBar::pageToolBarSizeChanged, this,
               &KivoRoomSharingToolPage::onPageToolBarSizeChanged);

    if (index == 0) {
        if (KivoCurrentSharingModuleController *controller = sharingModuleController(true)) {
            connect(controller, &KivoCurrentSharingModuleController::customSizeChanged, this,
                    &KivoRoomSharingToolPage::onCurrentSharingModuleCustomSizeChanged);
            if (KivoCurrentSharingModuleListModel *model = controller->listModel())
                emit model->refreshRequest();
        }
        connect(m_pageToolBar, &KivoCoursewarePageToolBar::pageToolBarSizeChanged, this,
                &KivoRoomSharingToolPage::onPageToolBarSizeChanged);
        // On page 0 the caption appears just for permissions of 0; page 1 shows it regardless.
        setCaptionVisible(m_permissions == 0);
        m_separator->setVisible(m_pageToolBar->isVisible());
        m_pageToolBar->setTitleStackIndex(0);
        // The stack keeps its width; the call is there to recompute the container after the
        // caption may have come or gone.
        applyWidth(m_stackWidget->width());
    } else if (index == 1) {
        m_separator->setVisible(true);
        setCaptionVisible(true);
        if (m_toolController) {
            // Without a source the title set earlier remains.
            if (const QSharedPointer<KivoVideoSourceModel> source = m_toolController->screenSharingSource())
                m_screenShareTitle->setTitle(source->name());
        }
        m_screenShareTitle->setActive(true);
        m_pageToolBar->setTitleStackIndex(1);
        // The width is read after the title has been set, so that it belongs to the new text.
        applyWidth(m_screenShareTitle->width());
        adjustSize();
    }

    if (QStackedLayout *stack = stackLayout())
        stack->setCurrentIndex(index);
    adjustSize();
}

void KivoRoomSharingToolPage::onScreenSharingSourceChanged(QSharedPointer<KivoVideoSourceModel> source)
{
    // A null source is logged and the last title stays.
    if (!source) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] source is null");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] source:%s", source->name().toUtf8().constData());
    m_screenShareTitle->setTitle(source->name());
    applyWidth(m_screenShareTitle->width());
    adjustSize();
}

void KivoRoomSharingToolPage::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    Q_UNUSED(user)
    m_permissions = permissions;
    const QStackedLayout *stack = stackLayout();
    // Nonzero permissions hide the caption on page 0 but not on page 1. With permissions of 0 it
    // is shown on both.
    setCaptionVisible(permissions == 0 || (stack && stack->currentIndex() == 1));
    m_screenShareTitle->label()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void KivoRoomSharingToolPage::onCurrentSharingModuleCustomSizeChanged(bool isMedia, int width)
{
    // Media content has neither the page tool bar nor the separator in front of it.
    m_separator->setVisible(!isMedia);
    m_pageToolBar->setVisible(!isMedia);
    applyWidth(width);
    adjustSize();
}

void KivoRoomSharingToolPage::onPageToolBarSizeChanged()
{
    adjustSize();
}

void KivoRoomSharingToolPage::onRoomSharingChanged(bool isSharing)
{
    if (!isSharing)
        return;
    // The container is sized first because the page's own size is computed from it. The end of
    // sharing changes nothing here.
    m_titleContainer->adjustSize();
    adjustSize();
}

// The mode's value is not used; the signal serves as an occasion to apply the title page again.
// Screen sharing leads to page 1, otherwise the last requested page is repeated, also when no
// controller is attached.
void KivoRoomSharingToolPage::onMultiScreenModeChanged(bool isMultiScreenMode)
{
    Q_UNUSED(isMultiScreenMode)
    if (m_toolController && m_toolController->isScreenSharing())
        onTitleStackChangeRequest(1);
    else
        onTitleStackChangeRequest(m_titleStackIndex);
}

void KivoRoomSharingToolPage::setCaptionVisible(bool visible)
{
    m_caption->setProperty("custom_visible", visible);
    // Has to be read before setVisible. isHidden() tells the caption's own setting even while a
    // parent is hidden: a hidden caption that is to be shown gives true == true, a change, and the
    // sizes are adjusted just in that case.
    const bool changed = m_caption->isHidden() == visible;
    m_caption->setVisible(visible);
    if (changed) {
        m_titleContainer->adjustSize();
        adjustSize();
    }
}

// Fixes the stack to the given width and the container to that plus the caption: 150 with a
// caption of 60 gives 210, and 150 when the caption is not wanted. The property must therefore be
// current before the call.
void KivoRoomSharingToolPage::applyWidth(int width)
{
    m_stackWidget->setFixedWidth(width);
    const int caption = m_caption->property("custom_visible").toBool() ? m_caption->width() : 0;
    m_titleContainer->setFixedWidth(width + caption);
}

// Yields null while there is no room service or no controller manager, so callers have to test the
// result.
KivoCurrentSharingModuleController *KivoRoomSharingToolPage::sharingModuleController(bool create)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *manager = room ? room->roomControllerManager() : nullptr;
    return manager ? manager->controller<KivoCurrentSharingModuleController>(create) : nullptr;
}

QStackedLayout *KivoRoomSharingToolPage::stackLayout() const
{
    return qobject_cast<QStackedLayout *>(m_stackWidget->layout());
}
