#include "video/kivovideosourceplayer.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivorenderhelper.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/video/kivovideosourcemodelprivate.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGraphicsItem>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QRegion>
#include <QStyle>

#include <cmath>
#include <utility>

namespace {

constexpr const char *kModule = "VideoSource";
constexpr int kMenuWidth = 140;
// A scaled frame reaches this far beyond the area it is fitted to, so that no seam of the
// background shows at its edges.
constexpr qreal kFrameMargin = 2;
const QColor kNoFrameColor(QStringLiteral("#0c0b0f"));
// While the source's frames come, what the overlay shows waits for the next frame (painted with
// it) at most this long; without a frame by then it is shown on its own.
constexpr int kOverlayWaitMs = 100;

enum MenuKind { CameraEntry, MicrophoneEntry, PermissionsEntry };

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

bool sameValue(qreal a, qreal b)
{
    return std::fabs(a - b) <= 1e-12 * qMax(std::fabs(a), std::fabs(b));
}

bool sameRect(const QRectF &a, const QRectF &b)
{
    return sameValue(a.x(), b.x()) && sameValue(a.y(), b.y()) && sameValue(a.width(), b.width())
           && sameValue(a.height(), b.height());
}

} // namespace

KivoVideoSourcePlayer::KivoVideoSourcePlayer(QWidget *parent, QGraphicsScene *scene)
    : QGraphicsView(parent)
{
    if (!scene)
        scene = new QGraphicsScene(this);
    else
        scene->setParent(this);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyBackground();
    connect(KivoThemer::instance(), &KivoThemer::themeChanged, this, &KivoVideoSourcePlayer::onThemeChanged);
    setProperty("render_enable", true);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // The view hands the items it would draw to drawItems, which draws them from one picture.
    setOptimizationFlag(QGraphicsView::IndirectPainting);
    if (auto *surface = qobject_cast<KivoVideoSourcePlayerSurface *>(scene))
        connect(surface, &KivoVideoSourcePlayerSurface::itemsChanged, this, [this] { m_overlayStale = true; });
    else
        scene->installEventFilter(this);
    updateOpaquePainting();
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        if (KivoRenderHelper *helper = misc->renderHelper())
            helper->addWidget(this);
    }
    KIVO_LOG(kModule, "[%s][%s] @@@@@@ new playerId: %llu", static_cast<unsigned long long>(playerId()));
}

KivoVideoSourcePlayer::~KivoVideoSourcePlayer()
{
    dettach();
    KIVO_LOG(kModule, "[%s][%s] @@@@@@ delete playerId: %llu", static_cast<unsigned long long>(playerId()));
}

quint64 KivoVideoSourcePlayer::playerId() const
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(this));
}

KivoVideoSourcePlayerSurface *KivoVideoSourcePlayer::overlay() const
{
    return qobject_cast<KivoVideoSourcePlayerSurface *>(scene());
}

QSize KivoVideoSourcePlayer::minimumSizeHint() const
{
    return QSize(0, 0);
}

QSharedPointer<KivoVideoSourceModel> KivoVideoSourcePlayer::source() const
{
    return m_source;
}

void KivoVideoSourcePlayer::attach(QSharedPointer<KivoVideoSourceModel> source)
{
    if (source == m_source)
        return;
    dettach();
    m_source = source;
    if (!source) {
        KIVO_LOG(kModule, "[%s][%s] attach null source !");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] @@@@@@ playerId: %llu, attach source id: %s, name: %s",
             static_cast<unsigned long long>(playerId()), source->id().toUtf8().constData(),
             source->name().toUtf8().constData());
    m_icon = source->backgroundIcon().isEmpty()
                 ? QPixmap()
                 : KivoThemer::instance()->truncateIcon(source->backgroundIcon(), QIcon::Normal);
    connect(source->privateModel(), &KivoVideoSourceModelPrivate::backgroundIconChanged_p, this,
            &KivoVideoSourcePlayer::onSourceBackgroundIconChanged);
    connect(source->privateModel(), &KivoVideoSourceModelPrivate::frameSerialAdvanced_p, this,
            &KivoVideoSourcePlayer::onSourceFrameArrived);
    connect(source->privateModel(), &KivoVideoSourceModelPrivate::overlayStateChanged_p, this,
            &KivoVideoSourcePlayer::onSourceOverlayStateChanged);
    if (isVisible())
        setRenderZoneFlag(width() * height() <= kSmallRenderZonePixels, true);
    if (KivoVideoSourcePlayerSurface *surface = overlay()) {
        surface->setDisplayName(source->description());
        surface->setCloseAction(source->closeAction());
        surface->setSoundLevel(0, false);
        connect(source->privateModel(), &KivoVideoSourceModelPrivate::descriptionChanged_p, this,
                &KivoVideoSourcePlayer::setSourceDisplayName);
    }
    syncWithSource();
}

