#pragma once
// An icon of the skin that shows a tip text while hovered.

#include <QLabel>
#include <QMargins>

class KivoTipIcon : public QLabel
{
    Q_OBJECT
public:
    KivoTipIcon(const QString &tip, Qt::Alignment tipAlignment = Qt::AlignBottom,
                const QString &iconName = QStringLiteral("tip_info_circle"), QWidget *parent = nullptr);
    ~KivoTipIcon() override;

    QString tip() const;
    void setTip(const QString &tip);
    void setIconName(const QString &iconName);
    QString iconName() const;
    // Width the tip text wraps at.
    void setTipTextWidth(int width);
    int tipTextWidth() const;
    // Space between the tip's edge and its text (8 on every side unless set).
    void setTipTextMargins(int left, int top, int right, int bottom);
    QMargins tipTextMargins() const;
    bool isTipVisible() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showTip();
    void hideTip();

    QString m_tip;
    Qt::Alignment m_alignment;
    QString m_iconName;
    int m_width = 240;
    QMargins m_margins{8, 8, 8, 8};
    QLabel *m_popup = nullptr;
};
