/*
 * Paints an attendee row in two columns: avatar and text in column 0, the check or delete mark in
 * column 1. The mode and the hovered cell come from the model, so the delegate keeps only sizes
 * and icons. A member's text runs through nameLine(), elide180() and highlightPieces() in that
 * order, so the search word is looked up in the line as already shortened. With a model of another
 * class, only the base painting is done.
 */
#include "scheduling/kivohierarchysearchtabledelegate.h"

#include "platform/kivoutils/kivothemer.h"
#include "scheduling/kivohierarchysearchtablemodel.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {
// Sized in pixels, so the 180 px limit is measured with the same default font that paint() uses
// for the text.
QFont textFont(int pixelSize = 14)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

// The box is exactly as wide as the text, so centring only acts vertically and x is the left edge.
// The width comes from the painter's current font, which must be set beforehand.
void drawBoxText(QPainter *painter, int x, int top, int height, const QString &text,
                 const QColor &color)
{
    const QFontMetrics metrics(painter->font());
    painter->setPen(color);
    painter->drawText(QRect(x, top, metrics.horizontalAdvance(text), height), Qt::AlignCenter, text);
}
} // namespace

KivoHierarchySearchTableDelegate::KivoHierarchySearchTableDelegate(QObject *parent)
    : QItemDelegate(parent)
{
    // Loaded once here, because paint() runs for each cell.
    KivoThemer *themer = KivoThemer::instance();
    m_close = themer->truncateIcon(QStringLiteral("list_editor_close"));
    m_checkDisabled = themer->truncateIcon(QStringLiteral("conference_checkbox_disabled"));
    m_check = themer->truncateIcon(QStringLiteral("conference_checkbox"));
    m_mail = themer->truncateIcon(QStringLiteral("search_editor_listview_mail"));
}

// Only stores the values. It triggers no repaint or new layout, so it belongs before the view
// first asks for sizes.
void KivoHierarchySearchTableDelegate::setLayoutMetrics(int rowHeight, int avatarRadius,
                                                        int cjkAvatarFontSize,
                                                        int otherAvatarFontSize, int spacing,
                                                        int leftMargin)
{
    m_rowHeight = rowHeight;
    m_avatarRadius = avatarRadius;
    m_cjkFontSize = cjkAvatarFontSize;
    m_otherFontSize = otherAvatarFontSize;
    m_spacing = spacing;
    m_leftMargin = leftMargin;
}

QSize KivoHierarchySearchTableDelegate::sizeHint(const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    size.setHeight(m_rowHeight);
    return size;
}

QString KivoHierarchySearchTableDelegate::elide180(const QString &text)
{
    const QFontMetrics metrics(textFont());
    QString out = text;
    // Measures again after each dropped character. The dots are added after the measuring, so a
    // shortened line can end up a little wider than 180 px; an empty text comes back empty.
    while (!out.isEmpty() && metrics.horizontalAdvance(out) > 180)
        out.chop(1);
    return out.size() == text.size() ? out : out + QStringLiteral("...");
}

QString KivoHierarchySearchTableDelegate::nameLine(const QStringList &display, bool showCellphones)
{
    // The positions are those of the list built by the model's data(). value() yields an empty
    // string past the end, so a short list does no harm.
    const QString name = display.value(1);
    const QString cellphone = display.value(2);
    const QString email = display.value(3);
    const bool member = display.value(4) == QLatin1String("1");
    const QString keyword = display.value(6);
    const QString countryCode = display.value(7);
    // The e-mail is chosen when phones are hidden and there is one, or when the search word occurs
    // in it. The second case keeps the match visible even where phones are shown.
    const bool useEmail = (!showCellphones && !email.isEmpty())
                          || (!keyword.isEmpty() && email.contains(keyword, Qt::CaseSensitive));
    QString contact = email;
    // Country code 1 and phone 5550100 give "1-5550100"; without a code the phone stands alone.
    if (!useEmail)
        contact = countryCode.isEmpty() ? cellphone : countryCode + QLatin1Char('-') + cellphone;
    // Departments, and members with phones hidden and no e-mail, get the bare name. Both texts go
    // into one arg() call, so a "%2" inside a name is not taken for a placeholder.
    if (member && (showCellphones || useEmail))
        return QStringLiteral("%1(%2)").arg(name, contact);
    return name;
}

QVector<KivoHierarchySearchTableDelegate::Piece>
KivoHierarchySearchTableDelegate::highlightPieces(const QString &line, const QString &keyword)
{
    QVector<Piece> pieces;
    // An empty keyword is found at every position without moving forward, so the loop below would
    // never end.
    if (keyword.isEmpty()) {
        pieces.append({line, false});
        return pieces;
    }
    int from = 0;
    // Matches do not overlap. For "banana" and "an", the pieces are "b", "an", "an" and "a": hits
    // at 1 and 3, then the rest from 5.
    for (int at = line.indexOf(keyword, 0, Qt::CaseSensitive); at >= 0;
         at = line.indexOf(keyword, from, Qt::CaseSensitive)) {
        if (at > from)
            pieces.append({line.mid(from, at - from), false});
        pieces.append({keyword, true});
        from = at + keyword.size();
    }
    if (from < line.size())
        pieces.append({line.mid(from), false});
    return pieces;
}

void KivoHierarchySearchTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // Goes first because the base class fills the cell's background, which would otherwise cover
    // what is drawn below.
    QItemDelegate::paint(painter, option, index);
    const auto *model = qobject_cast<const KivoHierarchySearchTableModel *>(index.model());
    if (!model)
        return;
    const bool deleteMode = model->isDeletable();
    const bool checkMode = model->isCheckable();
    const QRect rect = option.rect;
    const int L = rect.left();
    const int T = rect.top();
    const int h = m_rowHeight;
    const int r = m_avatarRadius;
    const int id = index.data(KivoHierarchySearchTableModel::IdRole).toInt();
    const bool locked = index.data(KivoHierarchySearchTableModel::LockedRole).toBool();
    const bool own = KivoHierarchySearchTableModel::isSignedInAccount(id);

    // Pairs with the restore() at the end. A return added in between would leave pen, brush and
    // font changed for the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(textFont());
    // Lists without marks take their hover from the view's state, because the table does not track
    // the hovered cell in the model in that mode.
    if (!deleteMode && !checkMode && (option.state & QStyle::State_MouseOver)
        && !(option.state & QStyle::State_Selected))
        painter->fillRect(rect, QColor("#F0F0F0"));

    if (index.column() == 0) {
        const QStringList display = index.data(Qt::DisplayRole).toStringList();
        const QString name = display.value(1);
        const bool member = display.value(4) == QLatin1String("1");
        if (id == -2) {
            drawBoxText(painter, L + 81, T, h, name, QColor("#333333"));
        } else if (id == -1) {
            drawBoxText(painter, L + m_leftMargin, T, h, elide180(name), QColor("#999"));
        } else {
            if (member) {
                // With the default sizes, the circle's centre lies 23 px from the left (12 + 11)
                // and 17 px down in a 34 px row.
                const QPointF centre(L + m_leftMargin + r, T + h / 2.0);
                QLinearGradient gradient(QPointF(L + m_leftMargin, T + h / 2.0 + r),
                                         QPointF(L + m_leftMargin + 2 * r, T + h / 2.0 - r));
                gradient.setColorAt(0, QColor("#2953ff"));
                gradient.setColorAt(1, QColor("#427cfd"));
                painter->setPen(Qt::NoPen);
                painter->setBrush(gradient);
                painter->drawEllipse(centre, r, r);
                if (id != 0) {
                    const QString avatar = display.value(5);
                    // An empty name gives 0, which avoids reading a first character that is not
                    // there.
                    const ushort first = name.isEmpty() ? 0 : name.at(0).unicode();
                    // The same range as in the model's avatarText(), so the font size fits the
                    // kind of letters chosen there.
                    const bool cjk = first >= 0x4E00 && first <= 0x9FA5;
                    painter->setFont(textFont(cjk ? m_cjkFontSize : m_otherFontSize));
                    painter->setPen(QColor("#ffffff"));
                    painter->drawText(QRect(L + m_leftMargin, T + h / 2 - r, 2 * r, 2 * r),
                                      Qt::AlignCenter, avatar);
                    painter->setFont(textFont());
                } else {
                    // Centres a 12 px icon in the circle: with radius 11 and row height 34 it
                    // starts at x 17 and y 11, so its middle is at 23 and 17.
                    painter->drawPixmap(L + m_leftMargin + (2 * r - 12) / 2,
                                        T + h / 2 + (12 - 2 * r) / 2 - 1, m_mail);
                }
            }
            // By default a member's text starts at 12 + 22 + 6 = 40 px; a department has no circle
            // and starts at 12.
            const int textX = member ? L + m_leftMargin + 2 * r + m_spacing : L + m_leftMargin;
            if (deleteMode) {
                drawBoxText(painter, textX, T, h, elide180(name), QColor("#0f0f0f"));
            } else if (id == 0) {
                // Cut in the middle, so both the start of the address and its domain stay
                // readable.
                const QString email = QFontMetrics(textFont()).elidedText(display.value(3),
                                                                          Qt::ElideMiddle, 180);
                drawBoxText(painter, textX, T, h, email, QColor("#2953ff"));
            } else {
                const QString line = elide180(nameLine(display, model->showsCellphones()));
                const QFontMetrics metrics(textFont());
                // Each piece starts where the previous one ended, measured in the font it is drawn
                // with, so the coloured parts join into one line.
                int x = textX;
                for (const Piece &piece : highlightPieces(line, display.value(6))) {
                    drawBoxText(painter, x, T, h, piece.text,
                                QColor(piece.highlighted ? "#2953ff" : "#0f0f0f"));
                    x += metrics.horizontalAdvance(piece.text);
                }
            }
        }
    } else if (index.column() == 1) {
        if (deleteMode) {
            // The host's row and the signed-in user's own row get no delete mark.
            if (!locked && !own) {
                // Row and column must both match, so the mark darkens only with the pointer in its
                // own cell, not elsewhere in the row.
                const bool hovered = model->hoverRow() == index.row()
                                     && model->hoverColumn() == index.column();
                const QColor fill(hovered ? "#B2B2B2" : "#CBCBCB");
                painter->setPen(fill);
                painter->setBrush(fill);
                painter->drawEllipse(QPointF(L + 18, T + 22), 8, 8);
                painter->drawPixmap(L + 14, T + 18, m_close);
            }
        } else if (checkMode && id != -1 && id != -2) {
            // Shown as disabled whatever the stored check is; for such members the model reports
            // no check state either.
            if (locked || own) {
                painter->drawPixmap(L + 8, T + 8, m_checkDisabled.scaled(16, 16));
            } else if (index.data(KivoHierarchySearchTableModel::CheckRole).toInt() == Qt::Checked) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor("#2953FF"));
                painter->drawEllipse(QPointF(L + 16, T + 16), 8, 8);
                // Starting at 9 with a size of 14, the tick is centred on 16, like the circle
                // under it. These offsets are fixed and do not follow the row height.
                painter->drawPixmap(L + 9, T + 9, m_check.scaled(14, 14));
            } else {
                painter->setPen(QColor("#999999"));
                painter->setBrush(QColor("#FFFFFF"));
                painter->drawEllipse(QPointF(L + 16, T + 16), 8, 8);
            }
        }
    }
    painter->restore();
}
