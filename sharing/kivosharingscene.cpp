/*
 * Lays out a room's sharing area in one graphics scene: the content container, the member, screen
 * and media windows, the seats strip, the tool bar, tips and buttons. Positions derive from a 16:9
 * rectangle, effectiveRect(), and are refreshed when the scene is resized; the tool bar and the
 * speaker page are remembered as fractions of its size. Video windows are kept in three lists by
 * kind: createStageVideoWindow() fills them and the windows' closed signal empties them. Gestures
 * and hot keys that pass the checks here leave as signals or as changes to a window's model.
 */
#include "sharing/kivosharingscene.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "courseware/kivocoursewaresynctip.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "screenshare/kivoscreensharewindowzoomability.h"
#include "screenshare/kivosharingmediawindow.h"
#include "screenshare/kivosharingvideowindow.h"
#include "screenshare/kivowindowzoomabilityimpl.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "sharing/kivosharingguidepage.h"
#include "sharing/kivosharingsceneprivate.h"
#include "settings/video/kivovideosourcemodel.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTransform>

namespace {
constexpr const char *kModule = "Sharing";
// Share of the scene height given to the seats strip while one is attached. effectiveRect() and
// onSceneRectChanged() must use the same value, or the strip and the content below it would
// overlap or leave a gap.
constexpr qreal kSeatsStripRatio = 0.1125;
constexpr qreal kZSeatsStrip = 125;
// A detached strip keeps its proxy in the scene, so this value puts it under the share container
// instead of removing it.
constexpr qreal kZSeatsStripDetached = -100;
constexpr qreal kZShareContainer = 1;
constexpr qreal kZCanvasToolBar = 500;
// The overlays are stacked at the top of the int range, above video windows whose z order comes
// from the caller. The end-sharing button outranks the guide page and the sync tip, and only
// kZTopMost (drag snapshot, camera menu, speaker page) lies above it.
constexpr qreal kZGuidePage = 2147483644.0;
constexpr qreal kZSyncTip = 2147483644.0;
constexpr qreal kZEndSharing = 2147483646.0;
constexpr qreal kZTopMost = 2147483647.0;
// Widest line of a text notice in pixels; showTextHUD() shortens longer ones.
constexpr int kHudTextWidth = 680;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The watermark is on unless the room configuration turns it off: a missing service or preference
// object gives the fallback, true, just as a missing entry does.
bool sharingWatermarkEnabled()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    const QVariant fallback(true);
    return (preference ? preference->getRoomConfig(QStringLiteral("enable_screenshare_watermark"), fallback) : fallback)
        .toBool();
}

// When the themer has no sheet under this name the widget keeps the style it had, rather than
// being reset to an empty one.
void applyThemeStyle(QWidget *widget)
{
    QString style;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("sharings_scene"), style))
        widget->setStyleSheet(style);
}

// Qt does not evaluate property selectors of a style sheet again when a dynamic property changes,
// so the style has to be taken off and put on again after setProperty().
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Private part

KivoSharingScenePrivate::KivoSharingScenePrivate(KivoSharingScene *scene)
    : q(scene)
{
    toolBarTimer.setInterval(kivoScaledMs(300));
}

KivoSharingScenePrivate::~KivoSharingScenePrivate() = default;

// Fits the largest 16:9 rectangle into the scene below the seats strip and centres it there. A
// 1280x800 scene without a strip gives (0, 40, 1280x720). With a strip 90 high, 710 pixels remain,
// and the result is (9, 90, 1262x710).
QRectF KivoSharingScenePrivate::effectiveRect() const
{
    const qreal width = q->sceneRect().width();
    const qreal height = q->sceneRect().height();
    const qreal ratio = videoSeatsView ? kSeatsStripRatio : 0.0;
    const int available = int(height * (1 - ratio) + 0.5);
    int w = 0;
    int h = 0;
    int x0 = 0;
    int y0 = 0;
    // Compares the wanted proportion with that of the free area. If the area is narrower than 16:9
    // the width decides and bars are left above and below; otherwise the height decides. The test
    // for a positive height comes first because it guards the division; an empty area ends in the
    // other branch with a size of zero.
    if (available > 0 && 1280.0 / 720.0 > width / available) {
        w = int(width);
        h = int(width * 720 / 1280 + 0.5);
        y0 = int((available - h) * 0.5);
    } else {
        h = available;
        w = int(available * 1280.0 / 720.0 + 0.5);
        x0 = int((width - w) * 0.5);
    }
    // The strip's real height is used here, not the ratio, so the strip must be resized before
    // this is called. onSceneRectChanged() keeps that order.
    const int stripHeight = videoSeatsView ? videoSeatsView->height() : 0;
    return QRectF(x0, y0 + stripHeight, w, h);
}

QRect KivoSharingScenePrivate::effectiveRectInt() const
{
    return effectiveRect().toRect();
}

// Common path for the optional overlays. Enabling builds the widget through the factory only when
// the slot is empty, but applies the z value and runs the initializer every time, so a repeated
// call refreshes an existing widget. Disabling destroys it. The slot is a reference to the owner's
// pointer, which is therefore updated in place.
void KivoSharingScenePrivate::enableItem(bool enabled, QWidget *&slot, const std::function<QWidget *()> &factory,
                                         const std::function<void(QWidget *)> &initializer, qreal z)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    Q_ASSERT(factory && initializer);
    if (!enabled) {
        removeItem(slot);
        return;
    }
    if (!slot)
        slot = factory();
    // A factory may decline by returning null; the slot then stays empty and the next call tries
    // again.
    if (!slot)
        return;
    if (QGraphicsProxyWidget *proxy = slot->graphicsProxyWidget())
        proxy->setZValue(z);
    else
        q->addWidget(slot)->setZValue(z);
    // Runs after the z value is set, so an initializer can override it, as the one of the sync tip
    // does through updateSyncTipZ().
    initializer(slot);
    slot->show();
}

// Takes the widget out of the scene and empties the slot at once, while the widget itself dies
// later in the event loop. This allows a call from a handler of the widget, such as the click on
// its own button, and lets enableItem() build a new one straight away.
void KivoSharingScenePrivate::removeItem(QWidget *&slot)
{
    if (!slot)
        return;
    // Removing the proxy hands its ownership back from the scene, but it still holds the widget.
    // Qt destroys a proxy together with its widget, so the deleteLater() below covers both.
    if (QGraphicsProxyWidget *proxy = slot->graphicsProxyWidget())
        q->removeItem(proxy);
    slot->close();
    slot->deleteLater();
    slot = nullptr;
}

// Default place: the upper right corner of the effective rectangle. For (0, 40, 1280x720) and a
// tool bar 300 wide this gives x = 1279 - 300 - 20 = 959 and y = 63, since QRect::right() is one
// less than x plus width. The place is stored as fractions at once, so a later restore finds valid
// values.
void KivoSharingScenePrivate::initCanvasToolBarPos()
{
    if (!canvasToolBar)
        return;
    const QRect e = effectiveRectInt();
    canvasToolBar->move(e.right() - canvasToolBar->width() - 20, e.y() + 23);
    rememberCanvasToolBarPos();
}

// Stores the position relative to the rectangle's origin and size, so it survives a resize: x =
// 959 in a width of 1280 becomes about 0.75. Without a tool bar, or with an empty rectangle, the
// earlier fractions are kept, which also avoids dividing by zero.
void KivoSharingScenePrivate::rememberCanvasToolBarPos()
{
    const QRectF e = effectiveRect();
    if (!canvasToolBar || e.width() <= 0 || e.height() <= 0)
        return;
    toolBarX = (canvasToolBar->x() - e.x()) / e.width();
    toolBarY = (canvasToolBar->y() - e.y()) / e.height();
}

// Unlike the tool bar, the page's scene position is divided by the size without first subtracting
// the rectangle's origin. updateSpeakerPagePos() multiplies back without adding it, and the
// dragMoved handler stores it the same way, so these three places must change together.
void KivoSharingScenePrivate::rememberSpeakerPagePos()
{
    const QRectF e = effectiveRect();
    if (!speakerPage || e.width() <= 0 || e.height() <= 0)
        return;
    speakerPageX = speakerPage->x() / e.width();
    speakerPageY = speakerPage->y() / e.height();
}

// Reverses rememberCanvasToolBarPos(). Only the upper left corner is tested against the rectangle;
// if it falls outside, the tool bar stays where it is.
void KivoSharingScenePrivate::restoreCanvasToolBarPos()
{
    if (!canvasToolBar)
        return;
    const QRect e = effectiveRectInt();
    const QPoint point = e.topLeft() + QPoint(int(e.width() * toolBarX), int(e.height() * toolBarY));
    if (e.contains(point))
        canvasToolBar->move(point);
}

void KivoSharingScenePrivate::stopCanvasToolBarTimer()
{
    // Stopping alone would leave the connection in place, and the next attachCanvasToolBar() would
    // add a second one, so that each tick ran the handler twice.
    toolBarTimer.stop();
    QObject::disconnect(&toolBarTimer, nullptr, q, nullptr);
}

