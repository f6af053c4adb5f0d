#pragma once
// The elements of a tool bar, read from a named JSON configuration: ordered tools with a name,
// icon, text, check state, hot key, visibility condition and menu. Each tool has an action
// (given by the provider, or made here); triggering it reports triggered(name, checked).
//
// Configuration "<name>.json", looked up in the folders added with addConfigurationSearchPath
// (the windows that own a tool bar ship their configurations there, e.g. ":/tools"), then in
// ":/kivoutils/tools"; the library's seam may name a file first (KivoUtilsInterceptor):
//   {"elements": [
//     {"name": "room_share", "icon": "room_share", "text": "share", "menu": "list",
//      "children": ["room_share__screen_share", "share_separator", "room_share__canvas"]},
//     {"name": "room_share__screen_share", "text": "screen"},
//     {"name": "member", "checkable": true, "hotkey": "P", "condition": "role == host",
//      "menu_arrow": true, "visible": true}
//   ]}
// Names with two underscores are menu entries of the tool before them ("parent" names the
// tool for other names, e.g. a separator inside a menu); names containing "separator" are
// separators. "menu" may list several custom menu types, e.g. ["console",
// "more"]: the menu then shows their widgets in that order, above the menu entries. A menu
// entry with a menu of its own opens it as a sub menu. A configuration with "exclusive": true
// beside its elements keeps one checkable tool checked at a time (a picker of modes): checking
// one unchecks the others, and a click on the checked one leaves it checked.

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <functional>

class QAction;
class QActionGroup;

struct KivoToolElement
{
    QString name;
    QString icon;
    QString text;
    bool checkable = false;
    bool checked = false;
    QString hotKey;
    QString condition;
    QString menuType;      // "", "list", or a custom menu widget type ("tableview", "more", "console")
    QStringList menuTypes; // every menu type, in order (menuType is the first)
    bool menuArrow = false;
    bool iconOnly = false; // drawn without its text, which becomes the tool tip
    bool visible = true;
    QStringList children;  // menu entries, in order
    QString parentName;    // the tool whose menu holds this entry
    bool isSeparator() const { return name.contains(QLatin1String("separator")); }
    bool isMenuEntry() const { return !parentName.isEmpty(); }
    bool hasMenu() const { return !menuType.isEmpty() || !children.isEmpty(); }
};

class KivoToolElementList : public QObject
{
    Q_OBJECT
public:
    using ActionProvider = std::function<QSharedPointer<QAction>(const QString &name)>;
    using EvalInterpreter = std::function<bool(const QString &tool, const QString &condition)>;
    using TriggerValidate = std::function<bool(const QString &tool, bool checked)>;

    KivoToolElementList(const QString &configName, QObject *parent = nullptr,
                        const ActionProvider &provider = ActionProvider());
    ~KivoToolElementList() override;

    // Adds a folder (or resource folder) searched for configurations, before the library's own.
    static void addConfigurationSearchPath(const QString &folder);
    static QStringList configurationSearchPaths();
    // The file a configuration name is read from (empty when there is none).
    static QString configurationFile(const QString &configName);

    QString configName() const;
    bool isLoaded() const;
    // Top-level tools in order (menu entries excluded).
    QStringList toolNames() const;
    // Every element name in configuration order.
    QStringList elementNames() const;
    KivoToolElement element(const QString &name) const;
    bool contains(const QString &name) const;
    QStringList menuEntries(const QString &name) const;

    QSharedPointer<QAction> action(const QString &name) const;
    // Triggers of these tools are refused while their action's "allow_use" property is false.
    void addNeedJudgeAllowUseAction(const QString &name);
    void attachEvalInterpreter(const EvalInterpreter &interpreter);
    // Re-evaluates every tool condition with the interpreter and updates visibility.
    void updateByEvalInterpreter();
    void setTriggerValidate(const TriggerValidate &validate);
    // Sets the check state; with trigger, reports it as a trigger too.
    void setToolChecked(const QString &name, bool checked, bool trigger);
    bool isToolChecked(const QString &name) const;
    void setToolElementVisible(const QString &name, bool visible);
    bool isToolElementVisible(const QString &name) const;
    // Hot keys of visible tools, and of hidden ones.
    QStringList availableHotKeys() const;
    QStringList invalidHotKeys() const;
    // The tool a hot key belongs to ("" when none).
    QString toolOfHotKey(const QString &hotKey) const;
    // Reports a menu shown or hidden (the tool bar calls this).
    void notifyMenuVisible(const QString &name, bool visible);

signals:
    void triggered(const QString &name, bool checked);
    void menuVisibleChanged(const QString &name, bool visible);
    void elementVisibleChanged(const QString &name, bool visible);

private:
    bool load();
    void onActionTriggered(const QString &name, bool checked);

    QString m_configName;
    bool m_loaded = false;
    QList<KivoToolElement> m_elements;
    QHash<QString, int> m_index;
    QHash<QString, QSharedPointer<QAction>> m_actions;
    QStringList m_allowUse;
    bool m_exclusive = false;
    QActionGroup *m_exclusiveGroup = nullptr;
    EvalInterpreter m_interpreter;
    TriggerValidate m_validate;
};
