/*
 * Keeps one courseware widget, wrapped in a zoom frame, per opened courseware in a graphics scene,
 * and shows the one the room's list model names as current. A refresh of the model leads either to
 * the courseware path, which drops closed widgets, creates a missing one and hides the rest, or to
 * the media file path, which brings a video window to the front instead. The widget list, the
 * frame map keyed by widget and the render-ready flags keyed by courseware id are the shared
 * state, and both containers of widgets must change together. Callbacks belong before
 * attachListModel(), which refreshes at once and does nothing for coursewares without a refresh
 * condition and a converter.
 */
#include "sharing/kivocurrentsharingmodulewidgetaio.h"

#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewarewidget.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "screenshare/kivocoursewarezoomability.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivosharingscene.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

namespace {
constexpr const char *kWidgetAioModule = "CurrentSharingList AIO";
constexpr uint kWidgetAioVideoType = 1001;
constexpr uint kWidgetAioCoursewareType = 1002;
constexpr uint kWidgetAioMediaFileSubType = 2;

// The result is the key under which the scene looks up a media window. It is empty when the module
// carries no creator_id; the module itself must not be null.
QString widgetAioCreatorId(const SharingModuleModel &module)
{
    return module->extraInfoParams(QStringLiteral("sharing_params")).value(QStringLiteral("creator_id")).toString();
}

// Hiding changes three properties, so code that shows the item again has to restore visibility,
// the enabled state and the z value; refreshCoursewares() and showMediaFileWindow() do so.
void widgetAioHideItem(QGraphicsItem *item)
{
    item->setVisible(false);
    item->setEnabled(false);
    item->setZValue(-1);
}
} // namespace

