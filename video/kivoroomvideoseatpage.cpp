/*
 * Keeps a scrollable container of seat widgets in step with a list of video sources, and switches
 * streams on and off by what can be seen. Scrolling, engine signals, changed seats and layout
 * changes lead to updateLayoutVisibleGeometry(), which turns the scroll position into a visible
 * rectangle for the layout. The layout reports back through itemsVisibleChanged, and
 * updateVideoActiveState() applies the stream policy to the item indexes that signal carries. A
 * layout has to be installed with setSeatLayout() before relayoutSeats() can fill it.
 * m_pullStreamActive gates the policy, and m_stoppedStreams remembers what it stopped so that a
 * seat coming back into view can resume.
 */
#include "video/kivoroomvideoseatpage.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivogallerylayout.h"
#include "platform/kivoutils/kivogridlayout.h"
#include "platform/kivoutils/kivomousearea.h"
#include "platform/kivoutils/kivostepscrollarea.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const char *const kModule = "UNDEF";

// Prints "true" for a missing object, so "user[true]" in the log means that the user was null.
const char *missingText(bool missing)
{
    return missing ? "true" : "false";
}

// The result is a temporary. A constData() pointer taken from it is valid until the end of the
// full statement, so use it inside the log call and do not store it.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Null while there is no engine, so callers have to check the result.
KivoStreamManager *streamManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}

// Gives null for a null item, an item without a widget and a widget of another type, which lets
// callers skip foreign layout items with one test.
KivoRoomVideoSeatCell *cellOf(QLayoutItem *item)
{
    return item ? qobject_cast<KivoRoomVideoSeatCell *>(item->widget()) : nullptr;
}
} // namespace

// Any orientation value other than Qt::Horizontal is taken as vertical.
KivoRoomVideoSeatPage::KivoRoomVideoSeatPage(const int &surfaceStyle, const int &orientation, QWidget *parent)
    : KivoWidget(QStringLiteral("video_seats_view"), parent)
    , m_orientation(orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical)
    , m_surfaceStyle(surfaceStyle)
{
    // Created without a parent; setWidget() below makes the scroll area its owner.
    m_container = new QWidget();
    m_container->setAttribute(Qt::WA_TranslucentBackground);
    m_scrollArea = new KivoStepScrollArea(this);
    m_scrollArea->setAttribute(Qt::WA_TranslucentBackground);
    m_scrollArea->setAlignment(Qt::AlignCenter);
    m_scrollArea->setWidgetResizable(true);
    // QScrollArea::setWidget() turns on autoFillBackground for the widget it receives, so the flag
    // has to be cleared after this call. Cleared earlier, it would be set again here.
    m_scrollArea->setWidget(m_container);
    // Nothing of the page paints a background: what lies beneath shows between the seats. (A
    // widget filling its background claims to cover what lies beneath, and these would not paint
    // it: see-through, or covered by the see-through container.)
    m_container->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->verticalScrollBar()->setSingleStep(200);
    m_scrollArea->horizontalScrollBar()->setSingleStep(200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);

    connect(m_scrollArea, &KivoStepScrollArea::scrolled, this, [this]() {
        KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by KivoStepScrollArea::scrolled...");
        updateLayoutVisibleGeometry();
    });
    // These signals are connected only if the managers exist when the page is constructed. They
    // can change who is shown or playing without any scrolling, so the visible range is handed to
    // the layout again.
    if (KivoRoomManager *rooms = kivoRoomManager()) {
        connect(rooms, &KivoRoomManager::streamAttachToUser, this, [this]() {
            KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by KivoRoomManager::streamAttachToUser...");
            updateLayoutVisibleGeometry();
        });
        connect(rooms, &KivoRoomManager::userStateChanged, this, [this]() {
            KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by KivoRoomManager::userStateChanged...");
            updateLayoutVisibleGeometry();
        });
    }
    if (KivoStreamManager *streams = streamManager()) {
        connect(streams, &KivoStreamManager::streamAttachToUser, this, [this]() {
            KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by KivoStreamManager::streamAttachToUser...");
            updateLayoutVisibleGeometry();
        });
        // The budget stays one below the manager's limit: a limit of 17 gives 16. Without a stream
        // manager the member's default of 50 remains.
        m_pullBudget = streams->maxPlayStreamCount() - 1;
    }
}

