#pragma once
// The view that shows one video source: it paints the source's latest frame as its background,
// fitted (bars) or filled (cropped), optionally mirrored; without a frame it paints a dark area,
// a placeholder widget or the source's background icon. Its scene is normally the seat overlay.
// It tells its source whether it is a small render zone (at most 640 x 360 painted pixels; a
// hidden player counts as small) and, while shown, the size in device pixels of the area it fits
// the frames to (read with the device pixel ratio when shown and after a change of screen; a
// source may deliver frames of that size, which are then copied pixel for pixel; a frame its
// source turned already is not turned again) with the part of that area the view shows where it
// crops the picture; a frame made of only that part comes marked with its picture's size, by
// which the view lays it out, and is drawn where the part lies in it. It offers the seat's
// context menu.
// Frames are pulled when the render helper asks: it first brings the placeholder and the overlay
// up to date (syncWithSource), then repaints the video only when the source has a frame newer
// than the one painted (renderTick). A shown player says when its source has something new to show
// (frameArrived), and the render helper asks at its next display refresh; no timer polls it.
// What the overlay shows besides the frame (sound level, quality, video state) is brought up to
// date in the pass of the frame it comes with, or of the next frame while frames come (at most
// 100 ms later: then on its own); the pointer's coming, going and clicks at once.
// A paint of part of the view (an overlay item changed) shows the frame the last paint showed,
// so the view never shows two frames at once; only a frame newer than that is taken in a partial
// paint too (a view shown in part never gets a whole paint), and the rest of the view is
// repainted after it. Painting itself never touches widgets: a widget changed while painting
// asks for the next paint, and inside a proxied page that never ends.
// The overlay's items are drawn over each frame from one picture of them all, made again only
// after an item changed (a hover, a press, a moved plate): a frame of a seat whose overlay did
// not change draws its frame and that one picture; the level of the microphone glyph is drawn
// over it from a picture of its step, so that a level step remakes nothing, and a step taken in
// by the pass of a newer frame asks for no paint of its own. Such a paint of the whole view does
// not have the view collect its items at all: it draws the frame, the picture and the level; a
// paint of a part, or one that finds the picture stale, is the view's own. GUI thread only.

#include "settings/video/kivovideosourcemodel.h"

#include <QColor>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <QVector>

class KivoMenu;
class KivoVideoSourcePlayerSurface;
class QTimer;

class KivoVideoSourcePlayer : public QGraphicsView
{
    Q_OBJECT

public:
    static constexpr int kSmallRenderZonePixels = 230400;

    explicit KivoVideoSourcePlayer(QWidget *parent, QGraphicsScene *scene = nullptr);
    ~KivoVideoSourcePlayer() override;

    void attach(QSharedPointer<KivoVideoSourceModel> source);
    void dettach();
    QSharedPointer<KivoVideoSourceModel> source() const;

