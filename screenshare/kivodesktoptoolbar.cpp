#include "screenshare/kivodesktoptoolbar.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAction>
#include <QChildEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char kStopShareButtonName[] = "stopScreenShare";
// Where the panel sits while the tool part is down.
const QPoint kPanelDown(0, 6);
// Between the meeting number and the stop button.
constexpr int kButtonSpacing = 6;

QHBoxLayout *desktopToolBarRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

KivoDesktopToolBar::KivoDesktopToolBar(QWidget *parent)
    : QWidget(parent)
{
    m_panel = new QWidget(this);
    m_toolBar = new KivoToolBar(m_panel);
    m_meetingIdButton = new KivoToolButton(kKivoIconCopyId, m_panel);
    m_meetingIdButton->setObjectName(QStringLiteral("meetingId"));
    m_stopShareButton = new KivoToolButton(QString(), m_panel);
    m_stopShareButton->setObjectName(QString::fromLatin1(kStopShareButtonName));
    m_noticeArea = new QWidget(m_panel);
    m_noticeArea->setObjectName(QStringLiteral("toast"));
    m_noticeArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noticeArea->setAttribute(Qt::WA_TranslucentBackground);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowFlags(windowFlags() | Qt::SubWindow);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown over the application the user shares, which keeps the keyboard: the bar takes the
    // focus only when the user clicks into it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContentsMargins(0, 0, 0, 0);

    m_meetingIdButton->setText(QString(kText_conference_id_placeholder_p).replace(QLatin1String("%1"), QString()));
    m_meetingIdButton->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_meetingIdButton->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_meetingIdButton->setIconHorizontalOffset(60);
    m_meetingIdButton->setFixedSize(278, 36);
    m_meetingIdButton->setMaximumHeight(36);
    m_meetingIdButton->setContentsMargins(0, 0, 0, 0);
    // The text keeps off the rounded left edge (the style sheet's padding, which the button's own
    // painting does not read).
    m_meetingIdButton->setButtonContentsMargins(12, 0, 0, 0);

    m_stopShareButton->setText(kText_stop_screen_share);
    m_stopShareButton->setFixedSize(202, 36);
    m_stopShareButton->setMaximumHeight(36);
    m_stopShareButton->setContentsMargins(0, 0, 0, 0);

    m_noticeArea->setContentsMargins(0, 0, 0, 0);

    QHBoxLayout *tools = desktopToolBarRow();
    tools->addStretch();
    tools->addWidget(m_toolBar);
    tools->addStretch();
    QHBoxLayout *buttons = desktopToolBarRow();
    buttons->addStretch();
    buttons->addWidget(m_meetingIdButton);
    buttons->addSpacing(kButtonSpacing);
    buttons->addWidget(m_stopShareButton);
    buttons->addStretch();
    QHBoxLayout *notices = desktopToolBarRow();
    notices->addStretch();
    notices->addWidget(m_noticeArea);
    notices->addStretch();

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(tools);
    column->addSpacing(6);
    column->addLayout(buttons);
    column->addLayout(notices);
    column->addStretch();
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    // The window itself is see-through: the tool row takes its background from the style sheet.
    m_toolBar->setAttribute(Qt::WA_StyledBackground);
    m_panel->setContentsMargins(0, 0, 0, 0);

    m_collapseAnimation = new QPropertyAnimation(m_panel, "pos", this);
    m_collapseAnimation->setDuration(kivoScaledMs(1000));
    m_expandAnimation = new QPropertyAnimation(m_panel, "pos", this);
    m_expandAnimation->setDuration(kivoScaledMs(1000));
    // The window is cut to what it shows, so that the see-through rest neither takes clicks nor
    // shows black without a compositor.
    connect(m_collapseAnimation, &QVariantAnimation::valueChanged, this, &KivoDesktopToolBar::updateShape);
    connect(m_expandAnimation, &QVariantAnimation::valueChanged, this, &KivoDesktopToolBar::updateShape);
    m_noticeArea->installEventFilter(this);
    connect(m_collapseAnimation, &QPropertyAnimation::finished, this, [this]() {
        m_collapsing = false;
        m_collapsed = true;
    });
    connect(m_expandAnimation, &QPropertyAnimation::finished, this, [this]() {
        m_expanding = false;
        m_collapsed = false;
    });
    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(kivoScaledMs(5000));
    connect(m_hideTimer, &QTimer::timeout, this, &KivoDesktopToolBar::collapse);

    QString styleSheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("screen_share_toolbar"), styleSheet))
        setStyleSheet(styleSheet);

    m_hideTimer->start();

    // The hot key that ends the own screen sharing, while this window has the focus (the user
    // clicked into it): the stop button's click, including its mask.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &KivoDesktopToolBar::stopByHotKey);

    connect(m_meetingIdButton, &KivoToolButton::clicked, this, &KivoDesktopToolBar::copyMeetingNumber);
    connect(m_toolBar, &KivoToolBar::buttonMaskClicked, this, &KivoDesktopToolBar::toolBarButtonMaskClicked);
    connect(m_stopShareButton, &KivoToolButton::maskClicked, this,
            [this]() { emit toolBarButtonMaskClicked(m_stopShareButton->objectName()); });
}