void KivoVideoSourcePlayer::dettach()
{
    m_framesCome = false;
    if (m_overlayWait)
        m_overlayWait->stop();
    if (KivoVideoSourcePlayerSurface *surface = overlay()) {
        surface->setDisplayName(QString());
        surface->setCloseAction(nullptr);
        surface->setMuteAction(nullptr);
        surface->setCameraAction(nullptr);
        surface->setPermissionsAction(nullptr);
        surface->setSoundLevel(0, false);
    }
    if (m_source) {
        KIVO_LOG(kModule, "[%s][%s] @@@@@@ playerId: %llu, dettach source id: %s, name: %s",
                 static_cast<unsigned long long>(playerId()), m_source->id().toUtf8().constData(),
                 m_source->name().toUtf8().constData());
        if (m_contextMenu) {
            m_contextMenu->hide();
            m_contextMenu->close();
        }
        KivoVideoSourceModelPrivate *model = m_source->privateModel();
        disconnect(model, &KivoVideoSourceModelPrivate::backgroundIconChanged_p, this,
                   &KivoVideoSourcePlayer::onSourceBackgroundIconChanged);
        disconnect(model, &KivoVideoSourceModelPrivate::frameSerialAdvanced_p, this,
                   &KivoVideoSourcePlayer::onSourceFrameArrived);
        disconnect(model, &KivoVideoSourceModelPrivate::overlayStateChanged_p, this,
                   &KivoVideoSourcePlayer::onSourceOverlayStateChanged);
        disconnect(model, &KivoVideoSourceModelPrivate::descriptionChanged_p, this,
                   &KivoVideoSourcePlayer::setSourceDisplayName);
        if (QAction *close = m_source->closeAction()) {
            disconnect(close, nullptr, this, nullptr);
            disconnect(this, nullptr, close, nullptr);
        }
        model->removePlayerSmallRenderZoneFlag(playerId());
        model->setPlayerViewSize(playerId(), QSize());
        m_source.reset();
    }
    m_paintedSinceAttach = false;
    m_painted = PaintedState();
    m_shownFrame = QImage();
    m_mirroredFrame = QImage();
    m_mirroredKey = 0;
    m_reportedViewSize = QSize();
    m_reportedViewPart = QRect();
    m_pulled = PaintedState();
    m_pulledFrame = QImage();
    m_pulledShown = false;
    m_cachedViewRect = QRectF();
    m_frameRect = QRectF();
    m_iconRect = QRectF();
    m_icon = QPixmap();
    forgetOverlayState();
    emit videoFrameRectFUpdated(QRectF());
}

void KivoVideoSourcePlayer::setPlaceholderWidget(QWidget *widget)
{
    if (m_placeholder == widget)
        return;
    m_placeholder = widget;
    m_placeholderOnTop = false;
    if (widget) {
        widget->setParent(this);
        widget->hide();
        syncWithSource();
    }
}

QWidget *KivoVideoSourcePlayer::placeholderWidget() const
{
    return m_placeholder;
}

void KivoVideoSourcePlayer::setPlaceholderRaised(bool raised)
{
    if (m_placeholderRaised == raised)
        return;
    m_placeholderRaised = raised;
    m_placeholderOnTop = false;
    syncWithSource();
    viewport()->update();
}

void KivoVideoSourcePlayer::setTransparentBackground(bool transparent)
{
    if (m_transparentBackground == transparent)
        return;
    m_transparentBackground = transparent;
    applyBackground();
}

void KivoVideoSourcePlayer::setAdditiveComposition(bool additive)
{
    m_additive = additive;
}

void KivoVideoSourcePlayer::setDisplayMode(int mode)
{
    m_displayMode = mode;
    m_cachedViewRect = QRectF();
    syncWithSource();
}

int KivoVideoSourcePlayer::displayMode() const
{
    return m_displayMode;
}

void KivoVideoSourcePlayer::setBackgroundIconPolicy(int policy)
{
    m_iconPolicy = policy;
}

void KivoVideoSourcePlayer::setRenderEnabled(bool enabled)
{
    if (m_renderEnabled == enabled)
        return;
    m_renderEnabled = enabled;
    syncWithSource();
}

bool KivoVideoSourcePlayer::isRenderEnabled() const
{
    return m_renderEnabled;
}

QRectF KivoVideoSourcePlayer::frameRect() const
{
    return m_frameRect;
}

QRectF KivoVideoSourcePlayer::iconRect() const
{
    return m_iconRect;
}

KivoMenu *KivoVideoSourcePlayer::contextMenu() const
{
    return m_contextMenu;
}

bool KivoVideoSourcePlayer::isSmallRenderZone() const
{
    return m_smallRenderZone;
}

void KivoVideoSourcePlayer::applyBackground()
{
    setBackgroundBrush(m_transparentBackground ? QBrush(Qt::transparent) : QBrush(m_backgroundColor));
    viewport()->update();
}

void KivoVideoSourcePlayer::onThemeChanged(bool iconColorChanged, QStringList changedItem)
{
    Q_UNUSED(iconColorChanged);
    if (changedItem.contains(QStringLiteral("$clr_widget8")))
        applyBackground();
}

void KivoVideoSourcePlayer::setSourceDisplayName(QString name)
{
    if (KivoVideoSourcePlayerSurface *surface = overlay())
        surface->setDisplayName(name);
}

void KivoVideoSourcePlayer::onSourceBackgroundIconChanged(QString iconName)
{
    m_icon = iconName.isEmpty() ? QPixmap() : KivoThemer::instance()->truncateIcon(iconName, QIcon::Normal);
}

bool KivoVideoSourcePlayer::updateFrameRect(const QRectF &viewRect, const QImage &frame)
{
    if (!m_cachedViewRect.isNull() && sameRect(m_cachedViewRect, viewRect))
        return false;
    // A frame made of only the part of its picture that shows is laid out by the picture's shape.
    const QSize picture = KivoStreamModelQt::wholeOf(frame);
    const qreal aspect = frame.isNull() ? 16.0 / 9.0 : qreal(picture.width()) / picture.height();
    const qreal W = viewRect.width();
    const qreal H = viewRect.height();
    qreal wf = 1;
    qreal hf = 1;
    if (m_displayMode == 1) {
        if (W / H < aspect) {
            hf = W / aspect / H;
        } else {
            wf = H * aspect / W;
        }
    } else if (m_displayMode == 2) {
        if (W / H < aspect) {
            wf = H * aspect / W;
        } else {
            hf = W / aspect / H;
        }
    }
    const qreal width = wf * W + 0.5;
    const qreal height = hf * H + 0.5;
    m_frameRect = QRectF((W - width) / 2 - kFrameMargin, (H - height) / 2 - kFrameMargin, width + 2 * kFrameMargin,
                         height + 2 * kFrameMargin);
    emit videoFrameRectFUpdated(m_frameRect);
    m_cachedViewRect = viewRect;
    return true;
}

