/*
 * Draws the controls lying over one seat's video: name plate with microphone level, button bar,
 * banner, hover mask, statistics strip and network tip, each a widget embedded in a graphics
 * scene. The seat's identity lives as dynamic properties on the name label; setUserInfo writes
 * them, and the plate, hover rules and menu read them back. Text and sizes are worked out in
 * updateUserDisplayer, while positions are set by separate place methods that need the video
 * rectangle stored first. Sound levels bypass the items: setSoundLevel stores a step and
 * drawLevelGlyph paints it from cached pictures. The bound actions decide which buttons show, and
 * menu choices leave as signals.
 */
#include "video/kivovideosourceplayersurface.h"

#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomlayoutmanager.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivosurfacemenumodel.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {

// Measurements and icon names that differ between the small and the large look. The numbers are
// pixels except maxSteps, and everything that sizes or draws the overlay reads them through
// values().
struct StyleValues
{
    int buttonSize;
    // Kept as text because it is pasted straight into kButtonSheet as the alpha part of an rgba()
    // colour.
    const char *alpha;
    int radius;
    const char *micIcon;
    const char *cameraIcon;
    const char *moreIcon;
    int plateHeight;
    // The plate has two font sizes: this one while it sits in the middle of the seat,
    // fontBottomRight once it has moved to the corner.
    int fontPlain;
    int fontBottomRight;
    int plateRadius;
    // The number of steps a sound level is scaled to; setSoundLevel reaches it at a level of 50
    // and caps louder ones there.
    int maxSteps;
    int plateMargin;
};

// Between the name and the microphone glyph on the name plate (the plate's row has no spacing
// of its own).
constexpr int kPlateGlyphGap = 4;
const StyleValues kSmall{28, "0.4", 14, "seat_mic", "seat_camera", "seat_more", 22, 12, 12, 11, 6, 4};
const StyleValues kLarge{32, "0.6", 16, "pure_video_mic", "pure_video_camera", "synclayout_surface_more", 30, 22, 16, 15, 12, 8};

// Style 0 is the small look; any other value gets the large one, so styles 1 and 2 share all
// measurements and differ just where the code tests the style itself.
const StyleValues &values(int style)
{
    return style == 0 ? kSmall : kLarge;
}

const char *const kCloseSheet = "#close_button { background-color: rgba(0,0,0,0.6); border: none; border-radius: 8px; }";
const char *const kMaskSheet = "background-color: rgba(26,26,26,0.6);";
const char *const kBannerSheet = "#banner_view { background: qlineargradient(x1:0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0,0,0,0.6), stop: 1 rgba(0,0,0,0)); border:none;}QLabel {background: transparent; border: none; color: white; font-size: 12px;}QToolButton {background: transparent; border: none;}";
const char *const kStatSheet = "#stat_view { background: transparent; border: none; }#stat_view[quality='0'] { background-color: rgba(28, 201, 55, 0.3); }#stat_view[quality='1'] { background-color: rgba(252, 120, 2, 0.3); }#stat_view[quality='2'] { background-color: rgba(245, 67, 38, 0.3); }#stat_view[quality='3'] { background-color: rgba(163, 163, 163, 0.3); }#stat_view[quality='4'] { background-color: rgba(0, 0, 0, 0.3); }QLabel { background: transparent; border: none; color: #e6e6e6; font-size: 12px; }KivoToolButton { background: transparent; border: none; }";
// The markers are filled in the order centred font size, corner radius, corner font size. The
// bottom_right property on the frame picks between the two sets of rules, so changing that
// property needs a repolish before it shows.
const char *const kPlateSheet = "#user_displayer QWidget {color:#edf1fa; font-size:%1px; } \t\t\t\t\t\t\t\t\t\t\t#user_displayer {background-color:transparent; border:none; border-radius:0px; } \t\t\t\t\t\t\t\t\t\t\t\t#user_displayer[bottom_right=true] {background-color:rgba(0,0,0,153); border-radius:%2px;} \t\t\t\t\t\t\t\t\t\t\t\t#user_displayer[bottom_right=true] QWidget {color:#edf1fa; font-size:%3px; }";
// The glyph's object name selects the rule: applyStyle gives it one name for style 0 and the other
// for styles 1 and 2, and just the latter reacts to the highlight property.
const char *const kGlyphSheet = "#normal_mic_wave_button{ background-color: transparent; border: none; border-radius: 11px; }                                              #mic_wave_button[highlight=false] { border: none; border-radius: 16px; }                                              #mic_wave_button[highlight=true] { border: none; border-radius: 16px;}";
// Takes the alpha text first and the radius second. applyStyle and setButtonHighlighted both fill
// it, and must do so alike or a button would look different after its first hover.
const char *const kButtonSheet = "KivoToolButton { background-color: rgba(0,0,0,%1); border: none; border-radius: %2px; }";
const char *const kCameraHighlightSheet = "KivoToolButton {  background-color: rgba(0,0,0,0.9); border: none; border-radius: %1px;} ";
const char *const kMicHighlightSheet = "KivoToolButton {  background-color: rgba(0,0,0, 0.9); border: none; border-radius: %1px;} ";
const char *const kMoreHighlightSheet = "KivoToolButton {  background-color: rgba(10,132,254,0.9); border: none; border-radius: %1px;} ";
const char *const kNetworkTipSheet = "#tip_network_quality{background-color:transparent;}";
const char *const kNetworkButtonSheet = "#btn_network_quality { background-color: transparent; border: none; border-radius: 8px; }";

// How long the last audible level stays on the glyph after silence. shownLevel measures the hold
// with it and setSoundLevel times the closing repaint with it, so the two have to stay equal.
constexpr int kLevelHoldMs = 500;
// The longest pause between two presses on the name that still counts them as one series in
// onNameLabelPressed.
constexpr int kStatPressGapMs = 600;
constexpr int kMenuWidth = 140;

// Tells a property that was never set from one set to false, which callers need because a missing
// property means "no rule given". A null object has no properties.
bool hasProperty(QObject *object, const char *name)
{
    return object && object->property(name).isValid();
}

// Qt does not evaluate property selectors in a style sheet again when a dynamic property changes.
// Unpolishing and polishing makes the style match its rules anew, and the update repaints the
// result.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Answers false when there is no room or the member is not in it, so a seat without a known owner
// offers a manager no camera button.
bool memberVideoEnabled(const QString &id)
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(id) : UserModel();
    return member && member->isVideoEnabled();
}

// Without a room or a matching member the role is KivoUserRoleUnknown, which matches none of the
// host, administrator, assistant or attendee tests made on the result.
int memberRole(const QString &id)
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(id) : UserModel();
    return member ? member->role() : KivoUserRoleUnknown;
}

int currentLayoutMode()
{
    return KivoRoomLayoutManager::instance()->remoteLayoutMode();
}

} // namespace

// An action is forbidden just when it belongs to the user's own seat and carries allow_use set to
// false. A missing allow_use, another member's action or a null action all count as allowed.
bool KivoVideoSourcePlayerSurface::isUseForbidden(QAction *action)
{
    return action && action->property("isSelf").toBool() && hasProperty(action, "allow_use")
           && !action->property("allow_use").toBool();
}

// The widgets have to exist before anything else here: applyStyle and the slots connected below
// reach into them without null checks.
KivoVideoSourcePlayerSurface::KivoVideoSourcePlayerSurface(int style, QObject *parent)
    : QGraphicsScene(parent)
    , m_style(style)
{
    buildItems();
    connect(this, &QGraphicsScene::sceneRectChanged, this, &KivoVideoSourcePlayerSurface::onSceneRectChanged);
    m_dominantColor = KivoThemer::instance()->themeColor(QStringLiteral("$clr_dominant"), QColor("#0a84fe"));
    connect(KivoThemer::instance(), &KivoThemer::themeChanged, this, &KivoVideoSourcePlayerSurface::onThemeChanged);
    if (KivoRoomService *service = KivoCoreService::instance()->roomService()) {
        if (KivoVideoSourceFactory *factory = service->videoSourceFactory())
            connect(factory, &KivoVideoSourceFactory::refreshRequest, this,
                    &KivoVideoSourcePlayerSurface::onVideoSourceChanged);
    }
    // Binds to the room current at this moment; a scene made while there is no room gets no
    // assistant notices from one entered later.
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
        connect(room.data(), &KivoRoomModelQt::assistantInfoNotify, this,
                [this](const QString &userId, const QString &, int) { onAssistantInfo(userId); });
    }
    // The scene filters its own events so that eventFilter sees Leave before event() does, and can
    // clear the button highlights even for the styles whose enter and leave events stop in
    // event().
    installEventFilter(this);
    applyStyle();
}

