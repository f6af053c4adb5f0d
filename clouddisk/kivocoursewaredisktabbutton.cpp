/*
 * Draws the tab in a callback registered with the button style instead of in a paint event of its
 * own. The button state arrives as an icon mode: Selected adds the indicator line, and Disabled
 * draws the text in its disabled look.
 */
#include "clouddisk/kivocoursewaredisktabbutton.h"

#include "platform/kivoutils/kivobuttonstyle.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>

KivoCoursewareDiskTabButton::KivoCoursewareDiskTabButton(QWidget *parent)
    : KivoToolButton(QString(), parent)
{
    KivoButtonStyle::registerDrawFunc(
        this, [this](QPainter *painter, const QRect &content, QIcon::Mode mode, const QSize &, const QString &text,
                     int alignment, const QPalette &palette) {
            painter->save();
            if (mode == QIcon::Selected) {
                // The line never exceeds the content rectangle: with the default 42 x 2, a content
                // 30 wide gets a 30 x 2 line, centred on its bottom edge.
                const QSize size(qMin(m_indicatorSize.width(), content.width()),
                                 qMin(m_indicatorSize.height(), content.height()));
                const QRect indicator = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignBottom,
                                                            size, content);
                painter->fillRect(indicator, palette.color(QPalette::Text));
            }
            if (!text.isEmpty()) {
                style()->drawItemText(painter, content, alignment | Qt::AlignHCenter | Qt::AlignVCenter, palette,
                                      mode != QIcon::Disabled, text, QPalette::ButtonText);
            }
            painter->restore();
            return true;
        });
}

KivoCoursewareDiskTabButton::~KivoCoursewareDiskTabButton() = default;

QSize KivoCoursewareDiskTabButton::indicatorSize() const
{
    return m_indicatorSize;
}