// Hands over the stored actions and the mode. Used both for a new page and for one already on
// screen, and does nothing if the widget is not a guide page.
void KivoSharingScenePrivate::applyGuideActions(QWidget *page, bool shareMode)
{
    auto *guide = qobject_cast<KivoSharingGuidePage *>(page);
    if (!guide)
        return;
    guide->attachShareFileAction(documentAction);
    guide->attachWhiteboardAction(whiteboardAction);
    guide->attachScreenShareAction(screenAction);
    guide->attachMediaFileAction(mediaFileAction);
    guide->setGuideState(shareMode ? KivoSharingGuidePage::StartSharing : KivoSharingGuidePage::WaitingForSharing);
}

// Centred across the whole scene, 22 pixels below the top of the effective rectangle. It depends
// on the tip's current width, so it must be asked again when the tip's layout changes.
QPoint KivoSharingScenePrivate::syncTipPos(QWidget *tip) const
{
    return QPoint(int((q->sceneRect().width() - tip->width()) * 0.5), effectiveRectInt().y() + 22);
}

// The tip is kept alive but only raised while an opening sync is running and not finished. At -1
// it lies under the share container, so it is out of sight without being hidden.
void KivoSharingScenePrivate::updateSyncTipZ()
{
    if (!syncTip || !syncModel)
        return;
    if (QGraphicsProxyWidget *proxy = syncTip->graphicsProxyWidget())
        proxy->setZValue(syncModel->isOpenSyncing() && !syncModel->isOpenSyncFinished() ? kZSyncTip : -1);
}

// A stage window starts exactly where the dragged snapshot was dropped, so the snapshot must still
// exist when the window is created. Other kinds, and a stage window opened without a drag, fill
// the effective rectangle.
QRect KivoSharingScenePrivate::initedGeometryByFlag(int kind) const
{
    if (kind == KivoSharingScene::StageWindow) {
        if (snapshot)
            return snapshot->geometry();
        KIVO_LOG_WARN(kModule, "[%s][%s] source snap is nullptr.");
    }
    return effectiveRectInt();
}

// Maps a window kind to its list. An unknown kind gives null, which callers have to test before
// use.
QVector<KivoWindow *> *KivoSharingScenePrivate::windowsOfKind(int kind)
{
    switch (kind) {
    case KivoSharingScene::StageWindow:
        return &stageWindows;
    case KivoSharingScene::DesktopWindow:
        return &desktopWindows;
    case KivoSharingScene::MediaWindow:
        return &mediaWindows;
    default:
        return nullptr;
    }
}

const QVector<KivoWindow *> *KivoSharingScenePrivate::windowsOfKind(int kind) const
{
    return const_cast<KivoSharingScenePrivate *>(this)->windowsOfKind(kind);
}

// ---------------------------------------------------------------------------------------------
// Construction and layout

KivoSharingScene::KivoSharingScene(QObject *parent)
    : KivoRoomScene(parent)
    , d(new KivoSharingScenePrivate(this))
{
    // The container has no parent and is not in the scene until initScene() adds it; until then
    // the scene object has to delete it itself, which the destructor takes care of.
    d->shareContainer = new QWidget;
    d->shareContainer->setAttribute(Qt::WA_DeleteOnClose);
    d->shareContainer->setObjectName(QStringLiteral("share_container"));
    applyThemeStyle(d->shareContainer);
    connect(this, &QGraphicsScene::sceneRectChanged, this, &KivoSharingScene::onSceneRectChanged);
}

// Order matters: first all paths from the widgets back to this object are cut, then the scene's
// items are deleted, and the private data goes last, because the handlers and the event filter
// read it.
KivoSharingScene::~KivoSharingScene()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->stopCanvasToolBarTimer();
    if (d->canvasToolBar)
        d->canvasToolBar->removeEventFilter(this);
    // Attached widgets die with the scene; their destruction must not reach the scene any more.
    for (QWidget *widget : {static_cast<QWidget *>(d->canvasToolBar.data()), static_cast<QWidget *>(d->speakerPage),
                            d->videoSeatsView, d->cameraMenu}) {
        if (widget)
            disconnect(widget, nullptr, this, nullptr);
    }
    // Deleting a window could otherwise run the closed handlers, which edit these lists and remove
    // proxies while clear() is deleting them.
    for (auto *windows : {&d->stageWindows, &d->desktopWindows, &d->mediaWindows}) {
        for (KivoWindow *window : *windows) {
            if (window)
                disconnect(window, nullptr, this, nullptr);
        }
    }
    // Must be read before clear(), which deletes the container along with its proxy. Only a
    // container that never entered the scene is left to delete by hand.
    const bool containerInScene = d->shareContainer && d->shareContainer->graphicsProxyWidget();
    clear();
    if (!containerInScene)
        delete d->shareContainer;
    KIVO_LOG(kModule, "[%s][%s] exit");
    delete d;
}

KivoSharingScenePrivate *KivoSharingScene::d_func() const
{
    return d;
}

void KivoSharingScene::initScene()
{
    // The check makes a repeated call harmless to the container, which is embedded once only.
    if (!d->shareContainer->graphicsProxyWidget())
        addWidget(d->shareContainer)->setZValue(kZShareContainer);
    // The scene starts without permission to operate windows, until enableOperate() is called with
    // true.
    enableOperate(QString(), false);
}

// The type is published as a dynamic property for the style sheet to select on, hence the repolish
// afterwards.
void KivoSharingScene::updateSourceType(const QString &type)
{
    if (!d->shareContainer)
        return;
    d->shareContainer->setProperty("source_type", type);
    repolish(d->shareContainer);
}

// Only stores the text. createStageVideoWindow() reads it when it builds a window, so windows that
// are already open keep the text they were given.
void KivoSharingScene::setWatermarkText(const QString &text)
{
    d->watermarkText = text;
}

QRect KivoSharingScene::effectiveGeometry() const
{
    return d->effectiveRectInt();
}

// Lays everything out again for a new scene size. The strip comes first because its height enters
// the effective rectangle, from which the rest is placed. Hidden overlays are mostly skipped here;
// the tool bar catches up on its next Show event in eventFilter().
void KivoSharingScene::onSceneRectChanged(QRectF rectf)
{
    const qreal width = rectf.width();
    const qreal height = rectf.height();
    if (d->videoSeatsView)
        d->videoSeatsView->setGeometry(0, 0, int(width), int(height * kSeatsStripRatio));
    // Sent even without a strip, with a size of 0x0, so that receivers learn that no seats are
    // shown.
    emit stageVideoWindowSizeChanged(d->videoSeatsView ? d->videoSeatsView->size() : QSize(0, 0));

    const QRect e = d->effectiveRectInt();
    // The same rectangle is also published as a property, for code that holds the scene only as a
    // QObject.
    setProperty("bounding_rect", e);
    KIVO_LOG(kModule, "[%s][%s] bounding rect: (%d, %d), (%d * %d)", e.x(), e.y(), e.width(), e.height());

    const int stripHeight = d->videoSeatsView ? d->videoSeatsView->height() : 0;
    const qreal ratio = d->videoSeatsView ? kSeatsStripRatio : 0.0;
    // The container takes the full width below the strip, not just the 16:9 part. Its height uses
    // the same rounding as effectiveRect().
    if (d->shareContainer)
        d->shareContainer->setGeometry(0, stripHeight, int(width), int(height * (1 - ratio) + 0.5));

    // A tool bar that has not had its first placement has no meaningful fractions yet, so it is
    // left to the timer or the event filter.
    if (d->canvasToolBar && d->toolBarPlaced && d->canvasToolBar->isVisible())
        d->restoreCanvasToolBarPos();
    updateSpeakerPagePos();
    if (d->syncTip && d->syncTip->isVisible())
        d->syncTip->move(int(e.center().x() - d->syncTip->width() * 0.5), e.y() + 22);
    if (d->endSharingContainer && d->endSharingContainer->isVisible())
        d->endSharingContainer->move(int(width) - d->endSharingContainer->width() - 20, e.y() + 23);
    if (d->guidePage && d->guidePage->isVisible()) {
        d->guidePage->move(e.topLeft());
        d->guidePage->setFixedSize(e.size());
    }
    if (d->screenShareZoomWindow) {
        d->screenShareZoomWindow->setBoundingRect(e);
        d->screenShareZoomWindow->setGeometry(e);
    }
    // Sent last, so that receivers who ask the scene for positions see the finished layout.
    emit effectiveGeometryChanged(QSize(qRound(width), qRound(height)), e);
}

// Takes down the current positions as fractions while the old size still applies; the next
// onSceneRectChanged() uses them to put the widgets at the matching place in the new size. Called
// after the resize, it would record positions that no longer fit the rectangle.
void KivoSharingScene::onRoomWindowReadyMaxRestore()
{
    if (d->screenShareZoomWindow && d->screenShareZoomWindow->zoomAbility())
        d->screenShareZoomWindow->zoomAbility()->saveScrollRatio();
    if (d->canvasToolBar && d->toolBarPlaced && d->canvasToolBar->isVisible())
        d->rememberCanvasToolBarPos();
    d->rememberSpeakerPagePos();
}

