#pragma once
// The built-in skin: the table of every icon and picture name the client asks for, with its
// size, and a painter that draws a clean glyph for each at run time (so every name resolves
// to a real image of a definite size, in every icon mode and at every device pixel ratio).

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoSkin
{
public:
    // Every name of the skin's icon and picture table, in table order.
    static const QStringList &iconNames();
    static bool contains(const QString &name);
    // Logical size of the image (device-independent pixels); invalid for unknown names.
    static QSize iconSize(const QString &name);
    // True for the large pictures (backgrounds, logos, empty-state pictures).
    static bool isPicture(const QString &name);

    // Names of the icons of an icon table ("signal", "main", "emoji"); empty for unknown tables.
    static QStringList iconTableNames(const QString &table);
    static QStringList iconTables();

    // Draws the image of a name. Unknown names get a generic 16 x 16 glyph.
    static QPixmap paint(const QString &name, QIcon::Mode mode, qreal devicePixelRatio = 1.0);
    static QPixmap paint(const QString &name, QIcon::Mode mode, const QSize &size, qreal devicePixelRatio);
};

KIVO_UTILS_END_NAMESPACE
