/*
 * Lays out a narrow strip of video players and lets a state machine decide whether it is empty,
 * folded, limited to the user's own video or paging through the sources. Entering one of the two
 * showing states sets displayMode and emits refreshRequest on the window; updateAllSeatsView and
 * updateSelfSeatView are the calls that fill the strip. Both work on the same layout, with players
 * that takePlayer adds and releasePlayer removes, and both rebuild visibleIds while attaching.
 * turnPage moves only the index range, so a page change shows once updateAllSeatsView has run
 * after it.
 */
#include "screenshare/kivodesktopvideowindowprivate.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "screenshare/kivovideoplayerpool.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHistoryState>
#include <QState>
#include <QStateMachine>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Title and mode button heights add up to 48, the extra height applyStripSize gets when the video
// area is empty or holds a page of players.
constexpr int kTitleHeight = 24;
constexpr int kModeButtonHeight = 24;
constexpr int kPageButtonSide = 30;
constexpr int kPageButtonInset = 10;
constexpr int kParentMargin = 20;
constexpr int kPlayerSpacing = 2;

// A graphics effect can sit on only one widget at a time, so each button needs its own.
void addPageShadow(KivoToolButton *button, QWidget *owner)
{
    auto *shadow = new QGraphicsDropShadowEffect(owner);
    shadow->setColor(QColor(0, 0, 0, int(0.6 * 255)));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(6);
    button->setGraphicsEffect(shadow);
}

} // namespace

// Title, video area and mode button share one column, while the page buttons stay outside it as
// children of the window, so that they can lie over the video. The frame is taken from the
// window's parent now, before the window can be given another one.
KivoDesktopVideoWindowPrivate::KivoDesktopVideoWindowPrivate(KivoDesktopVideoWindow *window)
    : QObject(window)
    , q(window)
    , frame(window->parentWidget())
{
    auto *titleBar = new QWidget(q);
    titleBar->setObjectName(QStringLiteral("titlebar"));
    titleBar->setFixedHeight(kTitleHeight);
    foldButton = new KivoToolButton(QString(), titleBar);
    foldButton->setAttribute(Qt::WA_TranslucentBackground);
    foldButton->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foldButton->setIconVerticalOffset(3);
    foldButton->setButtonContentsMargins(0, 0, 0, 6);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(0, 0, 5, 0);
    titleRow->addStretch();
    titleRow->addWidget(foldButton);

    videoArea = new QWidget(q);
    videoArea->setContentsMargins(0, 0, 0, 0);
    videoArea->setStyleSheet(QStringLiteral("background:black;"));
    videoLayout = new QVBoxLayout(videoArea);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->setSpacing(kPlayerSpacing);

    modeButton = new KivoToolButton(QStringLiteral("share_seats_display_all"), q);
    modeButton->setIconHorizontalOffset(55);
    modeButton->setIconTextSpacing(6);
    modeButton->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    modeButton->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modeButton->setText(kText_expand_all);
    modeButton->setFixedSize(stripWidth, kModeButtonHeight);
    modeButton->setCheckable(false);

    auto *central = new QWidget(q);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(videoArea);
    column->addWidget(modeButton);
    q->setupCentralWidget(central, true);
    q->setContentsMargins(0, 0, 0, 0);

    pageUpButton = new KivoToolButton(QStringLiteral("desktop_up_arrow"), q);
    pageUpButton->setObjectName(QStringLiteral("page_up"));
    pageUpButton->hide();
    pageDownButton = new KivoToolButton(QStringLiteral("desktop_down_arrow"), q);
    pageDownButton->setObjectName(QStringLiteral("page_down"));
    pageDownButton->hide();
    // Shadows are set only at pixel ratios 1 and 2; at 1.25 or 1.5 the page buttons go without.
    const qreal ratio = qApp->devicePixelRatio();
    if (qFuzzyCompare(ratio, qreal(2.0)) || qFuzzyCompare(ratio, qreal(1.0))) {
        addPageShadow(pageUpButton, q);
        addPageShadow(pageDownButton, q);
    }
    // True asks for the page before, false for the one after. The click is only reported, because
    // the list of sources is not held here.
    connect(pageUpButton, &QAbstractButton::clicked, q, [this]() { emit q->videoPlayerPageTurnRequest(true); });
    connect(pageDownButton, &QAbstractButton::clicked, q, [this]() { emit q->videoPlayerPageTurnRequest(false); });

    pool = new KivoVideoPlayerPool(pageSize, stripWidth, playerHeight, q);
    videoArea->hide();
    // The machine starts from the event loop and not inside this call, so the two checkers set
    // below are in place before any state is entered.
    initStateMachine();
    hostChecker = [](QString) { return false; };
    administratorChecker = [](QString) { return false; };
}