KivoRoomVideoSeatPage::~KivoRoomVideoSeatPage() = default;

// Null when the container has no layout or has one that is not a KivoLayout.
KivoLayout *KivoRoomVideoSeatPage::seatLayout() const
{
    return qobject_cast<KivoLayout *>(m_container->layout());
}

// Swaps the layout in a fixed order: move the widgets over, delete the old layout, install the new
// one, then rebuild the floating bar and connect the signals. The new layout must be a different
// object from the installed one, because that one is emptied and deleted here.
void KivoRoomVideoSeatPage::setSeatLayout(KivoLayout *layout)
{
    // m_videoSources is kept here, so filling a later layout with the same sources needs force in
    // relayoutSeats(); otherwise it sees no change and returns.
    if (!layout) {
        clearCells();
        delete m_container->layout();
        return;
    }
    if (KivoLayout *old = seatLayout()) {
        disconnect(old, nullptr, this, nullptr);
        // takeAt() hands the item to the caller, hence the delete. Deleting an item leaves its
        // widget alive, and addWidget() creates a fresh item in the new layout, so cells survive
        // with their sources and players.
        while (QLayoutItem *item = old->takeAt(0)) {
            if (QWidget *widget = item->widget())
                layout->addWidget(widget);
            delete item;
        }
        delete old;
    } else {
        delete m_container->layout();
    }
    // QWidget::setLayout() refuses a layout while another one is installed, so the old one has to
    // be gone by now.
    m_container->setLayout(layout);
    // A grid measures itself by the registered function, a gallery by the scroll area. A function
    // registered before the grid existed is applied here; registerReferenceGeometry() covers the
    // opposite order.
    if (auto *grid = qobject_cast<KivoGridLayout *>(layout)) {
        if (m_referenceGeometry)
            grid->registerReferenceGeometry(m_referenceGeometry);
    } else if (auto *gallery = qobject_cast<KivoGalleryLayout *>(layout)) {
        gallery->setReferenceWidget(m_scrollArea);
    }

    // The bar is rebuilt on each install, so a pointer obtained earlier from floatScrollBar() must
    // not be kept across this call.
    delete m_floatScrollBar.data();
    m_floatScrollBar = new KivoFloatScrollBar(m_orientation, m_scrollArea, QStringLiteral("floatscrollbar_room"));
    auto *mouseArea = new KivoMouseArea(m_floatScrollBar);
    QPointer<KivoStepScrollArea> area = m_scrollArea;
    // Passes events caught over the thin bar on to the scroll area. The accepted flag is cleared
    // first, so that acceptance reflects the receiver's answer. The guarded pointer covers an
    // event arriving after the scroll area has gone.
    mouseArea->setEventHandler([area](QEvent *event) {
        event->setAccepted(false);
        return area ? QApplication::sendEvent(area.data(), event) : false;
    });
    m_floatScrollBar->setScrollSpeedFactor(1);
    m_floatScrollBar->setOrientation(m_orientation);
    if (m_orientation == Qt::Horizontal)
        m_floatScrollBar->setFixedHeight(6);
    else
        m_floatScrollBar->setFixedWidth(6);

    // Connected after the cells were moved, so adding them to the new layout does not run these
    // handlers halfway through the swap.
    connect(layout, &KivoLayout::itemsVisibleChanged, this, &KivoRoomVideoSeatPage::updateVideoActiveState);
    connect(layout, &KivoLayout::geometryChanged, this, &KivoRoomVideoSeatPage::onLayoutGeometryChanged);
}

