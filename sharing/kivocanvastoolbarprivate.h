#pragma once
// The widgets of the canvas tool window and the event filter that keeps them arranged: the tool
// column follows the options column's height, the columns swap sides near the right edge of the
// bounding area, and the drag bar shows a move cursor while pressed.

#include <QObject>
#include <QPointer>

class QFrame;
class QHBoxLayout;
class QStackedLayout;
class QWidget;
class KivoCanvasToolBar;
class KivoExclusiveWidgetGroup;
class KivoPainterOptionWidget;
class KivoTitleBar;
class KivoToolBar;

class KivoCanvasToolBarPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KivoCanvasToolBarPrivate(KivoCanvasToolBar *window);
    ~KivoCanvasToolBarPrivate() override;

    // Builds the columns into the window's central widget.
    void setupUi();
    // Puts the options column left of (true) or right of (false) the tool column.
    void applySwapped(bool swapped);
    // Whether a window at x should have its options column on the left.
    bool shouldSwapAt(int x) const;
    KivoPainterOptionWidget *panelFor(const QString &toolName) const;

    int toolColumnWidth = 40;
    int optionsColumnWidth = 32;
    KivoExclusiveWidgetGroup *optionGroup = nullptr;
    KivoPainterOptionWidget *pathPanel = nullptr;
    KivoPainterOptionWidget *rectanglePanel = nullptr;
    KivoPainterOptionWidget *ellipsePanel = nullptr;
    KivoPainterOptionWidget *textPanel = nullptr;
    QWidget *emptyOptions = nullptr;
    bool sideSwappingEnabled = true;
    bool swapped = false;
    QWidget *toolColumn = nullptr;
    QWidget *optionsColumn = nullptr;
    KivoToolBar *toolBar = nullptr;
    KivoTitleBar *titleBar = nullptr;
    KivoCanvasToolBar *q = nullptr;

    QPointer<QWidget> toolColumnTop;
    QWidget *central = nullptr;
    QHBoxLayout *centralLayout = nullptr;
    QStackedLayout *optionsLayout = nullptr;

signals:
    void handClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
