#pragma once
// The active skin of the process: theme items (colours "$clr_...", fonts "$font_..."), style
// sheets by name, icons and pictures by name, and icon tables.

#include "platform/kivoutils/kivoutilsnamespace.h"
#include "platform/kivoutils/kivoicontable.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

KIVO_UTILS_BEGIN_NAMESPACE

struct KivoIconInfo
{
    bool exists = false;
    QSize size;
    bool isValid() const { return exists; }
};

class KivoThemer : public QObject
{
    Q_OBJECT
public:
    static KivoThemer *instance();

    // Pixmap of an icon or picture name in a mode (Normal, Active, Selected, Disabled), made
    // at the application's device pixel ratio (painters divide by it). Never null: a name the
    // skin does not know gets a generic glyph.
    QPixmap truncateIcon(const QString &name, QIcon::Mode mode = QIcon::Normal);
    // Pixmap of a given logical size.
    QPixmap truncateIcon(const QString &name, QIcon::Mode mode, const QSize &size);
    // The icon in all four modes.
    QIcon icon(const QString &name);
    KivoIconInfo queryIconInfo(const QString &name) const;
    // The colour of the icons of a mode: the theme items "$clr_normal" (normal), "$clr_dominant"
    // (active), "$clr_highlight" (selected) and "$clr_icon_disabled" (disabled).
    QColor iconColor(QIcon::Mode mode) const;
    // Null when the skin has no such table.
    KivoIconTablePtr queryIconTable(const QString &name) const;

    // Style sheet by name, from the skin's style-sheet folder. False (and out untouched) when
    // the skin has none of that name.
    bool queryStyleSheet(const QString &name, QString &out) const;
    QString queryStyleSheet(const QString &name) const;

    // Theme item by name ("$clr_dominant", "$font_normal", ...); invalid when unknown.
    QVariant themeItem(const QString &name) const;
    QColor themeColor(const QString &name, const QColor &fallback = QColor()) const;
    QStringList themeItemNames() const;

    // Loads theme items from a JSON object file ({"$clr_x": "#rrggbb", ...}); the items that
    // change are reported by themeChanged. Returns false when the file cannot be read.
    bool loadThemeItems(const QString &jsonFile);
    // Replaces or adds items; emits themeChanged with the names whose values changed.
    void setThemeItems(const QVariantMap &items, bool iconColorChanged = false);

signals:
    void themeChanged(bool iconColorChanged, const QStringList &changedItems);

private:
    KivoThemer();

    QVariantMap m_items;
    QHash<QString, QPixmap> m_cache;
};

KIVO_UTILS_END_NAMESPACE