// Sets the scroll step to one seat plus its gap and the count to the seats visible along the
// scroll direction. Horizontally, seats 200 wide with spacing 8 and three visible columns give a
// step of 208 and a count of 3.
void KivoRoomVideoSeatPage::onLayoutGeometryChanged()
{
    KivoLayout *layout = seatLayout();
    if (!layout)
        return;
    if (m_orientation == Qt::Horizontal) {
        m_scrollArea->setSingleStep(layout->itemSize().width() + layout->spacing());
        m_scrollArea->setCountPerScroll(layout->visibleColumn());
    } else {
        m_scrollArea->setSingleStep(layout->itemSize().height() + layout->spacing());
        m_scrollArea->setCountPerScroll(layout->visibleRow());
    }
    KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by KivoLayout::geometryChanged...");
    updateLayoutVisibleGeometry();
}

// Mode 2 stands for fill and 1 for the other case. Rendering is switched on as well, so a reused
// cell whose player had been disabled draws again.
void KivoRoomVideoSeatPage::applyDisplayMode(KivoRoomVideoSeatCell *cell, bool fillMode)
{
    if (KivoVideoSourcePlayer *player = cell->player()) {
        player->setDisplayMode(fillMode ? 2 : 1);
        player->setRenderEnabled(true);
    }
}

// Works in three passes: rebind existing cells in order, create cells for the sources left over,
// delete the cells left over. With 5 cells and 3 sources, items 0 to 2 are rebound and items 3 and
// 4 go; with 2 cells and 3 sources, two are rebound and one is created.
void KivoRoomVideoSeatPage::relayoutSeats(const QVector<QSharedPointer<KivoVideoSourceModel>> &sources, bool fillMode,
                                          bool force)
{
    KivoLayout *layout = seatLayout();
    // The lists are compared by model pointer, not by content. A changed name inside the same
    // model, or a changed fill mode, therefore needs force to reach the cells.
    if ((sources == m_videoSources && !force) || !layout)
        return;
    int itemIndex = 0;
    int sourceIndex = 0;
    for (; itemIndex < layout->count() && sourceIndex < sources.size(); ++itemIndex) {
        KivoRoomVideoSeatCell *cell = cellOf(layout->itemAt(itemIndex));
        // An item without a cell is stepped over without using up a source, which is why the two
        // indexes advance separately.
        if (!cell)
            continue;
        const QSharedPointer<KivoVideoSourceModel> source = sources.at(sourceIndex++);
        if (source) {
            KIVO_LOG(kModule, "[%s][%s] Rebind cell: %p to source: {id: %s name: %s}", static_cast<void *>(cell),
                     utf8(source->id()).constData(), utf8(source->name()).constData());
            cell->attachSource(source);
            configureCellSurface(cell, source, fillMode);
        }
        applyDisplayMode(cell, fillMode);
        cell->show();
    }
    // graphicsProxyWidget() reports a proxy for the embedded top widget itself, not for its
    // children, so the window is asked too.
    const bool insideProxy = graphicsProxyWidget() || window()->graphicsProxyWidget();
    for (; sourceIndex < sources.size(); ++sourceIndex) {
        const QSharedPointer<KivoVideoSourceModel> source = sources.at(sourceIndex);
        auto *cell = new KivoRoomVideoSeatCell(m_surfaceStyle, m_container);
        // A closed cell must not delete itself while the layout still lists it; cells are removed
        // below or in clearCells().
        cell->setAttribute(Qt::WA_DeleteOnClose, false);
        cell->setObjectName(QStringLiteral("video_cell"));
        connect(cell, &KivoRoomVideoSeatCell::selfNetworkQualityBad, this,
                &KivoRoomVideoSeatPage::selfNetworkQualityBad);
        connect(cell, &KivoRoomVideoSeatCell::networkQualityToastRequest, this,
                &KivoRoomVideoSeatPage::remoteNetworkQualityBad);
        if (!insideProxy && cell->player())
            cell->player()->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
        cell->attachSource(source);
        applyDisplayMode(cell, fillMode);
        if (source)
            configureCellSurface(cell, source, fillMode);
        layout->addWidget(cell);
        cell->show();
        // Moves the start of the cleanup past the new cell, which would otherwise be collected as
        // surplus below.
        itemIndex = layout->count();
        KIVO_LOG(kModule, "[%s][%s] create new cell: %p for source: {id: %s name: %s}", static_cast<void *>(cell),
                 source ? utf8(source->id()).constData() : "", source ? utf8(source->name()).constData() : "");
    }
    // Collected before removal because removeWidget() shifts the following indexes: once item 3 is
    // gone, item 4 becomes item 3 and a running index would skip it.
    QList<KivoRoomVideoSeatCell *> unused;
    for (int i = itemIndex; i < layout->count(); ++i) {
        if (KivoRoomVideoSeatCell *cell = cellOf(layout->itemAt(i)))
            unused.append(cell);
    }
    for (KivoRoomVideoSeatCell *cell : qAsConst(unused)) {
        KIVO_LOG(kModule, "[%s][%s] delete cell: %p", static_cast<void *>(cell));
        layout->removeWidget(cell);
        // Deferred deletion keeps the cell alive until control is back in the event loop, in case
        // one of its own signals is still being delivered.
        cell->deleteLater();
    }
    KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by cell add or remove...");
    updateLayoutVisibleGeometry();
    // Stored before the signal, so a listener that calls back with the same list returns early. A
    // forced run with unchanged sources emits nothing.
    if (sources != m_videoSources) {
        m_videoSources = sources;
        emit videoSourcesChanged(sources);
    }
    KIVO_LOG(kModule, "[%s][%s] video source count: %u, video cell count: %u", uint(sources.size()),
             uint(cells().size()));
}

