/*
 * Builds the participants panel and keeps its two floating parts, the hover strip and the more
 * pop-up, in step with it. The table reports the row under the mouse, and the panel lays the strip
 * over that row with the member's data taken from the model. The more button opens and closes the
 * pop-up, whose check boxes are loaded from the current room at each opening. Role and room
 * options decide which controls show. Strip and pop-up are placed in screen coordinates computed
 * once, so hiding the panel puts both away, and moving it puts the strip away.
 */
#include "chat/kivomemberlistwidget.h"

#include "app/kivoiconnames.h"
#include "app/kivoroomconfigkeys.h"
#include "app/kivouitexts.h"
#include "chat/kivomemberlistdelegate.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlistpopupwidget.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotipicon.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivohovertableview.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const char *const kModule = "MemberList";
constexpr int kRowHeight = 40;


// Without a current user the role is Unknown, which isPanelManagerRole does not accept, so the
// manager controls stay hidden.
int panelOwnRole()
{
    const UserModel self = kivoCurrentUser();
    return self ? self->role() : KivoUserRoleUnknown;
}

bool isPanelManagerRole(int role)
{
    return role == KivoUserRoleHost || role == KivoUserRoleAssistant || role == KivoUserRoleAdministrator;
}

// A room option counts as on unless the room's configuration says otherwise: a missing key falls
// back to 1, and a missing service or preference object gives true. Callers therefore hide a
// control on an explicit "off", not on missing data.
bool panelRoomConfigFlag(const QString &key)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference ? preference->getRoomConfig(key, 1).toBool() : true;
}

// Makes a button with a fixed size in which the given width is a minimum. For a width of 88, a
// text 60 px wide needs 76 and leaves it at 88, while a text of 100 px makes it 116. An empty
// text, as for the lock button, keeps the given width. The button is polished before measuring
// because a style sheet font would otherwise not yet be in the font metrics.
KivoToolButton *panelTextButton(const QString &name, const QSize &size, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setIconAlignment(Qt::AlignCenter);
    button->setText(text);
    // As wide as a longer text needs (the texts of some languages are longer than the Chinese).
    button->ensurePolished();
    const int textWidth = text.isEmpty() ? 0 : button->fontMetrics().horizontalAdvance(text) + 16;
    button->setFixedSize(qMax(size.width(), textWidth), size.height());
    return button;
}

} // namespace

