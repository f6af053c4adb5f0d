/*
 * Shows a framed notice centred over a host widget and keeps a list of the open ones.
 * createInstance finds the host from the target, the constructor builds the title bar, text and
 * button row, and the setters fill them and centre the frame again where its size changes.
 * Closing, whether by the timer, the target's destruction or a caller, takes the notice off the
 * list and deletes it. Each button carries an action of one group, through which presses are
 * reported.
 */
#include "platform/kivoutils/kivoindicator.h"

#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
QList<KivoIndicator *> &allIndicators()
{
    static QList<KivoIndicator *> list;
    return list;
}

QWidget *hostOf(QObject *target)
{
    // The target may be a plain QObject: the nearest widget among it and its parents becomes the
    // host. Without one the active window is used, which may be null.
    for (QObject *o = target; o; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o))
            return w;
    }
    return QApplication::activeWindow();
}
} // namespace

KivoIndicator *KivoIndicator::createInstance(int level, int style, QObject *parent)
{
    return new KivoIndicator(hostOf(parent), parent, level, style);
}

KivoIndicator::KivoIndicator(QWidget *host, QObject *target, int level, int style)
    : QFrame(host, host ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint)
    , m_level(level)
    , m_style(style)
    , m_target(target)
{
    setObjectName(QStringLiteral("indicator"));
    setAttribute(Qt::WA_StyledBackground);
    // close() also destroys the object, so a caller that keeps the pointer should hold it in a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);
    m_titleBar = new KivoTitleBar(this, this, true);
    m_titleBar->setButtonsVisible(false, false, true);
    m_titleBar->setCloseAction(1);
    m_titleBar->setMoveable(false);
    layout->addWidget(m_titleBar);
    auto *body = new QHBoxLayout();
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->hide();
    body->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    body->addWidget(m_text, 1);
    layout->addLayout(body);
    m_buttonRow = new QHBoxLayout();
    m_buttonRow->setContentsMargins(20, 0, 20, 0);
    m_buttonRow->setSpacing(12);
    // The stretch stays at index 0 and pushes the buttons to the right; setButtons relies on it
    // being there.
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    m_group = new QActionGroup(this);
    m_group->setExclusive(false);
    if (host)
        host->installEventFilter(this);
    allIndicators().append(this);
    // When the target is the host itself, the notice is its child and is destroyed with it, so no
    // connection is needed.
    if (target && target != host)
        connect(target, &QObject::destroyed, this, &QWidget::close);
}

KivoIndicator::~KivoIndicator()
{
    allIndicators().removeAll(this);
}

int KivoIndicator::level() const { return m_level; }
int KivoIndicator::style() const { return m_style; }
QObject *KivoIndicator::target() const { return m_target.data(); }
KivoTitleBar *KivoIndicator::titleBar() const { return m_titleBar; }
void KivoIndicator::setTitle(const QString &title) { m_titleBar->setTitle(title); }
void KivoIndicator::setText(const QString &text) { m_text->setText(text); adjustSize(); placeInHost(); }
QString KivoIndicator::text() const { return m_text->text(); }
QActionGroup *KivoIndicator::buttonsGroup() const { return m_group; }

void KivoIndicator::setIcon(int icon)
{
    static const char *const names[] = {"", "tip_info", "tip_success", "tip_error"};
    // The range check also guards the index into names; NoIcon and unknown values hide the label.
    if (icon <= NoIcon || icon > ErrorIcon) {
        m_icon->hide();
        return;
    }
    m_icon->setPixmap(KivoThemer::instance()->truncateIcon(QString::fromLatin1(names[icon])));
    m_icon->show();
}

void KivoIndicator::setHUDDuration(int ms)
{
    if (ms <= 0) {
        if (m_timer)
            m_timer->stop();
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    }
    // Starting a running timer begins the wait again, so a second call replaces the first duration
    // instead of adding to it.
    m_timer->start(kivoScaledMs(ms));
}

void KivoIndicator::setButtons(const QStringList &captions)
{
    const QList<QAction *> old = m_group->actions();
    for (QAction *a : old)
        delete a;
    // Goes backwards so that removals don't shift the indexes still to come, and stops at 1 to
    // keep the stretch.
    for (int i = m_buttonRow->count() - 1; i >= 1; --i) {
        QLayoutItem *item = m_buttonRow->takeAt(i);
        delete item->widget();
        delete item;
    }
    int i = 0;
    for (const QString &caption : captions) {
        auto *action = new QAction(caption, m_group);
        // The position in captions is stored as the action's data, so a handler of the group's
        // triggered signal can tell the buttons apart whatever their text.
        action->setData(i);
        auto *b = new KivoToolButton(QString(), this);
        b->setObjectName(QStringLiteral("btn_indicator_%1").arg(i++));
        b->setMinimumSize(88, 32);
        b->attachAction(action);
        m_buttonRow->addWidget(b);
    }
    adjustSize();
    placeInHost();
}

void KivoIndicator::setMoveable(bool moveable)
{
    m_titleBar->setMoveable(moveable);
}

void KivoIndicator::placeInHost()
{
    if (!parentWidget())
        return;
    const QRect r = parentWidget()->rect();
    // The host's rect starts at 0,0 and a child moves in the host's coordinates, so no mapping is
    // needed: a 360 wide notice in a 1000 wide host goes to x 320.
    move((r.width() - width()) / 2, (r.height() - height()) / 2);
}

QList<KivoIndicator *> KivoIndicator::instances()
{
    return allIndicators();
}

bool KivoIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInHost();
    return QFrame::eventFilter(watched, event);
}

void KivoIndicator::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xDD, 0xE2, 0xE9));
    p.setBrush(Qt::white);
    // The half pixel inset puts the one pixel border on pixel centres, so it stays sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFrame::paintEvent(event);
}

void KivoIndicator::closeEvent(QCloseEvent *event)
{
    // Deletion after a close is deferred, so the entry is removed here already; otherwise
    // instances() would still return a closed notice. The destructor removes it too, for a notice
    // destroyed without being closed.
    allIndicators().removeAll(this);
    QFrame::closeEvent(event);
}

KIVO_UTILS_END_NAMESPACE