// The menu is created without a parent, so nothing else deletes it if the scene goes while it is
// still open.
KivoVideoSourcePlayerSurface::~KivoVideoSourcePlayerSurface()
{
    if (m_moreMenu)
        delete m_moreMenu.data();
}

// Wraps a parentless widget in a proxy item, which from then on shares its lifetime with the
// widget. Every change that could alter the overlay's picture, whether a repaint, a move, a
// resize, a fade or a change of visibility, ends in itemsChanged.
QGraphicsProxyWidget *KivoVideoSourcePlayerSurface::embed(QWidget *widget, qreal z)
{
    QGraphicsProxyWidget *item = addWidget(widget);
    item->setZValue(z);
    // A repaint of the widget or of any widget in it reaches the item through the widget's
    // update request.
    widget->installEventFilter(this);
    for (auto changed : {&QGraphicsObject::visibleChanged, &QGraphicsObject::xChanged, &QGraphicsObject::yChanged,
                         &QGraphicsObject::zChanged, &QGraphicsObject::opacityChanged})
        connect(item, changed, this, &KivoVideoSourcePlayerSurface::itemsChanged);
    connect(item, &QGraphicsWidget::geometryChanged, this, &KivoVideoSourcePlayerSurface::itemsChanged);
    // The video under the overlay is repainted with every frame: the player draws all the items
    // from one picture of them, made again only when one of them changed, so that the items
    // need no cache of their own (which a move by part of a pixel would leave a part of a pixel
    // off).
    return item;
}

// Builds the widgets once and embeds them by depth. The mask at 90 dims the banner at 1 and the
// name plate at 50, while the button bar at 99 and the close button and statistics strip at 100
// stay bright above it.
void KivoVideoSourcePlayerSurface::buildItems()
{
    m_closeButton = new KivoToolButton(QStringLiteral("general_close"));
    m_closeButton->setObjectName(QStringLiteral("close_button"));
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setAttribute(Qt::WA_TranslucentBackground);
    m_closeButton->setStyleSheet(QString::fromLatin1(kCloseSheet));
    m_closeButton->hide();
    m_closeItem = embed(m_closeButton, 100);

    m_sceneMask = new QFrame;
    m_sceneMask->setObjectName(QStringLiteral("scene_mask"));
    m_sceneMask->setStyleSheet(QString::fromLatin1(kMaskSheet));
    m_sceneMask->hide();
    m_maskItem = embed(m_sceneMask, 90);

    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("banner_view"));
    m_banner->setFixedHeight(30);
    m_banner->setStyleSheet(QString::fromLatin1(kBannerSheet));
    auto *bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    bannerColumn->setSpacing(0);
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setSpacing(6);
    bannerRow->setContentsMargins(8, 0, 8, 0);
    m_permissionsMark = new KivoToolButton(QStringLiteral("seat_auth"));
    m_permissionsMark->setFixedSize(16, 16);
    // The mark just displays a state, so it takes no clicks; setPermissionsAction disables it
    // again after each attach for the same reason.
    m_permissionsMark->setEnabled(false);
    m_permissionsMark->hide();
    m_bannerLabel = new QLabel;
    m_bannerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bannerRow->addWidget(m_permissionsMark);
    bannerRow->addWidget(m_bannerLabel, 1);
    bannerColumn->addLayout(bannerRow);
    bannerColumn->addSpacing(4);
    m_banner->hide();
    m_bannerItem = embed(m_banner, 1);

    m_buttonBar = new QFrame;
    m_buttonBar->setAttribute(Qt::WA_TranslucentBackground);
    auto *barRow = new QHBoxLayout(m_buttonBar);
    barRow->setSpacing(4);
    barRow->setContentsMargins(0, 0, 0, 0);
    m_cameraButton = new KivoToolButton;
    m_cameraButton->setCheckable(true);
    m_micButton = new KivoToolButton;
    m_micButton->setObjectName(QStringLiteral("mic_button"));
    m_micButton->setCheckable(true);
    m_micButton->setEnabled(false);
    m_moreButton = new KivoToolButton;
    barRow->addStretch();
    barRow->addWidget(m_cameraButton);
    barRow->addWidget(m_micButton);
    barRow->addWidget(m_moreButton);
    m_barItem = embed(m_buttonBar, 99);
    // Enter, Leave and press events of the three buttons go through eventFilter, which swaps their
    // style sheets for the highlight.
    for (KivoToolButton *button : {m_cameraButton, m_micButton, m_moreButton})
        button->installEventFilter(this);
    connect(m_moreButton, &QAbstractButton::clicked, this, &KivoVideoSourcePlayerSurface::onMoreMenuRequest);
    connect(m_micButton, &KivoToolButton::maskClicked, this, &KivoVideoSourcePlayerSurface::onMicBtnMaskClick);
    connect(m_cameraButton, &KivoToolButton::maskClicked, this, &KivoVideoSourcePlayerSurface::onCameraBtnMaskClick);

    m_statView = new QFrame;
    m_statView->setObjectName(QStringLiteral("stat_view"));
    // The value is a string because the selectors in kStatSheet compare against quoted digits;
    // setNetworkQuality writes it in the same form.
    m_statView->setProperty("quality", QStringLiteral("4"));
    m_statView->setStyleSheet(QString::fromLatin1(kStatSheet));
    auto *statRow = new QHBoxLayout(m_statView);
    statRow->setSpacing(2);
    statRow->setContentsMargins(5, 0, 5, 0);
    m_statLabel = new QLabel;
    auto *statClose = new KivoToolButton(QStringLiteral("general_close"));
    statRow->addWidget(m_statLabel, 1);
    statRow->addWidget(statClose);
    // Undoes what onNameLabelPressed did: opening the strip hid the close button, and it comes
    // back if an enabled close action is still bound.
    connect(statClose, &QAbstractButton::clicked, this, [this] {
        m_statView->hide();
        if (m_closeAction && m_closeAction->isEnabled())
            m_closeButton->show();
    });
    m_statView->hide();
    m_statItem = embed(m_statView, 100);

    // The container is what gets embedded and measured for placement; the frame inside carries the
    // background. Its fixed width is set in updateUserDisplayer, and the frame fills it through
    // the zero-margin row.
    m_displayerContainer = new QWidget;
    m_displayerContainer->setAttribute(Qt::WA_TranslucentBackground);
    auto *containerRow = new QHBoxLayout(m_displayerContainer);
    containerRow->setContentsMargins(0, 0, 0, 0);
    containerRow->setSpacing(0);
    m_userDisplayer = new QFrame;
    m_userDisplayer->setObjectName(QStringLiteral("user_displayer"));
    containerRow->addWidget(m_userDisplayer);
    auto *plateRow = new QHBoxLayout(m_userDisplayer);
    plateRow->setSpacing(0);
    plateRow->setContentsMargins(0, 0, 0, 0);
    m_nameLabel = new QLabel;
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->installEventFilter(this);
    m_micWave = new KivoToolButton;
    m_micWave->setObjectName(QStringLiteral("normal_mic_wave_button"));
    // Checked stands for muted: the state mirrors the microphone button through setMuteAction, and
    // a checked glyph gets no level drawn over it.
    m_micWave->setCheckable(true);
    m_micWave->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_micWave->setStyleSheet(QString::fromLatin1(kGlyphSheet));
    // The level itself is drawn by the view over the items (drawLevelGlyph); painting the glyph
    // still catches up its highlight (a muted glyph, a held level that ran out).
    m_micWave->registerPainterFunc(this, [this](QPainter *, const QSize &, QIcon::Mode) {
        updateGlyphHighlight(shownLevel(), true);
    });
    plateRow->addWidget(m_nameLabel);
    plateRow->addSpacing(kPlateGlyphGap);
    plateRow->addWidget(m_micWave);
    m_displayerItem = embed(m_displayerContainer, 50);
}

int KivoVideoSourcePlayerSurface::style() const
{
    return m_style;
}

void KivoVideoSourcePlayerSurface::setStyle(int style)
{
    m_style = style;
    applyStyle();
}

