/*
 * Holds a map of named theme items, filled from a built-in JSON resource on first use, and derives
 * colours, fonts, style sheets and tinted icons from it. Pixmaps are cached by name, mode and
 * pixel ratio. prepareIcons draws images ahead on other threads, and truncateIcon later collects
 * them and turns them into cached pixmaps. When an icon colour changes, both stores are emptied
 * and the generation count goes up before themeChanged is emitted, so a receiver that asks again
 * gets the new colours.
 */
#include "platform/kivoutils/kivothemer.h"

#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivoutilsinterceptor.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStyle>
#include <QWidget>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <memory>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {

// An unreadable file, a parse error and a top level that is not an object all give an empty map
// with ok set to false.
QVariantMap readItems(const QString &file, bool *ok)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    QJsonParseError err{};
    const QJsonDocument doc = KivoJsonReader::read(f.readAll(), &err);
    *ok = err.error == QJsonParseError::NoError && doc.isObject();
    return *ok ? doc.object().toVariantMap() : QVariantMap();
}

// The theme items that colour the icons of each mode.
const char *iconColorItem(QIcon::Mode mode)
{
    switch (mode) {
    case QIcon::Active: return "$clr_dominant";
    case QIcon::Selected: return "$clr_highlight";
    case QIcon::Disabled: return "$clr_icon_disabled";
    case QIcon::Normal: break;
    }
    return "$clr_normal";
}

// CSS weights (100 .. 900) as Qt weights.
int qtWeight(int cssWeight)
{
    // The steps are tested from the top down, so a weight between two of them takes the lower one:
    // 650 gives DemiBold. Below 400 everything is Light.
    if (cssWeight >= 800)
        return QFont::ExtraBold;
    if (cssWeight >= 700)
        return QFont::Bold;
    if (cssWeight >= 600)
        return QFont::DemiBold;
    if (cssWeight >= 500)
        return QFont::Medium;
    if (cssWeight >= 400)
        return QFont::Normal;
    return QFont::Light;
}

const QString kRolePrefix = QStringLiteral("$font_role_");

qreal appDevicePixelRatio()
{
    // Without a GUI application there is no ratio to ask for, and 1.0 is used.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return app->devicePixelRatio();
    return 1.0;
}

} // namespace

KivoThemer *KivoThemer::instance()
{
    // Created on first use and not deleted, so the pointer stays valid until the process ends.
    static KivoThemer *themer = new KivoThemer();
    return themer;
}

KivoThemer::KivoThemer()
{
    bool ok = false;
    m_items = readItems(QStringLiteral(":/kivoutils/theme/default.json"), &ok);
    if (!ok)
        KIVO_LOG_WARN("KivoThemer", "[WARN][%s][%s] default theme items missing");
    // Without a GUI application the family stays empty here, and applicationFont fills it in
    // later.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_platformFamily = QGuiApplication::font().family();
}

namespace {
QString iconCacheKey(const QString &name, QIcon::Mode mode, qreal dpr)
{
    return name + QLatin1Char('/') + QString::number(int(mode)) + QLatin1Char('@') + QString::number(dpr);
}
} // namespace

QPixmap KivoThemer::truncateIcon(const QString &name, QIcon::Mode mode)
{
    const qreal dpr = appDevicePixelRatio();
    const QString key = iconCacheKey(name, mode, dpr);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    // The skin may map the requested mode to another one for colouring, so the tint can differ
    // from that of the mode itself.
    const QColor tint = iconColor(KivoSkin::colourMode(name, mode));
    QPixmap pm;
    const auto prepared = m_prepared.find(key);
    if (prepared != m_prepared.end()) {
        // Copied before the erase, which invalidates the iterator. The entry is used up here, as
        // the pixmap goes into the cache below.
        const PreparedIcon picture = prepared.value();
        m_prepared.erase(prepared);
        // A picture in another colour is dropped and painted again. With the right colour, get()
        // waits until the drawing thread has delivered the image.
        if (picture.tint == tint)
            pm = QPixmap::fromImage(picture.image.get());
    }
    // Reached when nothing was prepared, the tint did not match or the prepared image was empty.
    if (pm.isNull())
        pm = KivoSkin::paint(name, mode, dpr, tint);
    m_cache.insert(key, pm);
    return pm;
}