// Fills the cell's overlay from the source and the room's member data. It runs again whenever a
// cell is rebound, so each value that depends on the person has to be set here, or the previous
// one would remain.
void KivoRoomVideoSeatPage::configureCellSurface(KivoRoomVideoSeatCell *cell,
                                                 const QSharedPointer<KivoVideoSourceModel> &source, bool fillMode)
{
    const bool manager = kivoIsSelfManager();
    const UserModel self = kivoCurrentUser();
    const bool ownSeat = self && source && source->id() == self->id();
    KivoVideoSourcePlayerSurface *overlay = cell->surface();
    if (!overlay || !source)
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(source->id()) : UserModel();
    overlay->setPermissionsAction(source->action(QStringLiteral("permissions")).data());
    overlay->setMuteAction(source->action(QStringLiteral("mute")).data());
    overlay->setMicButtonVisibleIfAllowed(ownSeat || manager);
    overlay->setCameraAction(source->action(QStringLiteral("camera")).data());
    // Someone not found in the room gets the unknown role, so both the host and the administrator
    // flags are false.
    const int role = member ? member->role() : KivoUserRoleUnknown;
    overlay->setUserInfo(source->id(), source->name(), ownSeat, role == KivoUserRoleHost,
                         role == KivoUserRoleAdministrator);
    overlay->setIndicatorPlacement(fillMode ? 2 : 1);
    overlay->setCloseAction(nullptr);
    // The height comes from a dynamic property of the page and is 0 while that property is unset.
    overlay->setProperty("bounding_rect_height", property("bounding_rect").toRectF().height());
}