bool KivoVideoSourcePlayer::pullFrame(QImage &frame) const
{
    qint64 timestamp = 0;
    return m_source && m_source->currentFrame(frame, timestamp);
}

void KivoVideoSourcePlayer::applyFrameState(const QRectF &viewRect, bool painted, const QImage &frame)
{
    if (painted) {
        if (!m_paintedSinceAttach) {
            m_paintedSinceAttach = true;
            m_cachedViewRect = QRectF();
        }
        const bool recomputed = updateFrameRect(viewRect, frame);
        updateRenderZoneFlag(false, recomputed);
    } else {
        updateFrameRect(viewRect, QImage());
        // A player that shows no frame counts as small.
        setRenderZoneFlag(true, false);
    }
    reportViewSize(isVisible());
}

qreal KivoVideoSourcePlayer::viewRatio()
{
    // Read from the window the view lies in, up its chain of parents: once, and again after a
    // change of screen or a show.
    if (m_viewRatio <= 0)
        m_viewRatio = viewport()->devicePixelRatioF();
    return m_viewRatio;
}

void KivoVideoSourcePlayer::reportViewSize(bool shown)
{
    QSize size;
    QRect part;
    if (shown && (m_displayMode == 1 || m_displayMode == 2) && !m_frameRect.isEmpty()) {
        const QRectF fit = m_frameRect.adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
        // In the device's pixels: a frame within a pixel of the area is copied unscaled
        // (fitsUnscaled).
        const qreal ratio = viewRatio();
        size = QSize(int(fit.width() * ratio), int(fit.height() * ratio));
        // The part of the area inside the view (a filled view crops the picture), with a pixel
        // more on each side for the rounding of the area's place in the device's pixels.
        const QPointF corner = fit.center() * ratio - QPointF(size.width(), size.height()) / 2;
        const QRectF view(QPointF(0, 0), QSizeF(viewport()->size()) * ratio);
        const QRectF inside = view.translated(-corner);
        part = QRect(QPoint(int(std::floor(inside.left())) - 1, int(std::floor(inside.top())) - 1),
                     QPoint(int(std::ceil(inside.right())), int(std::ceil(inside.bottom()))))
                   .intersected(QRect(QPoint(0, 0), size));
        if (part.size() == size)
            part = QRect();
    }
    if ((size == m_reportedViewSize && part == m_reportedViewPart) || !m_source)
        return;
    m_reportedViewSize = size;
    m_reportedViewPart = part;
    m_source->privateModel()->setPlayerViewSize(playerId(), size, part);
}

KivoVideoSourcePlayer::PaintedState KivoVideoSourcePlayer::paintState() const
{
    PaintedState state;
    state.source = m_source.data();
    state.serial = m_source ? m_source->frameSerial() : 0;
    state.renderEnabled = m_renderEnabled;
    state.valid = true;
    return state;
}

bool KivoVideoSourcePlayer::sameState(const PaintedState &a, const PaintedState &b)
{
    return a.valid && b.valid && a.source == b.source && a.serial == b.serial && a.renderEnabled == b.renderEnabled;
}

bool KivoVideoSourcePlayer::hasNewFrame() const
{
    return !sameState(m_painted, paintState());
}

bool KivoVideoSourcePlayer::latestFrame(QImage &frame)
{
    const PaintedState now = paintState();
    if (!sameState(m_pulled, now)) {
        m_pulledFrame = QImage();
        m_pulledShown = m_renderEnabled && pullFrame(m_pulledFrame);
        if (!m_pulledShown)
            m_pulledFrame = QImage();
        m_pulled = now;
    }
    frame = m_pulledFrame;
    return m_pulledShown;
}

quint64 KivoVideoSourcePlayer::drawnFrameCount() const
{
    return m_drawnFrames;
}

quint64 KivoVideoSourcePlayer::overlayPictureCount() const
{
    return m_overlayPictures;
}

quint64 KivoVideoSourcePlayer::directPaintCount() const
{
    return m_directPaints;
}

bool KivoVideoSourcePlayer::eventFilter(QObject *watched, QEvent *event)
{
    // A scene of other items: whatever changes an item has the scene report it on a later turn of
    // the event loop, after which the picture is made again with the next paint of the whole view.
    if (watched == scene() && event->type() == QEvent::MetaCall)
        m_overlayStale = true;
    return QGraphicsView::eventFilter(watched, event);
}

bool KivoVideoSourcePlayer::overlayPictureReady(const QTransform &world) const
{
    return !m_overlayStale && m_overlayTransform == world
           && (m_overlayPicture.isNull() || m_overlayPicture.devicePixelRatio() == devicePixelRatioF());
}