void KivoThemer::prepareIcons(const QStringList &names)
{
    // One picture to draw, with the promise through which the thread hands it over.
    struct Drawing
    {
        QString name;
        QColor tint;
        std::promise<QImage> image;
    };
    // The ratio and the tints are read here on the calling thread, and the drawing thread receives
    // them as values.
    const qreal dpr = appDevicePixelRatio();
    auto drawings = std::make_shared<std::vector<Drawing>>();
    drawings->reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names) {
        const QString key = iconCacheKey(name, QIcon::Normal, dpr);
        // Leaves out what is drawn or under way. A name given twice is also caught, since its
        // first occurrence has been inserted by then.
        if (m_cache.contains(key) || m_prepared.contains(key))
            continue;
        PreparedIcon picture;
        picture.tint = iconColor(KivoSkin::colourMode(name, QIcon::Normal));
        drawings->push_back(Drawing{name, picture.tint, std::promise<QImage>()});
        // A shared future can be copied, which the hash entry needs; a plain std::future can only
        // be moved.
        picture.image = drawings->back().image.get_future().share();
        m_prepared.insert(key, picture);
    }
    if (drawings->empty())
        return;
    // Threads that have finished are let go; the rest are kept to be waited for.
    m_drawing.erase(std::remove_if(m_drawing.begin(), m_drawing.end(),
                                   [](const std::future<void> &drawing) {
                                       // Waiting zero seconds just asks whether the thread is
                                       // done.
                                       return drawing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                   }),
                    m_drawing.end());
    // The future from std::async waits for its thread when destroyed, so dropping it here would
    // hold the caller until the last picture is drawn. The shared pointer keeps the list alive for
    // the thread after this method returns.
    m_drawing.push_back(std::async(std::launch::async, [drawings, dpr]() {
        // Each picture has its own promise, so the first can be collected while later ones are
        // still being drawn.
        for (Drawing &drawing : *drawings)
            drawing.image.set_value(KivoSkin::paintImage(drawing.name, QIcon::Normal, dpr, drawing.tint));
    }));
}

QPixmap KivoThemer::truncateIcon(const QString &name, QIcon::Mode mode, const QSize &size)
{
    // An invalid size means the skin's own size, which goes through the cache. Any other size is
    // painted anew on each call, so callers that need it often should keep the pixmap.
    if (!size.isValid() || size == KivoSkin::iconSize(name))
        return truncateIcon(name, mode);
    return KivoSkin::paint(name, mode, size, appDevicePixelRatio(), iconColor(KivoSkin::colourMode(name, mode)));
}

QColor KivoThemer::iconColor(QIcon::Mode mode) const
{
    // The skin's built-in colour of the mode steps in when the item is missing or is not a colour.
    return themeColor(QString::fromLatin1(iconColorItem(mode)), KivoSkin::modeColor(mode));
}

QIcon KivoThemer::icon(const QString &name)
{
    QIcon icon;
    for (QIcon::Mode m : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled})
        icon.addPixmap(truncateIcon(name, m), m);
    return icon;
}

quint64 KivoThemer::iconGeneration() const
{
    return m_iconGeneration;
}

KivoIconInfo KivoThemer::queryIconInfo(const QString &name) const
{
    KivoIconInfo info;
    info.exists = KivoSkin::contains(name);
    info.size = KivoSkin::iconSize(name);
    return info;
}

KivoIconTablePtr KivoThemer::queryIconTable(const QString &name) const
{
    // The interceptor can withhold a table by name, even one the skin has.
    if (!KivoUtilsInterceptor::current()->resourceAvailable(KivoUtilsResource::IconTable, name))
        return {};
    const QStringList names = KivoSkin::iconTableNames(name);
    if (names.isEmpty())
        return {};
    return KivoIconTablePtr::create(name, names);
}

bool KivoThemer::queryStyleSheet(const QString &name, QString &out) const
{
    KivoUtilsInterceptor *interceptor = KivoUtilsInterceptor::current();
    if (name.isEmpty() || !interceptor->resourceAvailable(KivoUtilsResource::StyleSheet, name))
        return false;
    QStringList candidates;
    // The interceptor's file is tried first and the built-in one second; the first that opens
    // wins. For "dialog_common" the built-in path is ":/kivoutils/qss/dialog_common.qss".
    const QString file = interceptor->resourceFile(KivoUtilsResource::StyleSheet, name);
    if (!file.isEmpty())
        candidates << file;
    candidates << QStringLiteral(":/kivoutils/qss/") + name + QStringLiteral(".qss");
    for (const QString &path : qAsConst(candidates)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            out = QString::fromUtf8(f.readAll());
            return true;
        }
    }
    return false;
}

QString KivoThemer::queryStyleSheet(const QString &name) const
{
    // A missing sheet and an empty one both come back as an empty string; use the other overload
    // to tell them apart.
    QString sheet;
    queryStyleSheet(name, sheet);
    return sheet;
}

QFont KivoThemer::applicationFont() const
{
    QFont font = QGuiApplication::font();
    QStringList families;
    for (const QVariant &family : m_items.value(QStringLiteral("$font_families")).toList())
        families << family.toString();
    // Happens when this object was created before the GUI application; the family is then taken
    // from the current font and kept.
    if (m_platformFamily.isEmpty())
        m_platformFamily = font.family();
    if (!families.contains(m_platformFamily))
        families << m_platformFamily;
    // The family is the whole list, as Qt itself keys the font engine of a font's first script:
    // with only the first family, each further script (Chinese text after Latin) would look the
    // same face, size and weight up again and load a second engine for it.
    font.setFamily(families.join(QLatin1Char(',')));
    font.setFamilies(families);
    // Without the item the size is 16. Qt rejects pixel sizes below 1, hence the lower bound for
    // zero or unreadable values.
    font.setPixelSize(qMax(1, m_items.value(QStringLiteral("$font_app"), 16).toInt()));
    return font;
}

