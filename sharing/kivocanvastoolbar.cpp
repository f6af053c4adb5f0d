/*
 * Puts a tool column and an options column into one window of fixed width and passes what its
 * owner hands over on to the child widgets. The options column is a stack of pages, of which
 * showOptionsFor picks one by tool name.
 */
#include "sharing/kivocanvastoolbar.h"

#include "platform/kivoutils/kivopainteroptionwidget.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "platform/oscompat/kivolog.h"
#include "sharing/kivocanvastoolbarprivate.h"

#include <QStackedLayout>
#include <QWidget>

namespace {
constexpr const char *kCanvasToolBarModule = "Canvas Toolbar";
} // namespace

KivoCanvasToolBar::KivoCanvasToolBar()
    : KivoWindow(QStringLiteral("canvas_tool"), KivoUtils::WindowTitleBar, nullptr, KivoUtils::AspectRatioByWidth)
    , d(new KivoCanvasToolBarPrivate(this))
{
    // The drag bar and its close button live in the tool column; the window's own bar stays out.
    if (titleBar())
        titleBar()->hide();
    d->setupUi();
    setFixedWidth(d->toolColumnWidth + d->optionsColumnWidth + 6);
}

KivoCanvasToolBar::~KivoCanvasToolBar()
{
    KIVO_LOG(kCanvasToolBarModule, "[%s][%s] entry");
    // Taken off while d is still alive, since the base class destructor runs after d is gone.
    removeEventFilter(d);
    delete d;
}

KivoCanvasToolBarPrivate *KivoCanvasToolBar::d_func() const
{
    return d;
}

void KivoCanvasToolBar::setToolElements(KivoToolElementList *list)
{
    if (d->toolBar->toolElements() == list)
        return;
    d->toolBar->setToolElements(list);
}

void KivoCanvasToolBar::setOptionModels(KivoPainterOptionModel *path, KivoPainterOptionModel *rectangle,
                                        KivoPainterOptionModel *ellipse, KivoPainterOptionModel *text)
{
    d->pathPanel->setModel(path);
    d->rectanglePanel->setModel(rectangle);
    d->ellipsePanel->setModel(ellipse);
    d->textPanel->setModel(text);
}

// Unchecking a tool that has a panel leaves the current page up; a tool without one brings up the
// empty page whether checked or not.
void KivoCanvasToolBar::showOptionsFor(const QString &toolName, bool checked)
{
    KivoPainterOptionWidget *panel = d->panelFor(toolName);
    if (!panel)
        d->optionsLayout->setCurrentWidget(d->emptyOptions);
    else if (checked)
        d->optionsLayout->setCurrentWidget(panel);
}

QRect KivoCanvasToolBar::boundingAdjustment() const
{
    if (!d->toolColumnTop)
        return QRect();
    // With an options column 300 high and a top of 40 this gives a height of 260; the other values
    // stay 0.
    return QRect(0, 0, 0, d->optionsColumn->height() - d->toolColumnTop->height());
}
