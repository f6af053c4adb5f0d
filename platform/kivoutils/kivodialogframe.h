#pragma once
// The library's dialog shape for a window of its own: a rounded frame with a fine edge (drawn by
// the skin's rule for the frame's object name) that holds the window's contents. Where a
// compositor shows translucent windows, the window is translucent outside the frame and the
// library's window shadow fills margins around it; without one there are no margins and the
// window's shape is cut to the frame's rounded outline, so that the window system shows it round
// as well (the frame's rounded edge is drawn just inside).

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QFrame>
#include <QRegion>

class QLabel;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoToolButton;

class KivoDialogFrame : public QFrame
{
    Q_OBJECT
public:
    // Width of the shadow around the frame (where the desktop composes) and the frame's radius.
    static constexpr int kShadowRadius = 16;
    static constexpr int kFrameRadius = 8;

    // Lays a new frame named objectName into window, which has no layout of its own yet; the
    // caller gives the frame the layout of the window's contents.
    KivoDialogFrame(QWidget *window, const QString &objectName);
    ~KivoDialogFrame() override;

    // Moves a dialog window over the middle of its owner's window, or of the primary screen's
    // free area without an owner (a window left to itself opens where the window system or
    // Qt's guess of the window frames puts it, off the owner's middle).
    static void centreOverOwner(QWidget *dialog, QWidget *owner);

    // The dialogs' title line: bold plain text of the given pixel size.
    static QLabel *titleLabel(const QString &text, const QString &objectName, int pixelSize, QWidget *parent);

    // Gives a dialog's button the dialogs' look, drawn by the application style sheet through its
    // "dialog_button" property: the main choice (primary) blue, the others framed white; 12 px
    // of room on each side of the caption.
    static void styleButton(KivoToolButton *button, bool primary);

    // The rounded outline of a window of that size, as a window shape (its corners left out).
    static QRegion roundedShape(const QSize &size, int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

KIVO_UTILS_END_NAMESPACE