QString KivoThemer::applicationStyleSheet() const
{
    QString sheet = queryStyleSheet(QStringLiteral("application"));
    for (const QString &role : textRoles()) {
        const QVariantMap item = m_items.value(kRolePrefix + role).toMap();
        // A role "body" with size 14 and weight 400 becomes *[text_role="body"] { font-size: 14px;
        // font-weight: 400; }. The weight stays in CSS units here, whereas roleFont converts it.
        sheet += QStringLiteral("*[text_role=\"%1\"] { font-size: %2px; font-weight: %3; }")
                     .arg(role)
                     .arg(item.value(QStringLiteral("size")).toInt())
                     .arg(item.value(QStringLiteral("weight"), 400).toInt());
    }
    return sheet;
}

QStringList KivoThemer::textRoles() const
{
    QStringList roles;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        // The size test also keeps out "$font_role_classes", which shares the prefix but maps
        // class names to roles and has no size.
        if (it.key().startsWith(kRolePrefix) && it.value().toMap().value(QStringLiteral("size")).toInt() > 0)
            roles << it.key().mid(kRolePrefix.size());
    }
    return roles;
}

QFont KivoThemer::roleFont(const QString &role) const
{
    QFont font = applicationFont();
    const QVariantMap item = m_items.value(kRolePrefix + role).toMap();
    const int size = item.value(QStringLiteral("size")).toInt();
    // An unknown role yields an empty map and so size 0, which leaves the application font as it
    // is.
    if (size <= 0)
        return font;
    font.setPixelSize(size);
    font.setWeight(qtWeight(item.value(QStringLiteral("weight"), 400).toInt()));
    return font;
}

void KivoThemer::applyTextRoles() const
{
    const QVariantMap classes = m_items.value(QStringLiteral("$font_role_classes")).toMap();
    // The key is the widget class name and the value its role.
    for (auto it = classes.constBegin(); it != classes.constEnd(); ++it)
        QApplication::setFont(roleFont(it.value().toString()), it.key().toLatin1().constData());
}

void KivoThemer::setTextRole(QWidget *widget, const QString &role)
{
    // Setting the same role again stops here and spares the widget a restyle.
    if (!widget || widget->property("text_role").toString() == role)
        return;
    widget->setProperty("text_role", role);
    if (widget->style()) {
        // Style sheet rules that select on a dynamic property are not matched again when the
        // property changes; polishing anew makes the new role's rule apply.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    widget->update();
}

QVariant KivoThemer::themeItem(const QString &name) const
{
    return m_items.value(name);
}

QColor KivoThemer::themeColor(const QString &name, const QColor &fallback) const
{
    // An unknown name gives an empty string, which is not a valid colour, so it ends in the
    // fallback as well.
    const QColor c(m_items.value(name).toString());
    return c.isValid() ? c : fallback;
}

QStringList KivoThemer::themeItemNames() const
{
    return m_items.keys();
}

bool KivoThemer::loadThemeItems(const QString &jsonFile)
{
    bool ok = false;
    // Read into a map of its own first, so a bad file leaves the current items untouched.
    const QVariantMap items = readItems(jsonFile, &ok);
    if (!ok) {
        KIVO_LOG_WARN("KivoThemer", "[WARN][%s][%s] cannot read theme items from %s", qUtf8Printable(jsonFile));
        return false;
    }
    setThemeItems(items);
    return true;
}

void KivoThemer::setThemeItems(const QVariantMap &items, bool iconColorChanged)
{
    QStringList changed;
    bool iconItemChanged = false;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // Only real changes are stored and reported; items absent from the given map keep their
        // values.
        if (m_items.value(it.key()) != it.value()) {
            m_items.insert(it.key(), it.value());
            changed.append(it.key());
            for (QIcon::Mode m : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled})
                iconItemChanged = iconItemChanged || it.key() == QLatin1String(iconColorItem(m));
        }
    }
    // icons drawn in the old colours are drawn again
    if (iconColorChanged || iconItemChanged) {
        // This has to come before the signal, or receivers would fetch the old pixmaps again.
        // Drawings still running finish on their threads, but their pictures are no longer found.
        m_cache.clear();
        m_prepared.clear();
        ++m_iconGeneration;
    }
    // Setting values that are already in place emits nothing unless the caller says that the icon
    // colours changed.
    if (!changed.isEmpty() || iconColorChanged)
        emit themeChanged(iconColorChanged, changed);
}

KIVO_UTILS_END_NAMESPACE
