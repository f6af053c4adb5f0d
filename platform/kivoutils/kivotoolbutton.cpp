/*
 * Lays out and paints a button from an icon name, a text and an optional arrow, and keeps it in
 * step with an attached QAction. The setters store a value and ask for a new layout or repaint;
 * computeLayout() derives the positions from the stored values, so painting, the arrow's hit test
 * and the rectangles given to callers agree. State comes from the action through syncFromAction(),
 * and clicks go back through nextCheckState() for checkable actions or onClicked() for the others.
 */
#include "platform/kivoutils/kivotoolbutton.h"

#include <QDynamicPropertyChangeEvent>

#include "platform/kivoutils/kivobuttonstyle.h"
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivothemer.h"

#include <QAction>
#include <QActionEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QFontMetricsF>

#include <cmath>

KIVO_UTILS_BEGIN_NAMESPACE

KivoToolButton::KivoToolButton(const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
{
    init(iconName);
}

KivoToolButton::KivoToolButton(QWidget *parent)
    : QAbstractButton(parent)
{
    init(QString());
}

KivoToolButton::~KivoToolButton()
{
    // Both connections are cut before the members are destroyed, so neither lambda can run on a
    // half-destroyed button.
    disconnect(m_actionToggled);
    disconnect(m_ownerDestroyed);
}

void KivoToolButton::init(const QString &iconName)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setIconName(iconName);
    connect(this, &QAbstractButton::clicked, this, &KivoToolButton::onClicked);
}

QString KivoToolButton::iconName() const
{
    return m_iconName;
}

void KivoToolButton::setIconName(const QString &iconName)
{
    // The member is set before the property: setProperty() sends a DynamicPropertyChange event at
    // once, and event() calls this setter again unless the member already holds the new name.
    m_iconName = iconName;
    setProperty("icon_name", iconName);
    updateGeometry();
    update();
}

void KivoToolButton::setIconAlignment(Qt::Alignment alignment)
{
    m_iconAlignment = alignment;
    updateGeometry();
    update();
}

Qt::Alignment KivoToolButton::iconAlignment() const
{
    return m_iconAlignment;
}

void KivoToolButton::setTextAlignment(Qt::Alignment alignment)
{
    m_textAlignment = alignment;
    update();
}

Qt::Alignment KivoToolButton::textAlignment() const
{
    return m_textAlignment;
}

void KivoToolButton::setIconTextSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    update();
}

int KivoToolButton::iconTextSpacing() const
{
    return m_spacing;
}

void KivoToolButton::setIconOffset(int horizontal, int vertical)
{
    m_iconOffset = QPoint(horizontal, vertical);
    setProperty("icon_horizontal_offset", horizontal);
    update();
}

void KivoToolButton::setIconHorizontalOffset(int offset)
{
    setIconOffset(offset, m_iconOffset.y());
}

void KivoToolButton::setIconVerticalOffset(int offset)
{
    setIconOffset(m_iconOffset.x(), offset);
}

void KivoToolButton::setButtonContentsMargins(int left, int top, int right, int bottom)
{
    m_margins = QMargins(left, top, right, bottom);
    updateGeometry();
    update();
}

void KivoToolButton::setFontPixelSize(int pixelSize)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    updateGeometry();
}

void KivoToolButton::setIconSize(const QSize &size)
{
    m_iconSize = size;
    updateGeometry();
    update();
}

QSize KivoToolButton::iconSize() const
{
    return m_iconSize;
}

QSize KivoToolButton::effectiveIconSize() const
{
    // Zero without an icon name, so that text alone leaves no room for an icon; then the size that
    // was set, the skin's size, and last 16 x 16. A set size of 0 x 0 is valid and is used.
    if (m_iconName.isEmpty())
        return QSize(0, 0);
    if (m_iconSize.isValid())
        return m_iconSize;
    const QSize s = KivoThemer::instance()->queryIconInfo(m_iconName).size;
    return s.isValid() ? s : QSize(16, 16);
}