// Start of sharing puts the tool bar and the speaker page back at their remembered places; the end
// stores where they are now.
void KivoSharingScene::onSharingStateChanged(bool on)
{
    if (on) {
        if (d->canvasToolBar && d->canvasToolBar->isVisible())
            d->restoreCanvasToolBarPos();
        updateSpeakerPagePos();
        return;
    }
    if (d->canvasToolBar && d->toolBarPlaced)
        d->rememberCanvasToolBarPos();
    d->rememberSpeakerPagePos();
}

// Places the speaker page from its stored fractions, pulling it in from the right and bottom edges
// if it would stick out. Two negative fractions mean that it has had no place yet, and then it
// goes to the lower right corner of the share container.
void KivoSharingScene::updateSpeakerPagePos()
{
    KivoWindow *page = d->speakerPage;
    if (!page)
        return;
    const QRect e = d->effectiveRectInt();
    if (d->speakerPageX < 0 && d->speakerPageY < 0) {
        if (!d->shareContainer)
            return;
        // Margins of 16 and 14 pixels. For a container of 1280x800 at the origin and a page of
        // 320x180 the corner is (1279 - 336, 799 - 194) = (943, 605).
        const QPoint corner = d->shareContainer->geometry().bottomRight()
            - QPoint(page->width() + 16, page->height() + 14);
        // A container that is still too small gives a corner at or below zero. The page is then
        // not moved and the fractions stay negative, so the next layout tries again.
        if (corner.x() > 0 && corner.y() > 0) {
            page->move(corner);
            if (e.width() > 0 && e.height() > 0) {
                d->speakerPageX = double(corner.x()) / e.width();
                d->speakerPageY = double(corner.y()) / e.height();
            }
        }
        return;
    }
    int x = int(e.width() * d->speakerPageX);
    if (e.right() < x + page->width())
        x = e.right() - page->width() - 16;
    int y = int(e.height() * d->speakerPageY);
    // With an effective rectangle of (0, 40, 1280x720) the bottom is 759. A page 180 high at y =
    // 605 would reach 785, so it is moved to 759 - 194 = 565.
    if (e.bottom() < y + page->height())
        y = e.bottom() - (page->height() + 14);
    // A result at or beyond the left or top edge is dropped and the page stays where it is.
    if (x > 0 && y > 0)
        page->move(x, y);
}

// ---------------------------------------------------------------------------------------------
// Attached widgets

void KivoSharingScene::attachVideoSeatsView(QWidget *view)
{
    // The same strip again: only make sure that it has a proxy, without connecting the destroyed
    // handler a second time.
    if (view && view == d->videoSeatsView) {
        if (!view->graphicsProxyWidget())
            addWidget(view)->setZValue(kZSeatsStrip);
        return;
    }
    if (view) {
        KIVO_LOG(kModule, "[%s][%s] attach video seats view");
        connect(view, &QObject::destroyed, this, [this, view] {
            // Attaching another strip does not disconnect the former one, so the death of an old
            // strip must not clear the pointer to its successor.
            if (d->videoSeatsView != view)
                return;
            if (QGraphicsProxyWidget *proxy = view->graphicsProxyWidget()) {
                removeItem(proxy);
                // The proxy is emptied so that it no longer refers to a widget that is being
                // destroyed.
                proxy->setWidget(nullptr);
            }
            d->videoSeatsView = nullptr;
        });
        d->videoSeatsView = view;
        if (auto *panel = qobject_cast<KivoWidget *>(view))
            panel->setPanel(true);
        QGraphicsProxyWidget *proxy = view->graphicsProxyWidget();
        // A strip that was detached earlier still has its proxy in this scene at the low z value.
        // It then only needs raising; a proxy from another scene is moved over.
        if (proxy) {
            if (proxy->scene() != this)
                addItem(proxy);
        } else {
            proxy = addWidget(view);
        }
        proxy->setZValue(kZSeatsStrip);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] detach video seats view");
    QWidget *strip = d->videoSeatsView;
    if (!strip)
        return;
    // After this the destroyed handler no longer fires, so the scene will not notice the strip's
    // later destruction.
    disconnect(strip, nullptr, this, nullptr);
    // Without a model the windows take the short way out: closeExcludeStageVideoWindow() registers
    // nothing on them, and onStageVideoWindowClosed() leaves the source's close action alone. This
    // has to come before the close below.
    for (KivoWindow *window : qAsConst(d->stageWindows)) {
        if (window)
            window->setWindowModel(WindowModel());
    }
    // An empty keep list closes every stage window that has a source.
    closeExcludeStageVideoWindow(QStringList(), StageWindow);
    if (QGraphicsProxyWidget *proxy = strip->graphicsProxyWidget())
        proxy->setZValue(kZSeatsStripDetached);
    d->videoSeatsView = nullptr;
}

// Shows the menu at the given place with focus, or takes it out of the scene when the menu is
// null. The menu belongs to the caller: detaching leaves it alive, hidden and without a proxy.
void KivoSharingScene::attachCameraMenu(QWidget *menu, QPoint pos)
{
    auto present = [this, pos](QWidget *widget) {
        widget->move(pos);
        widget->show();
        widget->setFocus(Qt::OtherFocusReason);
    };
    if (menu && menu == d->cameraMenu) {
        QGraphicsProxyWidget *proxy = menu->graphicsProxyWidget();
        // A known menu may have lost its place in this scene in the meantime; it is put back
        // before being shown.
        if (!proxy || proxy->scene() != this) {
            if (proxy)
                addItem(proxy);
            else
                proxy = addWidget(menu);
            proxy->setZValue(kZTopMost);
        }
        present(menu);
        return;
    }
    if (menu) {
        KIVO_LOG(kModule, "[%s][%s] attach camera menu view");
        connect(menu, &QObject::destroyed, this, [this, menu] {
            // Guards against a former menu that was replaced but not disconnected.
            if (d->cameraMenu != menu)
                return;
            if (QGraphicsProxyWidget *proxy = menu->graphicsProxyWidget()) {
                removeItem(proxy);
                proxy->setWidget(nullptr);
            }
            d->cameraMenu = nullptr;
        });
        d->cameraMenu = menu;
        if (auto *panel = qobject_cast<KivoWidget *>(menu))
            panel->setPanel(true);
        QGraphicsProxyWidget *proxy = menu->graphicsProxyWidget();
        if (proxy)
            addItem(proxy);
        else
            proxy = addWidget(menu);
        proxy->setZValue(kZTopMost);
        present(menu);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] detach camera menu view");
    QWidget *held = d->cameraMenu;
    if (!held)
        return;
    held->hide();
    disconnect(held, nullptr, this, nullptr);
    if (QGraphicsProxyWidget *proxy = held->graphicsProxyWidget()) {
        removeItem(proxy);
        // The widget must be released before the proxy is deleted, since a proxy destroys the
        // widget it still holds.
        proxy->setWidget(nullptr);
        delete proxy;
    }
    d->cameraMenu = nullptr;
}

void KivoSharingScene::detachCameraMenu()
{
    attachCameraMenu(nullptr, QPoint(0, 0));
}

// Embeds the page above everything else and follows its drags; null lets go of it. Its position is
// not set here but by updateSpeakerPagePos().
void KivoSharingScene::attachSpeakerPage(KivoWindow *page)
{
    if (page && page == d->speakerPage)
        return;
    if (page) {
        connect(page, &QObject::destroyed, this, [this, page] {
            // Both handlers compare the pointer, because replacing a page leaves the old one
            // connected.
            if (d->speakerPage != page)
                return;
            KIVO_LOG_WARN(kModule, "[%s][%s] [destroyed] Embed video page!");
            if (QGraphicsProxyWidget *proxy = page->graphicsProxyWidget())
                removeItem(proxy);
            d->speakerPage = nullptr;
        });
        connect(page, &KivoWindow::dragMoved, this, [this, page](const QPoint &, const QPoint &, bool unchanged) {
            const QRectF e = d->effectiveRect();
            // Stores the place after each real move, so the next resize keeps it. A drag that
            // changed nothing would otherwise replace the automatic first placement by a fixed
            // one.
            if (unchanged || d->speakerPage != page || e.width() <= 0 || e.height() <= 0)
                return;
            d->speakerPageX = page->x() / e.width();
            d->speakerPageY = page->y() / e.height();
        });
        d->speakerPage = page;
        page->setDeleteOnClose(true);
        QGraphicsProxyWidget *proxy = page->graphicsProxyWidget();
        if (!proxy)
            proxy = addWidget(page);
        proxy->setZValue(kZTopMost);
        return;
    }
    KivoWindow *held = d->speakerPage;
    if (!held)
        return;
    // Cut the connections first, so that the page's later moves or destruction no longer touch the
    // stored state. The page itself is not deleted here.
    disconnect(held, nullptr, this, nullptr);
    if (QGraphicsProxyWidget *proxy = held->graphicsProxyWidget())
        removeItem(proxy);
    d->speakerPage = nullptr;
}