KivoCurrentSharingModuleWidgetAIO::KivoCurrentSharingModuleWidgetAIO(QGraphicsScene *scene, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
{
    if (scene) {
        m_sceneConnection = connect(scene, &QObject::destroyed, this, &KivoCurrentSharingModuleWidgetAIO::onSceneDestroyed);
        // Until setEffectiveGeometry() is called, the area is the scene's size placed at (0, 0).
        // The scene rect's own offset is dropped and fractions are cut, so a width of 1280.7
        // becomes 1280.
        const QRectF rect = scene->sceneRect();
        m_effectiveGeometry = QRect(0, 0, int(rect.width()), int(rect.height()));
    }
}

KivoCurrentSharingModuleWidgetAIO::~KivoCurrentSharingModuleWidgetAIO()
{
    // The order matters: the scene connection goes first, then the widgets are removed while
    // m_scene is still set, because removeWidget() needs the scene to take the proxies out of it.
    disconnect(m_sceneConnection);
    detachListModel();
    m_scene = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void KivoCurrentSharingModuleWidgetAIO::registerRefreshCondition(const Condition &condition)
{
    // With no condition registered, onListRefreshed() skips the courseware path altogether, just
    // as when the condition returns false.
    m_refreshCondition = condition;
}

void KivoCurrentSharingModuleWidgetAIO::registerPanCondition(const Condition &condition)
{
    // Asked through a lambda each time a frame checks for panning, so replacing it also affects
    // frames that already exist. Unset means no panning.
    m_panCondition = condition;
}

void KivoCurrentSharingModuleWidgetAIO::registerCoursewareConverter(const CoursewareConverter &converter)
{
    // Without a converter each module turns into a null courseware, and refreshCoursewares() stops
    // before it creates or shows a widget.
    m_coursewareConverter = converter;
}

void KivoCurrentSharingModuleWidgetAIO::registerContentSizeFunc(const ContentSizeFunc &func)
{
    // Looked up at each call, like the pan condition; while unset, sizes pass through unchanged.
    m_contentSizeFunc = func;
}

void KivoCurrentSharingModuleWidgetAIO::setWatermarkText(const QString &text)
{
    // Read when a frame is created; frames that already exist keep their text.
    m_watermarkText = text;
}

void KivoCurrentSharingModuleWidgetAIO::setMemberCount(int count)
{
    // Handed to a widget in createWidget(), so a new count reaches only widgets created
    // afterwards.
    m_memberCount = count;
}

// Swaps the followed model: the widgets of the old one are removed before the new one is stored.
// Attaching the same model again changes nothing, and null amounts to a detach.
void KivoCurrentSharingModuleWidgetAIO::attachListModel(KivoCurrentSharingModuleListModel *model)
{
    if (model == m_listModel.data())
        return;
    detachListModel();
    if (!model) {
        KIVO_LOG(kWidgetAioModule, "[%s][%s] attach a null list model, regard as detach");
        return;
    }
    m_listModel = model;
    // A plain address kept for comparison only. The guarded pointer is already null when
    // destroyed() is emitted, so it could not tell which model is going away.
    m_listModelIdentity = model;
    KIVO_LOG(kWidgetAioModule, "[%s][%s] list model size: %u", uint(model->sharingModules().size()));
    connect(model, &QObject::destroyed, this, [this](QObject *object) {
        if (!object || object != m_listModelIdentity)
            return;
        KIVO_LOG(kWidgetAioModule, "[%s][%s] [destroyed] lis model");
        // Passing false keeps dropListModel() from reading the list of a half-destroyed object or
        // disconnecting from it.
        dropListModel(false);
    });
    connect(model, &KivoCurrentSharingModuleListModel::refreshRequest, this,
            &KivoCurrentSharingModuleWidgetAIO::onListRefreshed);
    // The model may already have a current module, which would otherwise stay unseen until its
    // next refreshRequest.
    onListRefreshed();
    setEffectiveGeometry(QSize(), m_effectiveGeometry);
}

void KivoCurrentSharingModuleWidgetAIO::detachListModel()
{
    if (!m_listModel)
        return;
    dropListModel(true);
}

// Forgets the model and removes all its widgets. The render-ready flags stay behind, which does no
// harm to a reopened courseware because createWidget() resets the flag for its id.
void KivoCurrentSharingModuleWidgetAIO::dropListModel(bool modelAlive)
{
    // A model that is being destroyed cannot be asked anything any more.
    const uint size = modelAlive && m_listModel ? uint(m_listModel->sharingModules().size()) : 0u;
    KIVO_LOG(kWidgetAioModule, "[%s][%s] list model size: %u, delete all widget, count: %u", size,
             uint(m_widgets.size()));
    if (modelAlive && m_listModel)
        disconnect(m_listModel, nullptr, this, nullptr);
    // Cleared before the widgets go, so that anything calling back during their removal finds no
    // model and returns early.
    m_listModel = nullptr;
    m_listModelIdentity = nullptr;
    // Walks a copy of the list, since removeWidget() leaves the entries of m_widgets to its
    // caller; they are cleared in one go afterwards.
    for (KivoCoursewareWidget *widget : liveWidgets())
        removeWidget(widget);
    m_widgets.clear();
    m_zoomWrappers.clear();
}

void KivoCurrentSharingModuleWidgetAIO::onSceneDestroyed(QObject *object)
{
    // The guarded pointer to a dying scene is null by now, so the test lets that case through and
    // returns only if a different, living scene is held.
    if (object != m_scene.data() && m_scene)
        return;
    // The scene took the proxies, and with them the frames and widgets, along.
    if (m_listModel)
        disconnect(m_listModel, nullptr, this, nullptr);
    m_listModel = nullptr;
    m_listModelIdentity = nullptr;
    m_widgets.clear();
    m_zoomWrappers.clear();
    m_scene = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Following the list

void KivoCurrentSharingModuleWidgetAIO::onListRefreshed()
{
    if (!m_listModel)
        return;
    const SharingModuleModel current = m_listModel->currentSharingModule();
    // Having no current module also takes the courseware path, so delay-closed widgets are still
    // cleaned up then. A module of another type, or a video that is not a media file, leaves the
    // scene as it is.
    if (!current || current->type() == kWidgetAioCoursewareType) {
        if (m_refreshCondition && m_refreshCondition())
            refreshCoursewares(current);
    } else if (current->type() == kWidgetAioVideoType && current->subType() == kWidgetAioMediaFileSubType) {
        showMediaFileWindow(current);
    }
}

// Works in stages: sweep out closed widgets while looking for the current one, create it if it is
// missing, then walk over all widgets to show the current and hide the others. The sweep runs even
// when the conversion fails.
void KivoCurrentSharingModuleWidgetAIO::refreshCoursewares(SharingModuleModel module)
{
    // The scene must be a KivoSharingScene, as its media windows and scale signal are needed; with
    // a plain QGraphicsScene nothing happens.
    auto *sharing = qobject_cast<KivoSharingScene *>(m_scene.data());
    if (!sharing || !m_listModel)
        return;
    const CoursewareModel courseware = m_coursewareConverter ? m_coursewareConverter(module) : CoursewareModel();

    KivoCoursewareWidget *currentWidget = nullptr;
    // The index advances only when an entry is kept. With entries 0, 1 and 2, removing 1 moves the
    // former 2 into its place, and the next round looks at index 1 again.
    for (int i = 0; i < m_widgets.size();) {
        KivoCoursewareWidget *widget = m_widgets.at(i);
        if (!widget) {
            m_widgets.remove(i);
            continue;
        }
        const CoursewareModel shown = widget->courseware();
        if (!shown || shown->isDelayClosed()) {
            KIVO_LOG_WARN(kWidgetAioModule, "[WARN][%s][%s] erase delay closed model: %s",
                          qUtf8Printable(shown ? shown->toString() : QString()));
            // Two steps are needed: removeWidget() releases the widget and its frame, while the
            // entry in m_widgets has to be taken out here.
            removeWidget(widget);
            m_widgets.remove(i);
            continue;
        }
        if (shown->isCurrentSharing()) {
            currentWidget = widget;
            KIVO_LOG(kWidgetAioModule, "[%s][%s] find the current sharing module's widget: %p", static_cast<void *>(widget));
        }
        ++i;
    }

    if (!courseware) {
        KIVO_LOG_ERROR(kWidgetAioModule,
                       "[ERROR][%s][%s] conver sharing module -> courseware failed, module id: %s, title: %s",
                       module ? qUtf8Printable(module->idString()) : "null",
                       module ? qUtf8Printable(module->title()) : "null");
        // Leaves before the show and hide loop, so whatever was visible, apart from the widgets
        // just swept out, stays visible.
        return;
    }

    KIVO_LOG(kWidgetAioModule, "[%s][%s] widgets count: %u, current sharing courseware: %s", uint(m_widgets.size()),
             qUtf8Printable(courseware->toString()));
    // The match is made by the courseware's own sharing state and not by comparing ids, so a
    // widget already reporting itself as current is reused.
    const bool isNew = module && !currentWidget;
    if (isNew) {
        // A blank board has a whiteboard but no document. It will never report a rendered
        // document, which is why it gets a load timer and, in mayZoom(), immediate zoom.
        const bool blankBoard = courseware->hasWhiteboard() && !courseware->hasDocument();
        createWidget(sharing, module, courseware, blankBoard);
        // createWidget() appends to the list, so the last entry is the new widget.
        currentWidget = m_widgets.isEmpty() ? nullptr : m_widgets.last().data();
    }

    hideOtherMediaWindows(sharing, module);

    for (KivoCoursewareWidget *widget : liveWidgets()) {
        KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget);
        QGraphicsProxyWidget *proxy = shownItem(widget);
        const CoursewareModel shown = widget->courseware();
        if (!shown || !shown->isCurrentSharing()) {
            if (zoom)
                zoom->enableZoom(false);
            if (proxy)
                widgetAioHideItem(proxy);
            // A courseware that is not on show is marked as done with its open sync here, on each
            // refresh.
            if (shown)
                shown->setOpenSyncFinished();
            continue;
        }
        if (proxy) {
            proxy->setVisible(true);
            // One above the base: with a base of 10 the shown item lies at 11, while hidden ones
            // were put at -1.
            proxy->setZValue(m_baseZOrder + 1);
            proxy->setEnabled(true);
        }
        if (zoom) {
            // Zoom stays off until the document has rendered; onCoursewareRenderReady() turns it
            // on later.
            zoom->enableZoom(mayZoom(shown));
            zoom->setGeometry(m_effectiveGeometry);
        }
        // A reused widget is reported as loaded at once. A new one is still loading and announces
        // itself through coursewareRenderFinished.
        if (!isNew)
            emit coursewareLoadFinished(shown);
        widget->setCanvasTextEditing(true);
        KIVO_LOG(kWidgetAioModule, "[%s][%s] show active widget: %p for model: %s", static_cast<void *>(widget),
                 qUtf8Printable(shown->toString()));
    }

    if (currentWidget) {
        // Each frame has its own scale, so after a switch the scene has to be told the one that
        // now applies.
        if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(currentWidget))
            emit sharing->coursewareScaleValueChangedFromWidget(zoom->scale());
    }
}

// Builds frame, widget and proxy, connects them, loads the courseware and only then enters the
// pair in the containers. Until that last step liveWidgets() and the lookups built on it do not
// see the widget.
void KivoCurrentSharingModuleWidgetAIO::createWidget(KivoSharingScene *scene, const SharingModuleModel &module,
                                                     const CoursewareModel &courseware, bool blankBoard)
{
    const bool watermarkOn =
        kivoRoomConfig(QStringLiteral("enable_screenshare_watermark"), QVariant(true)).toBool();
    auto *zoom = new KivoCoursewareZoomAbility(watermarkOn);
    zoom->setMinimumSize(128, 79);
    zoom->setPanEnabledChecker([this] { return m_panCondition ? m_panCondition() : false; });
    zoom->registerContentSizeFunc([this](QSizeF size) { return m_contentSizeFunc ? m_contentSizeFunc(size) : size; });
    if (watermarkOn && zoom->watermark())
        zoom->watermark()->setText(m_watermarkText, true);

    KivoCoursewareWidget *widget = zoom->contentWidget();
    widget->onWaitStateChanged(m_waitState);
    if (blankBoard)
        widget->startBlankCanvasLoadTimer();

    // The frame, not the courseware widget, goes into the scene, and the proxy takes ownership of
    // it. This is why shownItem() asks the frame first.
    QGraphicsProxyWidget *proxy = scene->addWidget(zoom);
    zoom->attachContentItem(proxy);
    zoom->setScrollMode(true);

    connect(widget, &KivoCoursewareWidget::zoomRestoreRequested, zoom, &KivoCoursewareZoomAbility::reset,
            Qt::UniqueConnection);
    connect(zoom, &KivoCoursewareZoomAbility::scaleValueChanged, this,
            &KivoCurrentSharingModuleWidgetAIO::coursewareScaleValueChanged);
    // Queued, so the receiver runs after the widget has finished emitting and may then have the
    // widget removed.
    connect(widget, &KivoCoursewareWidget::closeRequested, this,
            &KivoCurrentSharingModuleWidgetAIO::coursewareEndSharingRequested, Qt::QueuedConnection);

    if (courseware->fileType() == 1)
        scene->setVerticalSwipeEnabled(false);

    KIVO_LOG(kWidgetAioModule,
             "[%s][%s] current widget is NOT found, create a new one: %p for sharing module model: %s title: %s",
             static_cast<void *>(widget), qUtf8Printable(module->idString()), qUtf8Printable(module->title()));

    widget->setMemberCount(m_memberCount);
    // Reset before loading: a courseware opened a second time may still have true under its id,
    // which would allow zoom too early and make onCoursewareRenderReady() return without acting.
    m_renderReady[courseware->id()] = false;
    widget->attachCourseware(courseware);
    widget->refresh(true);
    if (!blankBoard)
        courseware->refreshOpenSyncState();

    connect(widget, &KivoCoursewareWidget::coursewareRenderReady, this,
            &KivoCurrentSharingModuleWidgetAIO::coursewareRenderFinished);
    // The connection handle is shared with the lambda, which uses it to disconnect itself. The
    // zoom is thus unlocked on the first ready signal only, while the connection above passes on
    // each one.
    auto once = QSharedPointer<QMetaObject::Connection>::create();
    *once = connect(widget, &KivoCoursewareWidget::coursewareRenderReady, this, [this, once](CoursewareModel model) {
        disconnect(*once);
        onCoursewareRenderReady(model);
    });

    m_zoomWrappers.insert(widget, zoom);
    m_widgets.append(widget);
    KIVO_LOG(kWidgetAioModule, "[%s][%s] now widgets count: %u", uint(m_widgets.size()));
}

// Detaches, disconnects, takes the proxy out of the scene and schedules deletion. It clears the
// map entry but not the one in m_widgets, which the caller must drop. The widget must not be null.
void KivoCurrentSharingModuleWidgetAIO::removeWidget(KivoCoursewareWidget *widget)
{
    widget->detachCourseware();
    disconnect(widget, nullptr, this, nullptr);
    QPointer<KivoCoursewareZoomAbility> zoom = m_zoomWrappers.value(widget);
    if (zoom)
        disconnect(zoom, nullptr, this, nullptr);
    // Has to be fetched while the map entry still exists, since shownItem() finds the proxy
    // through the frame.
    QGraphicsProxyWidget *proxy = shownItem(widget);
    if (m_scene && proxy && proxy->scene() == m_scene)
        m_scene->removeItem(proxy);
    // The frame is the outer widget, so it is the one to close and delete; the courseware widget
    // itself is taken only if it has no frame.
    QWidget *shown = zoom ? static_cast<QWidget *>(zoom.data()) : static_cast<QWidget *>(widget);
    shown->close();
    // Deletion waits for the event loop, because the removal may have been set off by an event or
    // signal of this very widget.
    shown->deleteLater();
    m_zoomWrappers.remove(widget);
}

// Needs an attached model, as m_listModel is used without a test here; both callers are reached
// with one set.
void KivoCurrentSharingModuleWidgetAIO::hideOtherMediaWindows(KivoSharingScene *scene, const SharingModuleModel &module)
{
    for (const SharingModuleModel &listed : m_listModel->sharingModules()) {
        if (!listed)
            continue;
        if (listed->type() != kWidgetAioVideoType && listed->subType() != kWidgetAioMediaFileSubType)
            continue;
        if (module && listed->id() == module->id())
            continue;
        KivoWindow *window = scene->findVideoWindow(widgetAioCreatorId(listed), KivoSharingScene::MediaWindow);
        if (!window)
            continue;
        // Only windows embedded in the scene are touched; one without a proxy is left alone.
        if (QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
            window->hide();
            window->setEnabled(false);
            proxy->setZValue(-1);
        }
    }
}

void KivoCurrentSharingModuleWidgetAIO::showMediaFileWindow(SharingModuleModel module)
{
    auto *sharing = qobject_cast<KivoSharingScene *>(m_scene.data());
    if (!sharing || !module)
        return;
    KivoWindow *window = sharing->findVideoWindow(widgetAioCreatorId(module), KivoSharingScene::MediaWindow);
    // Returns before anything is hidden, so the courseware on show stays there as long as the
    // media window does not exist.
    if (!window)
        return;
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (QGraphicsProxyWidget *proxy = shownItem(widget))
            widgetAioHideItem(proxy);
    }
    // Must come before showing: windows are found by creator, so another listed module of the same
    // creator leads to the same window, and showing it last leaves it visible.
    hideOtherMediaWindows(sharing, module);
    if (QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
        proxy->setVisible(true);
        proxy->setEnabled(true);
        proxy->setZValue(m_baseZOrder + 1);
        proxy->setGeometry(QRectF(m_effectiveGeometry));
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry and stacking

void KivoCurrentSharingModuleWidgetAIO::setEffectiveGeometry(QSize sceneSize, QRect geometry)
{
    Q_UNUSED(sceneSize)
    KIVO_LOG(kWidgetAioModule, "[%s][%s] effective geometry: (%d, %d) (%d * %d), widgets count: %u", geometry.x(),
             geometry.y(), geometry.width(), geometry.height(), uint(m_widgets.size()));
    // Stored first because it also serves later: refreshCoursewares() and showMediaFileWindow()
    // read it when they bring something to the front.
    m_effectiveGeometry = geometry;
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        // Events delivered below may remove widgets: look the frame up again each time.
        if (!m_zoomWrappers.contains(widget))
            continue;
        if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget)) {
            zoom->setGeometry(geometry);
            // Lets the new size take effect before the next frame is handled. Other slots of this
            // class can run inside this call, so nothing fetched from the map before it may be
            // used after it.
            QCoreApplication::processEvents();
        }
    }
}