// The widgets, the player pool and the state machine descend from the window, so Qt's parent
// ownership deletes them.
KivoDesktopVideoWindowPrivate::~KivoDesktopVideoWindowPrivate() = default;

// A second call returns at once, so states and connections are never doubled.
void KivoDesktopVideoWindowPrivate::initStateMachine()
{
    if (stateMachine)
        return;
    stateMachine = new QStateMachine(q);
    // A property that the next state does not assign goes back to its earlier value. OnlyOwn
    // relies on this: it never enables the mode button itself after NoOne has disabled it.
    stateMachine->setGlobalRestorePolicy(QState::RestoreProperties);

    auto *noOne = new QState(stateMachine);
    noOne->setObjectName(QStringLiteral("NoOne"));
    auto *someOne = new QState(stateMachine);
    someOne->setObjectName(QStringLiteral("SomeOne"));
    auto *onlyOwn = new QState(someOne);
    onlyOwn->setObjectName(QStringLiteral("OnlyOwn"));
    auto *allSources = new QState(someOne);
    allSources->setObjectName(QStringLiteral("AllSources"));
    auto *ownShown = new QState(allSources);
    ownShown->setObjectName(QStringLiteral("OwnShown"));
    auto *noOwnSource = new QState(allSources);
    noOwnSource->setObjectName(QStringLiteral("NoOwnSource"));
    auto *folded = new QState(stateMachine);
    folded->setObjectName(QStringLiteral("Folded"));
    // Shallow history remembers whether OnlyOwn or AllSources was active, but not the state inside
    // AllSources, which starts again at OwnShown.
    auto *history = new QHistoryState(QHistoryState::ShallowHistory, someOne);
    someOne->setInitialState(onlyOwn);
    allSources->setInitialState(ownShown);
    stateMachine->setInitialState(someOne);

    using P = KivoDesktopVideoWindowPrivate;
    noOne->addTransition(this, &P::someOneHasRequest, history);
    someOne->addTransition(this, &P::noAnyOneStateRequest, noOne);
    someOne->addTransition(foldButton, &QAbstractButton::clicked, folded);
    folded->addTransition(foldButton, &QAbstractButton::clicked, history);
    // From the folded strip the mode button leads straight to all sources, whatever was shown
    // before, while the fold button goes back through the history.
    folded->addTransition(modeButton, &QAbstractButton::clicked, allSources);
    folded->addTransition(this, &P::noAnyOneStateRequest, noOne);
    onlyOwn->addTransition(modeButton, &QAbstractButton::clicked, allSources);
    allSources->addTransition(modeButton, &QAbstractButton::clicked, onlyOwn);
    ownShown->addTransition(this, &P::noSourceOfItsOwnRequest, noOwnSource);
    noOwnSource->addTransition(this, &P::hasSourceOfItsOwnRequest, ownShown);

    noOne->assignProperty(modeButton, "text", kText_file_opened_video_empty_tips);
    noOne->assignProperty(foldButton, "visible", false);
    noOne->assignProperty(videoArea, "visible", false);
    noOne->assignProperty(modeButton, "enabled", false);
    noOne->assignProperty(modeButton, "icon_name", QString());
    noOne->assignProperty(modeButton, "icon_horizontal_offset", 80);

    someOne->assignProperty(videoArea, "visible", true);
    someOne->assignProperty(foldButton, "icon_name", QStringLiteral("screen_share_fold"));

    folded->assignProperty(modeButton, "text", kText_unfold_view_all_p);
    folded->assignProperty(videoArea, "visible", false);
    folded->assignProperty(foldButton, "icon_name", QStringLiteral("screen_share_unfold"));
    folded->assignProperty(modeButton, "icon_name", QStringLiteral("share_seats_display_all"));
    folded->assignProperty(modeButton, "icon_horizontal_offset", 69);

    onlyOwn->assignProperty(modeButton, "text", kText_expand_all);
    onlyOwn->assignProperty(modeButton, "icon_name", QStringLiteral("share_seats_display_all"));
    onlyOwn->assignProperty(modeButton, "icon_horizontal_offset", 81);

    allSources->assignProperty(videoArea, "visible", true);
    // updateAllSeatsView hides the page buttons again when one page is enough. Leaving this state
    // restores them to hidden, so updateSelfSeatView need not touch them.
    allSources->assignProperty(pageUpButton, "visible", true);
    allSources->assignProperty(pageDownButton, "visible", true);
    allSources->assignProperty(modeButton, "icon_name", QStringLiteral("share_seats_only_self"));
    allSources->assignProperty(foldButton, "icon_name", QStringLiteral("screen_share_fold"));
    allSources->assignProperty(modeButton, "icon_horizontal_offset", 93);

    ownShown->assignProperty(modeButton, "text", kText_only_look_self);
    ownShown->assignProperty(modeButton, "enabled", true);
    ownShown->assignProperty(modeButton, "icon_name", QStringLiteral("share_seats_only_self"));

    noOwnSource->assignProperty(modeButton, "text", QString());
    noOwnSource->assignProperty(modeButton, "enabled", false);
    noOwnSource->assignProperty(modeButton, "icon_name", QString());

    // Entry actions run once the state's assignments are written, so a layout they make wins.
    connect(noOne, &QState::propertiesAssigned, this, [this]() { applyStripSize(0, 48, 66); });
    // A folded strip shows no source, so the ids are cleared and an empty list is sent out.
    // displayMode is 0 for all sources, 1 for the own video and 2 for folded.
    connect(folded, &QState::propertiesAssigned, this, [this]() {
        applyStripSize(0, 48, 66);
        visibleIds.clear();
        displayMode = 2;
        emit q->adjustPullStreamStrategyRequest(QStringList());
    });
    connect(allSources, &QState::propertiesAssigned, this, [this]() {
        displayMode = 0;
        emit q->refreshRequest();
    });
    connect(onlyOwn, &QState::propertiesAssigned, this, [this]() {
        displayMode = 1;
        emit q->refreshRequest();
    });
    // AllSources starts in OwnShown without knowing whether an own source exists, and this check
    // moves it on if not. NoOwnSource checks the opposite, so the pair settles on what selfSource
    // says. AllSources itself is not entered again, so no second refresh is emitted.
    connect(ownShown, &QState::propertiesAssigned, this, [this]() {
        if (!selfSource)
            emit noSourceOfItsOwnRequest();
    });
    connect(noOwnSource, &QState::propertiesAssigned, this, [this]() {
        if (selfSource)
            emit hasSourceOfItsOwnRequest();
    });
    stateMachine->start();
}

