/*
 * Shows the centred caption that names who is sharing the screen. setTitle and setActive each
 * store their value, rebuild the text through showText, decide on visibility and then fit the
 * frame to the label, so showText has to run before the label's width is read. A new maximum width
 * is only stored and takes effect at the next of these two calls.
 */
#include "roomwindow/kivoscreesharetitle.h"

#include "app/kivouitexts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

KivoScreeShareTitle::KivoScreeShareTitle(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("container_sharing_title"));
    setFixedHeight(32);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setObjectName(QStringLiteral("label_sharing_title"));
    m_label->setFixedHeight(32);
    m_label->setTextFormat(Qt::PlainText); // the name is another member's
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
}

KivoScreeShareTitle::~KivoScreeShareTitle() = default;

void KivoScreeShareTitle::setTitle(QString name)
{
    m_name = name;
    if (!m_label)
        return;
    showText();
    setVisible(m_active && !m_name.isEmpty());
    setFixedWidth(m_label->width());
    adjustSize();
}

void KivoScreeShareTitle::setActive(bool active)
{
    m_active = active;
    if (!m_label)
        return;
    showText();
    if (!m_label->text().isEmpty())
        setVisible(m_active);
    setFixedWidth(m_label->width());
    adjustSize();
}

bool KivoScreeShareTitle::isActive() const
{
    return m_active;
}

QString KivoScreeShareTitle::name() const
{
    return m_name;
}

void KivoScreeShareTitle::setMaxTextWidth(int width)
{
    m_maxTextWidth = width;
}

int KivoScreeShareTitle::maxTextWidth() const
{
    return m_maxTextWidth;
}

QLabel *KivoScreeShareTitle::label() const
{
    return m_label;
}

void KivoScreeShareTitle::showText()
{
    const QFontMetrics metrics(m_label->font());
    QString text = kText_someone_sharing_screen.arg(m_name);
    // With the limit at 190, a text 250 pixels wide is shortened in the middle to fit 190, and the
    // label then takes the width of the shortened text.
    if (metrics.horizontalAdvance(text) > m_maxTextWidth)
        text = metrics.elidedText(text, Qt::ElideMiddle, m_maxTextWidth);
    m_label->setText(text);
    m_label->setFixedWidth(metrics.horizontalAdvance(text));
}