void KivoVideoSourcePlayer::drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                                      const QStyleOptionGraphicsItem options[])
{
    if (!overlayPictureReady(painter->worldTransform())) {
        // The picture is made in a paint of the whole view, which has every shown item to draw; a
        // paint of a part draws the items one by one as the view would, the picture staying stale.
        if (!m_paintIsWhole) {
            QGraphicsView::drawItems(painter, numItems, items, options);
            return;
        }
        makeOverlayPicture(painter, numItems, items, options);
    }
    drawOverlayPicture(painter);
}

void KivoVideoSourcePlayer::drawOverlayPicture(QPainter *painter)
{
    if (m_overlayArea.isEmpty())
        return;
    // Drawn untransformed, as the items' own pictures were: a copy of whole pixels, and only
    // where an item lies (the picture is clear between them).
    const qreal ratio = devicePixelRatioF();
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    for (const QRect &part : m_overlayArea)
        painter->drawPixmap(part.topLeft(), m_overlayPicture,
                            QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    painter->setWorldTransform(world);
}

void KivoVideoSourcePlayer::paintEvent(QPaintEvent *event)
{
    // A paint of the whole view whose items' picture is ready draws what the view would draw
    // (background, the items, foreground, with the view's render hints and transform) without
    // the view collecting its items and setting up a style option for each: none of them is
    // drawn on its own. Anything else (a part of the view, a stale picture, a cached background,
    // items drawn directly) takes the view's own paint.
    const bool viewTransformed = isTransformed();
    const QTransform viewTransform = viewTransformed ? viewportTransform() : QTransform();
    const bool direct = scene() && m_overlayPictures > 0 && (optimizationFlags() & IndirectPainting)
                        && cacheMode() == CacheNone && QRegion(viewport()->rect()).subtracted(event->region()).isEmpty()
                        && overlayPictureReady(viewTransform);
    if (!direct) {
        QGraphicsView::paintEvent(event);
        return;
    }
    const QRectF exposed = mapToScene(event->region().boundingRect()).boundingRect();
    const bool protect = !(optimizationFlags() & DontSavePainterState);
    QPainter painter(viewport());
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(renderHints(), true);
    if (viewTransformed)
        painter.setWorldTransform(viewTransform);
    if (protect)
        painter.save();
    drawBackground(&painter, exposed);
    if (protect)
        painter.restore();
    // Should the background's paint have made the picture stale (it changes no item), the
    // change asks for a paint of its own, which draws the items anew.
    drawOverlayPicture(&painter);
    drawForeground(&painter, exposed);
    painter.end();
    ++m_directPaints;
}

void KivoVideoSourcePlayer::updateLevelGlyph(const QRectF &rect)
{
    // Not asked for at once: a scene's report handled in the same pass would paint it before the
    // frame, and the frame's paint would draw it again.
    m_levelDirty |= mapFromScene(rect).boundingRect().adjusted(-1, -1, 1, 1);
    // In a pass that repaints the whole view with a newer frame, it is painted with that frame.
    if (m_levelWithFrame)
        return;
    queueLevelUpdate();
}

void KivoVideoSourcePlayer::queueLevelUpdate()
{
    if (m_levelUpdateQueued || m_levelDirty.isEmpty())
        return;
    m_levelUpdateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_levelUpdateQueued = false;
            if (!m_levelDirty.isEmpty())
                viewport()->update(std::exchange(m_levelDirty, QRect()));
        },
        Qt::QueuedConnection);
}

void KivoVideoSourcePlayer::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (KivoVideoSourcePlayerSurface *surface = overlay())
        surface->drawLevelGlyph(painter);
}

void KivoVideoSourcePlayer::makeOverlayPicture(QPainter *painter, int numItems, QGraphicsItem *items[],
                                               const QStyleOptionGraphicsItem options[])
{
    m_overlayStale = false;
    m_overlayTransform = painter->worldTransform();
    ++m_overlayPictures;
    // The picture has the viewport's pixels: the items are drawn into it just as the view draws
    // them on the viewport, at the same places.
    const QRegion previous = m_overlayArea;
    QVector<QRect> shown;
    for (int i = 0; i < numItems; ++i) {
        if (items[i]->isVisible()) {
            // An item lying a part of a pixel off the grid reaches a pixel beyond its bounds.
            const QRect area = m_overlayTransform.mapRect(items[i]->sceneBoundingRect()).toRect().adjusted(-1, -1, 1, 1);
            shown.append(area & viewport()->rect());
        }
    }
    m_overlayArea = QRegion();
    for (const QRect &area : qAsConst(shown))
        m_overlayArea |= area;
    const qreal ratio = devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    QPainter picture;
    if (m_overlayPicture.size() != size || m_overlayPicture.devicePixelRatio() != ratio) {
        m_overlayPicture = QPixmap(size);
        m_overlayPicture.setDevicePixelRatio(ratio);
        m_overlayPicture.fill(Qt::transparent);
        picture.begin(&m_overlayPicture);
    } else {
        picture.begin(&m_overlayPicture);
        picture.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &part : previous.united(m_overlayArea))
            picture.fillRect(part, Qt::transparent);
        picture.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_overlayArea.isEmpty())
        return;
    picture.setRenderHints(painter->renderHints());
    picture.setWorldTransform(m_overlayTransform);
    QGraphicsView::drawItems(&picture, numItems, items, options);
    picture.end();
    // Each frame draws only what the items cover: an item's see-through margins (a button bar
    // wider than its buttons) are left out.
    QImage pixels = m_overlayPicture.toImage();
    pixels.setDevicePixelRatio(ratio);
    m_overlayArea = coveredArea(pixels, shown);
}

