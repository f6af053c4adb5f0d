/*
 * Turns a KivoToolElementList into a row or column of buttons with menus. setToolElements() stores
 * the list and calls rebuild(), which replaces the buttons and then builds the menus that need
 * custom widgets; other menus are built by menuFor() on first use and cached in m_menus. Painters,
 * the master mask and removed entries are kept in the bar, so they apply again after a rebuild.
 * Visibility changes flow from the list's signal to the buttons and menu separators. Button and
 * menu pointers handed out are valid only until the next rebuild.
 */
#include "platform/kivoutils/kivotoolbar.h"

#include "platform/kivoutils/kivotoolbarwidgetaction.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivomenu.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>

KivoToolBar::KivoToolBar(QWidget *parent, Qt::Orientation orientation)
    : KivoWidget(QStringLiteral("tool_bar"), parent)
    , m_orientation(orientation)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("tool_bar_central"));
    outer->addWidget(m_central);
    m_layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_central);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(8);
}

KivoToolBar::~KivoToolBar()
{
    // Deletes the menus while the members that track them, and m_elements which their handlers
    // read, still exist.
    clearMenus();
}

void KivoToolBar::clearMenus()
{
    for (auto &m : m_menus) {
        if (m)
            delete m.data();
    }
    m_menus.clear();
    // A widget action that died together with its menu reads as null here, and deleting null does
    // nothing.
    for (const QPointer<QAction> &a : qAsConst(m_menuWidgetActions))
        delete a.data();
    m_menuWidgetActions.clear();
    // The separators belong to the menus deleted above, so only the map is emptied.
    m_separators.clear();
}

bool KivoToolBar::hasCustomMenuWidget(const QString &name) const
{
    if (!m_elements)
        return false;
    const KivoToolElement e = m_elements->element(name);
    for (const QString &type : e.menuTypes) {
        if (m_menuFuncs.contains(type))
            return true;
    }
    // A custom widget deeper down counts too: a tool whose child entry has a registered menu type
    // gives true. An entry that lists itself is skipped.
    for (const QString &child : e.children) {
        if (child != name && hasCustomMenuWidget(child))
            return true;
    }
    return false;
}

void KivoToolBar::buildCustomMenus()
{
    // Menus without custom widgets are left for menuFor() to build when first asked for.
    for (const QString &name : qAsConst(m_order)) {
        if (hasCustomMenuWidget(name))
            menuFor(name);
    }
}

void KivoToolBar::setToolElements(KivoToolElementList *elements)
{
    // Also prevents double connections when the same list is set again. The trigger connections
    // made in rebuild() have the button as context and end when it is deleted.
    if (m_elements)
        disconnect(m_elements, nullptr, this, nullptr);
    m_elements = elements;
    if (elements) {
        connect(elements, &KivoToolElementList::elementVisibleChanged, this, [this](const QString &name, bool visible) {
            if (KivoToolButton *b = m_buttons.value(name))
                b->setVisible(visible);
            // Holds only separators inside menus already built; menuFor() reads the current
            // visibility for later ones.
            if (QAction *separator = m_separators.value(name))
                separator->setVisible(visible);
        });
    }
    rebuild();
}

KivoToolElementList *KivoToolBar::toolElements() const
{
    return m_elements.data();
}