void KivoCurrentSharingModuleWidgetAIO::setBaseZOrder(int value)
{
    if (value == m_baseZOrder)
        return;
    KIVO_LOG(kWidgetAioModule, "[%s][%s] value: %d, widgets count: %u", value, uint(m_widgets.size()));
    // Shifts items by the difference instead of setting them anew, which keeps their order. Going
    // from base 0 to 10 moves the shown item from 1 to 11 and a hidden one from -1 to 9.
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (QGraphicsProxyWidget *proxy = shownItem(widget))
            proxy->setZValue(proxy->zValue() - m_baseZOrder + value);
    }
    // Updated last, since the loop above still subtracts the old base.
    m_baseZOrder = value;
}

int KivoCurrentSharingModuleWidgetAIO::baseZOrder() const
{
    return m_baseZOrder;
}

QRect KivoCurrentSharingModuleWidgetAIO::effectiveGeometry() const
{
    return m_effectiveGeometry;
}

// ---------------------------------------------------------------------------------------------
// Operations of the sharing scene controller

void KivoCurrentSharingModuleWidgetAIO::onWaitStateChanged(bool wait)
{
    // Remembered as well as passed on, so that createWidget() can give a later widget the same
    // state.
    m_waitState = wait;
    for (KivoCoursewareWidget *widget : liveWidgets())
        widget->onWaitStateChanged(wait);
}

