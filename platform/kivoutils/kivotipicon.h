#pragma once
// An icon of the skin that shows a tip text while hovered.

#include <QLabel>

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
    QLabel *m_popup = nullptr;
};
