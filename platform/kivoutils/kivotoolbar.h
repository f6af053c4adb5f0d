#pragma once
// A bar of tool buttons built from a tool element list: one KivoToolButton per tool (named
// after it), menus of menu entries or custom menu widgets, per-tool painters and masks. Menus
// holding custom menu widgets are built as soon as the elements (or the widget function) are
// set, so their widgets exist before the menu first opens; menu entries with a menu of their
// own open it as a sub menu.

#include "platform/kivoutils/kivowidget.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSharedPointer>
#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class KivoToolBarWidgetAction;
class KivoToolButton;
class KivoToolElementList;

class KivoToolBar : public KivoWidget
{
    Q_OBJECT
public:
    using MenuWidgetFunc = std::function<KivoToolBarWidgetAction *(QAction *toolAction, QAction *menuAction, const QSize &size)>;
    using PainterFunc = std::function<void(QPainter *painter, const QSize &iconSize, QIcon::Mode mode)>;

    explicit KivoToolBar(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
    ~KivoToolBar() override;

    void setToolElements(KivoToolElementList *elements);
    KivoToolElementList *toolElements() const;
    KivoToolButton *toToolButton(const QString &name) const;
    QStringList buttonNames() const;
    // Hides the open menu of a tool ("" hides every open menu).
    void hideMenu(const QString &name = QString());
    bool isMenuVisible(const QString &name) const;
    // Opens the menu of a tool below (or beside) its button.
    void showMenu(const QString &name);
    // The menu of a tool or menu entry (built when missing); null when it has none.
    QMenu *toolMenu(const QString &name);
    void setToolElementVisible(const QString &name, bool visible);
    // Custom menu widget for a menu type ("tableview", "more", "console").
    void registerCustomMenuWidetFunc(const QString &menuType, const MenuWidgetFunc &func);
    void registerPainterFunc(const QString &toolName, QObject *guard, const PainterFunc &func);
    // false masks every button: clicks report buttonMaskClicked(name) instead.
    void enabledAllButtonMaster(bool enabled);
    // Takes a menu entry out of its tool's menu.
    void removeToolElementMenuAction(const QString &name);
    // The widget panels of the bar are parented to.
    QWidget *centralWidget() const;
    void setButtonSpacing(int spacing);

signals:
    void buttonMaskClicked(const QString &name);

private:
    void rebuild();
    QMenu *menuFor(const QString &name);
    bool hasCustomMenuWidget(const QString &name) const;
    void clearMenus();
    void buildCustomMenus();

    Qt::Orientation m_orientation;
    QPointer<KivoToolElementList> m_elements;
    QBoxLayout *m_layout = nullptr;
    QWidget *m_central = nullptr;
    QHash<QString, KivoToolButton *> m_buttons;
    QStringList m_order;
    QHash<QString, QPointer<QMenu>> m_menus;
    QList<QPointer<QAction>> m_menuWidgetActions;
    QHash<QString, QPointer<QAction>> m_separators;
    QHash<QString, MenuWidgetFunc> m_menuFuncs;
    struct Painter {
        QPointer<QObject> guard;
        bool guarded = false;
        PainterFunc func;
    };
    QHash<QString, Painter> m_painters;
    QStringList m_removedEntries;
    bool m_masterEnabled = true;
};