void KivoCurrentSharingModuleWidgetAIO::onRoomWindowReadyMaxRestore()
{
    KIVO_LOG(kWidgetAioModule, "[%s][%s] entry");
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget))
            zoom->saveScrollRatio();
    }
}

void KivoCurrentSharingModuleWidgetAIO::resetAllContentSize()
{
    KIVO_LOG(kWidgetAioModule, "[%s][%s] widgets count: %u", uint(m_widgets.size()));
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        // A widget may have no canvas view, so the pointer is tested here and in the other methods
        // that use it.
        if (KivoCoursewareCanvasView *view = widget->canvasView())
            view->adjustContentSize();
    }
}

void KivoCurrentSharingModuleWidgetAIO::handClearDragRect()
{
    KIVO_LOG(kWidgetAioModule, "[%s][%s] entry");
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (!isCurrent(widget))
            continue;
        if (KivoCoursewareCanvasView *view = widget->canvasView())
            view->handClearDragRect();
    }
}

void KivoCurrentSharingModuleWidgetAIO::abortAllDrawing()
{
    for (KivoCoursewareWidget *widget : liveWidgets())
        widget->abortDrawing();
}

void KivoCurrentSharingModuleWidgetAIO::setZoomEnabled(bool enable)
{
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget);
        if (!zoom)
            continue;
        // Switching off reaches each frame, switching on only the current one, and there mayZoom()
        // has the last word: a document that has not rendered stays locked.
        if (!enable || !isCurrent(widget)) {
            zoom->enableZoom(false);
            continue;
        }
        // A blank whiteboard never renders a document: it may zoom at once, here as when shown.
        if (shownItem(widget))
            zoom->enableZoom(mayZoom(widget->courseware()));
    }
}