// Adds the tool bar but leaves its place open until the scene's width has settled: a repeating
// timer watches the width and onCanvasToolBarPosInitedTimeout() does the placing. With null, the
// timer, the event filter and the connections are all taken back.
void KivoSharingScene::attachCanvasToolBar(QWidget *toolBar)
{
    if (toolBar && toolBar == d->canvasToolBar)
        return;
    if (toolBar) {
        connect(toolBar, &QObject::destroyed, this, [this, toolBar] {
            // The guarded pointer may already be null when this signal arrives. Only a different,
            // living tool bar means that this one was replaced.
            if (d->canvasToolBar && d->canvasToolBar != toolBar)
                return;
            KIVO_LOG_WARN(kModule, "[%s][%s] [destroyed] canvas tool bar");
            if (QGraphicsProxyWidget *proxy = toolBar->graphicsProxyWidget())
                removeItem(proxy);
            d->canvasToolBar.clear();
        });
        d->canvasToolBar = toolBar;
        toolBar->installEventFilter(this);
        if (auto *widget = qobject_cast<KivoWidget *>(toolBar))
            widget->setDeleteOnClose(true);
        d->toolBarPlaced = false;
        // Drops the connection of an earlier tool bar before a new one is made, so there is one
        // handler per tick.
        d->stopCanvasToolBarTimer();
        // The rectangle at the moment of attaching is the first value the timer handler compares
        // with.
        d->toolBarTimer.setProperty("current_rect", sceneRect().toRect());
        connect(&d->toolBarTimer, &QTimer::timeout, this, &KivoSharingScene::onCanvasToolBarPosInitedTimeout,
                Qt::QueuedConnection);
        d->toolBarTimer.start(kivoScaledMs(300));
        QGraphicsProxyWidget *proxy = toolBar->graphicsProxyWidget();
        if (!proxy)
            proxy = addWidget(toolBar);
        proxy->setZValue(kZCanvasToolBar);
        return;
    }
    d->toolBarPlaced = false;
    d->stopCanvasToolBarTimer();
    QWidget *held = d->canvasToolBar;
    if (!held)
        return;
    disconnect(held, nullptr, this, nullptr);
    held->removeEventFilter(this);
    if (QGraphicsProxyWidget *proxy = held->graphicsProxyWidget())
        removeItem(proxy);
    d->canvasToolBar.clear();
}

// Waits until the width stops changing. Starting from 800, a tick that finds 1280 sees a
// difference of 480 and stores the new rectangle; if the next tick finds 1280 again, the
// difference is 0 and the tool bar is placed. A steady width of 1000 or less does neither, and the
// timer keeps running.
void KivoSharingScene::onCanvasToolBarPosInitedTimeout()
{
    const QRect current = d->toolBarTimer.property("current_rect").toRect();
    const QRect now = sceneRect().toRect();
    const int difference = qAbs(now.width() - current.width());
    if (difference < 5 && now.width() > 1000) {
        KIVO_LOG(kModule, "[%s][%s] whiteboard's widget rect is ready, refresh");
        d->toolBarTimer.stop();
        // For a tool bar that is hidden at this moment the flag stays false, and its next Show
        // event does the placing, as the timer is no longer active.
        if (d->canvasToolBar && d->canvasToolBar->isVisible()) {
            d->initCanvasToolBarPos();
            d->toolBarPlaced = true;
        }
    } else if (difference > 4) {
        KIVO_LOG(kModule, "[%s][%s] reset rect(%d,%d)", now.width(), now.height());
        d->toolBarTimer.setProperty("current_rect", now);
    }
}

// Watches only the tool bar's visibility and never consumes the event, which always goes on to the
// base class.
bool KivoSharingScene::eventFilter(QObject *watched, QEvent *event)
{
    if (d->canvasToolBar && watched == d->canvasToolBar) {
        if (event->type() == QEvent::Show) {
            // First show after the timer has finished. While the timer is still running the
            // default placement is left to it.
            if (!d->toolBarTimer.isActive() && !d->toolBarPlaced) {
                d->initCanvasToolBarPos();
                d->toolBarPlaced = true;
            }
            d->restoreCanvasToolBarPos();
        } else if (event->type() == QEvent::Hide && d->toolBarPlaced) {
            d->rememberCanvasToolBarPos();
        }
    }
    return KivoRoomScene::eventFilter(watched, event);
}

void KivoSharingScene::setCanvasToolBarVisible(bool visible)
{
    if (!d->canvasToolBar)
        return;
    KIVO_LOG(kModule, "[%s][%s] visible: %d", int(visible));
    d->canvasToolBar->setVisible(visible);
}

bool KivoSharingScene::isCanvasToolBarVisible() const
{
    return d->canvasToolBar && d->canvasToolBar->isVisible();
}

// While the canvas tool bar is on screen, requests for full screen are reported as blocked.
bool KivoSharingScene::isFullScreenRequestBlocked()
{
    return isCanvasToolBarVisible();
}

// The model is stored even when no tip exists; enableCoursewareSyncTip() gives it to the tip it
// creates. An existing tip switches at once, and sinks under the share container if there is no
// model or no opening sync.
void KivoSharingScene::attachCoursewareSyncModel(KivoCoursewareSyncModel *model)
{
    d->syncModel = model;
    auto *tip = qobject_cast<KivoCoursewareSyncTip *>(d->syncTip);
    if (!tip)
        return;
    tip->setSyncModel(model);
    if (QGraphicsProxyWidget *proxy = tip->graphicsProxyWidget())
        proxy->setZValue(model && model->isOpenSyncing() ? kZSyncTip : -1);
}

void KivoSharingScene::attachCurrentSharingListView(QWidget *view)
{
    if (view)
        KIVO_LOG(kModule, "[%s][%s] attach current sharing list view");
}

// ---------------------------------------------------------------------------------------------
// Overlays

void KivoSharingScene::enableGuidePage(bool enabled, bool shareMode)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s, share mode:%s", boolText(enabled), boolText(shareMode));
    d->enableItem(
        enabled, d->guidePage,
        [this, shareMode]() -> QWidget * {
            auto *page = new KivoSharingGuidePage(nullptr);
            const QRect e = d->effectiveRectInt();
            page->setGeometry(e);
            KIVO_LOG(kModule, "[%s][%s] new guide page, bounding rect: (%d, %d), (%d * %d)", e.x(), e.y(), e.width(),
                     e.height());
            d->applyGuideActions(page, shareMode);
            return page;
        },
        [this, shareMode](QWidget *page) { d->applyGuideActions(page, shareMode); }, kZGuidePage);
}

bool KivoSharingScene::isGuidePageVisible() const
{
    return d->guidePage && d->guidePage->isVisible();
}

// Kept for pages created later and passed on to a page that is already showing. The three setters
// below work the same way for their own actions.
void KivoSharingScene::setDocumentSharingAction(QAction *action)
{
    d->documentAction = action;
    if (auto *page = qobject_cast<KivoSharingGuidePage *>(d->guidePage))
        page->attachShareFileAction(action);
}

void KivoSharingScene::setWhiteboardSharingAction(QAction *action)
{
    d->whiteboardAction = action;
    if (auto *page = qobject_cast<KivoSharingGuidePage *>(d->guidePage))
        page->attachWhiteboardAction(action);
}

void KivoSharingScene::setScreenSharingAction(QAction *action)
{
    d->screenAction = action;
    if (auto *page = qobject_cast<KivoSharingGuidePage *>(d->guidePage))
        page->attachScreenShareAction(action);
}

void KivoSharingScene::setMediaFileSharingAction(QAction *action)
{
    d->mediaFileAction = action;
    if (auto *page = qobject_cast<KivoSharingGuidePage *>(d->guidePage))
        page->attachMediaFileAction(action);
}

// Puts a round trip around a single button: the click leaves the scene as
// endCurrentSharingRequest, and the scene closes nothing by itself.
void KivoSharingScene::enableEndSharingButton(bool enabled)
{
    d->enableItem(
        enabled, d->endSharingContainer,
        [this]() -> QWidget * {
            auto *container = new QWidget;
            container->setAttribute(Qt::WA_TranslucentBackground);
            container->setObjectName(QStringLiteral("container_end_sharing"));
            auto *layout = new QHBoxLayout(container);
            layout->setSpacing(0);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *button = new KivoToolButton(QStringLiteral("courseware_close"), container);
            button->setObjectName(QStringLiteral("btn_end_sharing"));
            button->setFixedSize(32, 32);
            button->setCursor(Qt::PointingHandCursor);
            layout->addWidget(button);
            connect(button, &QAbstractButton::clicked, this, &KivoSharingScene::endCurrentSharingRequest);
            applyThemeStyle(container);
            const int containerY = d->shareContainer ? d->shareContainer->y() : 0;
            // The layout has not sized the container yet, so the button's fixed width is used. In
            // a scene 1280 wide this gives x = 1280 - 20 - 32 = 1228.
            container->move(int(sceneRect().width() - 20 - button->width()), containerY + 23);
            return container;
        },
        [](QWidget *) {}, kZEndSharing);
}