void KivoToolButton::attachAction(QAction *action, QObject *owner)
{
    // The old action is taken off the widget while m_sharedAction may still keep it alive, and the
    // reference is dropped after that. Attaching the shared action again by plain pointer keeps
    // the reference.
    disconnect(m_actionToggled);
    disconnect(m_ownerDestroyed);
    if (m_action && m_action != action)
        removeAction(m_action);
    if (!action || m_sharedAction.data() != action)
        m_sharedAction.reset();
    m_action = action;
    // Unbinding leaves the text, tool tip, icon and states last taken from the action as they are.
    if (!action)
        return;
    // The button follows its action by the action's change events, as Qt's own buttons do: a
    // change made with the action's signals blocked, or after its owner cut every connection
    // of it, still shows.
    addAction(action);
    m_actionToggled = connect(action, &QAction::toggled, this, [this](bool on) {
        if (isChecked() != on) {
            m_syncing = true;
            setChecked(on);
            m_syncing = false;
        }
    });
    if (owner)
        m_ownerDestroyed = connect(owner, &QObject::destroyed, this, [this]() { attachAction(static_cast<QAction *>(nullptr)); });
    // addAction() sends ActionAdded, which actionEvent() does not act on, so the first state is
    // copied here.
    syncFromAction();
}

void KivoToolButton::attachAction(const QSharedPointer<QAction> &action, QObject *owner)
{
    // The new reference is stored afterwards, so the previous shared action stays alive until it
    // has been removed from the widget.
    attachAction(action.data(), owner);
    m_sharedAction = action;
}

QAction *KivoToolButton::defaultAction() const
{
    return m_action.data();
}

void KivoToolButton::syncFromAction()
{
    if (!m_action)
        return;
    m_syncing = true;
    // An icon-only action shows its text as the tool tip.
    const bool iconOnly = m_action->property("icon_only").toBool();
    setText(iconOnly ? QString() : m_action->text());
    // An action without a tool tip of its own reports one derived from its text; as that would
    // only repeat the label, the button's tip stays empty.
    if (iconOnly)
        setToolTip(m_action->text());
    else
        setToolTip(m_action->toolTip() == m_action->text() ? QString() : m_action->toolTip());
    setEnabled(m_action->isEnabled());
    // Checkable goes before checked, because setChecked() does nothing on a button that is not
    // checkable.
    setCheckable(m_action->isCheckable());
    if (m_action->isCheckable())
        setChecked(m_action->isChecked());
    const QVariant iconName = m_action->property("icon_name");
    if (iconName.isValid() && iconName.toString() != m_iconName)
        setIconName(iconName.toString());
    // Without a parent, show() would open the button as a window of its own, so it is left hidden.
    if (!m_action->isVisible())
        hide();
    else if (parentWidget() && isHidden())
        show();
    m_syncing = false;
    updateGeometry();
    update();
}

void KivoToolButton::actionEvent(QActionEvent *event)
{
    if (event->type() == QEvent::ActionChanged && event->action() == m_action)
        syncFromAction();
    QAbstractButton::actionEvent(event);
}

void KivoToolButton::nextCheckState()
{
    // QAbstractButton calls this on a click, before it emits clicked. The button does not flip
    // itself: when an exclusive group keeps its checked action checked, the button stays checked
    // too, where the base version would have unchecked it.
    if (m_action && m_action->isCheckable()) {
        m_action->trigger(); // toggles the action; its toggled signal sets our state
        return;
    }
    QAbstractButton::nextCheckState();
}

void KivoToolButton::onClicked(bool)
{
    // Checkable actions were already triggered in nextCheckState(), so a click does not trigger
    // them a second time.
    if (m_action && !m_action->isCheckable())
        m_action->trigger();
}

void KivoToolButton::enableMask(bool enable)
{
    m_mask = enable;
    update();
}

bool KivoToolButton::isMaskEnabled() const
{
    return m_mask;
}

void KivoToolButton::enableHoverDetected(bool enable)
{
    m_hoverDetected = enable;
}

bool KivoToolButton::isHoverDetectedEnabled() const
{
    return m_hoverDetected;
}

void KivoToolButton::registerPainterFunc(const PainterFunc &func)
{
    m_painter = func;
    m_painterGuard = nullptr;
    m_painterGuarded = false;
    update();
}

void KivoToolButton::registerPainterFunc(QObject *guard, const PainterFunc &func)
{
    m_painter = func;
    m_painterGuard = guard;
    // The guard pointer is null both when its object has died and when none was given; this flag
    // tells the two apart, so painterFunc() drops the painter only in the first case.
    m_painterGuarded = guard != nullptr;
    update();
}

