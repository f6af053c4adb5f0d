/*
 * Gives a widget its placement, stacking and style-sheet background. Setters store a value and act
 * on it at once where they can; showing the widget applies centring and z-order again, and an
 * event filter on the parent recentres it after a parent resize. The z-order concerns child
 * widgets only.
 */
#include "platform/kivoutils/kivowidget.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

KIVO_UTILS_BEGIN_NAMESPACE

KivoWidget::KivoWidget(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground, true);
    // Parent resizes reach eventFilter() only through this filter; event() installs it on a parent
    // given later.
    if (parent)
        parent->installEventFilter(this);
}

KivoWidget::KivoWidget(QWidget *parent)
    : KivoWidget(QString(), parent)
{
}

KivoWidget::~KivoWidget() = default;

void KivoWidget::setBoundingRect(const QRect &rect)
{
    m_boundingRect = rect;
    if (m_keepCenter && isVisible())
        moveToBoundingCenter();
}

QRect KivoWidget::boundingRect() const
{
    return m_boundingRect;
}

void KivoWidget::keepInBoundingCenter(bool keep)
{
    m_keepCenter = keep;
    if (keep && isVisible())
        moveToBoundingCenter();
}

bool KivoWidget::isKeptInBoundingCenter() const
{
    return m_keepCenter;
}

void KivoWidget::setDeleteOnClose(bool on)
{
    setAttribute(Qt::WA_DeleteOnClose, on);
}

bool KivoWidget::isDeleteOnClose() const
{
    return testAttribute(Qt::WA_DeleteOnClose);
}

void KivoWidget::setPanel(bool panel)
{
    m_panel = panel;
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(panel && !testAttribute(Qt::WA_TranslucentBackground));
    update();
}

bool KivoWidget::isPanel() const
{
    return m_panel;
}

void KivoWidget::setZValue(int z)
{
    m_z = z;
    // Zero is a valid z value, so this flag tells stacked widgets from those that never got one.
    m_hasZ = true;
    applyZOrder();
}

int KivoWidget::zValue() const
{
    return m_z;
}

void KivoWidget::retranslateUi()
{
}

QRect KivoWidget::effectiveBoundingRect() const
{
    if (!m_boundingRect.isNull())
        return m_boundingRect;
    // A child is placed relative to its parent, so the parent's rect(), which starts at 0,0, fits
    // move(); windows use screen coordinates.
    if (!isWindow() && parentWidget())
        return parentWidget()->rect();
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void KivoWidget::moveToBoundingCenter()
{
    const QRect area = effectiveBoundingRect();
    if (area.isEmpty())
        return;
    // move() places a window by its frame, so the frame's size counts. A 200x100 child in an
    // 800x600 parent goes to 300,250.
    const QSize s = isWindow() ? frameGeometry().size() : size();
    move(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2);
}

void KivoWidget::applyZOrder()
{
    QWidget *p = parentWidget();
    if (!p || !m_hasZ || isWindow())
        return;
    // Siblings with a z value are stacked in ascending order; this widget goes just below the
    // first sibling with a higher value, or on top.
    const QObjectList siblings = p->children();
    QWidget *above = nullptr;
    // children() follows the stacking order, lowest first. With siblings at 1, 3 and 5, a value of
    // 3 goes below the 5 and above the other 3.
    for (QObject *o : siblings) {
        auto *w = qobject_cast<KivoWidget *>(o);
        if (!w || w == this || w->isWindow() || !w->m_hasZ)
            continue;
        if (w->m_z > m_z) {
            above = w;
            break;
        }
    }
    if (above)
        stackUnder(above);
    else
        raise();
}

bool KivoWidget::event(QEvent *event)
{
    if (m_panel && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                    || event->type() == QEvent::MouseButtonDblClick)) {
        // a panel keeps presses from falling through to what lies below
        QWidget::event(event);
        // Accepted after the base handler, because QWidget ignores mouse presses by default and
        // they would go on to the parent.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::ParentChange) {
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        applyZOrder();
    }
    return QWidget::event(event);
}

bool KivoWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The filter stays on a former parent, so its events are ruled out here. An explicit bounding
    // rectangle does not depend on the parent's size.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_keepCenter && !isWindow()
        && m_boundingRect.isNull()) {
        moveToBoundingCenter();
    }
    return QWidget::eventFilter(watched, event);
}

void KivoWidget::paintEvent(QPaintEvent *event)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    QWidget::paintEvent(event);
}

void KivoWidget::showEvent(QShowEvent *event)
{
    if (m_keepCenter)
        moveToBoundingCenter();
    applyZOrder();
    QWidget::showEvent(event);
}

KIVO_UTILS_END_NAMESPACE