// Shifts the viewport rectangle by the scroll offset and gives it to the layout. It does not touch
// streams itself; that follows when the layout emits itemsVisibleChanged.
void KivoRoomVideoSeatPage::updateLayoutVisibleGeometry()
{
    KivoLayout *layout = seatLayout();
    if (!layout) {
        KIVO_LOG(kModule, "[%s][%s] Can not update layout visible geometry cause container layout is null!");
        return;
    }
    QRect viewport = m_scrollArea->viewport()->rect();
    const QRect geometry = layout->geometry();
    // An empty rectangle counts as invalid, as before the first layout pass. The next
    // geometryChanged or scroll brings another attempt.
    if (!viewport.isValid() || !geometry.isValid()) {
        KIVO_LOG(kModule, "[%s][%s] Can not update layout visible geometry cause geometry is invalid!");
        return;
    }
    // With no scroll range and equal rectangles everything fits, so the whole geometry is visible.
    // If the rectangles differ, the calculation below still runs.
    if (!m_floatScrollBar || m_floatScrollBar->maximum() == 0) {
        if (viewport == geometry) {
            layout->setVisibleGeometry(geometry);
            return;
        }
        KIVO_LOG(kModule, "[%s][%s] Can not update layout visible geometry cause scroll bar value incorrect!");
    }
    const QScrollBar *hBar = m_scrollArea->horizontalScrollBar();
    const QScrollBar *vBar = m_scrollArea->verticalScrollBar();
    KIVO_LOG(kModule,
             "[%s][%s] Update Layout Geometry: viewPortRect[%d,%d,%d,%d], layoutGeometry[%d,%d,%d,%d], "
             "hValue[%d]\xef\xbc\x8chMax[%d], vValue[%d], vMax[%d]",
             viewport.x(), viewport.y(), viewport.width(), viewport.height(), geometry.x(), geometry.y(),
             geometry.width(), geometry.height(), hBar->value(), hBar->maximum(), vBar->value(), vBar->maximum());
    // The bar's value is scaled to the hidden extent, so its range need not be in pixels. Layout
    // width 1000, viewport 600, maximum 800 and value 200 give 200 * 400 / 800 = 100.
    int dx = 0;
    int dy = 0;
    // No offset while the bar has no range.
    if (m_orientation == Qt::Horizontal) {
        if (hBar->maximum() != 0)
            dx = int(float(hBar->value()) * float(geometry.width() - viewport.width()) / float(hBar->maximum()));
    } else if (vBar->maximum() != 0) {
        dy = int(float(vBar->value()) * float(geometry.height() - viewport.height()) / float(vBar->maximum()));
    }
    viewport.translate(dx, dy);
    layout->setVisibleGeometry(viewport);
}