KivoToolButton::PainterFunc KivoToolButton::painterFunc() const
{
    if (m_painterGuarded && !m_painterGuard)
        return PainterFunc();
    return m_painter;
}

void KivoToolButton::enableMenu(bool enable)
{
    m_menuEnabled = enable;
    update();
}

bool KivoToolButton::isMenuEnabled() const
{
    return m_menuEnabled;
}

void KivoToolButton::enableMenuArrow(bool enable)
{
    m_menuArrow = enable;
    updateGeometry();
    update();
}

bool KivoToolButton::isMenuArrowEnabled() const
{
    return m_menuArrow;
}

void KivoToolButton::setMenuArrowIcon(const QString &iconName)
{
    m_menuArrowIcon = iconName;
    update();
}

void KivoToolButton::setMenuArrowAlignment(Qt::Alignment alignment)
{
    m_menuArrowAlignment = alignment;
    update();
}

void KivoToolButton::setMenuArrowSpacing(int spacing)
{
    m_menuArrowSpacing = spacing;
    updateGeometry();
    update();
}

void KivoToolButton::setMenuArrowOffset(const QSize &offset)
{
    m_menuArrowOffset = offset;
    update();
}

void KivoToolButton::keepTextPosByMenu(bool keep)
{
    m_keepTextPos = keep;
    update();
}

QRect KivoToolButton::menuArrowRect() const
{
    return computeLayout().arrow;
}

QRect KivoToolButton::iconRect() const
{
    return m_iconName.isEmpty() ? QRect() : computeLayout().icon;
}

QRect KivoToolButton::textRect() const
{
    return text().isEmpty() ? QRect() : computeLayout().text;
}

QString KivoToolButton::shownText() const
{
    return computeLayout().shown;
}

namespace {
// The room a one-line text takes: its advance, or where its letters' ink ends when that lies
// further (the overhang of the last letter, wider in some faces and weights).
int textRoom(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    const int advance = fm.horizontalAdvance(text);
    // With an advance of 40 and ink ending at 41.2, ink becomes 42 and the text is given 42
    // pixels, so its last letter is not cut.
    const int ink = int(std::ceil(QFontMetricsF(font).tightBoundingRect(text).right()));
    return qMax(advance, ink);
}
} // namespace

