/*
 * Builds a frameless, translucent tool-tip window around one styled label with a shadow, and hands
 * that label out so that the caller can fill it.
 */
#include "clouddisk/tiplabel.h"

#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

TipLabel::TipLabel(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    resize(100, 30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setFixedHeight(30);
    // The 9 pixels above and below leave 30 - 18 = 12 pixels of the fixed height, just the 12px
    // font size set below.
    m_label->setContentsMargins(10, 9, 10, 9);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label->setStyleSheet(
        QStringLiteral("border-radius:4px; background-color:#2e3133; font-size:12px; color: #edf1fa;"));
    layout->addWidget(m_label);

    setStyleSheet(QStringLiteral("QWidget#CToolTip {border: 2px solid green; background-color: skyblue;}"));
    // Lets what lies behind the window show outside the label's rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *shadow = new KivoWindowShadowEffect(this, 4, false, false);
    QColor background(QStringLiteral("#2e3133"));
    background.setAlphaF(0.3);
    shadow->setBackgroundColor(background);
}

TipLabel::~TipLabel() = default;

QLabel *TipLabel::label() const
{
    return m_label;
}
