/*
 * Turns the first two sections of a header into one check-all control and leaves the others to
 * QHeaderView. Presses and releases are tested against the section under the cursor: a hit does
 * not reach the base class, and the release flips the checked flag and reports it. Enter and leave
 * events keep a hover flag. paintSection draws section 1 from both flags, so a change to either
 * has to be followed by a repaint of the viewport.
 */
#include "clouddisk/kivocoursewarelistheaderview.h"

#include "app/kivoiconnames.h"
#include "platform/kivoutils/kivothemer.h"

#include <QColor>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>

namespace {
const int kCheckSection = 1;
}

KivoCoursewareListHeaderView::KivoCoursewareListHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    // A header built by hand is not clickable by default, and the other sections would then report
    // no clicks to sort by.
    setSectionsClickable(true);
}

KivoCoursewareListHeaderView::~KivoCoursewareListHeaderView() = default;

void KivoCoursewareListHeaderView::setChecked(bool checked)
{
    m_checked = checked;
    viewport()->update();
}

bool KivoCoursewareListHeaderView::isChecked() const
{
    return m_checked;
}

bool KivoCoursewareListHeaderView::isHovered() const
{
    return m_hovered;
}

bool KivoCoursewareListHeaderView::isCheckSection(int logicalIndex) const
{
    return logicalIndex == 0 || logicalIndex == kCheckSection;
}

void KivoCoursewareListHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (isCheckSection(logicalIndexAt(event->pos())))
        return;
    QHeaderView::mousePressEvent(event);
}

void KivoCoursewareListHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (isCheckSection(logicalIndexAt(event->pos()))) {
        m_checked = !m_checked;
        emit checkStateChanged(m_checked);
        viewport()->update();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void KivoCoursewareListHeaderView::enterEvent(QEvent *event)
{
    // The event carries no position, so the global cursor is mapped to the viewport, the space
    // logicalIndexAt works in.
    if (isCheckSection(logicalIndexAt(viewport()->mapFromGlobal(QCursor::pos())))) {
        m_hovered = true;
        viewport()->update();
        return;
    }
    QWidget::enterEvent(event);
}

void KivoCoursewareListHeaderView::leaveEvent(QEvent *event)
{
    m_hovered = false;
    viewport()->update();
    QWidget::leaveEvent(event);
}

void KivoCoursewareListHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex != kCheckSection) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->fillRect(rect, QColor(QStringLiteral("#2e3133")));
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A 16 px circle centred in the section, then moved 4.5 right and 1 down: in a 40 by 40
    // section at 0,0 it starts at 16.5,13 and the 8 px mark at 20.5,17.
    const QRectF circle =
        QRectF(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(16, 16), rect)).translated(4.5, 1);
    if (m_checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QStringLiteral("#1c87fa")));
        painter->drawEllipse(circle);
        const QRectF mark(circle.center() - QPointF(4, 4), QSizeF(8, 8));
        painter->drawPixmap(mark, KivoThemer::instance()->truncateIcon(kKivoIconCloudDiskChecked, QIcon::Normal,
                                                                       QSize(8, 8)),
                            QRectF());
    } else {
        painter->setPen(QPen(QColor(m_hovered ? QStringLiteral("#0a84fe") : QStringLiteral("#85878b")), 1, Qt::SolidLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(circle);
    }
    painter->restore();
}