void KivoCurrentSharingModuleWidgetAIO::setCurrentCanvasTextEditing(bool editing)
{
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (isCurrent(widget))
            widget->setCanvasTextEditing(editing);
    }
}

void KivoCurrentSharingModuleWidgetAIO::markCoursewaresOpenSyncFinished()
{
    // Covers hidden and current coursewares alike, whereas refreshCoursewares() marks only those
    // it hides.
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (const CoursewareModel courseware = widget->courseware())
            courseware->setOpenSyncFinished();
    }
}

void KivoCurrentSharingModuleWidgetAIO::refreshAllWidgets()
{
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (widget->courseware())
            widget->refresh(true);
    }
}

bool KivoCurrentSharingModuleWidgetAIO::handleHotKey(const QString &key)
{
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        // The key goes to current widgets only, and the search ends at the first that accepts it;
        // false tells the caller that the key is still unhandled.
        if (isCurrent(widget) && widget->handleHotKey(key))
            return true;
    }
    return false;
}

bool KivoCurrentSharingModuleWidgetAIO::handleZoomHotKey(const QString &key)
{
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (!isCurrent(widget))
            continue;
        KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget);
        if (zoom && zoom->handleHotKey(key))
            return true;
    }
    return false;
}

// True means that a current frame was found and told to jump, not that its scale changed.
bool KivoCurrentSharingModuleWidgetAIO::jumpToScale(double scale)
{
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        if (!isCurrent(widget))
            continue;
        if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget)) {
            zoom->jumpToScale(scale);
            return true;
        }
    }
    return false;
}