// Puts icons, sizes, sheets and visibility back in line with the current style. It runs on every
// scene resize and source refresh as well as on a style change, so a highlight from hovering is
// dropped until the next Enter or press.
void KivoVideoSourcePlayerSurface::applyStyle()
{
    const StyleValues &v = values(m_style);
    const QString sheet = QString::fromLatin1(kButtonSheet).arg(QLatin1String(v.alpha)).arg(v.radius);
    const QList<QPair<KivoToolButton *, const char *>> buttons{
        {m_cameraButton, v.cameraIcon}, {m_micButton, v.micIcon}, {m_moreButton, v.moreIcon}};
    for (const auto &entry : buttons) {
        entry.first->setIconName(QLatin1String(entry.second));
        entry.first->setFixedSize(v.buttonSize, v.buttonSize);
        entry.first->setText(QString());
        entry.first->setStyleSheet(sheet);
    }
    if (m_style == 1 || m_style == 2) {
        m_micWave->setObjectName(QStringLiteral("mic_wave_button"));
        // Seeds the property once so that the highlight selectors have a value to match. After
        // that updateGlyphHighlight keeps it in step with m_glyphHighlight.
        if (!m_micWave->property("highlight").isValid())
            m_micWave->setProperty("highlight", m_glyphHighlight);
        updateButtonsVisibility();
        // Has to follow updateButtonsVisibility, which may just have shown the button for this
        // seat.
        if (m_style == 2)
            m_moreButton->hide();
        m_sceneMask->hide();
    } else {
        m_micWave->setObjectName(QStringLiteral("normal_mic_wave_button"));
        // For small seats the single buttons are shown again from the hover flags, when
        // setSoundLevel next sees the bar's visibility change.
        m_cameraButton->hide();
        m_micButton->hide();
        m_moreButton->hide();
    }
    // Small seats show their buttons only while hovered.
    m_buttonBar->setVisible(m_style != 0 || m_hovered);
    // Hidden buttons take no room in the row, so the bar must shrink to what is left before
    // placeButtonBar reads its width.
    m_buttonBar->adjustSize();
    updateUserDisplayer();
}

// Styles first, then stretches or pins the parts that depend on the scene size alone. In a scene
// of 320 by 180 the 16 pixel close button lands at x 299 and the statistics strip at y 146, ending
// 10 pixels above the bottom. The plate and the button bar depend on the video rectangle too and
// have their own place methods.
void KivoVideoSourcePlayerSurface::onSceneRectChanged(QRectF rectf)
{
    applyStyle();
    m_banner->setFixedWidth(qMax(0, qRound(rectf.width())));
    m_bannerItem->setPos(0, 0);
    m_closeItem->setPos(rectf.width() - m_closeButton->width() - 5, 5);
    m_statView->setFixedSize(qMax(0, qRound(rectf.width())), 24);
    m_statItem->setPos(0, rectf.height() - 34);
    m_sceneMask->setFixedSize(qMax(0, qRound(rectf.width())), qMax(0, qRound(rectf.height())));
    m_maskItem->setPos(0, 0);
}

// Cached level pictures need no clearing here: their key contains the colour, so the next draw
// simply misses the old ones.
void KivoVideoSourcePlayerSurface::onThemeChanged(bool iconColorChanged, QStringList changedItem)
{
    Q_UNUSED(changedItem);
    if (iconColorChanged)
        m_dominantColor = KivoThemer::instance()->themeColor(QStringLiteral("$clr_dominant"), m_dominantColor);
}

// A refreshed source list can change whether the "more" button is offered, since that rests on the
// number of sources. An empty list leaves the overlay as it stands.
void KivoVideoSourcePlayerSurface::onVideoSourceChanged(QVector<VideoSourceModel> totalSeats,
                                                        QVector<VideoSourceModel> lineSeats,
                                                        QVector<VideoSourceModel> stageSeats)
{
    Q_UNUSED(lineSeats);
    Q_UNUSED(stageSeats);
    if (!totalSeats.isEmpty())
        applyStyle();
}

// Uses the first view's widget size, as the overlay is laid out for one view; before a view is
// attached the scene rectangle stands in for it.
QSizeF KivoVideoSourcePlayerSurface::viewSize() const
{
    const QList<QGraphicsView *> all = views();
    if (!all.isEmpty())
        return QSizeF(all.first()->width(), all.first()->height());
    return sceneRect().size();
}

// The top edge of the picture when it is centred vertically: a picture 270 high in a view 360 high
// starts at 45. Just the height of the stored rectangle is used, not its own y.
qreal KivoVideoSourcePlayerSurface::videoY() const
{
    return (viewSize().height() - m_videoRect.height()) / 2;
}

// With a picture or a device error on the seat the plate moves to the corner; otherwise it stands
// in the middle. Font, glyph, margins and position all follow this one answer.
bool KivoVideoSourcePlayerSurface::isPlateAtBottomRight() const
{
    return m_frameShown || m_deviceError;
}

// Mode 1 hangs the network tip and the button bar from the top of the picture, other modes from
// the top of the view. The tip moves at once, the bar at the next placeButtonBar.
void KivoVideoSourcePlayerSurface::setIndicatorPlacement(int mode)
{
    m_indicatorPlacement = mode;
    placeNetworkTip();
}

void KivoVideoSourcePlayerSurface::placeNetworkTip()
{
    // The tip is not built until the first report of a bad network, so there may be nothing to
    // move yet.
    if (!m_networkItem)
        return;
    m_networkItem->setPos(12, m_indicatorPlacement == 1 ? videoY() + 8 : 8);
}

// Needs the plate's final size, so updateUserDisplayer has to run first. With a 100 by 30 plate in
// a large 640 by 360 view filled by the picture, the corner position is x 532 and y 322; a bottom
// cover of 60 lowers the limit to 262 and lifts the plate there.
void KivoVideoSourcePlayerSurface::placeUserDisplayer()
{
    const QSizeF view = viewSize();
    const qreal margin = values(m_style).plateMargin;
    const QSizeF plate = m_displayerContainer->size();
    // Over a covered band at the bottom the plate keeps its margin above the band, but stays
    // inside the view where the band leaves too little of it.
    const qreal lowest = qMax(margin, view.height() - m_bottomCover - margin - plate.height());
    if (isPlateAtBottomRight()) {
        m_displayerItem->setPos(view.width() - margin - plate.width(),
                                qMin(videoY() + m_videoRect.height() - plate.height() - margin, lowest));
    } else {
        // In the middle the plate sits one margin above the picture's centre line: with the same
        // sizes y is 180 - 15 - 8, which is 157.
        m_displayerItem->setPos((view.width() - plate.width()) / 2,
                                qMin(videoY() + m_videoRect.height() / 2 - plate.height() / 2 - margin, lowest));
    }
}

void KivoVideoSourcePlayerSurface::setBottomCover(qreal height)
{
    height = qMax<qreal>(0, height);
    // qFuzzyCompare does not work against zero, and zero is the usual "no cover" value, so both
    // sides are shifted by one.
    if (qFuzzyCompare(height + 1, m_bottomCover + 1))
        return;
    m_bottomCover = height;
    placeUserDisplayer();
}

qreal KivoVideoSourcePlayerSurface::bottomCover() const
{
    return m_bottomCover;
}

QRectF KivoVideoSourcePlayerSurface::userDisplayerRect() const
{
    return m_displayerItem->sceneBoundingRect();
}

// Styles 1 and 2 pin the bar 8 pixels from the right edge. A small seat is placed just while
// hovered, from the number of buttons shown: three give a span of 32 * 3 + 4 = 100, so in a view
// 200 wide a 92 pixel bar starts at 200 - 50 - 92 = 58.
void KivoVideoSourcePlayerSurface::placeButtonBar()
{
    const QSizeF view = viewSize();
    const qreal y = m_indicatorPlacement == 1 ? videoY() + 8 : 8;
    const qreal barWidth = m_buttonBar->width();
    if (m_style == 1 || m_style == 2) {
        m_barItem->setPos(view.width() - barWidth - 8, y);
    } else if (m_hovered) {
        int shown = 0;
        for (KivoToolButton *button : {m_cameraButton, m_micButton, m_moreButton})
            shown += button->isHidden() ? 0 : 1;
        m_barItem->setPos(view.width() - (view.width() - (32 * shown + 4)) / 2 - barWidth,
                          (view.height() - m_buttonBar->height()) / 2);
    }
}

// Stores the rectangle and moves nothing. The place methods read it on their next call, so set it
// before calling them.
void KivoVideoSourcePlayerSurface::setVideoRect(const QRectF &rect)
{
    m_videoRect = rect;
}

// Changes the plate's look and size through updateUserDisplayer but not its position;
// placeUserDisplayer has to follow for the plate to reach its new place.
void KivoVideoSourcePlayerSurface::setFrameShown(bool shown)
{
    if (m_frameShown == shown)
        return;
    m_frameShown = shown;
    updateUserDisplayer();
}

// An error counts like a picture for the plate's place, so when a picture is already shown the
// plate keeps its corner look.
void KivoVideoSourcePlayerSurface::setDeviceError(bool error)
{
    if (m_deviceError == error)
        return;
    m_deviceError = error;
    updateUserDisplayer();
}