QRegion KivoVideoSourcePlayer::coveredArea(const QImage &picture, const QVector<QRect> &areas)
{
    QRegion covered;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        for (const QRect &area : areas)
            covered |= area;
        return covered;
    }
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    const bool whole = ratio == 1.0;
    for (const QRect &area : areas) {
        // The area's pixels in the picture, rounded outwards.
        const QRect pixels = whole ? area & picture.rect()
                                   : QRect(QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
                                           QPoint(int(std::ceil((area.right() + 1) * ratio)) - 1,
                                                  int(std::ceil((area.bottom() + 1) * ratio)) - 1))
                                         & picture.rect();
        int left = pixels.right() + 1;
        int right = pixels.left() - 1;
        int top = pixels.bottom() + 1;
        int bottom = pixels.top() - 1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (qAlpha(row[x]) == 0)
                    continue;
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
        if (left > right)
            continue;
        if (whole) {
            covered |= QRect(QPoint(left, top), QPoint(right, bottom));
            continue;
        }
        // Back in the view's pixels, rounded outwards, and a pixel more on each side within the
        // area: a part that starts at a fraction of a device pixel reads only clear pixels at its
        // edges, as the whole area drawn would.
        const QRect box(QPoint(int(std::floor(left / ratio)), int(std::floor(top / ratio))),
                        QPoint(int(std::ceil((right + 1) / ratio)) - 1, int(std::ceil((bottom + 1) / ratio)) - 1));
        covered |= box.adjusted(-1, -1, 1, 1) & area;
    }
    return covered;
}

void KivoVideoSourcePlayer::onSourceFrameArrived()
{
    if (!m_renderEnabled || !isVisible())
        return;
    m_framesCome = true;
    // The frame's pass brings a waiting overlay change up to date as well.
    if (m_overlayWait)
        m_overlayWait->stop();
    emit frameArrived();
}

void KivoVideoSourcePlayer::onSourceOverlayStateChanged()
{
    if (!isVisible())
        return;
    // A sound level comes with each frame of its member, or on a clock of its own (the own
    // microphone's): brought up to date in the pass of the frame it comes with or of the next
    // frame while frames come, its glyph is drawn in the frame's paint and not in a paint of its
    // own. Without a frame soon, it is shown on its own.
    if (!isSignalConnected(QMetaMethod::fromSignal(&KivoVideoSourcePlayer::frameArrived))) {
        scheduleSync();
        return;
    }
    if (m_renderEnabled && m_framesCome) {
        if (!m_overlayWait) {
            m_overlayWait = new QTimer(this);
            m_overlayWait->setSingleShot(true);
            connect(m_overlayWait, &QTimer::timeout, this, [this] {
                if (isVisible())
                    emit frameArrived();
            });
        }
        if (!m_overlayWait->isActive())
            m_overlayWait->start(kOverlayWaitMs);
        return;
    }
    emit frameArrived();
}

void KivoVideoSourcePlayer::scheduleSync()
{
    if (m_syncQueued || !isVisible())
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncQueued = false;
            syncWithSource();
        },
        Qt::QueuedConnection);
}

void KivoVideoSourcePlayer::renderTick()
{
    renderTogether({this});
}

void KivoVideoSourcePlayer::renderTogether(const QVector<KivoVideoSourcePlayer *> &players)
{
    QVector<KivoVideoSourcePlayer *> repainted;
    for (KivoVideoSourcePlayer *player : players) {
        if (player->prepareRenderTick())
            repainted.append(player);
    }
    for (KivoVideoSourcePlayer *player : qAsConst(repainted))
        player->viewport()->update();
}

bool KivoVideoSourcePlayer::prepareRenderTick()
{
    // With a newer frame the whole view is repainted in this pass: a level step the overlay
    // takes in now asks for no paint of its own.
    m_levelWithFrame = isVisible() && hasNewFrame();
    syncWithSource();
    m_levelWithFrame = false;
    if (!isVisible() || !hasNewFrame()) {
        queueLevelUpdate();
        return false;
    }
    // The scene reports what its items changed on a later turn of the event loop, and that report
    // also sends the window's waiting paint at once: after the frame's paint it would paint the
    // items' rectangles again. Taken in now, with the view not listening (the whole view is
    // repainted anyway), and before any player of the pass asks for its paint.
    // The calls queued to an overlay scene are the scene's own (its change report, its items'
    // polish, its update report): nothing of ours is queued to it, and a player's or the scene's
    // deleteLater is not a call and keeps its turn.
    if (QGraphicsScene *items = scene()) {
        const ViewportUpdateMode mode = viewportUpdateMode();
        setViewportUpdateMode(NoViewportUpdate);
        QCoreApplication::sendPostedEvents(items, QEvent::MetaCall);
        setViewportUpdateMode(mode);
    }
    // The level glyph is painted with the frame.
    m_levelDirty = QRect();
    return true;
}

