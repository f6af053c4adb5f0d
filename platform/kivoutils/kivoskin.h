#pragma once
// The built-in skin: the table of every icon and picture name the client asks for, with its
// size and its image. Icons come from the vendored SVG icon set (skin/tabler, its licence and
// version beside it) and are drawn in the colour of their icon mode, or in a fixed colour where
// the colour carries a meaning (signal levels, document kinds, warnings); pictures are SVG
// illustrations of the skin's own. Every name resolves to an image of a definite size, crisp at
// every device pixel ratio. A name the table lacks is logged once, recorded (fallbackNames) and
// drawn as a neutral icon.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QColor>
#include <QIcon>
#include <QImage>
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
    // Resource path of the SVG file of a name; empty for emoji and unknown names.
    static QString iconFile(const QString &name);
    // The SVG that stands in for unknown names.
    static QString neutralIconFile();
    // True when the icon takes the colour of its mode (not a fixed colour, not a picture).
    static bool isTinted(const QString &name);
    // The skin's own colour of an icon mode (used when the caller gives none).
    static QColor modeColor(QIcon::Mode mode);
    // Names asked for since the process started that the table lacks, in the order of their
    // first ask; each was served by the neutral icon.
    static QStringList fallbackNames();

    // Names of the icons of an icon table ("signal", "main", "emoji"); empty for unknown tables.
    static QStringList iconTables();
    static QStringList iconTableNames(const QString &table);

    // The switches of the microphone, camera and speaker (tool bars, seats and their name plates)
    // show their state by the mode they are drawn in: checked (QIcon::Selected) a microphone or
    // speaker is muted, a camera on; in the normal and active modes the opposite. The disabled
    // mode says nothing of the state: the name is drawn as given, so that a disabled switch is
    // drawn with the name of its state (switchIconName).
    static QString switchIconName(const QString &name, bool checked);

    // One rule for the colour of a device switch (microphone, camera, speaker) wherever it is
    // drawn (tool bars, seats, their name plates, the participants list): on is the plain icon in
    // the colour of the normal mode (or the caller's tint), off the slashed icon in the warning
    // red, readable on light bars and dark name plates alike, disabled the icon of its state in
    // the disabled colour. Other names take the colour of their mode (ColourRole::Mode).
    enum class ColourRole { Mode, On, Off, Disabled };
    struct SwitchLook
    {
        QString name;
        ColourRole role;
    };
    static SwitchLook switchLook(const QString &name, QIcon::Mode mode);
    // The mode whose colour an icon takes: a checked switch that is on is drawn in the colour of
    // the normal mode (checked says "on", not "chosen"); every other icon in its own mode's.
    static QIcon::Mode colourMode(const QString &name, QIcon::Mode mode);
    static QColor offColour();
    // The light colour of the buttons that lie over a video (the seats' camera, microphone and
    // more buttons): a switch of them that is on, and a plain one, are drawn in it.
    static QColor onVideoColour();

    // Draws the image of a name. A valid tint replaces the colour of the mode. Unknown names get
    // the neutral icon at 16 x 16.
    static QPixmap paint(const QString &name, QIcon::Mode mode, qreal devicePixelRatio = 1.0,
                         const QColor &tint = QColor());
    static QPixmap paint(const QString &name, QIcon::Mode mode, const QSize &size, qreal devicePixelRatio,
                         const QColor &tint = QColor());
    // The same drawing as an image (premultiplied ARGB, the device pixel ratio set), which any
    // thread may make; paint() is this image as a pixmap.
    static QImage paintImage(const QString &name, QIcon::Mode mode, qreal devicePixelRatio = 1.0,
                             const QColor &tint = QColor());
    static QImage paintImage(const QString &name, QIcon::Mode mode, const QSize &size, qreal devicePixelRatio,
                             const QColor &tint = QColor());
};

KIVO_UTILS_END_NAMESPACE