// Reads what setUserInfo stored on the name label. Before the first call the property is missing
// and the answer is false, just as userId() is then empty.
bool KivoVideoSourcePlayerSurface::isSelfSeat() const
{
    return m_nameLabel->property("is_self").toBool();
}

QString KivoVideoSourcePlayerSurface::userId() const
{
    return m_nameLabel->property("id").toString();
}

// Rebuilds the plate from the stored identity, the style and the picture state: look first, then
// the role suffix, then the room left for text, and last the shortened name and the widths. Any
// change to one of those inputs has to end here, and callers that need a new position place the
// plate afterwards.
void KivoVideoSourcePlayerSurface::updateUserDisplayer()
{
    const StyleValues &v = values(m_style);
    const bool bottomRight = isPlateAtBottomRight();
    const bool large = m_style == 1 || m_style == 2;

    m_userDisplayer->setFixedHeight(v.plateHeight);
    m_displayerContainer->setFixedHeight(v.plateHeight);
    const QString sheet =
        QString::fromLatin1(kPlateSheet).arg(v.fontPlain).arg(v.plateRadius).arg(v.fontBottomRight);
    // Setting a sheet makes Qt parse it and polish the widgets below again, and this method runs
    // often, so an unchanged sheet is left alone.
    if (m_userDisplayer->styleSheet() != sheet)
        m_userDisplayer->setStyleSheet(sheet);
    const QString glyph = !large ? QStringLiteral("seats_mic_wave")
                                 : (bottomRight ? QStringLiteral("pure_video_mic_name_wave")
                                                : QStringLiteral("pure_video_mic_wave"));
    const int glyphSize = !large ? 12 : (bottomRight ? 16 : 24);
    m_micWave->setIconName(glyph);
    m_micWave->setFixedSize(glyphSize, glyphSize);
    m_micWave->setIconSize(QSize(glyphSize, glyphSize));
    // The validity test covers the first call: a missing property reads as false, which would pass
    // for "already centred" and leave the property unset.
    if (m_userDisplayer->property("bottom_right").toBool() != bottomRight
        || !m_userDisplayer->property("bottom_right").isValid()) {
        m_userDisplayer->setProperty("bottom_right", bottomRight);
        repolish(m_userDisplayer);
        // The rule that sets the label's colour and font size hangs on the frame's property, so
        // the label has to be polished again together with the frame.
        repolish(m_nameLabel);
    }

    // Host outranks administrator, and both come from the stored flags. Assistants have no flag of
    // their own and are looked up in the room each time.
    QString role;
    if (m_nameLabel->property("is_host").toBool())
        role = kText_conference_detail_host_description_p;
    else if (m_nameLabel->property("is_admin").toBool())
        role = kText_admin;
    else if (memberRole(userId()) == KivoUserRoleAssistant)
        role = kText_assist_host;
    // The user's own seat gets kText_I in brackets, followed by a comma and the role if there is
    // one. Other seats get the bracketed role, or nothing for a member without one.
    QString suffix;
    if (isSelfSeat())
        suffix = QStringLiteral("(") + kText_I + (role.isEmpty() ? QString() : QStringLiteral(", ") + role)
                 + QStringLiteral(")");
    else if (!role.isEmpty())
        suffix = QStringLiteral("(%1)").arg(role);

    int limit = 0;
    if (large) {
        const QSizeF view = viewSize();
        // The wider limit is for a centred plate in a view of at least 307200 pixels: 640 by 480
        // just gets 246, while 640 by 360 has 230400 and stays at 182.
        limit = (!bottomRight && view.width() * view.height() > 307199) ? 246 : 182;
    } else {
        limit = bottomRight ? 108 : 112;
    }
    if (large && bottomRight)
        m_userDisplayer->layout()->setContentsMargins(12, 0, 10, 0);
    else if (!large && bottomRight)
        m_userDisplayer->layout()->setContentsMargins(4, 0, 4, 0);
    else
        m_userDisplayer->layout()->setContentsMargins(0, 0, 0, 0);
    // The plate holds its margins, the name, the gap and the glyph side by side: narrower, its
    // row would push the glyph over the name's last letters.
    const QMargins plate = m_userDisplayer->layout()->contentsMargins();
    // The width used up beside the text. In the large corner look it is 12 + 4 + 16 + 10 = 42;
    // centred it would be 4 + 24 = 28, so the minimum of 38 applies. Small seats come to 24 in the
    // corner and 20 centred.
    const int around = qMax(plate.left() + kPlateGlyphGap + glyphSize + plate.right(), large ? 38 : 20);
    // A seat narrower than the plate at that limit (the small seats beside shared content)
    // shortens the name further, so that the plate keeps the style's margin on both sides.
    const int seatRoom = int(viewSize().width()) - 2 * int(v.plateMargin) - around;
    // A small seat 120 wide with the plate in the corner leaves 120 - 8 - 24 = 88, which replaces
    // the 108. Nothing left, as before the view has a size, keeps the style's own limit.
    if (seatRoom > 0)
        limit = qMin(limit, seatRoom);

    // Measures with the pixel size the style sheet gives the label in this state. The copy serves
    // the metrics and is not set on the label.
    QFont font = m_nameLabel->font();
    font.setPixelSize(bottomRight ? v.fontBottomRight : v.fontPlain);
    const QFontMetrics metrics(font);
    const QString name = m_nameLabel->property("name").toString();
    QString text = name + suffix;
    // Just the name is shortened, so the role stays readable: with a limit of 108 and a suffix of
    // 40 the name gets 68. A suffix wider than the limit leaves no room for the name, which qMax
    // keeps from turning negative.
    if (metrics.horizontalAdvance(text) > limit) {
        const int room = limit - metrics.horizontalAdvance(suffix);
        text = metrics.elidedText(name, Qt::ElideRight, qMax(0, room)) + suffix;
    }
    m_nameLabel->setText(text);
    // As wide as the label draws the text (its bounding box may pass the advance by a pixel),
    // with a gap before the microphone glyph.
    const int textWidth = qMax(metrics.horizontalAdvance(text),
                               metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::TextSingleLine, text).width());
    m_nameLabel->setFixedWidth(textWidth);
    m_displayerContainer->setFixedWidth(textWidth + around);
}

QString KivoVideoSourcePlayerSurface::userDisplayText() const
{
    return m_nameLabel->text();
}

// Follows one member at a time: the old connection is cut first, also when the new id is not found
// in the room.
void KivoVideoSourcePlayerSurface::followMemberRole(const QString &id)
{
    disconnect(m_roleChanged);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(id) : UserModel();
    if (!member)
        return;
    // The seat's owner binds the identity once per source; a role given or taken back later
    // reaches the plate from the member itself.
    m_roleChanged = connect(member.data(), &KivoUserModelQt::roleChanged, this, [this](UserModel user, int role) {
        // The seat may have been given to someone else since, so the change is taken just when it
        // concerns the member shown now.
        if (!user || user->id() != userId())
            return;
        // Two flags cover host and administrator. A change to assistant clears both, and
        // updateUserDisplayer then finds the role by asking the room.
        m_nameLabel->setProperty("is_host", role == KivoUserRoleHost);
        m_nameLabel->setProperty("is_admin", role == KivoUserRoleAdministrator);
        updateUserDisplayer();
    });
}

// The notice can concern any member of the room; the plate is rebuilt when it is the one on this
// seat.
void KivoVideoSourcePlayerSurface::onAssistantInfo(const QString &userId)
{
    if (userId == this->userId())
        updateUserDisplayer();
}

int KivoVideoSourcePlayerSurface::levelSteps() const
{
    return m_levelSteps;
}

