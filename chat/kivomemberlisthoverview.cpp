/*
 * Shows one member's name and the buttons that act on that member. setMemberData stores a snapshot
 * of the member map with its row, and refresh turns it, together with the own role, into texts,
 * visibility and widths; the name field gets what the visible buttons leave. Wheel turns, the
 * mouse leaving and the menu button go out as signals, while the other two buttons are reached
 * through their accessors.
 */
#include "chat/kivomemberlisthoverview.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QWheelEvent>

namespace {

// Without a current user the role is Unknown, which spares refresh a null check.
int stripOwnRole()
{
    const UserModel self = kivoCurrentUser();
    return self ? self->role() : KivoUserRoleUnknown;
}

KivoToolButton *stripButton(const QString &name, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setIconAlignment(Qt::AlignCenter);
    button->setFixedHeight(22);
    return button;
}

// Has to follow each change of text, because refresh subtracts these widths from the room for the
// name.
void fitToText(KivoToolButton *button)
{
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
}

} // namespace

KivoMemberListHoverView::KivoMemberListHoverView(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setObjectName(QStringLiteral("memberlist_tableview_hoverview"));

    m_name = new QLineEdit(this);
    // Style sheets match object names letter by letter, so a rule for this field has to use
    // exactly this spelling.
    m_name->setObjectName(QStringLiteral("hover_view_name_eidt"));
    m_name->setFixedWidth(124);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    m_name->setReadOnly(true);

    m_permission = stripButton(QStringLiteral("hover_view_permission_btn"), this);
    m_microphone = stripButton(QStringLiteral("hover_view_microphone_btn"), this);
    m_more = stripButton(QStringLiteral("hover_view_more_btn"), this);
    m_more->setText(kText_member_list_more_p);
    connect(m_more, &QAbstractButton::clicked, this, &KivoMemberListHoverView::menuRequest);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(22, 6, 16, 6);
    layout->addWidget(m_name);
    layout->addStretch();
    layout->addWidget(m_permission);
    layout->addSpacing(8);
    layout->addWidget(m_microphone);
    layout->addSpacing(8);
    layout->addWidget(m_more);

    // The strip filters its own events, so eventFilter sees them before the normal handlers do.
    installEventFilter(this);

    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("member_list"), sheet)) {
        setStyleSheet(sheet);
        style()->unpolish(this);
        style()->polish(this);
        update();
    }
}

KivoMemberListHoverView::~KivoMemberListHoverView() = default;

void KivoMemberListHoverView::setMemberData(const QVariantMap &data, const QModelIndex &index)
{
    m_data = data;
    // A plain index, not a persistent one: a reset of the roster outdates it, and the strip then
    // needs a new setMemberData.
    m_index = index;
    refresh();
}

QModelIndex KivoMemberListHoverView::index() const
{
    return m_index;
}

QVariantMap KivoMemberListHoverView::memberData() const
{
    return m_data;
}

KivoToolButton *KivoMemberListHoverView::permissionButton() const
{
    return m_permission;
}

KivoToolButton *KivoMemberListHoverView::microphoneButton() const
{
    return m_microphone;
}

KivoToolButton *KivoMemberListHoverView::moreButton() const
{
    return m_more;
}

QLineEdit *KivoMemberListHoverView::nameField() const
{
    return m_name;
}

int KivoMemberListHoverView::lastWheelDirection() const
{
    return m_wheelDirection;
}

void KivoMemberListHoverView::refresh()
{
    if (m_data.isEmpty())
        return;
    const int role = stripOwnRole();
    const bool waiting = m_data.value(QStringLiteral("isWaiting")).toBool();
    const int permission = m_data.value(QStringLiteral("permission")).toInt();

    m_permission->setText(permission > 0 ? kText_member_list_unset_member_permission_p
                                         : kText_member_list_set_member_permission_p);
    fitToText(m_permission);
    // Shown only for an attendee who is not waiting, and only while the own role is a different
    // one.
    m_permission->setVisible(!waiting && role != KivoUserRoleAttendee
                             && m_data.value(QStringLiteral("role")).toInt() == KivoUserRoleAttendee);

    m_microphone->setText(m_data.value(QStringLiteral("microphone")).toBool() ? kText_member_list_close_microphone_p
                                                                              : kText_member_list_open_microphone_p);
    fitToText(m_microphone);
    m_microphone->setVisible(!waiting && role != KivoUserRoleAttendee);

    // The text is fixed since the constructor, but the style sheet was applied after it, so the
    // width is measured here.
    fitToText(m_more);
    m_more->setVisible(true);

    // What the margins (22 and 16) and the space before the buttons (6) leave of the strip's width
    // (336 of 380).
    int width = this->width() - 44;
    for (KivoToolButton *button : {m_more, m_microphone, m_permission}) {
        // isHidden tells whether the button itself was hidden; isVisible would be false for all
        // three while the strip is not yet on screen. With 336 to share and buttons of 60, 80 and
        // 100 pixels the name keeps 336 - 68 - 88 - 108 = 72.
        if (!button->isHidden())
            width -= button->width() + 8;
    }
    m_name->setFixedWidth(width);
    // elided to the room the field draws its text in (its own 2 px on each side)
    m_name->setText(m_name->fontMetrics().elidedText(m_data.value(QStringLiteral("name")).toString(),
                                                     Qt::ElideRight, width - 6));
}

bool KivoMemberListHoverView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Wheel:
            // Stored before the signal goes out, so that a directly connected receiver can ask
            // lastWheelDirection at once. A purely horizontal turn has y 0 and counts as -1.
            m_wheelDirection = static_cast<QWheelEvent *>(event)->angleDelta().y() > 0 ? 1 : -1;
            emit wheelRequest();
            break;
        case QEvent::Leave:
            emit mouseLeave();
            break;
        case QEvent::WindowDeactivate:
            if (isVisible())
                hide();
            break;
        default:
            break;
        }
    }
    // The base returns false, so the events handled above still get their normal treatment.
    return QWidget::eventFilter(watched, event);
}
