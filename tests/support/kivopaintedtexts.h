#pragma once
// The texts a window paints, as a user sees them: the window is rendered onto a device that keeps
// every text item instead of pixels, with the widget that painted it, where its letters lie and
// the part of the window its painting could reach (the widget's visible region less what lies in
// front of it, and the painter's clip). Texts that widgets draw themselves are in it as well: a
// delegate's row, a header section, a tool button's shortened title, a label inside a graphics
// scene.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>
#include <QWidget>

class KivoPaintedTexts
{
public:
    struct Item
    {
        // The widget that painted the text (for a scene's widget, the embedded widget under it).
        QPointer<QWidget> widget;
        QString text;
        QFont font;
        // The letters' ink, in the window's coordinates.
        QRect ink;
        // Where the painting could reach, in the window's coordinates.
        QRegion visible;
    };

    // The text items of the window and its visible children, in painting order.
    static QVector<Item> of(QWidget *window);

    KivoPaintedTexts() = delete;
};
