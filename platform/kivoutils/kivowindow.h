#pragma once
// A frameless window: an optional title bar (minimise, maximise, close), a central widget,
// dragging by the title bar or the whole window, a fixed aspect ratio, border resize and a
// shadow margin. Also used as a child frame bound to a window model (sharing windows).

#include "platform/kivoutils/kivoutilsnamespace.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "platform/kivoutils/kivowidget.h"
#include "platform/kivoutils/kivowindowmodel.h"

#include <QPointer>

class QFrame;
class QVBoxLayout;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoMovableAbility;
class KivoWindowShadowEffect;

class KivoWindow : public KivoWidget
{
    Q_OBJECT
public:
    // Window flags (see KivoUtils::WindowFlag) and aspect-ratio flags (KivoUtils::AspectRatioFlag).
    using Flags = int;
    using AspectRatioFlag = int;

    explicit KivoWindow(const QString &skinOrName = QString(), Flags flags = KivoUtils::WindowTitleBar,
                        QWidget *parent = nullptr, AspectRatioFlag aspectRatioFlag = KivoUtils::AspectRatioNone);
    ~KivoWindow() override;

    Flags windowFlagsOfKivo() const;
    // The title bar; null when the window was made without one.
    KivoTitleBar *titleBar() const;
    QWidget *centralWidget() const;
    // (widget, true) installs the widget (an earlier one is taken out, not deleted);
    // (nullptr, false) takes the current one out.
    void setupCentralWidget(QWidget *widget, bool install = true);
    // The frame below the shadow margin that holds title bar and central widget ("container").
    QFrame *container() const;

    void setFixedAspectRatio(const QSize &ratio);
    QSize fixedAspectRatio() const;
    void setAspectRatioFlag(AspectRatioFlag flag);
    AspectRatioFlag aspectRatioFlag() const;
    // Drag by the whole window (presses on places no child takes).
    void setDragable(bool dragable);
    bool isDragable() const;
    // Any moving by the user at all.
    void setMovable(bool movable);
    bool isMovable() const;
    void disableSystemMove();
    void setTitleHeight(int height);
    void setTitle(const QString &title);
    // 1 closes, 2 hides (title bar close button).
    void setCloseAction(int action);
    void setWindowModel(const WindowModel &model);
    WindowModel windowModel() const;
    void enableBorderResize(bool enable, int borders = KivoUtils::BorderAll);
    bool isBorderResizeEnabled() const;
    void setActivable(bool activable);
    bool isActivable() const;
    // Asked when the title bar's close button is used; false keeps the window open.
    void setClosableFunc(const KivoTitleBar::ClosableFunc &func);
    int shadowMargin() const;
    KivoWindowShadowEffect *shadowEffect() const;

    void setVisible(bool visible) override;

    // The size the window takes for a wanted size under the fixed aspect ratio.
    QSize constrainedSize(const QSize &wanted, bool byHeight = false) const;

signals:
    void showRequest();
    void hiddenRequest();
    void closed();
    void apmSuspend(int event);
    void actived(const QPoint &globalPos);
    void dragMoving(const QPoint &pos);
    // unchanged: the move ended where it began (nothing to report).
    void dragMoved(const QPoint &newPos, const QPoint &oldPos, bool unchanged);

protected:
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    int edgesAt(const QPoint &pos) const;
    void updateEdgeCursor(int edges);
    void applyModel();
    void updateMargins();

    int m_flags = 0;
    int m_aspectFlag = 0;
    QSize m_aspectRatio;
    QVBoxLayout *m_outer = nullptr;
    QFrame *m_container = nullptr;
    QVBoxLayout *m_containerLayout = nullptr;
    KivoTitleBar *m_titleBar = nullptr;
    QPointer<QWidget> m_central;
    KivoMovableAbility *m_bodyMover = nullptr;
    KivoWindowShadowEffect *m_shadow = nullptr;
    int m_shadowMargin = 0;
    bool m_dragable = false;
    bool m_movable = true;
    bool m_borderResize = false;
    int m_borders = KivoUtils::BorderAll;
    int m_resizeEdges = 0;
    QPoint m_resizePressGlobal;
    QRect m_resizeStartGeometry;
    bool m_activable = true;
    bool m_adjusting = false;
    WindowModel m_model;
    QMetaObject::Connection m_modelConnection;
};

KIVO_UTILS_END_NAMESPACE