// Takes layout item indexes and makes three passes whose order matters: hidden seats give up video
// and, if slots are short, whole streams; visible seats then start; hidden members who can be
// heard get their audio last.
void KivoRoomVideoSeatPage::updateVideoActiveState(const QList<int> &visible, const QList<int> &hidden)
{
    if (!m_pullStreamActive) {
        KIVO_LOG(kModule, "[%s][%s] Do not update video active state cause m_pullStreamActive flag is false!");
        return;
    }
    KivoLayout *layout = seatLayout();
    if (!layout) {
        KIVO_LOG(kModule, "[%s][%s] Do not update video active state cause container layout is NULL!");
        return;
    }
    KivoStreamManager *streams = streamManager();
    const int playing = streams ? streams->playingStreamCount() : 0;
    // Number of streams to stop. With 14 playing, 2 rows of 3 seats and a budget of 16, need is 14
    // + 6 - 16 = 4. Visible places count in full even if their streams already play, so this is a
    // high estimate; zero or less means nothing has to stop.
    int need = playing + layout->visibleRow() * layout->visibleColumn() - m_pullBudget;
    KIVO_LOG(kModule,
             "[%s][%s] Start update video active state: hidden items count[%d], visible items count[%d], "
             "need stop stream[%d]",
             int(hidden.size()), int(visible.size()), need);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel self = kivoCurrentUser();
    const QString selfId = self ? self->id() : QString();

    struct Seat
    {
        UserModel member;
        StreamModel stream;
    };
    // The member and main stream of an item, or nothing when the item is not handled.
    const auto seatAt = [&](int index, Seat &seat) {
        QLayoutItem *item = layout->itemAt(index);
        if (!item || !item->widget())
            return false;
        KivoRoomVideoSeatCell *cell = cellOf(item);
        const QSharedPointer<KivoVideoSourceModel> source = cell ? cell->source() : QSharedPointer<KivoVideoSourceModel>();
        const QString id = source ? source->id() : QString();
        seat.member = room && source ? room->queryMember(id) : UserModel();
        seat.stream = streams && source ? streams->queryUserStream(id, true) : StreamModel();
        if (!seat.member || !seat.stream) {
            KIVO_LOG(kModule, "[%s][%s] User or stream is NULL: user[%s], stream[%s]", missingText(!seat.member),
                     missingText(!seat.stream));
            return false;
        }
        // False for the own stream as well, which keeps the policy away from it.
        return seat.stream->userId() != selfId;
    };

    for (int index : hidden) {
        Seat seat;
        if (!seatAt(index, seat))
            continue;
        if (seat.stream->isVideoActive())
            seat.stream->setVideoActive(false);
        // A muted member's hidden stream carries nothing to see or hear, so it can be stopped
        // entirely. A member who is not muted loses just the video, as the sound is still wanted.
        // The stop is recorded so that the visible pass can undo it.
        if (seat.member->isMuted() && need > 0) {
            seat.stream->enablePlay(false);
            m_stoppedStreams.insert(seat.stream->userId());
            --need;
            KIVO_LOG(kModule, "[%s][%s] Stream has been stopped cause user is muted and hidden: %s",
                     utf8(seat.member->name()).constData());
        } else {
            KIVO_LOG(kModule, "[%s][%s] Deactive video cause item hidden %s", utf8(seat.member->name()).constData());
        }
    }
    for (int index : visible) {
        Seat seat;
        if (!seatAt(index, seat))
            continue;
        if (seat.member->isVideoEnabled() && !seat.stream->isVideoActive()) {
            seat.stream->setVideoActive(true);
            KIVO_LOG(kModule, "[%s][%s] Active video cause item show %s", utf8(seat.member->name()).constData());
        }
        // A stream this policy stopped while the seat was hidden (a muted member, another scene
        // in front) plays again once the seat shows.
        if (m_stoppedStreams.remove(seat.stream->userId()) && seat.stream->playState() == 0) {
            // remove() has already dropped the record, so one stop leads to at most one restart.
            // Streams stopped elsewhere have no record and are left alone.
            seat.stream->enablePlay(true);
            KIVO_LOG(kModule, "[%s][%s] Play stream again cause item show %s", utf8(seat.member->name()).constData());
        }
        if (!seat.member->isMuted() && !seat.member->isSpeakerMuted() && !seat.stream->isAudioActive()) {
            seat.stream->setAudioActive(true);
            KIVO_LOG(kModule, "[%s][%s] Active audio cause item show %s", utf8(seat.member->name()).constData());
        }
    }
    // Being hidden must not silence a member, so audio is made active here too. A stream with play
    // state 0 counts as one more slot: need 1 after the first pass becomes 2.
    for (int index : hidden) {
        Seat seat;
        if (!seatAt(index, seat))
            continue;
        if (seat.member->isMuted() || seat.member->isSpeakerMuted())
            continue;
        if (!seat.stream->isAudioActive() || seat.stream->playState() == 0) {
            if (seat.stream->playState() == 0)
                ++need;
            seat.stream->setAudioActive(true);
            KIVO_LOG(kModule, "[%s][%s] Active audio cause item is not muted %s",
                     utf8(seat.member->name()).constData());
        }
    }
    // A remaining shortage is just logged; streams of hidden members who are not muted are not
    // sacrificed for it.
    if (need >= 1) {
        KIVO_LOG(kModule,
                 "[%s][%s] WARNING! all hidden stream with audio deactive and video active has been stopped, but "
                 "still not enough for pull new stream. Need another %d",
                 need);
    }
}

// The flag has to be set first, because the geometry update can lead to updateVideoActiveState(),
// which returns at once while it is false.
void KivoRoomVideoSeatPage::startPullVideos()
{
    m_pullStreamActive = true;
    KIVO_LOG(kModule, "[%s][%s] Update layout visible geometry by start pull videos...");
    updateLayoutVisibleGeometry();
    setPlayersRenderEnabled(true);
}

