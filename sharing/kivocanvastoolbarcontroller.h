#pragma once
// Owns the whiteboard tool list and the painter option models, makes the canvas tool window on
// demand and turns tool clicks and option choices into small indices for the sharing scene. It
// also remembers per room whether the member closed or opened the tool window by hand, so that
// coming back to the scene within five minutes finds it as it was left. GUI thread only.

#include <QColor>
#include <QObject>
#include <QRect>
#include <QVariant>

#include <functional>

class KivoCanvasToolBar;
class KivoCanvasToolBarControllerPrivate;

class KivoCanvasToolBarController : public QObject
{
    Q_OBJECT

public:
    explicit KivoCanvasToolBarController(QObject *parent = nullptr);
    ~KivoCanvasToolBarController() override;

    // The tool window, made on first use with the tool list and the option models.
    KivoCanvasToolBar *toolBar();
    void destroyToolBar();
    void hideToolBar();
    // The window's hide and show requests reach onToolBarHidden / onToolBarShow once each.
    void connectToolBarVisibility();
    // Default colour (item 4) and size (item 1) of every drawing tool, then the pen.
    void resetPainterOptions();
    void selectPathTool();
    void setToolChecked(const QString &toolName);
    // Colour and size chosen for a graphic index (1 path, 2 text, 3 rectangle, 4 ellipse);
    // an invalid colour and size 1 for other indices.
    QColor graphicColor(int graphicIndex) const;
    int graphicSize(int graphicIndex) const;
    QRect toolBarBoundingAdjustment() const;
    // Calls show exactly once with whether the window should show when a scene loads.
    void checkShowProperty(bool defaultShown, std::function<void(bool)> show);
    // Records the time of leaving the scene for the hand-made states stored.
    void uninit();

public slots:
    void onToolBarHidden();
    void onToolBarShow();

signals:
    void triggered(int index, bool checked);
    void selectedChanged(int index, QString sectionName, QVariant data);

private slots:
    void onToolbarTriggered(QString toolName, bool checked);

private:
    friend class KivoCanvasToolBarControllerPrivate;
    KivoCanvasToolBarControllerPrivate *d = nullptr;
};
