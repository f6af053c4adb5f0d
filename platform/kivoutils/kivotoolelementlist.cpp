/*
 * Turns a named JSON configuration into tool elements, makes an action for each one that is not a
 * separator, and reports triggers under the element's name. The constructor does the loading:
 * load() fills m_elements in configuration order and m_index with the position of each name, and
 * the actions are made from these. Afterwards visibility and checked state are changed by name. A
 * trigger of an action passes onActionTriggered(), which may refuse it, before the list's own
 * triggered signal goes out.
 */
#include "platform/kivoutils/kivotoolelementlist.h"

#include "platform/kivoutils/kivoutilsinterceptor.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>

KivoToolElementList::KivoToolElementList(const QString &configName, QObject *parent, const ActionProvider &provider)
    : QObject(parent)
    , m_configName(configName)
{
    // A failed load leaves m_elements empty, so no actions are made.
    m_loaded = load();
    for (const KivoToolElement &e : qAsConst(m_elements)) {
        if (e.isSeparator())
            continue;
        // Without a provider, or when it returns null, a new action is made. A text or icon name
        // that a provided action already has is kept.
        QSharedPointer<QAction> a = provider ? provider(e.name) : QSharedPointer<QAction>();
        if (!a)
            a = QSharedPointer<QAction>::create(nullptr);
        if (a->text().isEmpty())
            a->setText(QCoreApplication::translate("KivoToolElementList", e.text.isEmpty() ? qPrintable(e.name) : qPrintable(e.text)));
        a->setObjectName(e.name);
        if (e.checkable) {
            // A checkable action handed in (a device switch) shows its own state; the
            // configured state is only where the list starts a new one.
            if (!a->isCheckable()) {
                a->setCheckable(true);
                a->setChecked(e.checked);
            }
            if (m_exclusive) {
                if (!m_exclusiveGroup)
                    m_exclusiveGroup = new QActionGroup(this);
                m_exclusiveGroup->addAction(a.data());
            }
        }
        if (e.iconOnly)
            a->setProperty("icon_only", true);
        // An element named "save" without a configured icon gets "save" here. KivoToolButton takes
        // its icon from this property.
        if (!a->property("icon_name").isValid())
            a->setProperty("icon_name", e.icon.isEmpty() ? e.name : e.icon);
        a->setVisible(e.visible);
        // The lambda holds its own copy of the name. With the list as context, the connection ends
        // when the list dies, even if others still hold the action.
        const QString name = e.name;
        connect(a.data(), &QAction::triggered, this, [this, name](bool checked) { onActionTriggered(name, checked); });
        m_actions.insert(e.name, a);
    }
}

KivoToolElementList::~KivoToolElementList() = default;

namespace {
QStringList &searchPaths()
{
    static QStringList paths;
    return paths;
}
} // namespace

void KivoToolElementList::addConfigurationSearchPath(const QString &folder)
{
    // A list loads once, in its constructor, so a folder must be added before the lists that need
    // it are built.
    if (!folder.isEmpty() && !searchPaths().contains(folder))
        searchPaths().append(folder);
}

QStringList KivoToolElementList::configurationSearchPaths()
{
    // The built-in folder comes last, so a file of the same name in an added folder takes
    // precedence.
    return searchPaths() + QStringList{QStringLiteral(":/kivoutils/tools")};
}

QString KivoToolElementList::configurationFile(const QString &configName)
{
    // The interceptor's answer wins over the search and is returned without looking whether the
    // file exists.
    const QString given = KivoUtilsInterceptor::current()->resourceFile(KivoUtilsResource::ToolConfiguration,
                                                                         configName);
    if (!given.isEmpty())
        return given;
    // configuration names are plain names, never paths
    if (configName.isEmpty() || configName.contains(QLatin1Char('/')) || configName.contains(QLatin1Char('\\'))
        || configName.startsWith(QLatin1Char('.')))
        return QString();
    for (const QString &folder : configurationSearchPaths()) {
        const QString file = folder + QLatin1Char('/') + configName + QStringLiteral(".json");
        if (QFile::exists(file))
            return file;
    }
    return QString();
}

