#include "screenshare/kivoscreenshotborderview.h"

#include <QLabel>
#include <QVBoxLayout>

KivoScreenshotBorderView::KivoScreenshotBorderView(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *frame = new QLabel(this);
    frame->setStyleSheet(QStringLiteral("background: transparent; border: 4px solid #0a84fe;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame);
}

KivoScreenshotBorderView::~KivoScreenshotBorderView() = default;
