#pragma once
// The floating tool bar at the top centre of the screen while the own screen is shared: the
// meeting's tool buttons, the meeting number (a click copies it), the stop-share button and a
// notice area. Five seconds after the mouse has left, the tool part slides up out of sight; it
// slides back down when the mouse comes over the window. Esc, while the bar has the focus, acts
// as a click on the stop-share button. The window is cut to the parts it shows (a mask): the
// see-through rest takes no clicks. While the tool part is up or sliding, and the desktop shows
// see-through windows, the places the parts take when down belong to the window too: the mouse
// coming there brings the tool part down, and a press there, where nothing of the bar shows yet,
// first puts the tool part down at once, so that the press reaches the button it aimed at. It
// deletes itself on close.

#include <QPointer>
#include <QWidget>

class QAction;
class QPropertyAnimation;
class QScreen;
class QTimer;
class KivoToolBar;
class KivoToolButton;
class KivoToolElementList;

class KivoDesktopToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit KivoDesktopToolBar(QWidget *parent = nullptr);
    ~KivoDesktopToolBar() override;

    void setToolElements(KivoToolElementList *list);
    void setStopShareAction(QAction *action);
    void removeToolElementMenuAction(const QString &name);
    void setMeetingNumber(const QString &number);
    void setScreen(QScreen *screen);
    void showOnScreen();
    void showTextHUD(const QString &text);
    void enableButtonMask(bool masked);
    KivoToolButton *toolButton(const QString &name) const;

signals:
    void toolBarTriggered(const QString &toolName, bool checked);
    void toolBarButtonMaskClicked(const QString &toolName);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void collapse();
    // The tool part is down and stays there (no slide running).
    bool isDown() const;
    // Ends any slide with the tool part down.
    void expandAtOnce();
    // Something of the bar shows at that point of the window.
    bool showsPartAt(const QPoint &pos) const;
    void stopByHotKey();
    // Cuts the window to its visible parts (tool row, buttons, a notice while one shows).
    void updateShape();
    void copyMeetingNumber();

    QPointer<KivoToolBar> m_toolBar;
    KivoToolButton *m_meetingIdButton = nullptr;
    KivoToolButton *m_stopShareButton = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_noticeArea = nullptr;
    QString m_meetingNumber;
    QPropertyAnimation *m_collapseAnimation = nullptr;
    QPropertyAnimation *m_expandAnimation = nullptr;
    QTimer *m_hideTimer = nullptr;
    bool m_collapsing = false;
    bool m_expanding = false;
    bool m_collapsed = false;
};