bool KivoCurrentSharingModuleWidgetAIO::isCoursewareRenderReady(const QString &coursewareId) const
{
    // An id that was never loaded counts as not ready, and the lookup adds no entry for it.
    return m_renderReady.value(coursewareId, false);
}

KivoCoursewareWidget *KivoCurrentSharingModuleWidgetAIO::currentCoursewareWidget() const
{
    if (!m_listModel)
        return nullptr;
    const SharingModuleModel current = m_listModel->currentSharingModule();
    // While a media file is current the answer is null, even if a hidden widget's courseware still
    // reports itself as shared.
    if (!current || current->type() != kWidgetAioCoursewareType)
        return nullptr;
    KivoCoursewareWidget *found = nullptr;
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        // The loop runs on without a break, so the last match wins, as in the sweep of
        // refreshCoursewares().
        if (isCurrent(widget))
            found = widget;
    }
    return found;
}

bool KivoCurrentSharingModuleWidgetAIO::isCurrentCoursewareZoomed() const
{
    // The widget may be null here; no frame is stored under a null key, so the lookup yields null
    // and the result is false.
    KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(currentCoursewareWidget());
    return zoom && zoom->isZoomed();
}

void KivoCurrentSharingModuleWidgetAIO::notifyCurrentScale()
{
    auto *sharing = qobject_cast<KivoSharingScene *>(m_scene.data());
    if (!sharing || !m_listModel)
        return;
    // Emits the scene's own signal, the same one refreshCoursewares() uses after a switch; with no
    // current courseware nothing is sent.
    if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(currentCoursewareWidget()))
        emit sharing->coursewareScaleValueChangedFromWidget(zoom->scale());
}

