#pragma once
// A scroll area that scrolls in steps: each wheel notch moves the count per scroll of single
// steps; alignPage() snaps the position to a whole step. scrolled() follows every move.

#include <QScrollArea>

class KivoStepScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit KivoStepScrollArea(QWidget *parent = nullptr);
    ~KivoStepScrollArea() override;

    void setSingleStep(int step);
    int singleStep() const;
    void setCountPerScroll(int count);
    int countPerScroll() const;
    void alignPage();

signals:
    void scrolled();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_count = 1;
};
