#pragma once
// A transparent overlay that tiles a rotated text over its parent (for example the user's
// name), passing every mouse event through.

#include <QWidget>

class KivoWindowWatermark : public QWidget
{
    Q_OBJECT
public:
    explicit KivoWindowWatermark(QWidget *parent = nullptr);
    ~KivoWindowWatermark() override;

    // multiLine: wrap the text at the maximum row width.
    void setText(const QString &text, bool multiLine = false);
    QString text() const;
    void setMaxRowWidth(int width);
    void setRotateAngle(int degrees);
    void setSpacing(int horizontal, int vertical);
    void setTextColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_text;
    bool m_multiLine = false;
    int m_maxRowWidth = 380;
    int m_angle = -10;
    int m_hSpacing = 320;
    int m_vSpacing = 280;
    QColor m_color = QColor(128, 128, 128, 40);
};
