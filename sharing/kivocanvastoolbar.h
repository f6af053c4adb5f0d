#pragma once
// The floating whiteboard tool window: a narrow tool column (drag bar with a close button, a
// separator, the tool buttons) beside an options column with the colour and size choices of the
// tool in use. Dragged near the right edge of its bounding area, the options column moves to the
// left of the tools so that it always opens towards the free space. The window holds no tool
// logic: its controller hands it the tool list and the painter option models.

#include "platform/kivoutils/kivowindow.h"

#include <QRect>

class KivoCanvasToolBarPrivate;
class KivoPainterOptionModel;
class KivoToolElementList;

class KivoCanvasToolBar : public KivoWindow
{
    Q_OBJECT
public:
    KivoCanvasToolBar();
    ~KivoCanvasToolBar() override;

    // Shows that tool list in the tool column (null detaches it); the list shown already is
    // not set again.
    void setToolElements(KivoToolElementList *list);
    // The models of the path, rectangle, ellipse and text option panels (nulls detach).
    void setOptionModels(KivoPainterOptionModel *path, KivoPainterOptionModel *rectangle,
                         KivoPainterOptionModel *ellipse, KivoPainterOptionModel *text);
    // Shows the option panel of a drawing tool when it is checked; tools without options show
    // the empty page.
    void showOptionsFor(const QString &toolName, bool checked);
    // How much taller than the tool column's area the window's bounding area must be: the
    // options column reaches below the tool column top by that much.
    QRect boundingAdjustment() const;

    KivoCanvasToolBarPrivate *d_func() const;

private:
    KivoCanvasToolBarPrivate *d = nullptr;
};