bool KivoToolElementList::load()
{
    const QString file = configurationFile(m_configName);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        KIVO_LOG_WARN("KivoToolElementList", "[WARN][%s][%s] no tool configuration %s", qUtf8Printable(m_configName));
        return false;
    }
    QJsonParseError err{};
    const QJsonDocument doc = KivoJsonReader::read(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        KIVO_LOG_WARN("KivoToolElementList", "[WARN][%s][%s] bad tool configuration %s", qUtf8Printable(m_configName));
        return false;
    }
    m_exclusive = doc.object().value(QStringLiteral("exclusive")).toBool(false);
    const QJsonArray elements = doc.object().value(QStringLiteral("elements")).toArray();
    for (const QJsonValue &v : elements) {
        const QJsonObject o = v.toObject();
        KivoToolElement e;
        e.name = o.value(QStringLiteral("name")).toString();
        // An entry that is not an object reads as one without a name and is skipped; of two
        // entries with the same name the first counts.
        if (e.name.isEmpty() || m_index.contains(e.name))
            continue;
        e.icon = o.value(QStringLiteral("icon")).toString();
        e.text = o.value(QStringLiteral("text")).toString();
        e.checkable = o.value(QStringLiteral("checkable")).toBool(false);
        e.checked = o.value(QStringLiteral("checked")).toBool(false);
        e.hotKey = o.value(QStringLiteral("hotkey")).toString();
        e.condition = o.value(QStringLiteral("condition")).toString();
        // One type may be given as a string, several as an array; menuType becomes the first, or
        // stays empty.
        const QJsonValue menu = o.value(QStringLiteral("menu"));
        if (menu.isArray()) {
            for (const QJsonValue &type : menu.toArray()) {
                if (!type.toString().isEmpty())
                    e.menuTypes.append(type.toString());
            }
        } else if (!menu.toString().isEmpty()) {
            e.menuTypes.append(menu.toString());
        }
        e.menuType = e.menuTypes.value(0);
        e.menuArrow = o.value(QStringLiteral("menu_arrow")).toBool(false);
        e.iconOnly = o.value(QStringLiteral("icon_only")).toBool(false);
        e.visible = o.value(QStringLiteral("visible")).toBool(true);
        for (const QJsonValue &c : o.value(QStringLiteral("children")).toArray())
            e.children.append(c.toString());
        // The part before the last "__" names the parent: "a__b__c" belongs to "a__b", while "__c"
        // has no parent because sep is 0. An explicit "parent" wins, and an empty one makes the
        // element top-level whatever its name.
        const int sep = e.name.lastIndexOf(QLatin1String("__"));
        if (o.contains(QStringLiteral("parent")))
            e.parentName = o.value(QStringLiteral("parent")).toString();
        else if (sep > 0)
            e.parentName = e.name.left(sep);
        // Taken before append(), the size is the position the element is about to get. Later steps
        // append but do not remove or reorder, so stored positions stay right.
        m_index.insert(e.name, m_elements.size());
        m_elements.append(e);
    }
    // children named "a__b" that the configuration lists only under their parent
    for (int i = 0; i < m_elements.size(); ++i) {
        for (const QString &child : m_elements.at(i).children) {
            if (m_index.contains(child))
                continue;
            KivoToolElement e;
            e.name = child;
            e.parentName = m_elements.at(i).name;
            m_index.insert(child, m_elements.size());
            m_elements.append(e);
        }
    }
    // entries listed by name only: attach them to their parent's menu in configuration order
    for (const KivoToolElement &e : qAsConst(m_elements)) {
        // The index is complete by now, so a parent may stand later in the file than its entry.
        // Listed children keep their order and the others follow: children "a__y" plus a separate
        // entry "a__x" end as "a__y", "a__x".
        if (e.parentName.isEmpty() || !m_index.contains(e.parentName))
            continue;
        KivoToolElement &parent = m_elements[m_index.value(e.parentName)];
        if (!parent.children.contains(e.name))
            parent.children.append(e.name);
        if (parent.menuType.isEmpty()) {
            parent.menuType = QStringLiteral("list");
            parent.menuTypes = QStringList{parent.menuType};
        }
    }
    return true;
}

QString KivoToolElementList::configName() const
{
    return m_configName;
}

bool KivoToolElementList::isLoaded() const
{
    return m_loaded;
}

QStringList KivoToolElementList::toolNames() const
{
    QStringList out;
    for (const KivoToolElement &e : m_elements) {
        if (!e.isMenuEntry())
            out.append(e.name);
    }
    return out;
}

QStringList KivoToolElementList::elementNames() const
{
    QStringList out;
    for (const KivoToolElement &e : m_elements)
        out.append(e.name);
    return out;
}

KivoToolElement KivoToolElementList::element(const QString &name) const
{
    // An unknown name gives a default element instead of an error.
    const int i = m_index.value(name, -1);
    return i < 0 ? KivoToolElement() : m_elements.at(i);
}

bool KivoToolElementList::contains(const QString &name) const
{
    return m_index.contains(name);
}

QStringList KivoToolElementList::menuEntries(const QString &name) const
{
    return element(name).children;
}

QSharedPointer<QAction> KivoToolElementList::action(const QString &name) const
{
    return m_actions.value(name);
}

