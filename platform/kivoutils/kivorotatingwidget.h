#pragma once
// A stack of pages that turns from one page to another with a short flip animation and then
// reports finished().

#include <QStackedWidget>

class QVariantAnimation;

class KivoRotatingWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit KivoRotatingWidget(QWidget *parent = nullptr);
    ~KivoRotatingWidget() override;

    // Turns to the page; finished() follows when the turn is done (at once when it is shown).
    void rotate(int index);
    bool isRotating() const;
    void setDuration(int ms);

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_anim = nullptr;
    int m_target = -1;
    int m_duration = 400;
    qreal m_progress = 0.0;
    QPixmap m_from;
    QPixmap m_to;
};
