/*
 * Builds the canvas tool window out of a tool column and an options column, and keeps the two
 * arranged through one event filter. setupUi must run once before anything else here, because the
 * other methods use the widgets and the layout it makes. After that a window move decides through
 * shouldSwapAt which side the options go, applySwapped reorders the layout, and a resized option
 * panel passes its column's height on to the tool column.
 */
#include "sharing/kivocanvastoolbarprivate.h"

#include "platform/kivoutils/kivoexclusivewidgetgroup.h"
#include "platform/kivoutils/kivopainteroptionwidget.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "sharing/kivocanvastoolbar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMoveEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Space between the two columns; it stays at position 1 of the central layout.
const int kCanvasColumnSpacing = 6;
// Distance to the bounding area's right edge below which the columns swap.
const int kCanvasSwapMargin = 8;

QHBoxLayout *centredCanvasRow(QWidget *widget)
{
    // The stretch on both sides keeps the widget at its own width in the middle of the 40 px
    // column.
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}
} // namespace

KivoCanvasToolBarPrivate::KivoCanvasToolBarPrivate(KivoCanvasToolBar *window)
    : QObject(nullptr)
    , q(window)
{
    optionGroup = new KivoExclusiveWidgetGroup(this);
}

// Nothing is deleted here by hand: the columns and panels are children below the central widget
// and go with it.
KivoCanvasToolBarPrivate::~KivoCanvasToolBarPrivate() = default;

void KivoCanvasToolBarPrivate::setupUi()
{
    central = new QWidget();
    q->setupCentralWidget(central);

    toolColumn = new QWidget(central);
    toolColumn->setObjectName(QStringLiteral("toolbar_container"));
    // 301 is only the starting height; eventFilter replaces it as soon as an option panel is
    // resized.
    toolColumn->setFixedSize(toolColumnWidth, 301);

    toolColumnTop = new QWidget(toolColumn);
    toolColumnTop->setObjectName(QStringLiteral("toolbar_top_container"));

    titleBar = new KivoTitleBar(toolColumnTop, q, false);
    titleBar->setObjectName(QStringLiteral("titlebar"));
    titleBar->setMoveable(true);
    titleBar->setButtonsVisible(false, false, true);
    titleBar->setFixedHeight(16);
    titleBar->setCloseAction(2);
    titleBar->setStyleSheet(QStringLiteral("border:none;"));
    titleBar->containerLayout()->setContentsMargins(0, 0, 4, 0);
    if (KivoToolButton *close = titleBar->getButton(KivoTitleBar::CloseButton)) {
        close->setIconName(QStringLiteral("canvas_tool_close"));
        close->setFixedSize(10, 10);
        // the mark at the button's size: the skin's 16 px would be cut to its upper left quarter
        close->setIconSize(QSize(10, 10));
        // The button has a cursor of its own, so it keeps the arrow while eventFilter sets the
        // move cursor on the window.
        close->setCursor(Qt::ArrowCursor);
        close->setStyleSheet(QStringLiteral("background:transparent;"));
    }
    connect(titleBar, &KivoTitleBar::titleCloseClicked, this, &KivoCanvasToolBarPrivate::handClose);

    auto *line = new QFrame(toolColumnTop);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(32, 1);

    toolBar = new KivoToolBar(toolColumnTop, Qt::Vertical);
    toolBar->setObjectName(QStringLiteral("canvas_toolbar"));

    auto *topLayout = new QVBoxLayout(toolColumnTop);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(titleBar);
    topLayout->addLayout(centredCanvasRow(line));
    topLayout->addLayout(centredCanvasRow(toolBar));

    auto *toolLayout = new QVBoxLayout(toolColumn);
    toolLayout->setSpacing(0);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addWidget(toolColumnTop);
    // The stretch takes up the height the column gains from the options column, so the title bar
    // and tools stay at the top.
    toolLayout->addStretch();

    optionsColumn = new QWidget(central);
    optionsColumn->setObjectName(QStringLiteral("options_container"));
    optionsColumn->setFixedWidth(optionsColumnWidth);

    emptyOptions = new QWidget(optionsColumn);
    emptyOptions->setObjectName(QStringLiteral("empty_options"));
    optionsLayout = new QStackedLayout(optionsColumn);
    optionsLayout->setSpacing(0);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(emptyOptions);
    // The four panels go through pointers to the member fields, so this loop both creates and
    // stores them. They follow the empty page in the stack, which makes the empty page index 0 and
    // the path panel index 1.
    for (KivoPainterOptionWidget **panel : {&pathPanel, &rectanglePanel, &ellipsePanel, &textPanel}) {
        *panel = new KivoPainterOptionWidget(nullptr, optionsColumn);
        (*panel)->hide();
        optionGroup->addWidget(*panel);
        optionsLayout->addWidget(*panel);
        (*panel)->installEventFilter(this);
    }
    optionsLayout->setCurrentWidget(pathPanel);

    centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(toolColumn);
    centralLayout->addSpacing(kCanvasColumnSpacing);
    centralLayout->addWidget(optionsColumn);

    titleBar->installEventFilter(this);
    q->installEventFilter(this);
}