KivoCoursewareWidget *KivoCurrentSharingModuleWidgetAIO::findCoursewareWidget(const QString &coursewareId) const
{
    if (coursewareId.isEmpty())
        return nullptr;
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        const CoursewareModel courseware = widget->courseware();
        if (courseware && courseware->id() == coursewareId)
            return widget;
    }
    return nullptr;
}

void KivoCurrentSharingModuleWidgetAIO::resetCanvasViewScene(CoursewareModel courseware)
{
    if (!courseware)
        return;
    const QString id = courseware->id();
    // Goes through the whole list instead of stopping at the first match, so each widget showing
    // this id is reset.
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        const CoursewareModel shown = widget->courseware();
        if (shown && shown->id() == id)
            widget->resetCanvasViewScene();
    }
}

bool KivoCurrentSharingModuleWidgetAIO::isDrawingTextItem(QGraphicsItem *item) const
{
    if (!item)
        return false;
    for (KivoCoursewareWidget *widget : liveWidgets()) {
        KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget);
        // The item is compared with the frame's proxy, so pass the top item of a courseware; an
        // item from inside its canvas does not match.
        if (!zoom || zoom->graphicsProxyWidget() != item)
            continue;
        KivoCoursewareCanvasView *view = widget->canvasView();
        if (view && view->isDrawingText())
            return true;
    }
    return false;
}