// Places icon, text and arrow as one block, fits it into the button and elides the text to the
// room left. With everything centred in a 100 x 30 button without margins, a 16 x 16 icon, a 40 x
// 14 text and spacing 4 make a 60 x 16 block at x (100 - 60) / 2 = 20 and y 7: the icon lies at
// (20, 7), the text at (40, 8).
KivoToolButton::Layout KivoToolButton::computeLayout() const
{
    Layout l;
    const QRect content = rect().marginsRemoved(m_margins);
    const QSize is = effectiveIconSize();
    const QString t = text();
    const QFontMetrics fm(font());
    const QSize ts = t.isEmpty() ? QSize(0, 0) : QSize(textRoom(font(), t), fm.height());
    const bool hasIcon = !m_iconName.isEmpty();
    const bool hasText = !t.isEmpty();
    QSize arrowSize;
    if (m_menuArrow) {
        arrowSize = KivoThemer::instance()->queryIconInfo(m_menuArrowIcon).size;
        if (!arrowSize.isValid())
            arrowSize = QSize(8, 8);
    }
    const bool vertical = hasIcon && hasText && (m_iconAlignment & (Qt::AlignTop | Qt::AlignBottom));
    int blockW = 0, blockH = 0;
    if (vertical) {
        blockW = qMax(is.width(), ts.width());
        blockH = is.height() + m_spacing + ts.height();
    } else {
        blockW = is.width() + ts.width() + (hasIcon && hasText ? m_spacing : 0);
        blockH = qMax(is.height(), ts.height());
    }
    // The arrow widens the block that gets centred, unless m_keepTextPos holds icon and text where
    // they would be without it. With a 60 wide block in 100 pixels, an arrow of 8 and spacing 4
    // give placedW 72 and x 14; with m_keepTextPos x stays 20.
    const int arrowExtra = m_menuArrow ? arrowSize.width() + m_menuArrowSpacing : 0;
    const int placedW = m_keepTextPos ? blockW : blockW + arrowExtra;
    // block position
    int x = content.x() + (content.width() - placedW) / 2;
    // With text, the text alignment places the block; without it, the icon alignment does.
    // QRect::right() is the last pixel inside, hence the + 1.
    if (!vertical && hasText && (m_textAlignment & Qt::AlignLeft))
        x = content.x();
    else if (!vertical && hasText && (m_textAlignment & Qt::AlignRight))
        x = content.right() + 1 - placedW;
    else if (!hasText && (m_iconAlignment & Qt::AlignLeft))
        x = content.x();
    else if (!hasText && (m_iconAlignment & Qt::AlignRight))
        x = content.right() + 1 - placedW;
    // Text on the left with the icon after it: the horizontal offset says where the text begins.
    const bool offsetPlacesText = !vertical && hasText && (m_textAlignment & Qt::AlignLeft)
                                  && (m_iconAlignment & Qt::AlignRight) && m_iconOffset.x() > 0;
    // The limit below still applies: in a 100 wide button with placedW 60, an offset of 50 gives x
    // 40.
    if (offsetPlacesText)
        x = qMax(content.x(), m_iconOffset.x());
    // A block wider than the content spreads into the margins but stays inside the button, so
    // no icon and no first character is cut off at an edge; text that still does not fit is
    // elided at its end (below).
    if (!vertical)
        x = qMax(0, qMin(x, width() - placedW));
    int y = content.y() + (content.height() - blockH) / 2;
    if (!hasText && (m_iconAlignment & Qt::AlignTop))
        y = content.y();
    else if (!hasText && (m_iconAlignment & Qt::AlignBottom))
        y = content.bottom() + 1 - blockH;

    if (vertical) {
        const bool iconFirst = m_iconAlignment & Qt::AlignTop;
        const QRect iconR(x + (blockW - is.width()) / 2, iconFirst ? y : y + ts.height() + m_spacing, is.width(), is.height());
        const QRect textR(content.x(), iconFirst ? y + is.height() + m_spacing : y, content.width(), ts.height());
        l.icon = iconR;
        l.text = textR;
        l.shown = !hasText || ts.width() <= content.width() ? t : fm.elidedText(t, Qt::ElideRight, content.width());
    } else {
        const bool iconRight = m_iconAlignment & Qt::AlignRight && hasText;
        const int afterText = (iconRight ? is.width() + m_spacing : 0) + (m_keepTextPos ? 0 : arrowExtra);
        const int textX = iconRight || !hasIcon ? x : x + is.width() + m_spacing;
        // Text may run up to the button's edge, less what follows it. In a 50 wide button a 60
        // wide block starts at 0 and its text at 20, so 40 pixels of text are elided to the 30
        // that remain.
        const int room = qMax(0, width() - textX - afterText);
        l.shown = !hasText || ts.width() <= room ? t : fm.elidedText(t, Qt::ElideRight, room);
        // Elided text is measured anew, so that an icon on the right stands directly after what is
        // shown.
        const int shownW = l.shown == t ? ts.width() : fm.horizontalAdvance(l.shown);
        l.text = QRect(textX, y + (blockH - ts.height()) / 2, shownW, ts.height());
        if (iconRight)
            l.icon = QRect(x + shownW + m_spacing, y + (blockH - is.height()) / 2, is.width(), is.height());
        else
            l.icon = QRect(x, y + (blockH - is.height()) / 2, is.width(), is.height());
    }
    // Where the horizontal offset has already placed the whole block, only its vertical part still
    // moves the icon.
    l.icon.translate(offsetPlacesText ? QPoint(0, m_iconOffset.y()) : m_iconOffset);
    if (m_menuArrow) {
        const int ax = (m_menuArrowAlignment & Qt::AlignRight) ? x + blockW + m_menuArrowSpacing
                                                               : l.icon.right() + 1 + m_menuArrowSpacing;
        l.arrow = QRect(QPoint(ax, y + (blockH - arrowSize.height()) / 2), arrowSize);
        l.arrow.translate(m_menuArrowOffset.width(), m_menuArrowOffset.height());
    }
    return l;
}

