#pragma once
// The layout button of the top tool bar: the current mode's icon and title with an arrow. The
// title label's property "button_state" (0 normal, 1 hovered, 2 pop-up open) drives its look.
// The button is 90 pixels wide, wider where its title in its font would come near the arrow.

#include <QWidget>

class QLabel;
class KivoMouseArea;
class KivoToolButton;

class KivoRoomLayoutSelectButton : public QWidget
{
    Q_OBJECT

public:
    explicit KivoRoomLayoutSelectButton(QWidget *parent);
    ~KivoRoomLayoutSelectButton() override;

    void setIconName(const QString &iconName);
    QString iconName() const;
    void setText(const QString &text);
    QString text() const;
    int buttonState() const;

public slots:
    // Follows the visibility of the selection pop-up's window.
    void onPageVisibleChanged(bool visible);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyState();
    // Widens the button where the title would otherwise come closer to the arrow than a gap.
    void fitTitle();

    int m_state = 0;
    KivoToolButton *m_left = nullptr;
    QLabel *m_title = nullptr;
    QString m_text; // the whole title; the label shows it elided where the button is too narrow
    KivoToolButton *m_right = nullptr;
    KivoMouseArea *m_area = nullptr;
};
