/*
 * Shows one number in a frameless 120 by 120 window: the constructor fills the window with a
 * centred label, and setNumber writes into it.
 */
#include "screenshare/kivoscreenidentyfywindow.h"

#include <QHBoxLayout>
#include <QLabel>

KivoScreenIdentyfyWindow::KivoScreenIdentyfyWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setFixedSize(120, 120);
    // Closing also deletes the window, so a plain pointer kept elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_numberLabel = new QLabel(this);
    m_numberLabel->setAlignment(Qt::AlignCenter);
    m_numberLabel->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0.9); font-size: 90px; color:#eff3fb"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_numberLabel);
    // setWindowFlags replaces the whole set, so the flags set above are read back and extended.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

KivoScreenIdentyfyWindow::~KivoScreenIdentyfyWindow() = default;

void KivoScreenIdentyfyWindow::setNumber(int number)
{
    m_numberLabel->setText(QString::number(number));
}

QLabel *KivoScreenIdentyfyWindow::numberLabel() const
{
    return m_numberLabel;
}
