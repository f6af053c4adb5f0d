#pragma once
// The one top-level window of the pre-meeting screens: a fixed-size, frameless, draggable
// window with a shadow whose stacked layout holds the sign-in entry window (index 0) and the
// signed-in home screen (index 1). A screen attached at an index the layout cannot take yet
// waits until the indexes below it are filled. It also carries a spinner, a mask that keeps
// mouse input away while a blocking indicator is shown, and two input conveniences: leaving
// the window closes open drop-down lists, a click on an empty spot takes the focus out of a
// line edit.

#include "platform/kivoutils/kivowindow.h"

class KivoHomeWindowPrivate;

class KivoHomeWindow : public KivoWindow
{
    Q_OBJECT

public:
    explicit KivoHomeWindow(QWidget *parent = nullptr);
    ~KivoHomeWindow() override;

    void attachWindow(QWidget *window, int index);
    // The widget the screens live in. A screen made with it as parent is attached where it is;
    // one made elsewhere is moved, and moving a built screen makes its style sheet apply over again.
    QWidget *screenHost() const;
    void removeWindow(QWidget *window);
    void switchWindow(int index);
    // -1 without a stacked layout.
    int currentIndex() const;
    void setMaskVisible(bool visible);
    // Shows, raises and activates the window centred on its screen's available area.
    void showCentered();

protected:
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    KivoHomeWindowPrivate *d;
};