KivoDesktopToolBar::~KivoDesktopToolBar() = default;

void KivoDesktopToolBar::updateShape()
{
    // While the tool part is up or on its way, the places the parts take when it is down count
    // too (see-through, so only where the desktop shows see-through windows; elsewhere they
    // would show black).
    const QPoint toDown = kPanelDown - m_panel->pos();
    const bool withDownPlaces = !toDown.isNull() && KivoWindowShadowEffect::isCompositionEnabled();
    QRegion shown;
    for (QWidget *part : {static_cast<QWidget *>(m_toolBar.data()), static_cast<QWidget *>(m_meetingIdButton),
                          static_cast<QWidget *>(m_stopShareButton)}) {
        if (!part || part->isHidden())
            continue;
        const QRect place(part->mapTo(this, QPoint(0, 0)), part->size());
        shown += place;
        if (withDownPlaces)
            shown += place.translated(toDown);
    }
    // A notice shows in the notice area while it has one.
    for (QWidget *notice : m_noticeArea->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!notice->isHidden()) {
            shown += QRect(m_noticeArea->mapTo(this, QPoint(0, 0)), m_noticeArea->size());
            break;
        }
    }
    shown &= QRegion(rect());
    if (!shown.isEmpty())
        setMask(shown);
}

bool KivoDesktopToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_noticeArea && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        QTimer::singleShot(0, this, &KivoDesktopToolBar::updateShape);
    // The native window sees a press before a widget is chosen for it: a press where nothing of
    // the bar shows yet brings the tool part down first, so that it goes to what lies there then.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress && !isDown()
        && !showsPartAt(static_cast<QMouseEvent *>(event)->pos()))
        expandAtOnce();
    return QWidget::eventFilter(watched, event);
}

void KivoDesktopToolBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool KivoDesktopToolBar::isDown() const
{
    return !m_collapsed && !m_collapsing && !m_expanding && m_panel->pos() == kPanelDown;
}

bool KivoDesktopToolBar::showsPartAt(const QPoint &pos) const
{
    for (QWidget *widget = childAt(pos); widget && widget != m_panel; widget = widget->parentWidget()) {
        if (widget == m_toolBar || widget == m_meetingIdButton || widget == m_stopShareButton)
            return true;
    }
    return false;
}

void KivoDesktopToolBar::expandAtOnce()
{
    m_hideTimer->stop();
    m_collapseAnimation->stop();
    m_expandAnimation->stop();
    m_collapsing = false;
    m_expanding = false;
    m_collapsed = false;
    m_panel->move(kPanelDown);
    updateShape();
}

void KivoDesktopToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void KivoDesktopToolBar::stopByHotKey()
{
    if (m_stopShareButton->isMaskEnabled()) {
        emit m_stopShareButton->maskClicked();
        return;
    }
    QAction *stop = m_stopShareButton->defaultAction();
    if (stop && stop->isEnabled() && m_stopShareButton->isEnabled())
        stop->trigger();
}

void KivoDesktopToolBar::copyMeetingNumber()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(m_meetingNumber, QClipboard::Clipboard);
    showTextHUD(kText_copy_succeeded);
}

