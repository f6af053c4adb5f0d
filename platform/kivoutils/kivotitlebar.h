#pragma once
// The title bar of a frameless window: a title, a container for caller widgets and buttons,
// and the minimise, maximise/restore and close buttons. Dragging it moves the window, a double
// click maximises or restores it.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QHBoxLayout;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoMovableAbility;
class KivoToolButton;

class KivoTitleBar : public QWidget
{
    Q_OBJECT
public:
    using TitlePainter = std::function<void(QPainter *painter, const QRect &rect, const QString &title,
                                            bool active, const QColor &color1, const QColor &color2)>;
    using ClosableFunc = std::function<bool()>;

    enum ButtonType { MinimizeButton = 0, MaximizeButton = 1, CloseButton = 2 };
    // The skin's icon a button of that type shows (for windows that draw their icons ahead).
    static QString iconName(ButtonType button);

    // window: the window this bar controls (defaults to the parent's window).
    KivoTitleBar(QWidget *parent, QWidget *window = nullptr, bool withButtons = true);
    ~KivoTitleBar() override;

    QWidget *controlledWindow() const;
    // Checkable; checked while the window is maximised or full screen; triggering it toggles.
    QAction *maxOrFullScreenAction() const;
    // What the maximise button and its action make of a normal window: full screen when true,
    // else maximised (the default).
    void setFullScreenOnMaximize(bool fullScreen);
    bool isFullScreenOnMaximize() const;
    // 0 minimise, 1 maximise/restore, 2 close; null for other values.
    KivoToolButton *getButton(int type) const;
    KivoToolButton *closeButton() const;
    // A button at the left or right side of the bar (Qt::LeftDockWidgetArea or
    // Qt::RightDockWidgetArea), placed before the window buttons.
    KivoToolButton *addButton(const QString &key, Qt::DockWidgetArea area = Qt::RightDockWidgetArea);
    void addWidget(QWidget *widget, Qt::DockWidgetArea area = Qt::RightDockWidgetArea);
    void setButtonsVisible(bool minimize, bool maximize, bool close);
    // 1 closes the window, 2 hides it.
    void setCloseAction(int action);
    int closeAction() const;
    void setMoveable(bool moveable);
    bool isMoveable() const;
    // The layout at the bar's right holding the caller widgets and, after them, the window
    // buttons: its spacing and margins place both.
    QHBoxLayout *containerLayout() const;
    void setTitle(const QString &title);
    QString title() const;
    void setTitleOffset(int offset, bool centered);
    void setTitleColor(const QColor &active, const QColor &inactive);
    void setTextHeight(int pixelHeight);
    void registerCustomTitlePainter(const TitlePainter &painter);
    // Asked before the close action runs; false keeps the window. An empty function allows.
    void setClosableFunc(const ClosableFunc &func);
    void registerClosableFunc(const ClosableFunc &func) { setClosableFunc(func); }
    KivoMovableAbility *movableAbility() const;

    // Runs the close button's action (as a click on it would).
    void triggerClose();

signals:
    void titleClicked(bool inText);
    void readyMaxRestore();
    void titleCloseClicked();
    void windowStateChanged(bool maximized, bool fullScreen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleMaxRestore();
    void syncWindowState();
    QRect titleTextRect() const;

    QPointer<QWidget> m_window;
    QAction *m_maxAction = nullptr;
    KivoToolButton *m_buttons[3] = {nullptr, nullptr, nullptr};
    QHBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_leftLayout = nullptr;
    QHBoxLayout *m_container = nullptr;
    KivoMovableAbility *m_movable = nullptr;
    int m_closeAction = 1;
    bool m_moveable = true;
    bool m_fullScreenOnMaximize = false;
    QString m_title;
    int m_titleOffset = 12;
    bool m_titleCentered = false;
    QColor m_titleColor1 = QColor(0x1F, 0x27, 0x33);
    QColor m_titleColor2 = QColor(0x8A, 0x94, 0xA3);
    int m_textHeight = 14;
    TitlePainter m_titlePainter;
    ClosableFunc m_closable;
    QPoint m_pressPos;
};

KIVO_UTILS_END_NAMESPACE