void KivoSharingScene::enableCoursewareSyncTip(bool enabled)
{
    d->enableItem(
        enabled, d->syncTip,
        [this]() -> QWidget * {
            auto *tip = new KivoCoursewareSyncTip;
            tip->setSyncModel(d->syncModel);
            // The handler is a plain callback stored in the tip, not a signal connection that Qt
            // would cut with the scene. The guarded pointer keeps it from reaching a scene that is
            // gone.
            QPointer<KivoSharingScene> scene(this);
            tip->setLayoutChangedHandler([scene, tip] {
                if (scene)
                    tip->move(scene->d->syncTipPos(tip));
            });
            connect(tip, &KivoCoursewareSyncTip::openSyncFinished, this,
                    [this] { showTextHUD(kText_file_opened_finish_tips, false); });
            tip->move(d->syncTipPos(tip));
            return tip;
        },
        [this](QWidget *) { d->updateSyncTipZ(); }, kZSyncTip);
}

// Shows a short notice in the scene's first view, starting at the top of the effective rectangle.
// Without a view there is nothing to show it in and the call does nothing.
void KivoSharingScene::showTextHUD(QString text, bool isErrorStyle)
{
    QWidget *view = firstView();
    if (!view)
        return;
    // Each line on its own: a notice of two lines (a caption and a file's path) keeps a second
    // line that fits whole.
    const QFontMetrics metrics(view->font());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) > kHudTextWidth)
            line = metrics.elidedText(line, Qt::ElideMiddle, kHudTextWidth);
    }
    text = lines.join(QLatin1Char('\n'));
    KivoIndicatorWrapper::showTextHUD(view, text, QPoint(0, d->effectiveRectInt().top()), isErrorStyle);
}

// ---------------------------------------------------------------------------------------------
// Video windows

KivoWindow *KivoSharingScene::createStageVideoWindow(QSharedPointer<KivoVideoSourceModel> source, bool isSelf,
                                                     int zOrder, int kind, int windowState, bool cropMode)
{
    if (!source) {
        KIVO_LOG_ERROR(kModule, "[%s][%s] invalid video source = null, is self: %d, flag: %d, window state: %d",
                       int(isSelf), kind, windowState);
        return nullptr;
    }
    QVector<KivoWindow *> *windows = d->windowsOfKind(kind);
    if (!windows) {
        KIVO_LOG_ERROR(kModule, "[%s][%s] unknonwn flag:%d", kind);
        return nullptr;
    }

    auto *window = qobject_cast<KivoSharingVideoWindow *>(findVideoWindow(source->id(), kind));
    QGraphicsScene *playerScene = nullptr;
    if (window) {
        // An existing window keeps its scene, which is needed further down to hand the actions to
        // the player surface.
        playerScene = window->player() ? window->player()->scene() : nullptr;
    } else {
        KIVO_LOG(kModule, "[%s][%s] video window of source: {id: %s, name: %s} is NOT exists, flag: %d, create it",
                 qUtf8Printable(source->id()), qUtf8Printable(source->name()), kind);
        KivoScreenShareWindowZoomAbility *zoomWindow = nullptr;
        if (kind == StageWindow) {
            auto *surface = new KivoVideoSourcePlayerSurface(0, nullptr);
            playerScene = surface;
            window = new KivoSharingVideoWindow(source, surface, cropMode, KivoUtils::WindowTitleBar);
            // The surface is created before the window because the constructor wants it, then made
            // its child so that both are destroyed together.
            surface->setParent(window);
            // New windows follow the current permission; enableOperate() updates them when it
            // changes.
            window->enableBorderResize(d->operate, KivoUtils::BorderAll);
            window->setDragable(d->operate);
            connect(window, &KivoWindow::dragMoving, this, &KivoSharingScene::onStageVideoWindowDragMoving);
        } else if (kind == DesktopWindow) {
            playerScene = new QGraphicsScene;
            window = new KivoSharingVideoWindow(source, playerScene, false, KivoUtils::WindowTitleBar);
            playerScene->setParent(window);
            // The type property is read by the style sheet, hence the repolish.
            window->setProperty("type", QStringLiteral("screen_sharing"));
            repolish(window);
            if (isSelf) {
                // The sharer's own screen window exists in the list but its player does not
                // render.
                if (window->player())
                    window->player()->setRenderEnabled(false);
            } else {
                const bool watermark = sharingWatermarkEnabled();
                KivoSharingVideoWindow *shared = window;
                // Another member's screen is wrapped in a zoom window, which embeds the video
                // window through this callback. The scene then holds the proxy of the zoom window,
                // not that of the video window, so lookups by proxy have to consider both.
                zoomWindow = new KivoScreenShareWindowZoomAbility(
                    [shared](QScrollArea *area) -> KivoWindow * {
                        shared->setParent(area);
                        return shared;
                    },
                    watermark);
                if (watermark && zoomWindow->watermark())
                    zoomWindow->watermark()->setText(d->watermarkText, true);
                // Layout, zoom and swipe code find the shared screen through this pointer;
                // onStageVideoWindowClosed() resets it.
                d->screenShareZoomWindow = zoomWindow;
                if (KivoVideoSourcePlayer *player = window->player()) {
                    // Placeholder naming the member whose screen is awaited. It is raised above
                    // the picture area of the player.
                    auto *waiting = new QLabel(kText_waiting_to_share_screen_p.arg(source->name()));
                    waiting->setWordWrap(true);
                    waiting->setAlignment(Qt::AlignCenter);
                    waiting->adjustSize();
                    waiting->setFixedHeight(80);
                    waiting->setStyleSheet(QStringLiteral("color:#85878b;font:28px;"));
                    player->setPlaceholderWidget(waiting);
                    player->setPlaceholderRaised(true);
                }
            }
        } else {
            const bool watermark = sharingWatermarkEnabled();
            playerScene = new QGraphicsScene;
            auto *media = new KivoSharingMediaWindow(source, playerScene, watermark);
            playerScene->setParent(media);
            // The playback controls start enabled only for the member who shares the file; the
            // others get a waiting text instead.
            media->enableOperate(isSelf);
            if (watermark && media->watermark())
                media->watermark()->setText(d->watermarkText, true);
            if (!isSelf)
                media->setCenterText(kText_media_waiting_text_p.arg(source->name()));
            window = media;
        }

        window->setDeleteOnClose(true);
        KivoWindow *created = window;
        // Uses the captured pointer and kind to take the window off its own list. It is connected
        // before onStageVideoWindowClosed(), which does the rest of the cleaning and cuts all
        // connections to this scene.
        connect(window, &KivoWindow::closed, this, [this, created, kind] {
            if (QVector<KivoWindow *> *list = d->windowsOfKind(kind))
                list->removeAll(created);
        });
        connect(window, &KivoWindow::closed, this, &KivoSharingScene::onStageVideoWindowClosed);
        connect(window, &KivoWindow::actived, this, &KivoSharingScene::onStageVideoWindowActived);

        // For a stage window this reads the snapshot's place, so the snapshot must not be removed
        // before this point.
        const QRect geometry = d->initedGeometryByFlag(kind);
        if (zoomWindow) {
            zoomWindow->setGeometry(geometry);
            QGraphicsProxyWidget *proxy = addWidget(zoomWindow);
            // The zoom window's proxy carries the z order here, as the video window is inside it
            // and is not added to the scene on its own.
            proxy->setZValue(zOrder);
            zoomWindow->setBoundingRect(d->effectiveRectInt());
            if (KivoWindowZoomAbilityImpl *zoom = zoomWindow->zoomAbility()) {
                zoom->attachWidget(proxy);
                zoom->setScrollMode(true);
                connect(zoom, &KivoWindowZoomAbilityImpl::scaleValueChanged, this,
                        &KivoSharingScene::coursewareScaleValueChangedFromWidget);
            }
        } else {
            window->setGeometry(geometry);
            addWidget(window)->setZValue(zOrder);
            window->setBoundingRect(d->effectiveRectInt());
        }
        // The list keeps the video window even when it is wrapped, so that findVideoWindow() and
        // the close functions can reach it by source.
        windows->append(window);
    }

    KIVO_LOG(kModule, "[%s][%s] configurate video window of source: {id: %s, name: %s}, flag: %d",
             qUtf8Printable(source->id()), qUtf8Printable(source->name()), kind);
    window->setVideoSource(source);

    // Only stage windows use this kind of surface; for the other kinds, or without a player scene,
    // the cast gives null and the block is skipped.
    if (auto *surface = qobject_cast<KivoVideoSourcePlayerSurface *>(playerScene)) {
        surface->setPermissionsAction(source->action(QStringLiteral("permissions")).data());
        surface->setMuteAction(source->action(QStringLiteral("mute")).data());
        surface->setCameraAction(source->action(QStringLiteral("camera")).data());
        // The action's state is set from the current permission before the surface receives it, so
        // a member without permission does not get a usable close button.
        if (QAction *close = source->closeAction()) {
            close->setVisible(d->operate);
            close->setEnabled(d->operate);
        }
        surface->setCloseAction(source->closeAction());
    }
    if (auto *media = qobject_cast<KivoSharingMediaWindow *>(window)) {
        // A media window gets no close button here; enableOperate() hands it the source's close
        // action.
        media->setCloseAction(nullptr);
        media->setPlayAction(source->action(QStringLiteral("media_play")).data());
        media->setRepeatAction(source->action(QStringLiteral("media_repeat")).data());
        media->setVolumeAction(source->action(QStringLiteral("media_volume")).data());
        media->setProgressAction(source->action(QStringLiteral("media_pos")).data());
        if (QSharedPointer<QAction> duration = source->action(QStringLiteral("media_duration")))
            media->setProgressMaxAction(duration.data());
        media->setProgressMaxValue(int(source->weight()));
        // The full screen action is still passed on, but made invisible first. A source without
        // such an action passes null.
        QSharedPointer<QAction> fullScreen = source->action(QStringLiteral("media_fullscreen"));
        if (fullScreen)
            fullScreen->setVisible(false);
        media->setFullScreenAction(fullScreen.data());
    }
    return window;
}

