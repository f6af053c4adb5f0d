/*
 * Draws the title of a window and drives its minimise, maximise, restore and close actions. The
 * maximise button and a double click both trigger m_maxAction, which runs toggleMaxRestore(). An
 * event filter on the controlled window calls syncWindowState() on state changes, including those
 * started elsewhere, so the check mark, the icon and dragging follow the real state. Painting and
 * click detection share titleTextRect(). The window is held by a QPointer, so it may be absent or
 * gone while the bar lives.
 */
#include "platform/kivoutils/kivotitlebar.h"

#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

KIVO_UTILS_BEGIN_NAMESPACE

KivoTitleBar::KivoTitleBar(QWidget *parent, QWidget *window, bool withButtons)
    : QWidget(parent)
    , m_window(window ? window : (parent ? parent->window() : nullptr))
{
    setObjectName(QStringLiteral("title_bar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(40);

    // The window buttons close the container layout on its right: the spacing and margins a
    // window gives that layout place its own buttons and the window buttons alike.
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 0, 0);
    m_layout->setSpacing(4);
    m_leftLayout = new QHBoxLayout();
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setSpacing(4);
    m_container = new QHBoxLayout();
    m_container->setContentsMargins(0, 0, 8, 0);
    m_container->setSpacing(4);
    m_layout->addLayout(m_leftLayout);
    m_layout->addStretch(1);
    m_layout->addLayout(m_container);

    m_maxAction = new QAction(this);
    m_maxAction->setCheckable(true);
    connect(m_maxAction, &QAction::triggered, this, [this]() { toggleMaxRestore(); });

    // Same order as ButtonType, because the loop index is used for the name, the icon and the slot
    // in m_buttons.
    static const char *const names[3] = {"btn_min", "btn_max", "btn_close"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new KivoToolButton(iconName(ButtonType(i)), this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setFixedSize(28, 28);
        m_container->addWidget(b);
        m_buttons[i] = b;
        // A hidden button stays in the container layout, so addWidget() can still find its insert
        // position.
        if (!withButtons)
            b->hide();
    }
    connect(m_buttons[MinimizeButton], &QAbstractButton::clicked, this, [this]() {
        if (m_window)
            m_window->showMinimized();
    });
    connect(m_buttons[MaximizeButton], &QAbstractButton::clicked, m_maxAction, &QAction::trigger);
    connect(m_buttons[CloseButton], &QAbstractButton::clicked, this, &KivoTitleBar::triggerClose);

    m_movable = new KivoMovableAbility(this, m_window);
    if (m_window)
        m_window->installEventFilter(this);
    // Comes last because it writes to the action, the maximise button and m_movable, which must
    // all exist by now.
    syncWindowState();
}

KivoTitleBar::~KivoTitleBar() = default;

QString KivoTitleBar::iconName(ButtonType button)
{
    // Indexed by ButtonType, so the order must match the enum.
    static const char *const icons[3] = {"title_minimum", "title_maximum", "title_close"};
    return QString::fromLatin1(icons[button]);
}

QWidget *KivoTitleBar::controlledWindow() const
{
    return m_window.data();
}

QAction *KivoTitleBar::maxOrFullScreenAction() const
{
    return m_maxAction;
}

void KivoTitleBar::setFullScreenOnMaximize(bool fullScreen)
{
    m_fullScreenOnMaximize = fullScreen;
}

bool KivoTitleBar::isFullScreenOnMaximize() const
{
    return m_fullScreenOnMaximize;
}

KivoToolButton *KivoTitleBar::getButton(int type) const
{
    if (type < 0 || type > 2)
        return nullptr;
    return m_buttons[type];
}

KivoToolButton *KivoTitleBar::closeButton() const
{
    return m_buttons[CloseButton];
}

KivoToolButton *KivoTitleBar::addButton(const QString &key, Qt::DockWidgetArea area)
{
    auto *b = new KivoToolButton(key, this);
    b->setObjectName(key);
    addWidget(b, area);
    return b;
}

void KivoTitleBar::addWidget(QWidget *widget, Qt::DockWidgetArea area)
{
    if (!widget)
        return;
    // Any area other than left goes just before the minimise button, which keeps the order of the
    // calls: adding A, then B gives A, B, minimise, maximise, close.
    if (area == Qt::LeftDockWidgetArea)
        m_leftLayout->addWidget(widget);
    else
        m_container->insertWidget(m_container->indexOf(m_buttons[MinimizeButton]), widget);
}

void KivoTitleBar::setButtonsVisible(bool minimize, bool maximize, bool close)
{
    m_buttons[MinimizeButton]->setVisible(minimize);
    m_buttons[MaximizeButton]->setVisible(maximize);
    m_buttons[CloseButton]->setVisible(close);
}

void KivoTitleBar::setCloseAction(int action)
{
    m_closeAction = action;
}

int KivoTitleBar::closeAction() const
{
    return m_closeAction;
}

void KivoTitleBar::setMoveable(bool moveable)
{
    m_moveable = moveable;
    m_movable->enableMove(moveable);
}

bool KivoTitleBar::isMoveable() const
{
    return m_moveable;
}

QHBoxLayout *KivoTitleBar::containerLayout() const
{
    return m_container;
}

void KivoTitleBar::setTitle(const QString &title)
{
    m_title = title;
    update();
}

QString KivoTitleBar::title() const
{
    return m_title;
}

void KivoTitleBar::setTitleOffset(int offset, bool centered)
{
    m_titleOffset = offset;
    m_titleCentered = centered;
    update();
}

void KivoTitleBar::setTitleColor(const QColor &active, const QColor &inactive)
{
    m_titleColor1 = active;
    m_titleColor2 = inactive;
    update();
}

void KivoTitleBar::setTextHeight(int pixelHeight)
{
    m_textHeight = pixelHeight;
    update();
}

void KivoTitleBar::registerCustomTitlePainter(const TitlePainter &painter)
{
    m_titlePainter = painter;
    update();
}

void KivoTitleBar::setClosableFunc(const ClosableFunc &func)
{
    m_closable = func;
}

KivoMovableAbility *KivoTitleBar::movableAbility() const
{
    return m_movable;
}

// The signal goes out before m_closable is asked, so listeners hear of the attempt even when it is
// then refused. Action 2 hides the window; every other value calls QWidget::close(), where the
// window's own closeEvent can still refuse.
void KivoTitleBar::triggerClose()
{
    emit titleCloseClicked();
    if (m_closable && !m_closable())
        return;
    if (!m_window)
        return;
    if (m_closeAction == 2)
        m_window->hide();
    else
        m_window->close();
}

void KivoTitleBar::toggleMaxRestore()
{
    if (!m_window)
        return;
    // Sent while the window is still in its old state.
    emit readyMaxRestore();
    // Full screen and maximised both go back to normal; m_fullScreenOnMaximize matters only when
    // starting from a normal window.
    if (m_window->isFullScreen() || m_window->isMaximized())
        m_window->showNormal();
    else if (m_fullScreenOnMaximize)
        m_window->showFullScreen();
    else
        m_window->showMaximized();
    // QAction::trigger() has already flipped the check mark, so it is set again from the window's
    // state. setChecked() does not emit triggered, so this cannot loop.
    syncWindowState();
}

void KivoTitleBar::syncWindowState()
{
    // Without a window both flags are false, which gives a cleared check mark and the maximise
    // icon.
    const bool max = m_window && m_window->isMaximized();
    const bool full = m_window && m_window->isFullScreen();
    m_maxAction->setChecked(max || full);
    m_buttons[MaximizeButton]->setIconName(max || full ? QStringLiteral("title_restore") : QStringLiteral("title_maximum"));
    // Dragging needs both the caller's setting and a normal window. m_moveable itself is left
    // alone, so the setting applies again after a restore.
    m_movable->enableMove(m_moveable && !max && !full);
}

QRect KivoTitleBar::titleTextRect() const
{
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(m_title);
    // The offset also shifts centred text: a 400 wide bar, 100 wide text and offset 12 give x =
    // 150 + 12 = 162, against x = 12 when not centred.
    if (m_titleCentered)
        return QRect((width() - w) / 2 + m_titleOffset, 0, w, height());
    return QRect(m_titleOffset, 0, w, height());
}

void KivoTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // A QWidget subclass with its own paintEvent has to draw its style sheet background itself.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    // An empty title still reaches a custom painter.
    if (m_title.isEmpty() && !m_titlePainter)
        return;
    const bool active = window()->isActiveWindow();
    const QRect r = titleTextRect();
    if (m_titlePainter) {
        m_titlePainter(&p, r, m_title, active, m_titleColor1, m_titleColor2);
        return;
    }
    QFont f = font();
    f.setPixelSize(m_textHeight);
    p.setFont(f);
    p.setPen(active ? m_titleColor1 : m_titleColor2);
    // The rectangle reaches at least to the bar's right edge: x = 12 in a 400 wide bar gives 388,
    // even if the text measured 100.
    p.drawText(QRect(r.x(), 0, qMax(r.width(), width() - r.x()), height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

void KivoTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Hiding the maximise button also turns off maximising by double click.
    if (event->button() == Qt::LeftButton && m_buttons[MaximizeButton]->isVisible())
        m_maxAction->trigger();
    // QWidget's handler calls mousePressEvent(), so m_pressPos follows the second press too.
    QWidget::mouseDoubleClickEvent(event);
}

void KivoTitleBar::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->pos();
    event->accept();
}

void KivoTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Moving by (1, 1) has length 2 and still counts as a click; (2, 1) has length 3 and does not.
    if (event->button() == Qt::LeftButton && (event->pos() - m_pressPos).manhattanLength() < 3)
        emit titleClicked(titleTextRect().contains(event->pos()));
    event->accept();
}

bool KivoTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        syncWindowState();
        emit windowStateChanged(m_window->isMaximized(), m_window->isFullScreen());
    }
    // The base filter returns false, so the window still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

KIVO_UTILS_END_NAMESPACE
