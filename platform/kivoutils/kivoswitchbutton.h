/*
 * Keeps the logical state apart from the drawn knob position, which lags behind it while the
 * animation runs.
 */
#pragma once
// An on/off switch. Only the user's clicks report checkedChanged; setChecked from code
// changes the state silently.

#include <QWidget>

class QPropertyAnimation;

class KivoSwitchButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal knobPosition READ knobPosition WRITE setKnobPosition)
public:
    explicit KivoSwitchButton(QWidget *parent = nullptr);
    ~KivoSwitchButton() override;

    bool isChecked() const;
    void setChecked(bool checked);
    QSize sizeHint() const override;

    qreal knobPosition() const;
    void setKnobPosition(qreal pos);

signals:
    void checkedChanged(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userToggle();

    bool m_checked = false;
    // 0.0 is the off end and 1.0 the on end; values between them also mix the track colour.
    qreal m_knob = 0.0;
    // Owned by the widget as its child object.
    QPropertyAnimation *m_anim = nullptr;
};