// With four players the video height is 4 * 142 = 568, so the strip becomes 256 by 616 and the
// frame 276 by 634.
void KivoDesktopVideoWindowPrivate::applyStripSize(int videoHeight, int extra, int parentExtra)
{
    q->setFixedSize(stripWidth, videoHeight + extra);
    if (QWidget *parent = frame ? frame.data() : q->parentWidget())
        parent->setFixedSize(stripWidth + kParentMargin, videoHeight + parentExtra);
}

// When the pool has nothing to lend, an extra player is made outside it; releasePlayer later tells
// the two kinds apart with contains.
KivoVideoSourcePlayer *KivoDesktopVideoWindowPrivate::takePlayer()
{
    KivoVideoSourcePlayer *player = pool->lend();
    if (!player) {
        player = KivoVideoPlayerPool::makePlayer(stripWidth, playerHeight, q);
    }
    player->setVisible(true);
    videoLayout->addWidget(player);
    return player;
}

// Pool players are hidden and kept for the next loan, extra ones are deleted from the event loop.
// The returned pointer may therefore be one that is about to go, and it is null for an item
// without a player.
KivoVideoSourcePlayer *KivoDesktopVideoWindowPrivate::releasePlayer(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    auto *player = qobject_cast<KivoVideoSourcePlayer *>(item->widget());
    if (player) {
        if (pool->contains(player)) {
            pool->giveBack(player);
            player->hide();
        } else {
            player->deleteLater();
        }
    }
    // removeItem hands the layout item back to the caller, so it is deleted here; that does not
    // delete the widget.
    videoLayout->removeItem(item);
    delete item;
    return player;
}

// A null player or source adds no id, so visibleIds names only sources that were really attached.
// Callers clear the list first.
void KivoDesktopVideoWindowPrivate::attachPlayer(KivoVideoSourcePlayer *player,
                                                 QSharedPointer<KivoVideoSourceModel> source)
{
    if (!player || !source)
        return;
    player->attach(source);
    visibleIds.append(source->id());
    if (auto *surface = qobject_cast<KivoVideoSourcePlayerSurface *>(player->scene())) {
        surface->setPermissionsAction(source->action(QStringLiteral("permissions")).data());
        surface->setMuteAction(source->action(QStringLiteral("mute")).data());
        surface->setCameraAction(source->action(QStringLiteral("camera")).data());
        const bool isSelf = q->property("self_id").toString() == source->id();
        surface->setUserInfo(source->id(), source->name(), isSelf, hostChecker(source->id()),
                             administratorChecker(source->id()));
    }
}