void KivoCurrentSharingModuleWidgetAIO::onCoursewareRenderReady(QSharedPointer<KivoCoursewareModel> model)
{
    if (!model) {
        KIVO_LOG_WARN(kWidgetAioModule, "[WARN][%s][%s] courseware model is NULL");
        return;
    }
    const QString id = model->id();
    // Only the first report per load counts; createWidget() sets the flag back to false when the
    // courseware is opened again.
    if (m_renderReady.value(id, false)) {
        KIVO_LOG(kWidgetAioModule, "[%s][%s] courseware is render ready before, id: %s", qUtf8Printable(id));
        return;
    }
    if (KivoCoursewareWidget *widget = findCoursewareWidget(id)) {
        if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget))
            zoom->enableZoom(true);
    }
    // Set even if no widget was found, so mayZoom() will allow zoom when a widget with this id is
    // next shown without being created anew.
    m_renderReady[id] = true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

QVector<KivoCoursewareWidget *> KivoCurrentSharingModuleWidgetAIO::widgets() const
{
    return liveWidgets();
}

KivoCoursewareZoomAbility *KivoCurrentSharingModuleWidgetAIO::zoomWrapper(KivoCoursewareWidget *widget) const
{
    return m_zoomWrappers.value(widget);
}

QGraphicsProxyWidget *KivoCurrentSharingModuleWidgetAIO::shownItem(KivoCoursewareWidget *widget) const
{
    // What lies in the scene is the frame, so its proxy is the answer; the widget's own proxy is
    // used only without a frame, and a null widget gives null.
    if (KivoCoursewareZoomAbility *zoom = m_zoomWrappers.value(widget))
        return zoom->graphicsProxyWidget();
    return widget ? widget->graphicsProxyWidget() : nullptr;
}

// Returns a copy without the entries whose widget has been deleted, so callers can change
// m_widgets while looping. The raw pointers are not guarded: after running events, check them
// against m_zoomWrappers before use.
QVector<KivoCoursewareWidget *> KivoCurrentSharingModuleWidgetAIO::liveWidgets() const
{
    QVector<KivoCoursewareWidget *> live;
    live.reserve(m_widgets.size());
    for (const QPointer<KivoCoursewareWidget> &widget : m_widgets) {
        if (widget)
            live.append(widget.data());
    }
    return live;
}

bool KivoCurrentSharingModuleWidgetAIO::mayZoom(const CoursewareModel &courseware) const
{
    if (!courseware)
        return false;
    // A whiteboard without a document may zoom at once; a whiteboard with one waits, like a plain
    // document, until its id is marked as ready.
    const bool blankBoard = courseware->hasWhiteboard() && !courseware->hasDocument();
    return blankBoard || m_renderReady.value(courseware->id(), false);
}

// Asks the courseware and not the list model, so the answer can be true before or after the
// model's current module changes. A null widget or one without courseware is not current.
bool KivoCurrentSharingModuleWidgetAIO::isCurrent(KivoCoursewareWidget *widget) const
{
    const CoursewareModel courseware = widget ? widget->courseware() : CoursewareModel();
    return courseware && courseware->isCurrentSharing();
}