void KivoVideoSourcePlayer::drawBackground(QPainter *painter, const QRectF &rect)
{
    const QRectF viewRect(viewport()->rect());
    // The exposed rectangle is given in scene coordinates, a little wider than what is exposed.
    const bool whole = rect.contains(mapToScene(viewport()->rect()).boundingRect());
    m_paintIsWhole = whole;
    if (whole)
        m_levelDirty = QRect();
    QImage frame;
    bool painted = false;
    // A paint of part of the view takes a frame newer than the one shown as well: where the view
    // is shown only in part (a page in a proxy, clipped by the view around it), no paint is ever
    // whole. The rest of the view follows in a whole paint asked for once.
    const bool newer = !whole && m_painted.valid && !sameState(m_painted, paintState());
    if (whole || !m_painted.valid || newer) {
        painted = latestFrame(frame);
        m_painted = paintState();
        m_shownFrame = painted ? frame : QImage();
        if (newer)
            QMetaObject::invokeMethod(viewport(), QOverload<>::of(&QWidget::update), Qt::QueuedConnection);
    } else {
        frame = m_shownFrame;
        painted = !frame.isNull();
    }
    applyFrameState(viewRect, painted, frame);

    if (painted) {
        // A frame its source turned already is shown turned only when the source is no longer
        // mirrored.
        const bool mirrored = m_source && m_source->isMirrored() != KivoVideoSourceModel::isTurnedFrame(frame);
        QPoint unscaledAt;
        const bool unscaled = fitsUnscaled(painter, frame, &unscaledAt);
        // A frame made of a part of its picture goes where that part lies in it (turned with it
        // where it is turned here).
        QPoint partAt;
        const QSize picture = KivoStreamModelQt::wholeOf(frame, &partAt);
        const QPoint shownPartAt(mirrored ? picture.width() - partAt.x() - frame.width() : partAt.x(), partAt.y());
        const qreal across = m_frameRect.width() / picture.width();
        const qreal down = m_frameRect.height() / picture.height();
        const QRectF scaledPart(m_frameRect.left() + partAt.x() * across, m_frameRect.top() + partAt.y() * down,
                                frame.width() * across, frame.height() * down);
        // An unscaled frame's place is in the device's pixels.
        const QTransform device = painter->deviceTransform();
        const QRectF drawn = unscaled ? device.inverted().mapRect(QRectF(QRect(unscaledAt + shownPartAt, frame.size())))
            : !mirrored ? scaledPart
                        : QRectF(m_frameRect.left() + m_frameRect.right() - scaledPart.right(), scaledPart.top(),
                                 scaledPart.width(), scaledPart.height());
        // Where the frame leaves the view uncovered, the view's own fill shows.
        QRegion uncovered(viewport()->rect());
        if (!frame.hasAlphaChannel() || m_additive) {
            // The pixels wholly inside the frame's rectangle.
            const QRect inside(QPoint(int(std::ceil(drawn.left())), int(std::ceil(drawn.top()))),
                               QPoint(int(std::floor(drawn.right())) - 1, int(std::floor(drawn.bottom())) - 1));
            uncovered -= inside;
        }
        fillOwnBackground(painter, uncovered);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_additive) {
            // Added onto black, the frame shows as it is whatever the view lies on (a light
            // panel would otherwise turn it white).
            painter->fillRect(drawn, Qt::black);
            painter->setCompositionMode(QPainter::CompositionMode_Plus);
        }
        if (unscaled) {
            // A frame of the view's own size is copied pixel for pixel, drawn in the device's
            // pixels whatever their ratio to the view's; mirrored, it is turned once per frame
            // rather than sampled through a turned painter.
            unscaledAt += shownPartAt;
            painter->setWorldTransform(QTransform::fromTranslate(unscaledAt.x(), unscaledAt.y()) * device.inverted()
                                       * painter->worldTransform());
            unscaledAt = QPoint(0, 0);
            if (!mirrored) {
                painter->drawImage(unscaledAt, frame);
            } else {
                if (m_mirroredKey != frame.cacheKey() || m_mirroredFrame.isNull()) {
                    m_mirroredFrame = frame.mirrored(true, false);
                    m_mirroredKey = frame.cacheKey();
                }
                painter->drawImage(unscaledAt, m_mirroredFrame);
            }
        } else {
            // The frame is shared with the source and drawn as it is; a mirrored source is
            // turned about the frame's vertical middle line by the painter.
            if (mirrored) {
                painter->translate(m_frameRect.left() + m_frameRect.right(), 0);
                painter->scale(-1, 1);
            }
            painter->drawImage(scaledPart, frame);
        }
        painter->restore();
        if (whole)
            ++m_drawnFrames;
        return;
    }
    // Until a frame comes again, what the overlay shows does not wait for one.
    m_framesCome = false;
    if (!backgroundBrush().isOpaque())
        fillOwnBackground(painter, QRegion(viewport()->rect()));
    painter->fillRect(viewRect, backgroundBrush());
    // With rendering on, the placeholder (shown by syncWithSource) stands for the frame.
    if (!m_renderEnabled || !m_placeholder)
        painter->fillRect(m_frameRect, kNoFrameColor);
    drawIcon(painter);
}

bool KivoVideoSourcePlayer::fitsUnscaled(const QPainter *painter, const QImage &frame, QPoint *at) const
{
    // The area the frame is fitted to, without the margin its rectangle reaches beyond it, in
    // the device's pixels: the painter may only scale (the device's pixel ratio) and move.
    const QRectF fit = m_frameRect.adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
    const QTransform device = painter->deviceTransform();
    if (frame.devicePixelRatio() != 1.0 || device.type() > QTransform::TxScale || !painter->device())
        return false;
    const QRectF area = device.mapRect(fit);
    // A frame made of a part of its picture: the picture's size.
    const QSize picture = KivoStreamModelQt::wholeOf(frame);
    if (std::abs(area.width() - picture.width()) >= 1.0 || std::abs(area.height() - picture.height()) >= 1.0)
        return false;
    *at = QPoint(qRound(area.center().x() - picture.width() / 2.0), qRound(area.center().y() - picture.height() / 2.0));
    return true;
}

void KivoVideoSourcePlayer::updateOpaquePainting()
{
    QWidget *port = viewport();
    const QBrush fill = port->palette().brush(port->backgroundRole());
    port->setAttribute(Qt::WA_OpaquePaintEvent, port->autoFillBackground() && fill.style() != Qt::NoBrush
                                                    && fill.isOpaque());
}