// Searches one kind only, so the same source may have, for instance, a stage window and a media
// window side by side. Windows without a source are passed over.
KivoWindow *KivoSharingScene::findVideoWindow(const QString &sourceId, int kind) const
{
    const QVector<KivoWindow *> *windows = d->windowsOfKind(kind);
    if (!windows)
        return nullptr;
    for (KivoWindow *window : *windows) {
        auto *video = qobject_cast<KivoSharingVideoWindow *>(window);
        if (video && video->videoSource() && video->videoSource()->id() == sourceId)
            return window;
    }
    return nullptr;
}

// Tolerates a difference of up to 2 pixels on each axis: for (100, 100) a window at (102, 98)
// counts, one at (103, 100) does not.
bool KivoSharingScene::isWindowAtPosition(int x, int y, int kind) const
{
    const QVector<KivoWindow *> *windows = d->windowsOfKind(kind);
    if (!windows)
        return false;
    for (KivoWindow *window : *windows) {
        if (window && qAbs(window->x() - x) < 3 && qAbs(window->y() - y) < 3)
            return true;
    }
    return false;
}

// Closes every window of the given kind whose source has this id. With tempOnly, windows that
// already have a window model are spared.
void KivoSharingScene::closeStageVideoWindow(const QString &userId, bool tempOnly, int kind)
{
    KIVO_LOG(kModule, "[%s][%s] try close stage window of user: %s, flag: %d, temp only: %d", qUtf8Printable(userId),
             kind, int(tempOnly));
    QVector<KivoWindow *> *windows = d->windowsOfKind(kind);
    if (!windows)
        return;
    // Closing a window removes it from the list through the closed signal. Walking a copy keeps
    // the indexes valid; the copy is cheap, since QVector shares its data until one side changes.
    const QVector<KivoWindow *> walk = *windows;
    for (int index = walk.size() - 1; index >= 0; --index) {
        KivoWindow *window = walk.at(index);
        if (!window) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video window at index: %d", index);
            continue;
        }
        auto *video = qobject_cast<KivoSharingVideoWindow *>(window);
        if (!video || !video->videoSource()) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video source, flag: %d, index: %d", kind, index);
            continue;
        }
        if (video->videoSource()->id() != userId || (tempOnly && window->windowModel()))
            continue;
        KIVO_LOG(kModule, "[%s][%s] close video window, user id: %s, flag: %d", qUtf8Printable(userId), kind);
        window->close();
    }
}

// Closes all windows of a kind except those whose source id is in the list. It walks a copy from
// the end for the same reason as closeStageVideoWindow().
void KivoSharingScene::closeExcludeStageVideoWindow(const QStringList &keepIds, int kind)
{
    KIVO_LOG(kModule, "[%s][%s] %s, flag: %d",
             qUtf8Printable(QStringLiteral("user id list: ") + keepIds.join(QLatin1Char(','))), kind);
    QVector<KivoWindow *> *windows = d->windowsOfKind(kind);
    if (!windows)
        return;
    const QVector<KivoWindow *> walk = *windows;
    for (int index = walk.size() - 1; index >= 0; --index) {
        KivoWindow *window = walk.at(index);
        if (!window) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video window at index: %d", index);
            continue;
        }
        auto *video = qobject_cast<KivoSharingVideoWindow *>(window);
        if (!video || !video->videoSource()) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video source, flag: %d, index: %d", kind, index);
            continue;
        }
        if (keepIds.contains(video->videoSource()->id()))
            continue;
        // Registered before closing, so the function is already in place while the close is being
        // handled.
        if (WindowModel model = window->windowModel())
            model->registerActivedFunc([] { return false; });
        // Clicking the button also triggers whatever is connected to it, which a bare close()
        // would bypass. Windows without a title bar or button are closed directly.
        if (window->titleBar() && window->titleBar()->closeButton())
            window->titleBar()->closeButton()->click();
        else
            window->close();
    }
}

// Takes a closed window out of the lists and the scene. It relies on sender(), so it has to be run
// by a window's signal and does nothing when called directly.
void KivoSharingScene::onStageVideoWindowClosed()
{
    auto *window = qobject_cast<KivoSharingVideoWindow *>(sender());
    if (!window)
        return;
    disconnect(window, nullptr, this, nullptr);
    d->stageWindows.removeAll(window);
    d->desktopWindows.removeAll(window);
    d->mediaWindows.removeAll(window);
    // The window is still in the middle of its closed signal. The proxy therefore lets go of it
    // first, as deleting the proxy with its widget would destroy the window under its own feet.
    if (QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
        removeItem(proxy);
        proxy->setWidget(nullptr);
        delete proxy;
    }
    KivoScreenShareWindowZoomAbility *zoomWindow = d->screenShareZoomWindow;
    // The shared screen's own proxy is that of the zoom window, so that one is removed as well,
    // but only if it wraps the window being closed.
    if (zoomWindow && zoomWindow->zoomAbility() && zoomWindow->zoomAbility()->widget() == window) {
        if (QGraphicsProxyWidget *proxy = zoomWindow->graphicsProxyWidget()) {
            removeItem(proxy);
            proxy->setWidget(nullptr);
            delete proxy;
        }
        zoomWindow->window()->setParent(nullptr);
        // From here on layout, zoom and swipe handling see no shared screen.
        d->screenShareZoomWindow = nullptr;
        // Nothing else holds the emptied zoom window.
        zoomWindow->deleteLater();
    }
    if (WindowModel model = window->windowModel()) {
        KIVO_LOG(kModule, "[%s][%s] stage video window: %s is closed", qUtf8Printable(model->id()));
        QSharedPointer<KivoVideoSourceModel> source = window->videoSource();
        // The source outlives its window here, so its close action is hidden when no window is
        // left for it to act on.
        if (source && source->closeAction())
            source->closeAction()->setVisible(false);
    } else {
        KIVO_LOG_ERROR(kModule, "[%s][%s] invalid source for show");
    }
}

// Turns a click on a window into a request to bring it to the front; the scene does not change the
// z order itself. The window needs a model, whose id names it in the request.
void KivoSharingScene::onStageVideoWindowActived(QPoint pos)
{
    auto *window = qobject_cast<KivoWindow *>(sender());
    QGraphicsProxyWidget *proxy = window ? window->graphicsProxyWidget() : nullptr;
    if (!proxy)
        return;
    WindowModel model = window->windowModel();
    if (!model) {
        KIVO_LOG_ERROR(kModule, "[%s][%s] lost model in video window");
        return;
    }
    // The position is relative to the window, so adding the proxy's position gives scene
    // coordinates. If another item lies on top at that point, the click is not taken as meant for
    // this window.
    const QPointF point = proxy->pos() + pos;
    if (itemAt(point, QTransform()) != proxy)
        return;
    KIVO_LOG(kModule, "[%s][%s] active window id: %s, pos: (%lf, %lf)", qUtf8Printable(model->id()), point.x(),
             point.y());
    emit stageVideoWindowActiveRequest(model->id());
}

// Dragging a stage window into the seats strip closes it, as if its close button had been clicked.
void KivoSharingScene::onStageVideoWindowDragMoving(QPoint pos)
{
    Q_UNUSED(pos)
    auto *window = qobject_cast<KivoSharingVideoWindow *>(sender());
    if (!d->videoSeatsView || !window)
        return;
    // The pointer's place decides, not the window's corner: a window may overlap the strip as long
    // as the pointer stays outside.
    const QPoint local = d->videoSeatsView->mapFromGlobal(QCursor::pos());
    if (!d->videoSeatsView->rect().contains(local))
        return;
    WindowModel model = window->windowModel();
    KIVO_LOG(kModule, "[%s][%s] enter video seats zone, so close the video window: %s",
             model ? qUtf8Printable(model->id()) : "null");
    if (window->titleBar() && window->titleBar()->closeButton())
        window->titleBar()->closeButton()->click();
}