QIcon::Mode KivoToolButton::currentIconMode() const
{
    // The first match wins: a disabled button is Disabled even while checked, and a checked one
    // stays Selected under the mouse.
    if (!isEnabled())
        return QIcon::Disabled;
    if (isChecked())
        return QIcon::Selected;
    if (isDown() || m_hovered)
        return QIcon::Active;
    return QIcon::Normal;
}

void KivoToolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // style-sheet background and border
    QStyleOption opt;
    opt.initFrom(this);
    // so that style sheet rules on :checked apply to a checkable button
    if (isCheckable())
        opt.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    const QIcon::Mode mode = currentIconMode();
    const Layout l = computeLayout();
    // a new text reaches the button only through a repaint
    syncElidedToolTip(l.shown);
    // A draw function may take over icon, text and arrow; they are painted here when there is none
    // or it returns false. Registered painters and the mask follow either way.
    const KivoButtonStyle::DrawFunc draw = KivoButtonStyle::drawFunc(this);
    bool drawn = false;
    if (draw) {
        drawn = draw(&p, rect().marginsRemoved(m_margins), mode, effectiveIconSize(), text(),
                     int(m_textAlignment), palette());
    }
    if (!drawn) {
        if (!m_iconName.isEmpty()) {
            // Disabled (a dialog over the window, a host's lock), a switch still shows its state.
            const QString icon = mode == QIcon::Disabled ? KivoSkin::switchIconName(m_iconName, isChecked()) : m_iconName;
            p.drawPixmap(l.icon, iconPicture(m_iconPictures[mode], icon, mode, effectiveIconSize()));
        }
        if (!text().isEmpty()) {
            QColor c = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
            if (isChecked())
                c = KivoThemer::instance()->themeColor(QStringLiteral("$clr_toolbar_text_checked"), c);
            p.setPen(c);
            p.setFont(font());
            const Qt::Alignment vAlign = Qt::AlignVCenter;
            Qt::Alignment hAlign = Qt::AlignHCenter;
            if (l.text.width() <= width() && !(m_iconAlignment & (Qt::AlignTop | Qt::AlignBottom)))
                hAlign = Qt::AlignLeft;
            // The rectangle is stretched to the button's right edge so that ink beyond the
            // measured width is not clipped; left alignment, where chosen above, keeps the start
            // in place. Text at x 40, 40 wide, in a 100 wide button has right() 79 and gains 21.
            p.drawText(l.text.adjusted(0, 0, qMax(0, width() - l.text.right()), 0), int(hAlign | vAlign), l.shown);
        }
        if (m_menuArrow) {
            // Normal is 0 and Disabled is 1 in QIcon::Mode, so these two fit the two slots of
            // m_arrowPictures; another mode would need a larger array.
            const QIcon::Mode arrowMode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
            p.drawPixmap(l.arrow, iconPicture(m_arrowPictures[arrowMode], m_menuArrowIcon, arrowMode, QSize()));
        }
    }
    if (const PainterFunc painter = painterFunc()) {
        p.save();
        painter(&p, effectiveIconSize(), mode);
        p.restore();
    }
    if (m_mask) {
        p.fillRect(rect(), QColor(255, 255, 255, 70));
    }
}

// Returns the kept picture, or has the themer make it again when a part of its key differs. The
// mode is not compared, so a slot must serve a single mode, as the callers ensure by indexing with
// it. The reference points into the slot, whose content the next refresh replaces. A null picture
// is asked for again on each call.
const QPixmap &KivoToolButton::iconPicture(IconPicture &slot, const QString &name, QIcon::Mode mode,
                                           const QSize &size)
{
    KivoThemer *themer = KivoThemer::instance();
    const qreal dpr = qGuiApp->devicePixelRatio();
    if (slot.pixmap.isNull() || slot.name != name || slot.size != size || slot.devicePixelRatio != dpr
        || slot.generation != themer->iconGeneration()) {
        slot.pixmap = themer->truncateIcon(name, mode, size);
        slot.name = name;
        slot.size = size;
        slot.devicePixelRatio = dpr;
        slot.generation = themer->iconGeneration();
    }
    return slot.pixmap;
}