// Changes the index range only. With 10 sources and pages of 4, going down from 4..7 gives 6..9, a
// full page that overlaps the last one; going up from there gives 2..5, then 0..3.
void KivoDesktopVideoWindowPrivate::turnPage(int total, bool pageUp)
{
    const int s = pageSize;
    if (total <= s)
        return;
    if (pageUp) {
        firstIndex = qMax(firstIndex - s, 0);
        lastIndex = qMin(firstIndex + s, total) - 1;
    } else {
        lastIndex = qMin(lastIndex + s, total - 1);
        firstIndex = qMax(lastIndex - s + 1, 0);
    }
}

void KivoDesktopVideoWindowPrivate::updateAllSeatsView(const videoSourceVector &totalSeats)
{
    const int n = totalSeats.size();
    const int s = pageSize;
    const int want = qMin(n, s);
    // The layout is brought to one player per visible source. Which player is released does not
    // matter, since the loop below attaches them all anew.
    while (videoLayout->count() < want)
        takePlayer();
    while (videoLayout->count() > want) {
        QLayoutItem *item = videoLayout->itemAt(0);
        if (!item)
            break;
        releasePlayer(item);
    }

    // Keeps the range inside a list that has shrunk: with pages of 4, the range 6..9 becomes 3..6
    // when 7 sources remain. An empty list gives 0..-1, and nothing is attached.
    if (n <= s) {
        firstIndex = 0;
        lastIndex = n - 1;
    } else if (lastIndex > n - 1) {
        lastIndex = n - 1;
        firstIndex = n - s;
    }
    // A range shorter than a page starts over at the top. This covers the first use, when both
    // indexes are 0, and a list grown from 2 to 6 sources, where 0..1 becomes 0..3.
    if (std::abs(lastIndex - firstIndex) + 1 < qMin(s, n)) {
        firstIndex = 0;
        lastIndex = qMin(s, n) - 1;
    }

    visibleIds.clear();
    for (int i = firstIndex; i <= lastIndex && i >= 0 && i < n; ++i) {
        QLayoutItem *item = videoLayout->itemAt(i - firstIndex);
        auto *player = item ? qobject_cast<KivoVideoSourcePlayer *>(item->widget()) : nullptr;
        attachPlayer(player, totalSeats.at(i));
    }

    applyStripSize(want * (playerHeight + kPlayerSpacing), 48, 66);

    const bool paging = n > s;
    pageUpButton->setVisible(paging);
    pageDownButton->setVisible(paging);
    pageUpButton->setEnabled(firstIndex != 0);
    pageDownButton->setEnabled(lastIndex != n - 1);
    // No layout places the page buttons, so they are centred by hand on the area's top and bottom
    // edges and raised above the players.
    if (paging) {
        const QSize side(kPageButtonSide, kPageButtonSide);
        const QRect area = videoArea->geometry();
        pageUpButton->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignTop, side, area).translated(0, kPageButtonInset));
        pageDownButton->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignBottom, side, area)
                                        .translated(0, -kPageButtonInset));
        pageUpButton->raise();
        pageDownButton->raise();
    }
}

// The page range is left alone, so switching back to all sources returns to the same page if the
// list still allows it.
void KivoDesktopVideoWindowPrivate::updateSelfSeatView()
{
    // One player is kept for reuse when there is an own source; otherwise the layout is emptied.
    const int keep = selfSource ? 1 : 0;
    while (videoLayout->count() > keep) {
        QLayoutItem *item = videoLayout->itemAt(0);
        if (!item)
            break;
        releasePlayer(item);
    }
    visibleIds.clear();
    if (selfSource) {
        QLayoutItem *item = videoLayout->itemAt(0);
        auto *player = item ? qobject_cast<KivoVideoSourcePlayer *>(item->widget()) : nullptr;
        if (!player)
            player = takePlayer();
        attachPlayer(player, selfSource);
    }
    videoArea->setVisible(selfSource != nullptr);
    // One player gives a strip of 140 + 50 = 190, the same as 142 + 48 in the view of all sources,
    // so the height does not jump between them.
    applyStripSize(selfSource ? playerHeight : 0, 50, 68);
}
