#pragma once
// The active skin of the process: theme items (colours "$clr_...", fonts "$font_..."), style
// sheets by name, icons and pictures by name, and icon tables.

#include "platform/kivoutils/kivoutilsnamespace.h"
#include "platform/kivoutils/kivoicontable.h"

#include <QFont>
#include <QHash>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <future>
#include <vector>

class QWidget;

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
    // Starts drawing the normal-mode pictures of these names (at the skin's size and the
    // application's device pixel ratio) on a thread of their own, one after another in the
    // order given, while the caller goes on: truncateIcon of such a name then takes the drawn
    // picture, waiting for it if need be, in place of drawing it itself. For the pictures of a
    // window about to be built: each call draws on its own thread, so a large picture goes in a
    // call of its own and the small icons of a window in one call together. A picture whose
    // colours changed in between is drawn again.
    void prepareIcons(const QStringList &names);
    // The icon in all four modes.
    QIcon icon(const QString &name);
    // Counts the changes of the icons' colours: a picture made from truncateIcon while the count
    // was another one shows the old colours.
    quint64 iconGeneration() const;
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

    // The application font: the skin's font families ("$font_families", CJK-capable first; the
    // platform default closes the list) at the application's pixel size ("$font_app"). The one
    // place where the client's font families are chosen.
    QFont applicationFont() const;
    // The application-wide style sheet: the skin's "application" sheet (scroll bars), followed by
    // one rule per text role for the widgets that name their role in the dynamic property
    // "text_role" (setTextRole).
    QString applicationStyleSheet() const;

    // Text roles ("title", "body", "secondary", "small", "button", "tab", "toolbar"): the theme
    // item "$font_role_<role>" gives the pixel size and the weight ({"size": 14, "weight": 400},
    // CSS weights). The font of a role is the application font at that size and weight; an
    // unknown role gives the application font.
    QStringList textRoles() const;
    QFont roleFont(const QString &role) const;
    // Makes the role fonts the default fonts of the widget classes that carry them (theme item
    // "$font_role_classes": {"QLabel": "body", ...}), so every window shows its labels, buttons,
    // check boxes, tabs and lists at the skin's sizes. A font a widget sets itself, and a font of
    // a style sheet, still win. Call after QApplication::setFont and setStyleSheet, which forget the class fonts.
    void applyTextRoles() const;
    // Gives the widget the role: the rule of the application style sheet for that role applies.
    static void setTextRole(QWidget *widget, const QString &role);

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
    // Pictures being drawn by prepareIcons, by cache key, with the colour they are drawn in.
    struct PreparedIcon
    {
        QColor tint;
        std::shared_future<QImage> image;
    };
    QHash<QString, PreparedIcon> m_prepared;
    // The threads of prepareIcons that may still be drawing.
    std::vector<std::future<void>> m_drawing;
    quint64 m_iconGeneration = 0;
    // The platform's default family, taken before the application font replaces it.
    mutable QString m_platformFamily;
};

KIVO_UTILS_END_NAMESPACE
