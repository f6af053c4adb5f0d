#pragma once
// The transparent full-screen view laid over the desktop while the user picks a region to
// share. It holds the selector rectangle and the publish tool bar, reports the chosen region in
// physical screen pixels and keeps the tool bar next to the rectangle. Over the desktop it takes
// the mouse only on the rectangle's edge and title strip and on the tool bar, so that the
// desktop, inside the frame too, stays usable. At most one view exists in the process; the room
// service holds it.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QWidget>

class QLabel;
class KivoScreenshotSelector;

class KivoScreenshotView : public QWidget
{
    Q_OBJECT

public:
    // A new view registered with the room service; null while one is registered already.
    static KivoScreenshotView *create();
    // Schedules the registered view for deletion and forgets it; nothing while a view is open.
    static void destroy();

    ~KivoScreenshotView() override;

    void exit();
    void setToolBar(QWidget *bar);
    QWidget *toolBar() const;
    KivoScreenshotSelector *selector() const;
    void clearBackground();
    void setTransparent(bool transparent);
    void spanAllScreens(bool frameless);
    void beginSelect();
    void endSelect();
    void setCursorImage(const QString &path);

    // The rectangle that covers every screen, in device pixels (computed once).
    QRect spanRect();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void cursorPosChange(int x, int y);
    void readyForLive();
    void selectorChange(QRect rect);
    void transparentStateChanged(bool transparent);
    void finished();
    void escapeRequested(qulonglong key);

public slots:
    void adjustToolBarGeometry();
    void onCapturedWindowMoved(void *winId, int x, int y, int w, int h);
    void stayOnTop(bool isInit);
    void stayOnTop();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KivoScreenshotView();
    void placeFirstSelection();
    // While the rectangle is shown over the bare desktop (no picture on the view), only its edge
    // band and title strip and the tool bar take the mouse; everywhere else, the framed region
    // included, clicks reach the desktop beneath. Otherwise the whole view takes it.
    void updateInputRegion();
    QRect selectionRegion(const QRect &selected) const;

    QLabel *m_backgroundLabel = nullptr;
    QSharedPointer<QImage> m_background;
    QSharedPointer<KivoScreenshotSelector> m_selector;
    QPointer<QWidget> m_toolBar;
    bool m_selecting = false;
    bool m_finished = false;
    QRect m_spanRect;
};