void KivoToolBar::rebuild()
{
    hideMenu();
    clearMenus();
    for (KivoToolButton *b : qAsConst(m_buttons))
        delete b;
    m_buttons.clear();
    m_order.clear();
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    if (!m_elements)
        return;
    const QStringList tools = m_elements->toolNames();
    for (const QString &name : tools) {
        const KivoToolElement e = m_elements->element(name);
        if (e.isSeparator()) {
            auto *sep = new QWidget(m_central);
            sep->setObjectName(name);
            sep->setFixedSize(m_orientation == Qt::Horizontal ? QSize(1, 24) : QSize(24, 1));
            sep->setStyleSheet(QStringLiteral("background: #dde2e9;"));
            m_layout->addWidget(sep, 0, Qt::AlignCenter);
            continue;
        }
        auto *b = new KivoToolButton(e.icon.isEmpty() ? name : e.icon, m_central);
        b->setObjectName(name);
        b->setIconAlignment(Qt::AlignTop | Qt::AlignHCenter);
        b->setIconTextSpacing(4);
        b->setFontPixelSize(12);
        b->setButtonContentsMargins(6, 4, 6, 4);
        b->attachAction(m_elements->action(name));
        // a small icon without text sits level with the middle of its neighbours' icons
        if (e.iconOnly)
            b->setButtonContentsMargins(0, 10, 0, 4);
        // With an arrow, only the arrow opens the menu, and the tool's own trigger stays free for
        // its action.
        if (e.hasMenu() && e.menuArrow) {
            b->enableMenu(true);
            b->enableMenuArrow(true);
            b->setMenuArrowIcon(QStringLiteral("toolbar_menu_arrow"));
            connect(b, &KivoToolButton::menuArrowClicked, this, [this, name]() { showMenu(name); });
        } else if (e.hasMenu()) {
            // opened by the tool's trigger, so a trigger the list refuses opens nothing
            b->enableMenu(true);
            // The list emits triggered for its tools by name, so each button filters for its own.
            // Using the button as context drops the connection with it.
            connect(m_elements, &KivoToolElementList::triggered, b, [this, name](const QString &tool) {
                if (tool == name)
                    showMenu(name);
            });
        }
        connect(b, &KivoToolButton::maskClicked, this, [this, name]() { emit buttonMaskClicked(name); });
        const auto painter = m_painters.constFind(name);
        // Applies painters registered before this button existed. One whose guard object has since
        // been deleted is left out.
        if (painter != m_painters.constEnd() && (!painter->guarded || painter->guard))
            b->registerPainterFunc(painter->guard, painter->func);
        // New buttons take over the current master state, so a masked bar stays masked after a
        // rebuild.
        b->enableMask(!m_masterEnabled);
        b->setVisible(m_elements->isToolElementVisible(name));
        m_layout->addWidget(b);
        m_buttons.insert(name, b);
        m_order.append(name);
    }
    // Runs after the loop because it walks m_order, which is complete only now.
    buildCustomMenus();
}

KivoToolButton *KivoToolBar::toToolButton(const QString &name) const
{
    return m_buttons.value(name);
}

QStringList KivoToolBar::buttonNames() const
{
    return m_order;
}

QMenu *KivoToolBar::menuFor(const QString &name)
{
    if (!m_elements)
        return nullptr;
    const KivoToolElement e = m_elements->element(name);
    if (!e.hasMenu())
        return nullptr;
    // A menu deleted elsewhere leaves a null QPointer, so it is built again.
    if (QMenu *built = m_menus.value(name))
        return built;
    QMenu *menu = new KivoMenu(this);
    // Stored before the children are visited: if A contains B and B contains A, the inner
    // menuFor(A) returns this menu instead of recursing.
    m_menus.insert(name, menu);
    menu->setObjectName(name + QStringLiteral("_menu"));
    const QSharedPointer<QAction> toolAction = m_elements->action(name);
    for (const QString &type : e.menuTypes) {
        if (!m_menuFuncs.contains(type))
            continue;
        // Belongs to the menu and is only passed to the function; the entry shown is the action
        // the function returns, and a null result adds nothing.
        auto *holder = new QAction(menu);
        KivoToolBarWidgetAction *wa = m_menuFuncs.value(type)(toolAction.data(), holder, QSize());
        if (wa) {
            m_menuWidgetActions.append(wa);
            menu->addAction(wa);
        }
    }
    for (const QString &child : e.children) {
        if (m_removedEntries.contains(child) || child == name)
            continue;
        const KivoToolElement ce = m_elements->element(child);
        if (ce.isSeparator()) {
            QAction *separator = menu->addSeparator();
            separator->setObjectName(child);
            separator->setVisible(ce.visible);
            m_separators.insert(child, separator);
            continue;
        }
        QSharedPointer<QAction> a = m_elements->action(child);
        if (!a)
            continue;
        // A child with its own menu is built recursively, and the result becomes its sub menu.
        if (ce.hasMenu()) {
            if (QMenu *sub = menuFor(child))
                a->setMenu(sub);
        }
        // addAction() does not take ownership; the action stays with its shared pointers, which is
        // why clearMenus() does not delete it.
        menu->addAction(a.data());
    }
    connect(menu, &QMenu::aboutToShow, this, [this, name]() {
        if (m_elements)
            m_elements->notifyMenuVisible(name, true);
    });
    connect(menu, &QMenu::aboutToHide, this, [this, name]() {
        if (m_elements)
            m_elements->notifyMenuVisible(name, false);
    });
    return menu;
}

