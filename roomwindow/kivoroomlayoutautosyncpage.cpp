/*
 * Builds a strip 49 px high in which a separator and a row are placed by hand, while a layout
 * inside the row arranges the switch, the title and the tip button. Since the page itself has no
 * layout, resizeEvent carries width changes to both children and then refits the title. A change
 * of the switch leaves the page as syncToRemote. Hover changes of the tip button go through
 * onHoverDetected, which builds the tip on first use and shows or hides it after a delay.
 */
#include "roomwindow/kivoroomlayoutautosyncpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoswitchbutton.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "roomwindow/kivoroomlayoutselectpage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

KivoRoomLayoutAutoSyncPage::KivoRoomLayoutAutoSyncPage(QWidget *parent)
    : QFrame(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setFixedHeight(49);
    setObjectName(QStringLiteral("auto_sync_page"));

    auto *separator = new QWidget(this);
    separator->setFixedHeight(1);
    separator->setObjectName(QStringLiteral("suto_sync_page_separator"));
    separator->setGeometry(0, 0, width(), 1);
    m_separator = separator;

    auto *row = new QWidget(this);
    row->setFixedHeight(36);
    // The row covers y 7 to 43 of the 49 px page, below the 1 px separator. The width used here is
    // just a start value that resizeEvent replaces.
    row->setGeometry(0, 7, width(), 36);
    m_row = row;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    m_switch = new KivoSwitchButton(row);
    m_switch->setFixedSize(20, 12);
    m_switch->setCursor(Qt::PointingHandCursor);

    m_title = new QLabel(kText_sync_layout_enable_title, row);
    m_title->setObjectName(QStringLiteral("auto_sync_page_title"));
    m_title->setContentsMargins(0, 0, 0, 1);

    m_tipButton = new KivoToolButton(QStringLiteral("tip_info_circle"), row);
    m_tipButton->setObjectName(QStringLiteral("tip_btn"));
    m_tipButton->setFixedSize(16, 16);
    m_tipButton->enableHoverDetected(true);
    connect(m_tipButton, &KivoToolButton::hoverDetected, this, &KivoRoomLayoutAutoSyncPage::onHoverDetected);

    rowLayout->addSpacing(18);
    rowLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    rowLayout->addSpacing(4);
    rowLayout->addWidget(m_title, 0, Qt::AlignVCenter);
    rowLayout->addSpacing(4);
    rowLayout->addWidget(m_tipButton, 0, Qt::AlignVCenter);
    rowLayout->addStretch();

    connect(m_switch, &KivoSwitchButton::checkedChanged, this, &KivoRoomLayoutAutoSyncPage::syncToRemote);
}

KivoRoomLayoutAutoSyncPage::~KivoRoomLayoutAutoSyncPage() = default;

void KivoRoomLayoutAutoSyncPage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_separator->resize(width(), 1);
    m_row->resize(width(), 36);
    fitTitle();
}

void KivoRoomLayoutAutoSyncPage::fitTitle()
{
    // the row's switch, gaps and tip button, and a gap of 8 at its end
    const int room = width() - 18 - 20 - 4 - 4 - 16 - 8;
    // The label's style sheet may set another font, which takes effect when the label is polished.
    // Measuring before that could use the wrong font.
    m_title->ensurePolished();
    const QFontMetrics fm(m_title->font());
    const int need = fm.horizontalAdvance(m_title->text()) + 1;
    // The fixed parts take 70 px, so a page 172 wide leaves 102: a title needing 80 stays on one
    // line at width 80, one needing 120 wraps at width 102.
    m_title->setWordWrap(need > room);
    // Below a page width of 70 the room is negative, and the lower bound keeps the width valid.
    m_title->setFixedWidth(qMax(0, qMin(need, room)));
}

void KivoRoomLayoutAutoSyncPage::setChecked(bool checked)
{
    if (m_switch->isChecked() != checked)
        m_switch->setChecked(checked);
}

bool KivoRoomLayoutAutoSyncPage::isChecked() const
{
    return m_switch->isChecked();
}

void KivoRoomLayoutAutoSyncPage::setSyncTitle(bool canSync)
{
    // A new text brings no resize of the page with it, so the title is refitted here as well.
    m_title->setText(canSync ? kText_sync_layout_enable_title : kText_sync_layout_has_been_sync);
    fitTitle();
}

QString KivoRoomLayoutAutoSyncPage::syncTitle() const
{
    return m_title->text();
}

QWidget *KivoRoomLayoutAutoSyncPage::hoverTip() const
{
    return m_hoverTip.data();
}

void KivoRoomLayoutAutoSyncPage::onHoverDetected(bool hover)
{
    // sender() is null when the slot is called directly instead of through a signal, and nothing
    // happens then.
    auto *button = qobject_cast<KivoToolButton *>(sender());
    if (!button)
        return;
    ensureHoverTip();
    QPointer<KivoToolButton> tipButton = button;
    // Each hover change starts its own timer with its own value and cancels none, so a short enter
    // and leave shows the tip and then hides it. With the page as context the callback is dropped
    // if the page is destroyed first; the button is guarded by its own QPointer.
    QTimer::singleShot(kivoScaledMs(100), this, [this, tipButton, hover]() {
        if (!m_hoverTip || !tipButton)
            return;
        m_hoverTip->move(mapToGlobal(tipButton->pos()) + QPoint(-145, tipButton->height() + 30));
        m_hoverTip->setVisible(hover);
    });
}

void KivoRoomLayoutAutoSyncPage::ensureHoverTip()
{
    if (m_hoverTip)
        return;
    // The page owns the tip as its parent, yet the ToolTip flag makes it a window of its own, so
    // it can extend beyond the pop-up's edges.
    m_hoverTip = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_hoverTip->setObjectName(QStringLiteral("hover_tip"));
    m_hoverTip->setStyleSheet(QStringLiteral(" QWidget {background-color: #383b3d; border: none; border-radius: 4px;}"
                                             "\t\t\t\t\t\t\t\t\t\t\t"
                                             "QWidget#hover_tip QLabel { border-radius: 4px; font-size: 14px; color: #FFFFFF;}"));
    m_hoverTip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_hoverTip->setFixedWidth(275);
    auto *label = new QLabel(kText_sync_layout_enable_tips, m_hoverTip);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *layout = new QVBoxLayout(m_hoverTip);
    layout->setSpacing(0);
    layout->setContentsMargins(15, 5, 15, 5);
    layout->addWidget(label);
    // The size has to be settled before the mask is made, because the mask is cut to the widget's
    // current size.
    m_hoverTip->adjustSize();
    KivoRoomLayoutSelectPage::applyRoundedMask(m_hoverTip, 4);
}