KivoPainterOptionWidget *KivoCanvasToolBarPrivate::panelFor(const QString &toolName) const
{
    if (toolName == QLatin1String("path"))
        return pathPanel;
    if (toolName == QLatin1String("rect"))
        return rectanglePanel;
    if (toolName == QLatin1String("ellipse"))
        return ellipsePanel;
    if (toolName == QLatin1String("text"))
        return textPanel;
    // Tools without options, such as the eraser, give null, so callers have to test the result.
    return nullptr;
}

bool KivoCanvasToolBarPrivate::shouldSwapAt(int x) const
{
    // Without an area of its own the window stays in the available screen area.
    const QRect area = q->boundingRect().isNull() ? q->effectiveBoundingRect() : q->boundingRect();
    // Adds both column widths, the window's x and the margin. With an area from 0 to 1920 the sum
    // is 40 + 32 + x + 8, so the columns swap from x = 1840 on and are back in normal order at
    // 1839.
    return toolColumnWidth + optionsColumnWidth + x + kCanvasSwapMargin >= area.x() + area.width();
}

void KivoCanvasToolBarPrivate::applySwapped(bool on)
{
    // Move events arrive in quick succession during a drag; without this test each one would
    // rebuild the layout.
    if (on == swapped)
        return;
    swapped = on;
    central->setUpdatesEnabled(false);
    // With both columns taken out only the spacer is left, at position 0. Inserting the first
    // column at 0 pushes it to 1, and the second column then goes in at 2. Updates are off
    // meanwhile so that no half-built state is painted.
    centralLayout->removeWidget(toolColumn);
    centralLayout->removeWidget(optionsColumn);
    QWidget *first = on ? optionsColumn : toolColumn;
    QWidget *second = on ? toolColumn : optionsColumn;
    centralLayout->insertWidget(0, first);
    centralLayout->insertWidget(2, second);
    central->setUpdatesEnabled(true);
    central->update();
}

bool KivoCanvasToolBarPrivate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // The panels report the resize, but the height is read from the column that holds them.
        if (watched == pathPanel || watched == rectanglePanel || watched == ellipsePanel || watched == textPanel)
            toolColumn->setFixedHeight(optionsColumn->height());
        break;
    case QEvent::Move:
        if (watched == q && sideSwappingEnabled)
            applySwapped(shouldSwapAt(static_cast<QMoveEvent *>(event)->pos().x()));
        break;
    case QEvent::MouseButtonPress:
        if (watched == titleBar)
            q->setCursor(Qt::SizeAllCursor);
        break;
    case QEvent::MouseButtonRelease:
        if (watched == titleBar)
            q->setCursor(Qt::ArrowCursor);
        break;
    default:
        break;
    }
    // The events are only observed, so they go on to the base class and the widgets still handle
    // them.
    return QObject::eventFilter(watched, event);
}