// Measures icon and text as computeLayout() does; a change to the measuring belongs in both, or a
// button at its hint could elide its text. A 16 x 16 icon, a 40 x 14 text, spacing 4 and margins
// of 2 give 64 x 20. The floor of 4 x 4 keeps an empty button from having no size.
QSize KivoToolButton::sizeHint() const
{
    const QSize is = effectiveIconSize();
    const QString t = text();
    const QFontMetrics fm(font());
    const QSize ts = t.isEmpty() ? QSize(0, 0) : QSize(textRoom(font(), t), fm.height());
    const bool both = !m_iconName.isEmpty() && !t.isEmpty();
    QSize s;
    if (both && (m_iconAlignment & (Qt::AlignTop | Qt::AlignBottom)))
        s = QSize(qMax(is.width(), ts.width()), is.height() + m_spacing + ts.height());
    else
        s = QSize(is.width() + ts.width() + (both ? m_spacing : 0), qMax(is.height(), ts.height()));
    if (m_menuArrow)
        s.rwidth() += 8 + m_menuArrowSpacing;
    s += QSize(m_margins.left() + m_margins.right(), m_margins.top() + m_margins.bottom());
    return s.expandedTo(QSize(4, 4));
}

QSize KivoToolButton::minimumSizeHint() const
{
    return sizeHint();
}

void KivoToolButton::setFixedWidthAtLeast(int width)
{
    // Brings in the style sheet's font before measuring, which may not have happened on a button
    // not yet shown. Asked for 80 with a hint of 95, the width is fixed at 95.
    ensurePolished();
    setFixedWidth(qMax(width, sizeHint().width()));
}

void KivoToolButton::setElidedTextToolTip(bool enable)
{
    if (m_elidedToolTip == enable)
        return;
    m_elidedToolTip = enable;
    if (enable)
        syncElidedToolTip(shownText());
}

bool KivoToolButton::hasElidedTextToolTip() const
{
    return m_elidedToolTip;
}

void KivoToolButton::syncElidedToolTip(const QString &shown)
{
    if (!m_elidedToolTip)
        return;
    // This runs on each paint, so the tip is set only when it differs. While the mode is on, it
    // also replaces a tip copied from the action.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
}

void KivoToolButton::enterEvent(QEvent *event)
{
    // Tracked even with the hover signal off, since currentIconMode() needs it.
    m_hovered = true;
    if (m_hoverDetected)
        emit hoverDetected(true);
    update();
    QAbstractButton::enterEvent(event);
}

void KivoToolButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    if (m_hoverDetected)
        emit hoverDetected(false);
    update();
    QAbstractButton::leaveEvent(event);
}

void KivoToolButton::mousePressEvent(QMouseEvent *event)
{
    // The base class does not see a press on the mask, so the button is not pushed down; accepting
    // the event keeps it from the parent widget.
    if (m_mask) {
        event->accept();
        return;
    }
    // The arrow reacts 3 pixels beyond each side, so an 8 x 8 arrow takes presses in 14 x 14. The
    // base class does not see this press, so it neither clicks the button nor triggers its action.
    if (m_menuArrow && event->button() == Qt::LeftButton && computeLayout().arrow.adjusted(-3, -3, 3, 3).contains(event->pos())) {
        m_arrowPressed = true;
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void KivoToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_mask) {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            emit maskClicked();
        event->accept();
        return;
    }
    if (m_arrowPressed) {
        // Cleared wherever the release lands; a release away from the arrow cancels without a
        // signal.
        m_arrowPressed = false;
        if (computeLayout().arrow.adjusted(-3, -3, 3, 3).contains(event->pos()))
            emit menuArrowClicked();
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

bool KivoToolButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void KivoToolButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

bool KivoToolButton::event(QEvent *event)
{
    if (m_elidedToolTip
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
            || event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)) {
        // The base class goes first, so that the new size, font or style is in effect when the
        // text is measured again.
        const bool handled = QAbstractButton::event(event);
        syncElidedToolTip(shownText());
        return handled;
    }
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if (name == "icon_name") {
            const QString icon = property("icon_name").toString();
            // The setters write these properties themselves and that change arrives here too; the
            // comparison ends the loop.
            if (icon != m_iconName)
                setIconName(icon);
        } else if (name == "icon_horizontal_offset") {
            const int offset = property("icon_horizontal_offset").toInt();
            if (offset != m_iconOffset.x())
                setIconHorizontalOffset(offset);
        }
    }
    return QAbstractButton::event(event);
}

KIVO_UTILS_END_NAMESPACE
