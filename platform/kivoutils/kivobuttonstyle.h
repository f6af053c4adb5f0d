#pragma once
// Replacement drawing for a button: a draw function registered for a button paints its
// content instead of the button's own drawing when it reports true (drawn). Used by buttons
// with a look of their own (tab buttons); KivoToolButton::registerPainterFunc paints after
// the button's own drawing instead.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QIcon>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoButtonStyle
{
public:
    using DrawFunc = std::function<bool(QPainter *painter, const QRect &content, QIcon::Mode mode,
                                        const QSize &iconSize, const QString &text, int alignment,
                                        const QPalette &palette)>;

    // Registers the draw function of one button (an empty function removes it). The
    // registration ends with the button.
    static void registerDrawFunc(QWidget *button, const DrawFunc &func);
    // The draw function of a button, empty when none is registered.
    static DrawFunc drawFunc(const QWidget *button);
};

KIVO_UTILS_END_NAMESPACE