void KivoVideoSourcePlayer::fillOwnBackground(QPainter *painter, const QRegion &region)
{
    if (region.isEmpty() || !viewport()->testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    const QBrush fill = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect &rect : region)
        painter->fillRect(rect, fill);
}

bool KivoVideoSourcePlayer::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::PaletteChange || type == QEvent::StyleChange)
        updateOpaquePainting();
    if (type == QEvent::ScreenChangeInternal)
        m_viewRatio = 0;
    const bool handled = QGraphicsView::viewportEvent(event);
    // The overlay's hover buttons and its statistics view follow the pointer and clicks: the
    // overlay is brought up to date once the scene has seen them.
    if (type == QEvent::Enter || type == QEvent::Leave || type == QEvent::MouseButtonRelease)
        scheduleSync();
    return handled;
}

void KivoVideoSourcePlayer::syncWithSource()
{
    // Only what is on screen is brought up to date (showing syncs again). Before the first
    // resize the scene has no rectangle of its own: placing overlay items then would grow it.
    if (!isVisible() || !m_sized)
        return;
    const QRectF viewRect(viewport()->rect());
    QImage frame;
    const bool painted = latestFrame(frame);
    applyFrameState(viewRect, painted, frame);

    if (m_placeholder) {
        if (painted || !m_renderEnabled) {
            if (!m_placeholder->isHidden())
                m_placeholder->hide();
            m_placeholderOnTop = false;
        } else {
            if (m_placeholder->isHidden())
                m_placeholder->show();
            if (m_placeholderRaised && !m_placeholderOnTop) {
                m_placeholder->raise();
                m_placeholderOnTop = true;
            }
        }
    }

    KivoVideoSourcePlayerSurface *surface = m_source ? overlay() : nullptr;
    if (!surface)
        return;
    surface->setFrameShown(painted);
    surface->setDeviceError(m_source->videoState() == 2);
    OverlayState &last = m_overlayState;
    const int level = m_source->soundLevel();
    const bool above = m_source->isSoundAboveThreshold();
    // The overlay shows or hides its hover buttons when it gets the level.
    if (!last.valid || last.soundLevel != level || last.soundAbove != above || last.hovered != surface->isHovered()) {
        surface->setSoundLevel(level, above);
        last.soundLevel = level;
        last.soundAbove = above;
        last.hovered = surface->isHovered();
    }
    const int quality = m_source->quality();
    const QString detail = m_source->qualityDetail();
    // The statistics view takes the quality when it becomes visible.
    if (!last.valid || last.quality != quality || last.qualityDetail != detail
        || last.statisticsVisible != surface->isStatisticsVisible()) {
        surface->setNetworkQuality(quality, detail);
        last.quality = quality;
        last.qualityDetail = detail;
        last.statisticsVisible = surface->isStatisticsVisible();
    }
    const QRectF videoRect = m_displayMode == 1 ? m_frameRect : viewRect;
    if (!last.valid || last.videoRect != videoRect) {
        surface->setVideoRect(videoRect);
        last.videoRect = videoRect;
    }
    last.valid = true;
    // Placement moves items only when their position changes.
    surface->placeNetworkTip();
    surface->placeUserDisplayer();
    surface->placeButtonBar();
}

void KivoVideoSourcePlayer::forgetOverlayState()
{
    m_overlayState = OverlayState();
}

void KivoVideoSourcePlayer::drawIcon(QPainter *painter)
{
    if (m_icon.isNull())
        return;
    if (m_source && !m_source->isPresenting())
        return;
    const int state = m_source ? m_source->videoState() : 0;
    const int needed = state == 1 ? 2 : state == 2 ? 1 : 4;
    if (!(m_iconPolicy & needed))
        return;
    const qreal ratio = m_icon.devicePixelRatio() > 0 ? m_icon.devicePixelRatio() : 1.0;
    const QSize size(qRound(m_icon.width() / ratio), qRound(m_icon.height() / ratio));
    const QRect target = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, viewport()->rect());
    m_iconRect = target;
    painter->drawPixmap(target, m_icon);
}

void KivoVideoSourcePlayer::setRenderZoneFlag(bool small, bool force)
{
    if (small == m_smallRenderZone && !force)
        return;
    const bool before = m_smallRenderZone;
    m_smallRenderZone = small;
    if (!m_source)
        return;
    const qreal ratio = qApp->devicePixelRatio() > 0 ? qApp->devicePixelRatio() : 1.0;
    KIVO_LOG(kModule,
             "[%s][%s] !!!!!! source: %s, render zone small flag from %s to %s in view: %llu, view size: (%d * %d), "
             "dpr view size: (%d * %d)",
             m_source->id().toUtf8().constData(), boolText(before), boolText(small),
             static_cast<unsigned long long>(playerId()), width(), height(), qRound(width() / ratio),
             qRound(height() / ratio));
    m_source->privateModel()->addPlayerSmallRenderZoneFlag(playerId(), small);
}

void KivoVideoSourcePlayer::updateRenderZoneFlag(bool force, bool useFrameRect)
{
    if (!isVisible())
        return;
    QSize size = this->size();
    if (useFrameRect && m_displayMode == 1)
        size = QSize(qRound(m_frameRect.width()), qRound(m_frameRect.height()));
    setRenderZoneFlag(qint64(size.width()) * size.height() <= kSmallRenderZonePixels, force);
}