// Creates the three bands first, then their layouts, and applies the role rules once the controls
// they touch exist. The pop-up and the hover strip come last and are in no layout; they start
// hidden and are placed by togglePopup and onHoverItemChanged.
KivoMemberListWidget::KivoMemberListWidget(QWidget *parent)
    : KivoWidget(QString(), parent)
{
    m_topContainer = new QWidget(this);
    m_topContainer->setObjectName(QStringLiteral("top_container"));
    m_topContainer->setFixedHeight(42);
    m_memberCount = new QLabel(m_topContainer);
    m_memberCount->setObjectName(QStringLiteral("member_count_label"));
    m_memberCount->setFixedHeight(42);
    m_memberCount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_memberCount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lockTip = new KivoTipIcon(kText_memberlist_lock_conference, Qt::AlignBottom, kKivoIconTipInfoCircle,
                                m_topContainer);
    m_lockTip->setFixedSize(16, 16);
    m_lockButton = panelTextButton(QStringLiteral("lock_coference_btn"), QSize(88, 26), QString(), m_topContainer);
    m_lockButton->setCheckable(true);

    m_table = new KivoHoverTableView(this);
    m_table->setObjectName(QStringLiteral("member_list_tableview"));
    m_scrollBar = new KivoFloatScrollBar(Qt::Vertical, m_table, QStringLiteral("floatscrollbar_room"));
    m_scrollBar->setObjectName(QStringLiteral("floatscrollbar_room"));
    m_scrollBar->setFixedWidth(6);

    m_bottomContainer = new QWidget(this);
    m_bottomContainer->setObjectName(QStringLiteral("bottom_container"));
    m_bottomContainer->setFixedHeight(60);
    m_openAllMicrophone = panelTextButton(QStringLiteral("open_all_micrphone_btn"), QSize(120, 30),
                                     kText_control_all_mic_on, m_bottomContainer);
    m_closeAllMicrophone = panelTextButton(QStringLiteral("close_all_micrphone_btn"), QSize(120, 30),
                                      kText_control_all_mic_off, m_bottomContainer);
    m_more = new KivoToolButton(kKivoIconOpenlistDownArrow, m_bottomContainer);
    m_more->setObjectName(QStringLiteral("more_menu_btn"));
    m_more->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_more->setFixedSize(80, 30);
    m_more->setIconHorizontalOffset(10);
    m_more->setIconTextSpacing(14);
    m_more->setText(kText_member_list_more_p);
    m_more->setCheckable(true);
    m_more->setChecked(false);

    auto *topLayout = new QHBoxLayout(m_topContainer);
    topLayout->setContentsMargins(20, 0, 20, 0);
    topLayout->setSpacing(6);
    topLayout->addWidget(m_memberCount);
    topLayout->addWidget(m_lockTip);
    topLayout->addStretch();
    topLayout->addWidget(m_lockButton);

    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Fixed rows of kRowHeight are what lets onHoverItemChanged compute a row's position by
    // multiplication. Rows of varying height would put the strip over the wrong member.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Scrolling per pixel makes the scroll value a distance in pixels, and a single step is then
    // set to one row.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalScrollBar()->setSingleStep(kRowHeight);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_table, &KivoHoverTableView::signalHoverItemChanged, this, &KivoMemberListWidget::onHoverItemChanged);
    // A Qt view does not take ownership of its delegate; the table as parent is what deletes it.
    m_table->setItemDelegate(new KivoMemberListDelegate(m_table));

    auto *bottomLayout = new QHBoxLayout(m_bottomContainer);
    // At their smallest widths the buttons fill 16 + 120 + 14 + 120 + 14 + 80 + 16 = 380 px, the
    // same width as the hover strip. Changing a margin or a button width changes how narrow the
    // bar can get.
    bottomLayout->setContentsMargins(16, 15, 16, 15);
    bottomLayout->setSpacing(14);
    bottomLayout->addWidget(m_closeAllMicrophone);
    bottomLayout->addWidget(m_openAllMicrophone);
    bottomLayout->addWidget(m_more);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_topContainer);
    layout->addWidget(m_table);
    layout->addWidget(m_bottomContainer);

    applyRoleVisibility(panelOwnRole());

    m_popup = new KivoMemberListPopupWidget(this);
    m_popup->hide();
    m_popup->installEventFilter(this);
    // The pop-up hangs on clicked, which setChecked does not emit, so resetting the button from
    // code cannot open the pop-up again.
    connect(m_more, &QAbstractButton::clicked, this, [this]() { togglePopup(); });

    auto *hover = new KivoMemberListHoverView(m_table);
    hover->setFixedSize(380, 40);
    hover->hide();
    // Kept as a weak pointer, so it turns null if the strip is deleted elsewhere; that is why its
    // users test it first.
    m_hoverView = hover;
    connect(hover, &KivoMemberListHoverView::wheelRequest, this, &KivoMemberListWidget::onWheelRequest);
    connect(hover, &KivoMemberListHoverView::menuRequest, this, &KivoMemberListWidget::menuRequest);
    connect(hover, &KivoMemberListHoverView::mouseLeave, this, &KivoMemberListWidget::hoverViewMouseLeave);
}

// The strip is a child of the table and would go down with it later; here it is hidden and deleted
// while the panel's members are still intact.
KivoMemberListWidget::~KivoMemberListWidget()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_hoverView) {
        m_hoverView->hide();
        delete m_hoverView.data();
    }
}

// The room option can take the bottom bar away but not grant it. A host in a room with the option
// off still gets the lock tip and lock button, but loses the whole bottom bar, the more button
// included.
void KivoMemberListWidget::applyRoleVisibility(int role)
{
    const bool manager = isPanelManagerRole(role);
    m_lockTip->setVisible(manager);
    m_lockButton->setVisible(manager);
    m_bottomContainer->setVisible(manager);
    if (!panelRoomConfigFlag(kKivoRoomConfigEnableAllTurnOnOffMic))
        m_bottomContainer->hide();
}

// The model stays the caller's, as a Qt view does not own it. The hover strip works with a
// KivoMemberListModel; with another model the table shows its rows but onHoverItemChanged gives
// up.
void KivoMemberListWidget::setModel(QAbstractItemModel *model)
{
    if (m_table)
        m_table->setModel(model);
}

