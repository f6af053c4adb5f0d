#pragma once
// Private part of the canvas tool bar controller: option models, tool indices, tool list and
// the window.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class KivoCanvasToolBar;
class KivoCanvasToolBarController;
class KivoPainterOptionModel;
class KivoToolElementList;

class KivoCanvasToolBarControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCanvasToolBarControllerPrivate(KivoCanvasToolBarController *owner);
    ~KivoCanvasToolBarControllerPrivate() override;

    // The model of a graphic index (1 path, 2 text, 3 rectangle, 4 ellipse), else null.
    KivoPainterOptionModel *modelOf(int graphicIndex) const;
    static QString colorSection(int graphicIndex);
    static QString sizeSection(int graphicIndex);

    KivoPainterOptionModel *pathOptions = nullptr;
    KivoPainterOptionModel *rectOptions = nullptr;
    KivoPainterOptionModel *ellipseOptions = nullptr;
    KivoPainterOptionModel *textOptions = nullptr;
    QMap<QString, int> toolIndex;
    KivoToolElementList *tools = nullptr;
    QPointer<KivoCanvasToolBar> window;
    KivoCanvasToolBarController *q = nullptr;
};