// Turns a level into steps and stores them with an offset of 2, which shownLevel takes off again.
// With a maximum of 6, level 20 gives ceil(2.4) = 3 and is stored as 5, level 50 and above as 8,
// and silence as 2.
void KivoVideoSourcePlayerSurface::setSoundLevel(int level, bool aboveThreshold)
{
    Q_UNUSED(aboveThreshold);
    const int maximum = values(m_style).maxSteps;
    const int steps = qMin(int(std::ceil(level / 50.0 * maximum)), maximum) + 2;
    const bool glyphChanged = steps != m_levelSteps;
    m_levelSteps = steps;
    // event() merely records the hover; the bar itself appears or goes here, with the next level
    // report, or in applyStyle.
    const bool barVisible = (m_style == 1 || m_style == 2) || m_hovered;
    const bool wasVisible = !m_buttonBar->isHidden();
    m_buttonBar->setVisible(barVisible);
    // On a small seat the buttons take their recorded hover flags at the moment the bar appears or
    // disappears, not on every report, so visibility set elsewhere in between is kept.
    if (m_style == 0 && wasVisible != barVisible) {
        m_cameraButton->setVisible(m_cameraHoverVisible);
        m_micButton->setVisible(m_micHoverVisible);
        m_moreButton->setVisible(m_moreHoverVisible);
        m_buttonBar->adjustSize();
    }
    // The glyph is drawn again only when it shows another step; a level that falls silent is
    // drawn again once its hold is over.
    if (glyphChanged) {
        updateGlyphHighlight(shownLevel(), false);
        updateMicGlyph();
        // Two is the stored form of silence. shownLevel still returns the last audible level for
        // the hold time, so without this later call the bar would stay on screen until something
        // else repainted it. If sound has returned by then, the current level is drawn.
        if (steps == 2) {
            QTimer::singleShot(kLevelHoldMs, this, [this] {
                updateGlyphHighlight(shownLevel(), false);
                updateMicGlyph();
            });
        }
    }
}

void KivoVideoSourcePlayerSurface::updateMicGlyph()
{
    // Only the level drawn over the glyph changes: its views repaint that rectangle (a player
    // whose frame is repainted in the same pass paints it with the frame). No item changes, so
    // the picture of the overlay's items stays as it is.
    const QRectF glyph = levelGlyphRect();
    if (glyph.isNull())
        return;
    for (QGraphicsView *view : views()) {
        if (auto *player = qobject_cast<KivoVideoSourcePlayer *>(view))
            player->updateLevelGlyph(glyph);
        else
            view->viewport()->update(view->mapFromScene(glyph).boundingRect().adjusted(-1, -1, 1, 1));
    }
}

// The glyph's place in scene coordinates: the item's position plus the glyph's offset in its
// container. A null rectangle means that the plate or glyph is hidden, and callers take it as
// "nothing to draw".
QRectF KivoVideoSourcePlayerSurface::levelGlyphRect() const
{
    if (!m_displayerItem->isVisible() || m_micWave->isHidden() || !m_displayerContainer->isVisible())
        return QRectF();
    return QRectF(m_displayerItem->scenePos() + m_micWave->mapTo(m_displayerContainer, QPoint(0, 0)),
                  QSizeF(m_micWave->size()));
}

// Counts the pictures ever painted, not those held: it does not drop when an old one is discarded.
// While it stands still, the drawing is served from the cache.
int KivoVideoSourcePlayerSurface::levelPictureCount() const
{
    return m_levelPicturesMade;
}

// Paints the level through a small cache of ready pictures, since it runs along with the video's
// repaints. It is meant to run after the items are drawn, because the level lies over the glyph.
void KivoVideoSourcePlayerSurface::drawLevelGlyph(QPainter *painter)
{
    const QRectF glyph = levelGlyphRect();
    const int level = shownLevel();
    // Comes before the early return so that a glyph that was muted or fell silent also loses its
    // highlight.
    updateGlyphHighlight(level, true);
    if (glyph.isNull() || m_micWave->isChecked() || level <= 0)
        return;
    // Drawn untransformed at whole pixels: the picture holds the part of a pixel the glyph lies
    // off the pixel grid.
    const QPointF at = painter->worldTransform().map(glyph.topLeft());
    // A glyph at x 100.25 is split into pixel 100 and a part of 0.25. The picture is painted with
    // that part as its offset and then placed at 100.
    const QPoint whole(int(std::floor(at.x())), int(std::floor(at.y())));
    const QPointF part = at - whole;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool large = m_style == 1 || m_style == 2;
    // Compares positions in steps of 1/4096, so 0.25 becomes 1024. Tiny rounding differences
    // between frames then find the same picture instead of making a new one.
    const auto fraction = [](qreal value) { return qRound(value * 4096); };
    LevelKey key;
    key.level = level;
    // Matches the three shapes in paintMicGlyph: 0 small, 1 large centred, 2 large in the corner.
    // A shape added there needs its own value here, or it would reuse a picture of another one.
    key.look = large ? (isPlateAtBottomRight() ? 2 : 1) : 0;
    key.color = m_dominantColor.rgba();
    key.ratio = fraction(ratio);
    key.partX = fraction(part.x());
    key.partY = fraction(part.y());
    key.width = fraction(glyph.width());
    const LevelPicture *found = nullptr;
    for (const LevelPicture &entry : qAsConst(m_levelPictures)) {
        if (entry.key == key) {
            found = &entry;
            break;
        }
    }
    if (!found) {
        // A glyph shows at most its maximum steps in a few looks: a handful of pictures.
        if (m_levelPictures.size() >= 64)
            m_levelPictures.removeFirst();
        // One pixel more than the glyph in each direction, because the offset pushes the drawing
        // right and down by up to a pixel: a glyph of 12 gets 13.
        const QSize size(int(std::ceil(glyph.width() + 1)), int(std::ceil(glyph.height() + 1)));
        QPixmap picture(size * ratio);
        // Set before the painter opens, so that the drawing below works in the same logical units
        // as the glyph at every screen scale.
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter on(&picture);
        on.translate(part);
        paintMicGlyph(&on, level);
        on.end();
        m_levelPictures.append({key, picture});
        ++m_levelPicturesMade;
        // Taken after the append, since growing the list can move its entries and leave an earlier
        // pointer dangling.
        found = &m_levelPictures.last();
    }
    const QTransform world = painter->worldTransform();
    // With the transform still in place the picture would be moved a second time, as its position
    // has already been mapped. The caller's transform is put back afterwards.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(whole, found->picture);
    painter->setWorldTransform(world);
}

// Returns the step to show and also records it, so it is more than a getter. An audible level
// renews the hold, silence does not: if step 4 was last seen at 1000 ms, silence at 1300 still
// shows 4, and from 1500 on the answer is 0.
int KivoVideoSourcePlayerSurface::shownLevel()
{
    int level = m_levelSteps - 2;
    const long long now = kivoMonotonicMs();
    if (level == 0 && m_lastLevel != 0 && now - m_lastLevelTime < kLevelHoldMs) {
        level = m_lastLevel;
    } else if (level != 0) {
        m_lastLevel = level;
        m_lastLevelTime = now;
    }
    return level;
}

// The highlight belongs to styles 1 and 2 and is on while an unmuted glyph has a level above zero.
// Polishing is costly, so nothing happens unless the state flips.
void KivoVideoSourcePlayerSurface::updateGlyphHighlight(int level, bool painting)
{
    const bool on = !m_micWave->isChecked() && level > 0;
    if (!(m_style == 1 || m_style == 2) || m_glyphHighlight == on)
        return;
    m_glyphHighlight = on;
    m_micWave->setProperty("highlight", on);
    repolish(m_micWave);
    // The plate's widgets lie in the item's own hidden window, which tells the item of a widget's
    // update only when it handles its waiting update request: handled now, the item's update is
    // among the changes painted with the frame (while painting, it waits for the next paint).
    if (!painting)
        QCoreApplication::sendPostedEvents(m_micWave->window(), QEvent::UpdateRequest);
}

// Fills the microphone shape from below for a level of at least 1; drawLevelGlyph filters out the
// rest. The circle of diameter w at (x, y) is the rounded foot, s is the level from which the
// shape counts as full, and e adds height to the full shape.
void KivoVideoSourcePlayerSurface::paintMicGlyph(QPainter *painter, int level)
{
    const bool large = m_style == 1 || m_style == 2;
    const int r = large ? 4 : 2;
    int x, y, w, s, e;
    if (large && isPlateAtBottomRight()) {
        x = 7; y = 6; w = 3; s = 5; e = 1;
    } else if (large) {
        x = 9; y = 9; w = 6; s = 10; e = 1;
    } else {
        x = 5; y = 5; w = 2; s = 4; e = 0;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_dominantColor);
    if (level <= r) {
        // Up to r the level is a segment at the foot of the circle. Qt measures angles in
        // sixteenths of a degree, counterclockwise from three o'clock: with r 2 and level 1, theta
        // is 60, so the chord starts at -30 degrees and runs -120. At level r it is the lower
        // half.
        const double theta = std::acos(double(r - level) / r) * 180.0 / M_PI;
        painter->drawChord(QRectF(x, y, w, w), int((theta - 90) * 16), int(-2 * theta * 16));
    } else if (level < s) {
        QPainterPath path;
        path.moveTo(x + w, y + w / 2.0);
        path.arcTo(QRectF(x, y, w, w), 0, -180);
        path.addRect(QRectF(x, y + w - 2 - level, w, level));
        // The column and the half circle can overlap; the default odd-even rule would leave the
        // shared area empty.
        path.setFillRule(Qt::WindingFill);
        painter->drawPath(path);
    } else {
        // From s on the shape no longer grows. In the large centred look levels 10 to 12 all give
        // the same bar, from y 2 to 15.
        painter->drawRoundedRect(QRectF(x, y + w - 2 - s - e, w, s + e + 2), r, r);
    }
    painter->restore();
}

