/*
 * Sets up what the canvas tool window works from: an option model for each drawing tool, a map
 * from tool name to index, and the tool list. The constructor fills them all, and the lookups then
 * answer by graphic index, where text alone has sections of its own and the other indices share
 * the path sections.
 */
#include "sharing/kivocanvastoolbarcontrollerprivate.h"

#include "platform/kivoutils/kivopainteroptionmodel.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontroller.h"

#include <QAction>

KivoCanvasToolBarControllerPrivate::KivoCanvasToolBarControllerPrivate(KivoCanvasToolBarController *owner)
    : QObject(nullptr)
    , q(owner)
{
    pathOptions = new KivoPainterOptionModel(QStringLiteral("painter_path_option"), this);
    rectOptions = new KivoPainterOptionModel(QStringLiteral("painter_path_option"), this);
    ellipseOptions = new KivoPainterOptionModel(QStringLiteral("painter_path_option"), this);
    textOptions = new KivoPainterOptionModel(QStringLiteral("painter_text_option"), this);
    // The position in this list is the tool's index, so path, text, rect and ellipse get 1 to 4,
    // the same numbers modelOf switches on. Changing the order here means changing modelOf too.
    const QStringList names{QStringLiteral("selection"), QStringLiteral("path"),   QStringLiteral("text"),
                            QStringLiteral("rect"),      QStringLiteral("ellipse"), QStringLiteral("eraser"),
                            QStringLiteral("undo")};
    for (int index = 0; index < names.size(); ++index)
        toolIndex.insert(names.at(index), index);
    tools = new KivoToolElementList(QStringLiteral("canvas_tool"), this, [](const QString &) {
        return QSharedPointer<QAction>(new QAction(nullptr));
    });
}

KivoCanvasToolBarControllerPrivate::~KivoCanvasToolBarControllerPrivate()
{
    // The window goes first, while the option models, which are children of this object, still
    // exist; a window already gone leaves a null pointer, which delete accepts.
    delete window.data();
}

KivoPainterOptionModel *KivoCanvasToolBarControllerPrivate::modelOf(int graphicIndex) const
{
    switch (graphicIndex) {
    case 1:
        return pathOptions;
    case 2:
        return textOptions;
    case 3:
        return rectOptions;
    case 4:
        return ellipseOptions;
    default:
        return nullptr;
    }
}

QString KivoCanvasToolBarControllerPrivate::colorSection(int graphicIndex)
{
    return graphicIndex == 2 ? QStringLiteral("text_color") : QStringLiteral("path_color");
}

QString KivoCanvasToolBarControllerPrivate::sizeSection(int graphicIndex)
{
    return graphicIndex == 2 ? QStringLiteral("text_size") : QStringLiteral("path_size");
}