// Grants or withdraws the right to move, resize, activate and close the stage and media windows.
// Screen windows are not changed. The state is stored for windows created later.
void KivoSharingScene::enableOperate(const QString &userId, bool enabled)
{
    d->operate = enabled;
    // Losing the right in the middle of a drag ends it: the request with an empty rectangle and
    // size is the same one that onVideoSeatReleased() sends for an aborted drag. The id is read
    // before the snapshot is removed.
    if (!enabled && d->snapshot && d->snapshot->isVisible()) {
        const QString id = d->snapshot->property("source_id").toString();
        if (!id.isEmpty()) {
            KIVO_LOG(kModule, "[%s][%s] close snapshot source: id: %s", qUtf8Printable(id));
            emit newStageRequest(id, QRect(), QSize());
        }
        d->removeItem(d->snapshot);
    }
    // Touches only windows whose model is in state 0; windows in another state, or without a
    // model, keep their present switches.
    auto applyModelSwitches = [enabled](KivoWindow *window) {
        WindowModel model = window->windowModel();
        if (model && model->windowState() == 0) {
            window->setDragable(enabled);
            window->enableBorderResize(enabled, KivoUtils::BorderAll);
            window->setActivable(enabled);
        }
    };
    for (KivoWindow *window : qAsConst(d->stageWindows)) {
        auto *video = qobject_cast<KivoSharingVideoWindow *>(window);
        if (!video)
            continue;
        applyModelSwitches(video);
        QSharedPointer<KivoVideoSourceModel> source = video->videoSource();
        // A source without a close action ends the work on this window here, after the switches
        // above have been applied.
        QAction *close = source ? source->closeAction() : nullptr;
        if (!close)
            continue;
        close->setVisible(enabled);
        close->setEnabled(enabled);
        if (video->player()) {
            if (auto *surface = qobject_cast<KivoVideoSourcePlayerSurface *>(video->player()->scene()))
                surface->setCloseAction(close);
        }
    }
    for (KivoWindow *window : qAsConst(d->mediaWindows)) {
        auto *media = qobject_cast<KivoSharingMediaWindow *>(window);
        if (!media)
            continue;
        applyModelSwitches(media);
        QSharedPointer<KivoVideoSourceModel> source = media->videoSource();
        QAction *close = source ? source->closeAction() : nullptr;
        if (!close)
            continue;
        close->setVisible(enabled);
        close->setEnabled(enabled);
        media->setCloseAction(close);
        // The playback controls are switched only for the media window whose source belongs to the
        // given user; other media windows just get their close action.
        if (source->id() == userId)
            media->enableOperate(enabled);
    }
    KIVO_LOG(kModule,
             "[%s][%s] enabled: %d, set video window operate, video window count: %u, desktop window count: %u, "
             "media player count: %u",
             int(enabled), uint(d->stageWindows.size()), uint(d->desktopWindows.size()), uint(d->mediaWindows.size()));
}

// Changes the display mode of the stage windows that are open now. Windows opened later take
// theirs from the crop mode passed to createStageVideoWindow().
void KivoSharingScene::enableCameraFillMode(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", boolText(enabled));
    for (int index = 0; index < d->stageWindows.size(); ++index) {
        auto *video = qobject_cast<KivoSharingVideoWindow *>(d->stageWindows.at(index));
        if (!video) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video window at index: %d", index);
            continue;
        }
        if (!video->videoSource()) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video source, index: %d", index);
            continue;
        }
        if (!video->player()) {
            KIVO_LOG_ERROR(kModule, "[%s][%s] null video player, index: %d", index);
            continue;
        }
        video->player()->setDisplayMode(enabled ? 2 : 1);
    }
}

// The offset is relative to the present position. If the source has no open media window, this is
// logged and nothing changes.
void KivoSharingScene::adjustMediaPlayProcess(const QString &sourceId, int offset)
{
    auto *media = qobject_cast<KivoSharingMediaWindow *>(findVideoWindow(sourceId, MediaWindow));
    if (!media) {
        KIVO_LOG_ERROR(kModule, "[%s][%s] invalid media play window");
        return;
    }
    media->setProgressOffset(offset);
}

void KivoSharingScene::adjustMediaPlayVolume(const QString &sourceId, int offset)
{
    auto *media = qobject_cast<KivoSharingMediaWindow *>(findVideoWindow(sourceId, MediaWindow));
    if (!media) {
        KIVO_LOG_ERROR(kModule, "[%s][%s] invalid media play window");
        return;
    }
    media->setVolumeOffset(offset);
}

void KivoSharingScene::resetScreenShareWindowPos()
{
    if (d->screenShareZoomWindow)
        d->screenShareZoomWindow->resetPosition();
}

// Returns false when there is no zoomable screen, which is also the case for one's own shared
// screen, since that is not wrapped in a zoom window.
bool KivoSharingScene::onWidgetZoomResponse(double value)
{
    if (!d->screenShareZoomWindow || !d->screenShareZoomWindow->zoomAbility())
        return false;
    d->screenShareZoomWindow->zoomAbility()->jumpToScale(value);
    return true;
}

bool KivoSharingScene::handleZoomHotKey(const QString &key)
{
    if (!d->screenShareZoomWindow || !d->screenShareZoomWindow->zoomAbility())
        return false;
    return d->screenShareZoomWindow->zoomAbility()->handleHotKey(key);
}

// Read by swipeGestureEvent(), which ignores up and down swipes while this is off.
void KivoSharingScene::setVerticalSwipeEnabled(bool enabled)
{
    d->verticalSwipe = enabled;
}

// ---------------------------------------------------------------------------------------------
// Dragging a member onto the stage

void KivoSharingScene::onVideoSeatPressed(QString sourceId, QPixmap snapshot, QPoint pos, QSize size)
{
    Q_UNUSED(size)
    d->enableItem(
        true, d->snapshot,
        [this]() -> QWidget * {
            auto *label = new QLabel(d->shareContainer);
            label->setCursor(Qt::SizeAllCursor);
            label->setScaledContents(true);
            return label;
        },
        [this, sourceId, snapshot, pos](QWidget *widget) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (!label)
                return;
            // The label grows with the scene from 320x180 at a width of 1280; a width of 1920
            // gives 480x270. It must be resized before the picture is scaled to its size.
            const double s = sceneRect().width() / 1280.0;
            label->resize(int(320 * s), int(180 * s));
            // The id on the label ties the drag to its member; the release, closeSnapshot() and
            // enableOperate() all compare or read it.
            label->setProperty("source_id", sourceId);
            label->setPixmap(snapshot.scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
            label->move(pos);
        },
        kZTopMost);
}

// Ends the drag. If the released source is the one that was pressed and the snapshot lies fully
// inside the effective rectangle, a stage window opens there and is requested with its geometry
// and the area's size. Otherwise the drag is aborted.
void KivoSharingScene::onVideoSeatReleased(QSharedPointer<KivoVideoSourceModel> videoSource, bool isSelf, int zOrder,
                                           bool isCropMode)
{
    if (!d->snapshot)
        return;
    const QString id = videoSource ? videoSource->id() : QString();
    const QString name = videoSource ? videoSource->name() : QString();
    const QRect e = d->effectiveRectInt();
    // The whole label must be inside: one that sticks out over an edge or into the seats strip
    // aborts the drag.
    if (!id.isEmpty() && id == d->snapshot->property("source_id").toString()
        && e.contains(d->snapshot->geometry())) {
        KIVO_LOG(kModule, "[%s][%s] try request stage by local drag source: {id: %s, name: %s}", qUtf8Printable(id),
                 qUtf8Printable(name));
        if (KivoWindow *window = createStageVideoWindow(videoSource, isSelf, zOrder, StageWindow, 0, isCropMode)) {
            emit newStageRequest(id, window->geometry(), e.size());
            // The snapshot stays on screen after success, until closeSnapshot() or a later
            // enableOperate() removes it.
            return;
        }
    }
    d->removeItem(d->snapshot);
    KIVO_LOG_WARN(kModule, "[%s][%s] dragged source: {id: %s, name: %s} is outside of effective rect, abort stage",
                  qUtf8Printable(id), qUtf8Printable(name));
    // An empty rectangle and size tell the receiver that this source is not going on stage.
    emit newStageRequest(id, QRect(), QSize());
}

// The id check keeps a late call for one member from removing the snapshot of another drag that
// has started since.
void KivoSharingScene::closeSnapshot(const QString &sourceId)
{
    if (!d->snapshot || d->snapshot->property("source_id").toString() != sourceId)
        return;
    KIVO_LOG(kModule, "[%s][%s] close snapshot of source: %s", qUtf8Printable(sourceId));
    d->removeItem(d->snapshot);
}

// ---------------------------------------------------------------------------------------------
// Input

void KivoSharingScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    KivoRoomScene::mousePressEvent(event);
    // Reset on each press, so that the mark only covers the current gesture. swipeGestureEvent()
    // reads it to ignore swipes that began on the speaker page, which is recognised by its object
    // name.
    d->pressOnSpeakerPage = false;
    auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(itemAt(event->scenePos(), QTransform()));
    if (proxy && proxy->widget() && proxy->widget()->objectName() == QLatin1String("embed_video_page"))
        d->pressOnSpeakerPage = true;
}

void KivoSharingScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    KivoRoomScene::mouseMoveEvent(event);
    if (d->snapshot && !d->snapshot->isHidden()) {
        // Keeps the snapshot centred under the pointer.
        const QPointF topLeft = event->scenePos()
            - QPointF(d->snapshot->width() * 0.5, d->snapshot->height() * 0.5);
        d->snapshot->move(topLeft.toPoint());
    }
}

void KivoSharingScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    KivoRoomScene::mouseReleaseEvent(event);
    emit mouseClicked(event->scenePos());
}

// Offers a playback key to the topmost media window. Returns true only if the key was passed on,
// so that the caller can use it otherwise; the playback itself is left to the receiver of the
// signal.
bool KivoSharingScene::handleHotKeyEvent(QString keyString)
{
    static const QStringList keys = {QStringLiteral("Space"), QStringLiteral("Up"), QStringLiteral("Down"),
                                     QStringLiteral("Left"), QStringLiteral("Right")};
    if (!keys.contains(keyString))
        return false;
    KivoSharingVideoWindow *top = nullptr;
    qreal topZ = 0;
    for (KivoWindow *window : qAsConst(d->mediaWindows)) {
        auto *media = qobject_cast<KivoSharingVideoWindow *>(window);
        QGraphicsProxyWidget *proxy = media ? media->graphicsProxyWidget() : nullptr;
        if (!proxy || !media->player() || !media->player()->source())
            continue;
        // The comparison starts from 0, so a window with a z value of 0 or less is not chosen.
        if (proxy->zValue() > topZ) {
            topZ = proxy->zValue();
            top = media;
        }
    }
    // Being on top is not enough: the window must also hold the scene's focus, or keys meant for
    // other content would control the media.
    if (!top || !focusItem() || focusItem() != top->graphicsProxyWidget())
        return false;
    QSharedPointer<KivoVideoSourceModel> source = top->player()->source();
    KIVO_LOG(kModule, "[%s][%s] space key for video source: {id: %s, name: %s}", qUtf8Printable(source->id()),
             qUtf8Printable(source->name()));
    emit topLevelMediaWindowHotKeyRequest(source->id(), keyString);
    return true;
}

// Resizes the topmost stage or media window under the fingers around its own centre and keeps it
// inside the effective rectangle. Only windows whose model is in state 0 qualify, and nothing
// happens without the right to operate.
void KivoSharingScene::pinchGestureEvent(QPoint centre, double scale, bool finished)
{
    if (!d->operate || (d->stageWindows.isEmpty() && d->mediaWindows.isEmpty()))
        return;
    KivoWindow *target = nullptr;
    qreal targetZ = 0;
    for (KivoWindow *window : d->stageWindows + d->mediaWindows) {
        QGraphicsProxyWidget *proxy = window ? window->graphicsProxyWidget() : nullptr;
        WindowModel model = window ? window->windowModel() : WindowModel();
        if (!proxy || !model || model->windowState() != 0 || !window->geometry().contains(centre))
            continue;
        if (proxy->zValue() > targetZ) {
            targetZ = proxy->zValue();
            target = window;
        }
    }
    if (!target)
        return;
    const QRect e = d->effectiveRectInt();
    const QRect geometry = target->geometry();
    int width = qRound(geometry.width() * scale);
    int height = qRound(geometry.height() * scale);
    // The lower limit is applied first and the upper one last, so the effective rectangle wins
    // over a larger minimum size.
    width = qMin(qMax(width, target->minimumWidth()), e.width());
    height = qMin(qMax(height, target->minimumHeight()), e.height());
    const QPointF c = QRectF(geometry).center();
    // Example in an area of (0, 40, 1280x720): a window of 400x300 at (400, 300) scaled by 1.5
    // becomes 600x450. Its centre (600, 450) is kept, so x = 600 - 300.5 and y = 450 - 225.5, cut
    // to (299, 224).
    double x = qMax(c.x() - (width * 0.5 + 0.5), double(e.x()));
    if (x + width > e.x() + e.width())
        x = e.x() + e.width() - width;
    double y = qMax(c.y() - (height * 0.5 + 0.5), double(e.y()));
    if (y + height > e.y() + e.height())
        y = e.y() + e.height() - height;

    WindowModel model = target->windowModel();
    const QPoint pos{int(x), int(y)};
    // During the gesture only the model's values change; the dragMoved and dragResized signals are
    // sent once, when the fingers are lifted.
    model->setPos(pos);
    if (finished)
        emit model->dragMoved(pos, QPoint(0, 0), false);
    model->setSize(QSize(width, height));
    if (finished)
        emit model->dragResized(QSize(width, height));
}

// Turns a swipe into an arrow key, after ruling out gestures that belong to something else: the
// guide page, a dragged snapshot, the drawing tools, the speaker page or a window being moved. A
// mouseEvent of 0 stands for touch input.
void KivoSharingScene::swipeGestureEvent(int mouseEvent, int direction, int touchCount, QPoint endPoint)
{
    if (!d->operate || isGuidePageVisible())
        return;
    if (direction == 0) {
        KIVO_LOG_WARN(kModule, "[%s][%s] swipe gesture is no direction or touch count: %d", touchCount);
        return;
    }
    if ((direction == 3 || direction == 4) && !d->verticalSwipe)
        return;
    const QRect e = d->effectiveRectInt();
    if (mouseEvent != 0) {
        if (d->snapshot && d->snapshot->isVisible()) {
            KIVO_LOG_WARN(kModule, "[%s][%s] video source snapshot is showing, abort swipe gesture from mouse event");
            return;
        }
        // An end point of (0, 0) is treated as not given, so the position checks are skipped for
        // it here and below.
        if (endPoint != QPoint(0, 0) && !e.contains(endPoint)) {
            KIVO_LOG_WARN(kModule, "[%s][%s] not in effective geometry, abort swipe gesture from mouse event");
            return;
        }
    } else if (touchCount < 2) {
        KIVO_LOG_WARN(kModule, "[%s][%s] use canvas tool now, abort swipe gesture from less touch, count: %d",
                      touchCount);
        return;
    }
    if (mouseEvent == 1 && isCanvasToolBarVisible()) {
        KIVO_LOG_WARN(kModule, "[%s][%s] use canvas tool now, abort swipe gesture from mouse event");
        return;
    }
    if (d->pressOnSpeakerPage) {
        KIVO_LOG_WARN(kModule, "[%s][%s] mouse on embed video page, ignore...");
        return;
    }
    if (mouseEvent == 1 && endPoint != QPoint(0, 0)) {
        QGraphicsItem *item = itemAt(endPoint, QTransform());
        auto isProxyOf = [item](const QVector<KivoWindow *> &windows) {
            for (KivoWindow *window : windows) {
                if (window && item && window->graphicsProxyWidget() == item)
                    return true;
            }
            return false;
        };
        // A shared screen is found through its own proxy or through that of the zoom window
        // wrapped around it.
        const bool onDesktop = isProxyOf(d->desktopWindows)
            || (d->screenShareZoomWindow && item && d->screenShareZoomWindow->graphicsProxyWidget() == item);
        if (onDesktop) {
            KIVO_LOG_WARN(kModule, "[%s][%s] move destop share video window, abort swipe gesture from mouse event");
            return;
        }
        if (isProxyOf(d->stageWindows)) {
            KIVO_LOG_WARN(kModule, "[%s][%s] move stage video window, abort swipe gesture from mouse event");
            return;
        }
        if (isProxyOf(d->mediaWindows)) {
            KIVO_LOG_WARN(kModule, "[%s][%s] move media play video window, abort swipe gesture from mouse event");
            return;
        }
    }
    QString key;
    // Horizontal keys are opposite for mouse and touch: direction 1 gives Left for the mouse but
    // Right for touch, and direction 2 the reverse. Up and down are the same for both, and an
    // unknown direction sends nothing.
    switch (direction) {
    case 1:
        key = mouseEvent != 0 ? QStringLiteral("Left") : QStringLiteral("Right");
        break;
    case 2:
        key = mouseEvent != 0 ? QStringLiteral("Right") : QStringLiteral("Left");
        break;
    case 3:
        key = QStringLiteral("Down");
        break;
    case 4:
        key = QStringLiteral("Up");
        break;
    default:
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] mouse event type: %d, direction key: %s, touchCount: %d", mouseEvent,
             qUtf8Printable(key), touchCount);
    emit hotKeyRequestFromGestureEvent(key);
}

void KivoSharingScene::handleWheelEvent(Qt::KeyboardModifiers modifiers, int delta, QPoint position)
{
    emit wheelRequestFromEvent(modifiers, delta, position);
}