// The text is refreshed on each call, the colour just while the strip is visible. A change that
// arrives while it is hidden is not stored, so the colour catches up with the first report after
// opening.
void KivoVideoSourcePlayerSurface::setNetworkQuality(int quality, const QString &detail)
{
    m_statLabel->setText(detail);
    m_statLabel->setToolTip(detail);
    const QString level = QStringLiteral("%1").arg(quality);
    if (m_statItem->isVisible() && m_statView->property("quality").toString() != level) {
        m_statView->setProperty("quality", level);
        repolish(m_statView);
    }
}

bool KivoVideoSourcePlayerSurface::isStatisticsVisible() const
{
    return m_statItem->isVisible();
}

// Opens the statistics strip after a run of quick presses. From the reset state the counter goes
// 1, 2, 3 and the third press opens it; after a pause the late press sets it to 0, so three more
// are needed. The second press of a double click does not arrive here, because
// mouseDoubleClickEvent keeps it from the label.
void KivoVideoSourcePlayerSurface::onNameLabelPressed()
{
    if (m_statItem->isVisible())
        return;
    const long long now = kivoMonotonicMs();
    if (m_lastClickTime < 0 || now - m_lastClickTime < kStatPressGapMs)
        ++m_clickCounter;
    else
        m_clickCounter = 0;
    m_lastClickTime = now;
    if (m_clickCounter > 2) {
        m_statView->show();
        m_clickCounter = 0;
        // A negative time marks the reset state, in which the next press counts at once, however
        // long ago the last one was.
        m_lastClickTime = -1;
        m_closeButton->hide();
    }
}

bool KivoVideoSourcePlayerSurface::isHovered() const
{
    return m_hovered;
}

// On entering a small seat, works out which buttons the user may see and dims the picture. The
// flags are just stored here; setSoundLevel and placeButtonBar act on them later.
bool KivoVideoSourcePlayerSurface::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || type == QEvent::Leave) {
        // Styles 1 and 2 show their bar without hovering, so these events end here and the flags
        // stay untouched.
        if (m_style == 1 || m_style == 2)
            return true;
        if (type == QEvent::Enter) {
            const QString id = userId();
            const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
            const bool own = self && self->id() == id;
            const bool manager = kivoIsSelfManager();
            const int sources = videoSourceCount();
            m_hovered = true;
            bool mask = true;
            if (currentLayoutMode() == RoomService::LayoutModeSpeaker) {
                // A manager can switch off a camera that is running on someone else's seat but is
                // offered nothing while it is off. The user's own camera button shows in both
                // states.
                m_cameraHoverVisible = own || (manager && memberVideoEnabled(id));
                m_micHoverVisible = own || manager;
                // Managers get the menu on other members' seats regardless of the count; everyone
                // else needs at least two sources, as there is no other speaker to choose with
                // one.
                m_moreHoverVisible = (own || !manager) ? sources > 1 : true;
            } else if (own) {
                m_cameraHoverVisible = true;
                m_micHoverVisible = true;
                m_moreHoverVisible = false;
            } else if (manager) {
                m_cameraHoverVisible = memberVideoEnabled(id);
                m_micHoverVisible = true;
                m_moreHoverVisible = memberRole(id) == KivoUserRoleAttendee;
            } else {
                // With nothing to offer, the seat behaves as if it were not hovered: no bar and no
                // dimming.
                m_cameraHoverVisible = m_micHoverVisible = m_moreHoverVisible = false;
                m_hovered = false;
                mask = false;
            }
            m_sceneMask->setVisible(mask);
        } else {
            m_hovered = m_cameraHoverVisible = m_micHoverVisible = m_moreHoverVisible = false;
            m_sceneMask->hide();
        }
    }
    return QGraphicsScene::event(event);
}

// Swaps the button's whole sheet, with the radius of the current style so that it stays round.
// Switching off has to restore what applyStyle set.
void KivoVideoSourcePlayerSurface::setButtonHighlighted(KivoToolButton *button, bool highlighted)
{
    const int radius = values(m_style).radius;
    if (highlighted) {
        const char *sheet = button == m_cameraButton ? kCameraHighlightSheet
                            : button == m_micButton  ? kMicHighlightSheet
                                                     : kMoreHighlightSheet;
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QString::fromLatin1(sheet).arg(radius));
    } else {
        button->setCursor(Qt::ArrowCursor);
        button->setStyleSheet(
            QString::fromLatin1(kButtonSheet).arg(QLatin1String(values(m_style).alpha)).arg(radius));
    }
}

// Watches without consuming: each path returns false, so the widgets still handle their own
// events.
bool KivoVideoSourcePlayerSurface::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Just a widget embedded directly has a proxy, and it receives the update request for
    // everything inside it. Requests of other widgets are therefore not taken for a change of the
    // overlay.
    if (type == QEvent::UpdateRequest && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->graphicsProxyWidget()) {
        emit itemsChanged();
        return false;
    }
    if (watched == m_nameLabel && type == QEvent::MouseButtonPress) {
        onNameLabelPressed();
    } else if (watched == m_cameraButton || watched == m_micButton || watched == m_moreButton) {
        auto *button = static_cast<KivoToolButton *>(watched);
        if (type == QEvent::Enter || type == QEvent::MouseButtonPress)
            setButtonHighlighted(button, true);
        else if (type == QEvent::Leave)
            setButtonHighlighted(button, false);
    } else if (watched == this && type == QEvent::Leave) {
        for (KivoToolButton *button : {m_cameraButton, m_micButton, m_moreButton})
            setButtonHighlighted(button, false);
    }
    return false;
}

// Leaves the event unaccepted and does not call the base class, so the embedded widgets get no
// double clicks and the view can pass them on to whatever lies around it.
void KivoVideoSourcePlayerSurface::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}

// updateButtonsVisibility and onMoreMenuRequest do nothing without this controller.
bool KivoVideoSourcePlayerSurface::hasVideoSeatController() const
{
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    return manager && manager->controller<KivoRoomVideoSeatController>(false);
}

// A missing service or factory counts as no sources.
int KivoVideoSourcePlayerSurface::videoSourceCount() const
{
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    KivoVideoSourceFactory *factory = service ? service->videoSourceFactory() : nullptr;
    return factory ? factory->videoSources().size() : 0;
}

// Decides the buttons for styles 1 and 2 by ownership, rights and layout. The user's own seat gets
// camera and microphone, a manager gets the microphone on other seats and the camera where it is
// running.
void KivoVideoSourcePlayerSurface::updateButtonsVisibility()
{
    if (!hasVideoSeatController())
        return;
    const QString id = userId();
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    const bool own = self && self->id() == id;
    const bool manager = kivoIsSelfManager();
    const int sources = videoSourceCount();
    const int mode = currentLayoutMode();
    bool camera = false;
    bool mic = false;
    bool more = false;
    if (mode == RoomService::LayoutModeGallery || mode == RoomService::LayoutModeSpeaker) {
        if (own) {
            camera = mic = true;
        } else if (manager) {
            camera = memberVideoEnabled(id);
            mic = true;
        }
        // In embedded video mode all three flags stay false and the buttons are hidden. Any mode
        // not named here returns early and leaves the buttons as they were.
        more = mode == RoomService::LayoutModeGallery ? sources != 1 : sources > 1;
    } else if (mode != RoomService::LayoutModeEmbeddedVideo) {
        return;
    }
    m_cameraButton->setVisible(camera);
    m_micButton->setVisible(mic);
    // The scene with this object name goes without the "more" button whatever the layout, so
    // renaming it would bring the button back.
    m_moreButton->setVisible(more && objectName() != QLatin1String("self_video_player_surface"));
    m_buttonBar->adjustSize();
}