    void setPlaceholderWidget(QWidget *widget);
    QWidget *placeholderWidget() const;
    void setPlaceholderRaised(bool raised);
    void setTransparentBackground(bool transparent);
    void setAdditiveComposition(bool additive);
    // 1 fit, 2 fill, any other value stretches.
    void setDisplayMode(int mode);
    int displayMode() const;
    // Bits: 1 device error, 2 camera off, 4 video on without a frame (or no source).
    void setBackgroundIconPolicy(int policy);
    void setRenderEnabled(bool enabled);
    bool isRenderEnabled() const;
    void setRenderZoneFlag(bool small, bool force);
    bool isSmallRenderZone() const;
    // Shows or hides the placeholder and updates the overlay (frame shown, device error, sound
    // level, network quality, video rectangle and placement) from the source; only values that
    // changed are applied. Run by the render timer before each repaint and by the setters.
    void syncWithSource();
    // One tick of the render timer: syncWithSource, then a repaint of the whole view when it is
    // shown and its source has a frame newer than the one painted last (or it lost its source,
    // its frame or its rendering). Nothing else is repainted: overlay items repaint themselves.
    void renderTick();
    // One tick for several players at once: all are brought up to date (syncWithSource) before
    // any of them asks for its repaint, and what a player's overlay changed is reported to its
    // view before that, so that it is painted with the player's frame in one paint of the window
    // (reported after it, it would ask for another paint of its own). Only calls queued to the
    // scenes run early: no player or scene deleted later is deleted by the pass.
    static void renderTogether(const QVector<KivoVideoSourcePlayer *> &players);
    // Brings the overlay up to date (syncWithSource) once, on the next turn of the event loop,
    // when the player is shown: what the source's overlay shows changed, or the pointer came,
    // went or clicked.
    void scheduleSync();
    // Whether the source has something the view has not painted yet.
    bool hasNewFrame() const;
    // How many times a frame was drawn over the whole view since the player was made.
    quint64 drawnFrameCount() const;
    // The overlay's level glyph shows another step there (scene coordinates): repainted with the
    // view's next frame in the same pass, or on its own on the next turn of the event loop.
    void updateLevelGlyph(const QRectF &rect);
    // How many times the picture of the overlay's items was made since the player was made.
    quint64 overlayPictureCount() const;
    // How many whole paints drew the ready picture without the view collecting its items.
    quint64 directPaintCount() const;
    // What the items drawn into a picture of the overlay cover of their areas (view pixels; the
    // picture has the view's size at its device pixel ratio): the smallest rectangle of each
    // area that holds all of its pixels that are not clear, at any ratio (at a ratio other than
    // 1 with a pixel more on each side, within the area). A picture of another format: the areas.
    static QRegion coveredArea(const QImage &picture, const QVector<QRect> &areas);

    // The id by which sources record this player's render zone.
    quint64 playerId() const;
    QRectF frameRect() const;
    QRectF iconRect() const;
    KivoMenu *contextMenu() const;

    QSize minimumSizeHint() const override;

signals:
    void videoFrameRectFUpdated(QRectF rect);
    // The source has something new to show (a frame while rendering is on, or what the overlay
    // shows) and the player is shown; the render helper answers with a renderTick at its next
    // display refresh.
    void frameArrived();

public slots:
    void setSourceDisplayName(QString name);
    void onSourceBackgroundIconChanged(QString iconName);
    void onThemeChanged(bool iconColorChanged, QStringList changedItem);
    void onMenuVideoRequested();
    void onMenuMuteRequested();
    void onMenuPermissionsRequested();

protected:
    // A whole paint with the items' picture ready is drawn without the view's walk of its items.
    void paintEvent(QPaintEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // Draws the picture of all the overlay's items (made again first when they changed), not
    // each item on its own.
    void drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                   const QStyleOptionGraphicsItem options[]) override;
    // The level the overlay's microphone glyph shows, over its items.
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    // With a scene other than the seat overlay, a report of the scene's item changes makes the
    // picture stale (the overlay tells its items' changes itself).
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The first half of a tick: brings the overlay up to date; true when the whole view is to be
    // repainted (a newer frame), its overlay's changes then taken in without a paint of their own.
    bool prepareRenderTick();
    void onSourceFrameArrived();
    // What the overlay shows of the source changed: brought up to date with the next frame's
    // pass of the render helper (syncWithSource in renderTick), or on its own without a helper.
    void onSourceOverlayStateChanged();
    KivoVideoSourcePlayerSurface *overlay() const;
    bool updateFrameRect(const QRectF &viewRect, const QImage &frame);
    bool pullFrame(QImage &frame) const;
    // The source's current frame, pulled only when the source has changed since the last pull;
    // false without a frame to paint (rendering off, not presenting, no frame).
    bool latestFrame(QImage &frame);
    void applyFrameState(const QRectF &viewRect, bool painted, const QImage &frame);
    void forgetOverlayState();
    void updateRenderZoneFlag(bool force, bool useFrameRect);
    // Tells the source the size, in device pixels, of the area its frames are fitted to while
    // the player is shown (fitted or filled, without a pixel ratio), or none.
    void reportViewSize(bool shown);
    // The viewport's device pixel ratio, read again only after a change of screen or a show.
    qreal viewRatio();
    void applyBackground();
    // The view paints every pixel of its viewport itself (the viewport's own fill where nothing
    // else covers it) whenever that fill is opaque, so that nothing beneath the viewport is
    // painted again with each frame.
    void updateOpaquePainting();
    void fillOwnBackground(QPainter *painter, const QRegion &region);
    // Whether the frame is the size of the area it is fitted to or fills, in the device's own
    // pixels (the painter only scaling by the device's pixel ratio and moving): then it is
    // copied unscaled, its top left corner at `at` in the device's pixels. For a frame made of a
    // part of its picture, the picture's size and corner (the part lies within it).
    bool fitsUnscaled(const QPainter *painter, const QImage &frame, QPoint *at) const;
    void drawIcon(QPainter *painter);
    // Whether the picture of the items shows them as they are, for a paint with this transform.
    bool overlayPictureReady(const QTransform &world) const;
    // The picture's parts where items lie, in the device's own pixels.
    void drawOverlayPicture(QPainter *painter);
    // Draws the shown items, as the view draws them one by one, into the overlay's picture.
    void makeOverlayPicture(QPainter *painter, int numItems, QGraphicsItem *items[],
                            const QStyleOptionGraphicsItem options[]);
    void onMenuRequested(const char *function, int kind);
    // Asks the next turn of the event loop to paint the level glyph's waiting rectangle.
    void queueLevelUpdate();