void KivoMemberListWidget::setPermissionAction(QAction *action)
{
    if (m_hoverView)
        m_hoverView->permissionButton()->attachAction(action, nullptr);
}

void KivoMemberListWidget::setMuteAction(QAction *action)
{
    if (m_hoverView)
        m_hoverView->microphoneButton()->attachAction(action, nullptr);
}

// The own role and the room option are read at the moment of the call, so both should be known by
// then. The action is attached when both allow it; otherwise the button is hidden and the action
// left alone.
void KivoMemberListWidget::setLockAction(QAction *action)
{
    if (isPanelManagerRole(panelOwnRole()) && panelRoomConfigFlag(kKivoRoomConfigEnableLockOrUnlockMeeting)) {
        m_lockButton->show();
        m_lockButton->attachAction(action, nullptr);
    } else {
        m_lockButton->hide();
    }
}

void KivoMemberListWidget::updateRoleControls(int role)
{
    applyRoleVisibility(role);
}

void KivoMemberListWidget::setMemberCountText(const QString &text)
{
    m_memberCount->setText(text);
}

// Refills the strip from the given row without showing or moving it. It does not check which row
// the strip lies on, so the caller has to pass the matching index. An invalid index has no model
// and is ignored.
void KivoMemberListWidget::refreshHoverView(const QModelIndex &index)
{
    if (!m_hoverView || !index.model())
        return;
    m_hoverView->setMemberData(index.data(KivoMemberListModel::MemberDataRole).toMap(), index);
}

KivoMemberListHoverView *KivoMemberListWidget::hoverView() const
{
    return m_hoverView.data();
}

KivoHoverTableView *KivoMemberListWidget::tableView() const
{
    return m_table;
}

KivoFloatScrollBar *KivoMemberListWidget::scrollBar() const
{
    return m_scrollBar;
}

KivoMemberListPopupWidget *KivoMemberListWidget::popupWidget() const
{
    return m_popup;
}

QLabel *KivoMemberListWidget::memberCountLabel() const
{
    return m_memberCount;
}

KivoToolButton *KivoMemberListWidget::lockButton() const
{
    return m_lockButton;
}

KivoToolButton *KivoMemberListWidget::moreButton() const
{
    return m_more;
}

KivoToolButton *KivoMemberListWidget::openAllMicrophoneButton() const
{
    return m_openAllMicrophone;
}

KivoToolButton *KivoMemberListWidget::closeAllMicrophoneButton() const
{
    return m_closeAllMicrophone;
}

// This getter and the three after it reach into the pop-up, which exists from the constructor on.
KivoToolButton *KivoMemberListWidget::closeAllVideoButton() const
{
    return m_popup->closeAllVideoButton();
}

QCheckBox *KivoMemberListWidget::allowMicrophoneCheckBox() const
{
    return m_popup->allowMicrophoneCheckBox();
}

QCheckBox *KivoMemberListWidget::allowCameraCheckBox() const
{
    return m_popup->allowCameraCheckBox();
}

QCheckBox *KivoMemberListWidget::allowChatCheckBox() const
{
    return m_popup->allowChatCheckBox();
}

// Moves the strip over the hovered row and fills it with that member's data. Row -1 means no row
// and leaves the strip as it is. The own row gets no strip, and neither does a row without a
// member.
void KivoMemberListWidget::onHoverItemChanged(int row, int)
{
    if (row == -1)
        return;
    const int offset = m_scrollBar ? m_scrollBar->value() : 0;
    const QPoint origin = mapToGlobal(m_table->pos());
    // The row's top in screen coordinates: row 5 with a scroll value of 60 lies 5 * 40 - 60 = 140
    // px below the table's top edge.
    const QPoint target(origin.x(), origin.y() + row * kRowHeight - offset);
    if (!m_hoverView)
        return;
    auto *model = qobject_cast<KivoMemberListModel *>(m_table->model());
    if (!model)
        return;
    const QModelIndex index = model->index(row, 0);
    const UserModel member = model->memberAt(index);
    if (!member || member->isCurrentUser())
        return;
    const QVariantMap data = index.data(KivoMemberListModel::MemberDataRole).toMap();
    m_hoverView->show();
    m_hoverView->setMemberData(data, index);
    m_hoverView->move(target);
}

