/*
 * Paints a path that is too long with its start elided, without changing the text the field holds.
 * shownText() decides what is visible, and paintEvent() leaves the painting to QLineEdit whenever
 * that is the whole text, as it is with focus or when the field is empty.
 */
#include "settings/kivopathfield.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// the line edit's own space between its contents rectangle and its text
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
} // namespace

KivoPathField::KivoPathField(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

QRect KivoPathField::textRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // Contents 200 wide without text margins leave 196 for the text. shownText() measures with
    // this rectangle and paintEvent() draws in it, so both must use the same one.
    return contents.marginsRemoved(textMargins())
        .adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
}

QString KivoPathField::shownText() const
{
    if (hasFocus())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideLeft, textRect().width());
}

void KivoPathField::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Only the panel is drawn by the style here; the base class would paint the whole path over
    // it.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