void KivoToolBar::showMenu(const QString &name)
{
    QMenu *menu = menuFor(name);
    KivoToolButton *b = m_buttons.value(name);
    if (!menu || !b)
        return;
    QPoint at = m_orientation == Qt::Horizontal ? b->mapToGlobal(QPoint(0, b->height()))
                                                : b->mapToGlobal(QPoint(b->width(), 0));
    // A bar in the lower half of its window (the meeting window's bottom bars) opens its menus
    // upwards, so that they never cover the bar itself.
    if (m_orientation == Qt::Horizontal) {
        // With a 800 high window and the bar's middle at 770, 770 > 400 opens upwards: a button
        // top at global y 950 and a 200 high menu give y = 750. The size hint is used because a
        // menu not yet shown has no final size.
        const QWidget *top = window();
        const int barMiddle = mapTo(top, QPoint(0, height() / 2)).y();
        if (barMiddle > top->height() / 2)
            at = b->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
    }
    menu->popup(at);
}

QMenu *KivoToolBar::toolMenu(const QString &name)
{
    return menuFor(name);
}

void KivoToolBar::hideMenu(const QString &name)
{
    for (auto it = m_menus.begin(); it != m_menus.end(); ++it) {
        // Hiding a visible menu emits aboutToHide, which tells the element list that it closed.
        if ((name.isEmpty() || it.key() == name) && it.value() && it.value()->isVisible())
            it.value()->hide();
    }
}

bool KivoToolBar::isMenuVisible(const QString &name) const
{
    const QPointer<QMenu> m = m_menus.value(name);
    return m && m->isVisible();
}

void KivoToolBar::setToolElementVisible(const QString &name, bool visible)
{
    if (m_elements)
        m_elements->setToolElementVisible(name, visible);
    // Set directly as well, so the button does not depend on the list sending its signal.
    if (KivoToolButton *b = m_buttons.value(name))
        b->setVisible(visible);
}

// A second function for the same type replaces the first. All menus are deleted here, so a pointer
// obtained from toolMenu() must be fetched again afterwards.
void KivoToolBar::registerCustomMenuWidetFunc(const QString &menuType, const MenuWidgetFunc &func)
{
    m_menuFuncs.insert(menuType, func);
    // the menus are built again with the new widget
    hideMenu();
    clearMenus();
    buildCustomMenus();
}

void KivoToolBar::registerPainterFunc(const QString &toolName, QObject *guard, const PainterFunc &func)
{
    // Kept even without a button, for rebuild() to apply. The flag tells "no guard given" from
    // "guard deleted", since the QPointer is null in both cases.
    m_painters.insert(toolName, Painter{guard, guard != nullptr, func});
    if (KivoToolButton *b = m_buttons.value(toolName))
        b->registerPainterFunc(guard, func);
}

void KivoToolBar::enabledAllButtonMaster(bool enabled)
{
    m_masterEnabled = enabled;
    for (KivoToolButton *b : qAsConst(m_buttons))
        b->enableMask(!enabled);
}

void KivoToolBar::removeToolElementMenuAction(const QString &name)
{
    // Names are never taken off this list, so the entry stays out of every menu built later; the
    // code below handles a menu that already exists.
    if (!m_removedEntries.contains(name))
        m_removedEntries.append(name);
    if (!m_elements)
        return;
    const QString parent = m_elements->element(name).parentName;
    QPointer<QMenu> menu = m_menus.value(parent);
    if (menu) {
        if (QSharedPointer<QAction> a = m_elements->action(name))
            menu->removeAction(a.data());
    }
}

QWidget *KivoToolBar::centralWidget() const
{
    return m_central;
}

void KivoToolBar::setButtonSpacing(int spacing)
{
    // The layout outlives rebuild(), so the spacing does too.
    m_layout->setSpacing(spacing);
}
