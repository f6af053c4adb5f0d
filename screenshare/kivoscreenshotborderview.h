#pragma once
// The thin blue frame shown around a desktop region while it is shared. It takes no input at
// all (the window is transparent for input, so clicks reach whatever lies below it, the sharing
// tool bar included) and its window is cut to the frame's edge (a mask), so nothing inside the
// frame is covered, with or without a compositor.

#include <QWidget>

class KivoScreenshotBorderView : public QWidget
{
    Q_OBJECT

public:
    // The frame's width in pixels.
    static constexpr int kEdge = 4;

    explicit KivoScreenshotBorderView(QWidget *parent = nullptr);
    ~KivoScreenshotBorderView() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