// Scrolls the list by one row when the wheel turns over the strip, which covers the table there.
void KivoMemberListWidget::onWheelRequest()
{
    if (!m_scrollBar)
        return;
    // The strip stays in place while the rows move beneath it, so in a list of more than 8 rows it
    // is hidden before scrolling.
    if (m_table->model() && m_table->model()->rowCount() > 8 && m_hoverView)
        m_hoverView->hide();
    // Direction 1 takes a value of 80 to 40, and -1 takes it to 120. Without a strip to ask, -1 is
    // used.
    const int direction = m_hoverView ? m_hoverView->lastWheelDirection() : -1;
    m_scrollBar->setValue(m_scrollBar->value() - direction * kRowHeight);
}

void KivoMemberListWidget::togglePopup()
{
    if (m_popup->isVisible()) {
        m_more->setIconName(kKivoIconOpenlistDownArrow);
        m_popup->hide();
        return;
    }
    // The button's position is relative to the bottom bar, so the bar's own position is added
    // before mapping from the panel to the screen.
    const QPoint p = mapToGlobal(m_more->pos() + m_bottomContainer->pos());
    // The switches keep their place whatever shadow margin surrounds them.
    const int margin = m_popup->shadowMargin();
    // The switches are 129 px high and start 146 px above the button's top, which leaves a gap of
    // 17 px. With a margin of 8 the pop-up itself moves 8 px further left and up, and the switches
    // stay put.
    m_popup->move(p.x() - 168 - margin, p.y() - 146 - margin);
    KivoRoomManager *manager = kivoRoomManager();
    // Without a current room the check boxes keep their last state and the pop-up opens all the
    // same.
    if (const auto room = manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>()) {
        // Showing the room's switches must not switch them.
        const auto show = [](QCheckBox *box, bool checked) {
            const QSignalBlocker blocker(box);
            box->setChecked(checked);
        };
        show(allowMicrophoneCheckBox(), room->isAllowControlMicrophone());
        show(allowCameraCheckBox(), room->isAllowControlCamera());
        show(allowChatCheckBox(), room->isAllowControlChat());
    }
    m_popup->show();
    m_more->setIconName(kKivoIconOpenlistUpArrow);
}

// Catches a pop-up that is closed rather than toggled, and returns the button to its resting
// state. A plain hide() sends no Close event, so togglePopup and hideEvent set the arrow
// themselves. Blocking the signals keeps toggled from reporting this reset as a user's choice.
bool KivoMemberListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && event->type() == QEvent::Close) {
        const QSignalBlocker blocker(m_more);
        m_more->setChecked(false);
        m_more->setIconName(kKivoIconOpenlistDownArrow);
    }
    return KivoWidget::eventFilter(watched, event);
}

void KivoMemberListWidget::showEvent(QShowEvent *event)
{
    KivoWidget::showEvent(event);
    emit visibleStateChanged(true);
}

// The signal goes out last, so its receivers find the pop-up and the strip already hidden.
void KivoMemberListWidget::hideEvent(QHideEvent *event)
{
    KivoWidget::hideEvent(event);
    if (m_popup->isVisible()) {
        m_popup->hide();
        const QSignalBlocker blocker(m_more);
        m_more->setIconName(kKivoIconOpenlistDownArrow);
    }
    if (m_hoverView)
        m_hoverView->hide();
    emit visibleStateChanged(false);
}

// The strip was placed for the panel's old position; it stays away until the next hover places it
// anew.
void KivoMemberListWidget::moveEvent(QMoveEvent *event)
{
    KivoWidget::moveEvent(event);
    if (m_hoverView)
        m_hoverView->hide();
}

void KivoMemberListWidget::resizeEvent(QResizeEvent *event)
{
    KivoWidget::resizeEvent(event);
    // Column 0 takes the full panel width. A panel of 300 px gives a column and a strip of 300,
    // one of 420 a column of 420 and a strip of 380.
    m_table->setColumnWidth(0, width());
    // The strip lies over a row: 380 px, or as wide as the rows where the panel is narrower.
    if (m_hoverView)
        m_hoverView->setFixedWidth(qMin(380, width()));
}