// Binds the seat to a member. The properties have to be written first, because the role follower
// and the plate both read them.
void KivoVideoSourcePlayerSurface::setUserInfo(const QString &id, const QString &name, bool isSelf, bool isHost,
                                               bool isAdmin)
{
    m_nameLabel->setProperty("id", id);
    m_nameLabel->setProperty("name", name);
    m_nameLabel->setProperty("is_self", isSelf);
    m_nameLabel->setProperty("is_host", isHost);
    m_nameLabel->setProperty("is_admin", isAdmin);
    followMemberRole(id);
    updateUserDisplayer();

    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    const bool selfHostOrAdmin =
        self && (self->role() == KivoUserRoleHost || self->role() == KivoUserRoleAdministrator);
    // Just the user's own seat, outside embedded video mode and without host or administrator
    // rights, hands its buttons to the member list controller.
    if (!isSelf || currentLayoutMode() == RoomService::LayoutModeEmbeddedVideo || selfHostOrAdmin)
        return;
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    if (!manager)
        return;
    if (KivoMemberListController *members = manager->controller<KivoMemberListController>(true)) {
        members->attachMicrophoneMaskButton(m_micButton);
        members->attachCameraMaskButton(m_cameraButton);
    }
}

void KivoVideoSourcePlayerSurface::setDisplayName(const QString &name)
{
    m_bannerLabel->setText(name);
    // The banner needs both a name and permission from setUserDisplayerVisible, so an empty name
    // hides it even while it is enabled.
    m_banner->setVisible(m_bannerEnabled && !name.isEmpty());
}

// Acts on the banner, not on the name plate. The choice is remembered, so that a name arriving
// later respects it.
void KivoVideoSourcePlayerSurface::setUserDisplayerVisible(bool visible)
{
    m_bannerEnabled = visible;
    if (!m_bannerLabel->text().isEmpty())
        m_banner->setVisible(visible);
}

void KivoVideoSourcePlayerSurface::setMicButtonVisible(bool visible)
{
    m_micButton->setVisible(visible);
}

void KivoVideoSourcePlayerSurface::setMoreButtonVisible(bool visible)
{
    m_moreButton->setVisible(visible);
}

// Without a bound mute action there is no permission to check, and the button is left as it is.
void KivoVideoSourcePlayerSurface::setMicButtonVisibleIfAllowed(bool visible)
{
    if (!m_muteAction)
        return;
    m_micButton->setVisible(visible && !isUseForbidden(m_muteAction));
}

// The tip is built on the first bad report and afterwards merely hidden and shown. It has to be
// embedded before placeNetworkTip, which needs its item.
void KivoVideoSourcePlayerSurface::setNetworkQualityGood(bool good)
{
    if (good) {
        if (m_networkTip)
            m_networkTip->hide();
        return;
    }
    if (!m_networkTip) {
        m_networkTip = new QWidget;
        m_networkTip->setObjectName(QStringLiteral("tip_network_quality"));
        m_networkTip->setFixedSize(20, 20);
        m_networkTip->setAttribute(Qt::WA_TranslucentBackground);
        m_networkTip->setStyleSheet(QString::fromLatin1(kNetworkTipSheet));
        auto *button = new KivoToolButton(QStringLiteral("saveflow_network"), m_networkTip);
        button->setObjectName(QStringLiteral("btn_network_quality"));
        button->setFixedSize(20, 20);
        button->setStyleSheet(QString::fromLatin1(kNetworkButtonSheet));
        // A click dismisses the tip until the next bad report and lets a listener explain it
        // through the signal.
        connect(button, &QAbstractButton::clicked, this, [this] {
            m_networkTip->hide();
            emit networkQualityToastRequest();
        });
        m_networkItem = embed(m_networkTip, 99);
    }
    placeNetworkTip();
    m_networkTip->show();
}

// Makes the close button follow an action's visibility and enabled state. The old connections are
// cut first, otherwise the previous action could still change the button.
void KivoVideoSourcePlayerSurface::setCloseAction(QAction *action)
{
    disconnect(m_closeChanged);
    disconnect(m_closeDestroyed);
    m_closeAction = action;
    m_closeButton->attachAction(action);
    m_closeButton->setText(QString());
    if (!action) {
        m_closeButton->hide();
        return;
    }
    auto follow = [this] {
        if (!m_closeAction)
            return;
        // Cleared after each change as well as after attaching, so that text taken over from the
        // action does not appear beside the icon.
        m_closeButton->setText(QString());
        m_closeButton->setVisible(m_closeAction->isVisible());
        m_closeButton->setEnabled(m_closeAction->isEnabled());
    };
    follow();
    m_closeChanged = connect(action, &QAction::changed, this, follow);
    m_closeDestroyed = connect(action, &QObject::destroyed, this, [this](QObject *gone) {
        // The pointer is merely compared, never used, as the object is already being destroyed. If
        // another action has been attached in the meantime, the button keeps it.
        if (m_closeButton->defaultAction() == gone || !m_closeButton->defaultAction())
            setCloseAction(nullptr);
    });
}

void KivoVideoSourcePlayerSurface::setCameraAction(QAction *action)
{
    disconnect(m_cameraChanged);
    disconnect(m_cameraDestroyed);
    m_cameraAction = action;
    m_cameraButton->attachAction(action);
    m_cameraButton->setText(QString());
    const bool large = m_style == 1 || m_style == 2;
    m_cameraButton->setVisible(large && action);
    if (!action)
        return;
    // Starts hidden and is shown just in styles 1 and 2 when the action has add_to_menu set to
    // true; a forbidden action overrides that. Small seats show the button by hover instead.
    m_cameraButton->hide();
    if (hasProperty(action, "add_to_menu") && large)
        m_cameraButton->setVisible(action->property("add_to_menu").toBool());
    if (isUseForbidden(action))
        m_cameraButton->hide();
    m_cameraChanged = connect(action, &QAction::changed, this, [this] {
        if (!m_cameraAction)
            return;
        m_cameraButton->setText(QString());
        if ((m_style == 1 || m_style == 2) && hasProperty(m_cameraAction, "add_to_menu"))
            m_cameraButton->setVisible(m_cameraAction->property("add_to_menu").toBool());
    });
    m_cameraDestroyed = connect(action, &QObject::destroyed, this, [this] {
        if (!m_cameraButton->defaultAction())
            setCameraAction(nullptr);
    });
}

// Binds the microphone button and keeps the glyph on the name plate in step with it, so that the
// glyph shows the muted state even while the button is hidden.
void KivoVideoSourcePlayerSurface::setMuteAction(QAction *action)
{
    m_muteAction = action;
    m_micButton->attachAction(action);
    m_micButton->setText(QString());
    if (!action)
        return;
    disconnect(m_muteMirror);
    m_muteMirror = connect(m_micButton, &QAbstractButton::toggled, m_micWave, &QAbstractButton::setChecked);
    const bool large = m_style == 1 || m_style == 2;
    m_micButton->hide();
    if (large && hasProperty(action, "add_to_menu"))
        m_micButton->setVisible(action->property("add_to_menu").toBool());
    disconnect(m_muteChanged);
    disconnect(m_muteDestroyed);
    // The mirror reports changes just from now on, and the button took the action's state before
    // the mirror was connected, so the first state is copied by hand.
    m_micWave->setChecked(action->isChecked());
    if (isUseForbidden(action))
        m_micButton->hide();
    m_muteChanged = connect(action, &QAction::changed, this, [this] {
        if (!m_muteAction)
            return;
        m_micButton->setText(QString());
        // On a small seat the hover flags decide whether the button shows, and a changed action
        // must not bring it up on its own.
        if (m_style != 1 && m_style != 2)
            return;
        if (isUseForbidden(m_muteAction))
            m_micButton->hide();
        else if (hasProperty(m_muteAction, "add_to_menu"))
            m_micButton->setVisible(m_muteAction->property("add_to_menu").toBool());
        // Comes last because embedded video mode hides the button whatever the action allows.
        if (currentLayoutMode() == RoomService::LayoutModeEmbeddedVideo)
            m_micButton->hide();
    });
    m_muteDestroyed = connect(action, &QObject::destroyed, this, [this] {
        if (!m_micButton->defaultAction())
            m_micButton->attachAction(nullptr);
    });
}

// Shows the permissions mark while the action is checked. The action is also kept for the menu,
// where addPermissions triggers it.
void KivoVideoSourcePlayerSurface::setPermissionsAction(QAction *action)
{
    if (m_permissionsAction == action)
        return;
    disconnect(m_permissionsChanged);
    disconnect(m_permissionsDestroyed);
    m_permissionsAction = action;
    m_permissionsMark->attachAction(action);
    m_permissionsMark->setText(QString());
    m_permissionsMark->setEnabled(false);
    if (!action) {
        m_permissionsMark->hide();
        return;
    }
    m_permissionsMark->setVisible(action->isChecked());
    m_permissionsChanged = connect(action, &QAction::changed, this, [this] {
        if (!m_permissionsAction)
            return;
        m_permissionsMark->setText(QString());
        // A tool button takes over the enabled state of its action, so the mark is switched back
        // to display-only after each change.
        m_permissionsMark->setEnabled(false);
        m_permissionsMark->setVisible(m_permissionsAction->isChecked());
        updateUserDisplayer();
    });
    m_permissionsDestroyed = connect(action, &QObject::destroyed, this, [this] {
        m_permissionsMark->attachAction(nullptr);
        m_permissionsMark->hide();
    });
}