void KivoVideoSourcePlayer::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    scene()->setSceneRect(0, 0, width(), height());
    m_sized = true;
    if (m_placeholder) {
        const QSize size(width() - 2, m_placeholder->height());
        m_placeholder->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect()));
        m_placeholder->lower();
        m_placeholderOnTop = false;
    }
    viewport()->update();
    updateRenderZoneFlag(true, false);
    syncWithSource();
}

void KivoVideoSourcePlayer::showEvent(QShowEvent *event)
{
    m_viewRatio = 0;
    QGraphicsView::showEvent(event);
    updateRenderZoneFlag(true, false);
    syncWithSource();
}

void KivoVideoSourcePlayer::hideEvent(QHideEvent *event)
{
    QGraphicsView::hideEvent(event);
    setRenderZoneFlag(true, true);
    reportViewSize(false);
}

void KivoVideoSourcePlayer::closeEvent(QCloseEvent *event)
{
    QGraphicsView::closeEvent(event);
    dettach();
}

void KivoVideoSourcePlayer::mousePressEvent(QMouseEvent *event)
{
    QGraphicsView::mousePressEvent(event);
    event->ignore();
}

void KivoVideoSourcePlayer::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    event->ignore();
}

void KivoVideoSourcePlayer::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    event->ignore();
}

void KivoVideoSourcePlayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    QGraphicsView::mouseDoubleClickEvent(event);
    event->ignore();
}

void KivoVideoSourcePlayer::contextMenuEvent(QContextMenuEvent *event)
{
    QGraphicsView::contextMenuEvent(event);
    KivoVideoSourcePlayerSurface *surface = overlay();
    if (!m_source || !surface)
        return;
    if (m_contextMenu)
        m_contextMenu->close();
    auto *menu = new KivoMenu;
    menu->setDeleteOnClose(true);
    menu->setMenuWidth(kMenuWidth);
    m_contextMenu = menu;

    bool added = false;
    auto addDeviceEntry = [&](KivoToolButton *button, const QString &checkedText, const QString &uncheckedText,
                              void (KivoVideoSourcePlayer::*handler)()) {
        QAction *bound = button->defaultAction();
        if (!bound || !bound->property("add_to_menu").toBool())
            return;
        QAction *entry = menu->addAction(bound->isChecked() ? checkedText : uncheckedText);
        connect(entry, &QAction::triggered, this, handler);
        entry->setProperty("menu_checked", bound->isChecked());
        if (button->isMaskEnabled())
            entry->setEnabled(false);
        if (KivoVideoSourcePlayerSurface::isUseForbidden(bound)) {
            entry->setEnabled(false);
            entry->setVisible(false);
        }
        added = true;
    };
    addDeviceEntry(surface->cameraButton(), kText_close_camera, kText_conference_advanced_camera_on,
                   &KivoVideoSourcePlayer::onMenuVideoRequested);
    addDeviceEntry(surface->micButton(), kText_conference_advanced_mic_on, kText_close_microphone,
                   &KivoVideoSourcePlayer::onMenuMuteRequested);

    QAction *permissions = surface->permissionsAction();
    if (permissions && permissions->property("add_to_menu").toBool()) {
        if (added)
            menu->addSeparator();
        QAction *entry = menu->addAction(permissions->isChecked() ? kText_sharing_permissions_disable
                                                                  : kText_sharing_permissions_enable);
        connect(entry, &QAction::triggered, this, &KivoVideoSourcePlayer::onMenuPermissionsRequested);
        entry->setProperty("menu_checked", permissions->isChecked());
        added = true;
    }
    if (!added) {
        delete menu;
        return;
    }
    menu->popupAt(event ? event->globalPos() : QCursor::pos());
}

void KivoVideoSourcePlayer::onMenuVideoRequested()
{
    onMenuRequested("KivoVideoSourcePlayer::onMenuVideoRequested", CameraEntry);
}

void KivoVideoSourcePlayer::onMenuMuteRequested()
{
    onMenuRequested("KivoVideoSourcePlayer::onMenuMuteRequested", MicrophoneEntry);
}

void KivoVideoSourcePlayer::onMenuPermissionsRequested()
{
    onMenuRequested("KivoVideoSourcePlayer::onMenuPermissionsRequested", PermissionsEntry);
}

void KivoVideoSourcePlayer::onMenuRequested(const char *function, int kind)
{
    KivoVideoSourcePlayerSurface *surface = overlay();
    if (!surface)
        return;
    auto *entry = qobject_cast<QAction *>(sender());
    if (kind != PermissionsEntry) {
        const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        if (self && room && self->role() == KivoUserRoleAttendee) {
            const bool camera = kind == CameraEntry;
            const bool allowed = camera ? room->isAllowControlCamera() : room->isAllowControlMicrophone();
            const bool deviceOff = camera ? !self->isVideoEnabled() : self->isMuted();
            if (!allowed && deviceOff) {
                if (KivoRoomService *service = KivoCoreService::instance()->roomService()) {
                    if (KivoRoomWindowManager *windows = service->roomWindowManager())
                        windows->showTipAllWindow(camera ? kText_all_attendee_not_allow_camera_on_by_host
                                                         : kText_all_attendee_not_allow_mic_on_by_host);
                }
                return;
            }
        }
    }
    QAction *bound = kind == CameraEntry       ? surface->cameraButton()->defaultAction()
                     : kind == MicrophoneEntry ? surface->micButton()->defaultAction()
                                               : surface->permissionsAction();
    if (!bound)
        return;
    kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] entry", kModule, function);
    if (entry && bound->isChecked() != entry->property("menu_checked").toBool())
        return;
    bound->trigger();
}
