#pragma once
// A button showing a network quality level with the icons of the "signal" icon table: level 0
// "signal_best", 1 "signal_good", 2 "signal_average", any other "signal_bad". Without the
// table it keeps its icon.

#include "platform/kivoutils/kivotoolbutton.h"

class KivoSignalButton : public KivoToolButton
{
    Q_OBJECT
public:
    explicit KivoSignalButton(QWidget *parent = nullptr);
    ~KivoSignalButton() override;

    void setQualityLevel(int level);
    int qualityLevel() const;
    static QString iconNameOfLevel(int level);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_level = 0;
    QPixmap m_pixmap;
};