void KivoToolElementList::addNeedJudgeAllowUseAction(const QString &name)
{
    // Only the name is stored; onActionTriggered() reads the action's "allow_use" property at each
    // trigger.
    if (!m_allowUse.contains(name))
        m_allowUse.append(name);
}

void KivoToolElementList::attachEvalInterpreter(const EvalInterpreter &interpreter)
{
    m_interpreter = interpreter;
}

void KivoToolElementList::updateByEvalInterpreter()
{
    // Attaching an interpreter evaluates nothing, so this has to be called then and again when the
    // outcome of a condition may have changed. Elements without a condition keep their visibility.
    if (!m_interpreter)
        return;
    for (const KivoToolElement &e : qAsConst(m_elements)) {
        if (e.condition.isEmpty())
            continue;
        setToolElementVisible(e.name, m_interpreter(e.name, e.condition));
    }
}

void KivoToolElementList::setTriggerValidate(const TriggerValidate &validate)
{
    m_validate = validate;
}

void KivoToolElementList::setToolChecked(const QString &name, bool checked, bool trigger)
{
    QSharedPointer<QAction> a = m_actions.value(name);
    if (!a)
        return;
    // setChecked() emits toggled but not triggered, so this path does not pass the checks in
    // onActionTriggered(). With trigger set, the list's signal is sent directly, for a
    // non-checkable action too.
    if (a->isCheckable())
        a->setChecked(checked);
    if (trigger)
        emit triggered(name, checked);
}

bool KivoToolElementList::isToolChecked(const QString &name) const
{
    QSharedPointer<QAction> a = m_actions.value(name);
    return a && a->isChecked();
}

void KivoToolElementList::setToolElementVisible(const QString &name, bool visible)
{
    const int i = m_index.value(name, -1);
    if (i < 0)
        return;
    // The action is set each time, since its visibility can be changed from outside, but the
    // signal goes out only when the element's own flag changes.
    const bool old = m_elements.at(i).visible;
    m_elements[i].visible = visible;
    if (QSharedPointer<QAction> a = m_actions.value(name))
        a->setVisible(visible);
    if (old != visible)
        emit elementVisibleChanged(name, visible);
}

bool KivoToolElementList::isToolElementVisible(const QString &name) const
{
    const int i = m_index.value(name, -1);
    if (i < 0)
        return false;
    // Climbs from parent to parent until one is hidden or has no parent. A parent name that is not
    // in the list gives false, so its entry counts as hidden.
    const KivoToolElement &e = m_elements.at(i);
    if (!e.visible)
        return false;
    // a menu entry is visible only while its tool is
    return e.parentName.isEmpty() || isToolElementVisible(e.parentName);
}

QStringList KivoToolElementList::availableHotKeys() const
{
    QStringList out;
    for (const KivoToolElement &e : m_elements) {
        if (!e.hotKey.isEmpty() && isToolElementVisible(e.name) && !QKeySequence(e.hotKey).isEmpty())
            out.append(e.hotKey);
    }
    return out;
}

QStringList KivoToolElementList::invalidHotKeys() const
{
    const QStringList available = availableHotKeys();
    QStringList out;
    for (const KivoToolElement &e : m_elements) {
        // Compared by text: when a visible and a hidden element share "Ctrl+P", the key is
        // available and is not listed here.
        if (!e.hotKey.isEmpty() && !available.contains(e.hotKey))
            out.append(e.hotKey);
    }
    return out;
}

QString KivoToolElementList::toolOfHotKey(const QString &hotKey) const
{
    for (const KivoToolElement &e : m_elements) {
        // The spelling must match exactly, and the first element in configuration order wins,
        // visible or not.
        if (e.hotKey == hotKey)
            return e.name;
    }
    return QString();
}

void KivoToolElementList::notifyMenuVisible(const QString &name, bool visible)
{
    emit menuVisibleChanged(name, visible);
}

void KivoToolElementList::onActionTriggered(const QString &name, bool checked)
{
    // A checkable action has already toggled when triggered arrives, so checked is its new state.
    // A switch turned on arrives with true, and a refusal sets it back to false; a button attached
    // to the action follows.
    QSharedPointer<QAction> a = m_actions.value(name);
    auto refuse = [&]() {
        // setChecked emits toggled, never triggered, so this does not come back here
        if (a && a->isCheckable())
            a->setChecked(!checked);
    };
    if (a && m_allowUse.contains(name)) {
        // An action without the property is allowed; a set value that reads as false refuses.
        const QVariant allow = a->property("allow_use");
        if (allow.isValid() && !allow.toBool()) {
            refuse();
            return;
        }
    }
    if (m_validate && !m_validate(name, checked)) {
        refuse();
        return;
    }
    emit triggered(name, checked);
}