    bool m_renderEnabled = true;
    bool m_syncQueued = false;
    // Whether the source's frames come (one came while rendering, and the view has shown a
    // frame since), and an overlay change waiting for the next frame (null until one first waits).
    bool m_framesCome = false;
    QTimer *m_overlayWait = nullptr;
    QSharedPointer<KivoVideoSourceModel> m_source;
    bool m_transparentBackground = false;
    int m_displayMode = 1;
    bool m_paintedSinceAttach = false;
    // What the last paint of the whole view showed: the source, its frame number and whether
    // rendering was on; a paint of part of the view draws the same frame again.
    struct PaintedState
    {
        const KivoVideoSourceModel *source = nullptr;
        quint64 serial = 0;
        bool renderEnabled = false;
        bool valid = false;
    };
    PaintedState paintState() const;
    static bool sameState(const PaintedState &a, const PaintedState &b);
    PaintedState m_painted;
    PaintedState m_pulled;
    QImage m_pulledFrame;
    bool m_pulledShown = false;
    QImage m_shownFrame;
    // The last frame drawn unscaled and mirrored, turned, and the frame it was made from.
    QImage m_mirroredFrame;
    qint64 m_mirroredKey = 0;
    quint64 m_drawnFrames = 0;
    // The overlay's items in one picture of the viewport's size, the areas they cover, the view
    // transform it was made for and whether an item changed since;
    // whether the paint under way is one of the whole view.
    QPixmap m_overlayPicture;
    QRegion m_overlayArea;
    bool m_paintIsWhole = false;
    QTransform m_overlayTransform;
    bool m_overlayStale = true;
    quint64 m_overlayPictures = 0;
    quint64 m_directPaints = 0;
    // The level glyph's rectangle waiting for its paint, whether a turn is asked to paint it, and
    // whether the pass under way repaints the whole view with a newer frame (which paints it).
    QRect m_levelDirty;
    bool m_levelUpdateQueued = false;
    bool m_levelWithFrame = false;
    QSize m_reportedViewSize;
    QRect m_reportedViewPart;
    qreal m_viewRatio = 0;
    QRectF m_cachedViewRect;
    QRectF m_frameRect;
    QRectF m_iconRect;
    QColor m_backgroundColor = QColor(QStringLiteral("#16151a"));
    QPixmap m_icon;
    int m_iconPolicy = 4;
    QPointer<QWidget> m_placeholder;
    bool m_smallRenderZone = true;
    QPointer<KivoMenu> m_contextMenu;
    bool m_additive = false;
    bool m_placeholderRaised = false;
    // Set once the shown placeholder has been raised; lowering it (resize) clears it.
    bool m_placeholderOnTop = false;
    // Set by the first resize, which gives the scene its rectangle.
    bool m_sized = false;
    // What the overlay was last given, so that unchanged values are not applied again.
    struct OverlayState
    {
        bool valid = false;
        int soundLevel = 0;
        bool soundAbove = false;
        int quality = 0;
        QString qualityDetail;
        bool hovered = false;
        bool statisticsVisible = false;
        QRectF videoRect;
    };
    OverlayState m_overlayState;
};