void KivoDesktopToolBar::setToolElements(KivoToolElementList *list)
{
    if (!list || !m_toolBar || m_toolBar->toolElements() == list)
        return;
    m_toolBar->setToolElements(list);
    m_toolBar->setFixedHeight(62);
    // The bar is not laid out before the window shows: its width is the one its buttons ask for.
    m_toolBar->adjustSize();
    // A short tool row still leaves the row below room for the number and the stop button side
    // by side (they have fixed widths and would otherwise lie on each other); the tool row is
    // then centred above them.
    const int buttonsWidth = m_meetingIdButton->width() + kButtonSpacing + m_stopShareButton->width();
    QSize size(qMax(m_toolBar->width(), buttonsWidth),
               m_toolBar->height() + m_meetingIdButton->height() + m_noticeArea->height() + 28);
    m_noticeArea->setFixedSize(size.width(), 60);
    size.rheight() += m_noticeArea->height();
    m_panel->setFixedSize(size);
    size.rheight() += 6;
    setFixedSize(size);
    m_panel->move(kPanelDown);
    if (QLayout *column = m_panel->layout())
        column->activate();
    updateShape();
    connect(list, &KivoToolElementList::triggered, this, &KivoDesktopToolBar::toolBarTriggered,
            Qt::UniqueConnection);
}

void KivoDesktopToolBar::setStopShareAction(QAction *action)
{
    if (!action)
        return;
    m_stopShareButton->attachAction(action);
    action->setText(kText_stop_screen_share);
}

void KivoDesktopToolBar::removeToolElementMenuAction(const QString &name)
{
    if (m_toolBar)
        m_toolBar->removeToolElementMenuAction(name);
}

void KivoDesktopToolBar::setMeetingNumber(const QString &number)
{
    if (number == m_meetingNumber)
        return;
    m_meetingNumber = number;
    // Groups of three digits; a short number gets no dangling or padded separator.
    QString display = number;
    for (int index : {3, 7}) {
        if (index < display.size())
            display.insert(index, QLatin1Char('-'));
    }
    m_meetingIdButton->setText(QString(kText_conference_id_placeholder_p).replace(QLatin1String("%1"), display));
}

void KivoDesktopToolBar::setScreen(QScreen *screen)
{
    if (QWindow *window = windowHandle())
        window->setScreen(screen);
}

void KivoDesktopToolBar::showOnScreen()
{
    if (!windowHandle())
        winId();
    QWindow *window = windowHandle();
    QScreen *remembered = window ? window->screen() : nullptr;
    show();
    if (window && remembered)
        window->setScreen(remembered);
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignTop | Qt::AlignHCenter, size(), screen->geometry()));
}

void KivoDesktopToolBar::showTextHUD(const QString &text)
{
    KivoIndicatorWrapper::showTextHUD(m_noticeArea, text, QPoint(0, 0), false);
}

void KivoDesktopToolBar::enableButtonMask(bool masked)
{
    if (!m_toolBar)
        return;
    // The bar's master switch enables the buttons: masking is switching it off.
    m_toolBar->enabledAllButtonMaster(!masked);
    m_stopShareButton->enableMask(masked);
}

KivoToolButton *KivoDesktopToolBar::toolButton(const QString &name) const
{
    return m_toolBar ? m_toolBar->toToolButton(name) : nullptr;
}

void KivoDesktopToolBar::collapse()
{
    m_hideTimer->stop();
    if (m_collapsing)
        return;
    m_collapseAnimation->setStartValue(m_panel->pos());
    m_collapseAnimation->setEndValue(QPoint(0, m_toolBar ? -m_toolBar->height() : 0));
    m_collapsing = true;
    m_collapseAnimation->start();
}

void KivoDesktopToolBar::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
    if (m_expanding)
        return;
    if (!m_collapsed && !m_collapsing)
        return;
    if (m_collapsing) {
        m_collapseAnimation->stop();
        m_collapsing = false;
    }
    m_expandAnimation->setStartValue(m_panel->pos());
    m_expandAnimation->setEndValue(kPanelDown);
    m_expanding = true;
    m_expandAnimation->start();
}

void KivoDesktopToolBar::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
    m_hideTimer->start();
}