// Runs the policy with every item listed as hidden, before the flag is cleared, since afterwards
// it would do nothing. Video goes inactive, but audio of members who are not muted stays on, and
// muted streams are stopped only as far as the budget demands.
void KivoRoomVideoSeatPage::stopAllPullVideos()
{
    if (KivoLayout *layout = seatLayout()) {
        KIVO_LOG(kModule, "[%s][%s] Try to stop pull videos ...");
        QList<int> hidden;
        for (int i = 0; i < layout->count(); ++i)
            hidden.append(i);
        updateVideoActiveState(QList<int>(), hidden);
    }
    m_pullStreamActive = false;
    setPlayersRenderEnabled(false);
}

// The own player keeps rendering whatever the argument says. Without a layout or a current user
// nothing changes.
void KivoRoomVideoSeatPage::setPlayersRenderEnabled(bool on)
{
    const UserModel self = kivoCurrentUser();
    if (!seatLayout() || !self)
        return;
    for (KivoRoomVideoSeatCell *cell : cells()) {
        KivoVideoSourcePlayer *player = cell->player();
        if (!player)
            continue;
        const QSharedPointer<KivoVideoSourceModel> source = player->source();
        player->setRenderEnabled((source && source->id() == self->id()) || on);
    }
}

void KivoRoomVideoSeatPage::setSurfaceStyle(int surfaceStyle)
{
    // Style sheet rules that depend on a property are evaluated when a widget is polished, so the
    // property is set first and the style then reapplied.
    setProperty("sharing_background", surfaceStyle == 0);
    style()->unpolish(this);
    style()->polish(this);
    update();
    // Kept for cells that relayoutSeats() creates later; existing ones are updated below.
    m_surfaceStyle = surfaceStyle;
    for (KivoRoomVideoSeatCell *cell : cells())
        cell->setSurfaceStyle(surfaceStyle);
}

// Without a bar the value is just stored, and the next setSeatLayout() builds the bar from it. The
// scroll step and count follow at the layout's next geometryChanged.
void KivoRoomVideoSeatPage::setScrollOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    if (!m_floatScrollBar)
        return;
    m_floatScrollBar->setOrientation(orientation);
    if (orientation == Qt::Horizontal)
        m_floatScrollBar->setFixedHeight(6);
    else
        m_floatScrollBar->setFixedWidth(6);
}

void KivoRoomVideoSeatPage::registerReferenceGeometry(std::function<QRect()> function)
{
    // Stored so that a grid installed later receives it too.
    m_referenceGeometry = std::move(function);
    if (auto *grid = qobject_cast<KivoGridLayout *>(seatLayout()))
        grid->registerReferenceGeometry(m_referenceGeometry);
}

// Empties whatever layout the container has, including items that are not seat cells, and leaves
// the layout itself in place.
void KivoRoomVideoSeatPage::clearCells()
{
    QLayout *layout = m_container->layout();
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            KIVO_LOG(kModule, "[%s][%s] Delete cell: %p", static_cast<void *>(widget));
            widget->deleteLater();
        }
        delete item;
    }
}

void KivoRoomVideoSeatPage::resizeEvent(QResizeEvent *event)
{
    KivoWidget::resizeEvent(event);
    m_scrollArea->alignPage();
    // Skips the layout pass for resize events that do not change the size.
    if (event->size() != event->oldSize()) {
        if (QLayout *layout = m_container->layout())
            layout->update();
    }
}

KivoStepScrollArea *KivoRoomVideoSeatPage::scrollArea() const
{
    return m_scrollArea;
}

KivoFloatScrollBar *KivoRoomVideoSeatPage::floatScrollBar() const
{
    return m_floatScrollBar.data();
}

// Built anew on each call, in layout order. The layout is the record of the seats; the page keeps
// no list of its own that could disagree with it.
QList<KivoRoomVideoSeatCell *> KivoRoomVideoSeatPage::cells() const
{
    QList<KivoRoomVideoSeatCell *> result;
    if (QLayout *layout = m_container->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (KivoRoomVideoSeatCell *cell = cellOf(layout->itemAt(i)))
                result.append(cell);
        }
    }
    return result;
}

bool KivoRoomVideoSeatPage::isPullStreamActive() const
{
    return m_pullStreamActive;
}

int KivoRoomVideoSeatPage::pullBudget() const
{
    return m_pullBudget;
}