QAction *KivoVideoSourcePlayerSurface::permissionsAction() const
{
    return m_permissionsAction;
}

KivoToolButton *KivoVideoSourcePlayerSurface::cameraButton() const
{
    return m_cameraButton;
}

KivoToolButton *KivoVideoSourcePlayerSurface::micButton() const
{
    return m_micButton;
}

KivoToolButton *KivoVideoSourcePlayerSurface::moreButton() const
{
    return m_moreButton;
}

// Reached through the button's maskClicked signal. Managers get no message, as the restriction it
// explains is for attendees.
void KivoVideoSourcePlayerSurface::onMicBtnMaskClick()
{
    if (kivoIsSelfManager())
        return;
    if (KivoRoomService *service = KivoCoreService::instance()->roomService()) {
        if (KivoRoomWindowManager *windows = service->roomWindowManager())
            windows->showTipAllWindow(kText_all_attendee_not_allow_mic_on_by_host);
    }
}

void KivoVideoSourcePlayerSurface::onCameraBtnMaskClick()
{
    if (kivoIsSelfManager())
        return;
    if (KivoRoomService *service = KivoCoreService::instance()->roomService()) {
        if (KivoRoomWindowManager *windows = service->roomWindowManager())
            windows->showTipAllWindow(kText_all_attendee_not_allow_camera_on_by_host);
    }
}

KivoMenu *KivoVideoSourcePlayerSurface::moreMenu() const
{
    return m_moreMenu;
}

// Builds a fresh menu on each request, so that its entries match the layout, roles and sources of
// the moment. The builders below capture by reference and run before this method returns, whereas
// the slots outlive it and copy what they need.
void KivoVideoSourcePlayerSurface::onMoreMenuRequest(bool checked)
{
    Q_UNUSED(checked);
    if (!hasVideoSeatController())
        return;
    // At most one menu is open per seat; the earlier one is closed before its pointer is
    // overwritten.
    if (m_moreMenu)
        m_moreMenu->close();
    auto *menu = new KivoMenu;
    menu->setDeleteOnClose(true);
    menu->setMenuWidth(kMenuWidth);
    m_moreMenu = menu;

    const QString id = userId();
    const int sources = videoSourceCount();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const bool manager = kivoIsSelfManager();
    // While the room's layout is being synchronised just a manager may change the speaker. Without
    // a room nothing is synchronised, so the choice stays open.
    const bool speakerChangeAllowed = (room && !room->remoteLayoutModeState().syncing) || manager || !room;

    auto addSeeOnlyHim = [&] {
        if (sources <= 1)
            return;
        QAction *entry = menu->addAction(QString());
        entry->setCheckable(true);
        const bool isChecked = room && room->seeHimOnlyId() == id;
        entry->setChecked(isChecked);
        entry->setText(isChecked ? kText_surface_menu_cancle_only_see_him_p : kText_surface_menu_only_see_him_p);
        // The entry is checkable, so triggered delivers the state after the click: true asks to
        // see just this member, false asks to end it.
        connect(entry, &QAction::triggered, this, [this](bool confirm) { emit seeHimRequest(confirm); });
    };
    auto addSetAsSpeaker = [&] {
        if (sources <= 1)
            return;
        QAction *entry = menu->addAction(kText_surface_menu_set_as_speaker_p);
        entry->setEnabled(speakerChangeAllowed);
        connect(entry, &QAction::triggered, this, [this, id] { emit setSpeechRequest(id); });
    };
    auto addSpeakerList = [&] {
        auto *submenu = new KivoMenu(kText_surface_menu_select_as_speaker_p, menu);
        submenu->setEnabled(speakerChangeAllowed);
        menu->addMenu(submenu);
        // A locked submenu stays visible but greyed out, and needs no list behind it.
        if (!speakerChangeAllowed)
            return;
        auto *container = new QWidget;
        container->setObjectName(QStringLiteral("container_listview"));
        container->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
        QString sheet;
        if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("video_surface_listview"), sheet))
            container->setStyleSheet(sheet);
        auto *column = new QVBoxLayout(container);
        column->setContentsMargins(0, 0, 0, 0);
        auto *list = new QListView(container);
        list->setObjectName(QStringLiteral("listveiw_namelist"));
        list->setFixedWidth(124);
        list->setFocusPolicy(Qt::NoFocus);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setAttribute(Qt::WA_TranslucentBackground);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, list, QStringLiteral("floatscrollbar_room"));
        scrollBar->setThickness(6);
        auto *model = new KivoSurfaceMenuModel(list);
        QVector<KivoSurfaceMenuModel::MenuItem> items;
        KivoRoomService *service = KivoCoreService::instance()->roomService();
        KivoVideoSourceFactory *factory = service ? service->videoSourceFactory() : nullptr;
        const videoSourceVector all = factory ? factory->videoSources() : videoSourceVector();
        for (const VideoSourceModel &source : all) {
            const UserModel member = room ? room->queryMember(source->id()) : UserModel();
            // A source whose owner is no longer found in the room has no name to show and is left
            // out.
            if (member)
                items.append({source->id(), member->name()});
        }
        model->setMenuItems(items);
        list->setModel(model);
        // Rows count 28 pixels each: three members give 84, seven reach the cap of 196, and longer
        // lists scroll.
        list->setFixedHeight(qMin(28 * items.size(), 196));
        column->addWidget(list);
        const KivoRemoteLayoutModeState state = room ? room->remoteLayoutModeState() : KivoRemoteLayoutModeState();
        // A synchronised layout names the speaker for the whole room; otherwise the choice made
        // locally counts.
        const QString speaker = state.syncing ? state.speakerId : (room ? room->localSpeakerId() : QString());
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).first == speaker) {
                // Marks the current speaker quietly, so that building the list does not look like
                // a selection. It needs the model set above, since setModel gives the view a new
                // selection model.
                list->selectionModel()->blockSignals(true);
                list->setCurrentIndex(model->index(row, 0));
                list->selectionModel()->blockSignals(false);
            }
        }
        connect(list, &QListView::clicked, this, [this, speaker](const QModelIndex &index) {
            if (m_moreMenu)
                m_moreMenu->hide();
            const QString chosen = index.data(KivoSurfaceMenuModel::kIdRole).toString();
            // Picking the member who was already speaker when the menu was built closes the menu
            // and asks for nothing.
            if (chosen != speaker)
                emit setSpeechRequest(chosen);
        });
        auto *holder = new QWidgetAction(submenu);
        // The action takes ownership of the container and, with the submenu as its parent, goes
        // away together with the menu.
        holder->setDefaultWidget(container);
        submenu->addAction(holder);
    };
    auto addPermissions = [&] {
        const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
        const int seatRole = memberRole(id);
        // Attendees do not get this entry, and it is not offered on the seats of hosts and
        // administrators. It also needs an action bound by setPermissionsAction.
        if (!m_permissionsAction || !self || self->role() == KivoUserRoleAttendee || seatRole == KivoUserRoleHost
            || seatRole == KivoUserRoleAdministrator)
            return;
        QAction *entry = menu->addAction(m_permissionsAction->isChecked() ? kText_surface_menu_forbid_permission_p
                                                                          : kText_surface_menu_give_permission_p);
        // The action may be destroyed while the menu is open; the guarded pointer then turns null
        // and the click does nothing.
        QPointer<QAction> bound = m_permissionsAction;
        connect(entry, &QAction::triggered, this, [bound] {
            if (bound)
                bound->trigger();
        });
    };

    switch (currentLayoutMode()) {
    case RoomService::LayoutModeGallery:
        addSeeOnlyHim();
        break;
    case RoomService::LayoutModeSpeaker:
        // A small seat offers itself as speaker with one entry, while the other styles list all
        // members to choose from.
        if (m_style == 0)
            addSetAsSpeaker();
        else
            addSpeakerList();
        addSeeOnlyHim();
        break;
    case RoomService::LayoutModeSideBySide:
        addPermissions();
        break;
    case RoomService::LayoutModeEmbeddedVideo:
        addSpeakerList();
        break;
    default:
        break;
    }
    // Some layouts and roles leave nothing to offer, and an empty menu would pop up as a bare
    // frame. It was never shown, so it cannot be deleted by closing and is deleted here.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popupAt(QCursor::pos());
}
