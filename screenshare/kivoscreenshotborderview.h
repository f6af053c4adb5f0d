#pragma once
// The thin blue frame shown around a desktop region while it is shared. It takes no mouse
// input and shows nothing inside the frame.

#include <QWidget>

class KivoScreenshotBorderView : public QWidget
{
    Q_OBJECT

public:
    explicit KivoScreenshotBorderView(QWidget *parent = nullptr);
    ~KivoScreenshotBorderView() override;
};
