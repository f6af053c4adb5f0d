/*
 * Draws the tree rows by hand on top of what QItemDelegate paints. paint gets the node from the
 * model: column 1 shows the mark, column 0 an avatar with an elided name for a member or the plain
 * name for a department. The offsets are fixed pixels from the cell's top left corner and fit the
 * 34 pixel row height that sizeHint returns, so the two must change together.
 */
#include "scheduling/kivohierarchytreedelegate.h"

#include "platform/kivoutils/kivothemer.h"
#include "scheduling/kivohierarchytreemodel.h"
#include "services/kivoorganizationnode.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QTreeView>

using AccountService::KivoOrganizationNode;

namespace {
bool startsWithIdeograph(const QString &text)
{
    return !text.isEmpty() && text.at(0).unicode() >= 0x4E00 && text.at(0).unicode() <= 0x9FA5;
}

QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}
} // namespace

KivoHierarchyTreeDelegate::KivoHierarchyTreeDelegate(QTreeView *view)
    : QItemDelegate(view)
    , m_view(view)
{
    KivoThemer *themer = KivoThemer::instance();
    // Both pixmaps are fetched once here and reused by each paint call.
    m_disabled = themer->truncateIcon(QStringLiteral("conference_checkbox_disabled"), QIcon::Normal);
    m_check = themer->truncateIcon(QStringLiteral("conference_checkbox"), QIcon::Normal);
}

QString KivoHierarchyTreeDelegate::elide(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QString out = text;
    // The width is checked without the three dots, so a shortened text can exceed the limit by
    // their width and the caller has to leave room for them.
    while (!out.isEmpty() && metrics.horizontalAdvance(out) > width)
        out.chop(1);
    return out.size() == text.size() ? out : out + QStringLiteral("...");
}

void KivoHierarchyTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The base paints the background and the selection. It draws no text, since the model's data
    // returns nothing for the display role.
    QItemDelegate::paint(painter, option, index);
    auto *model = qobject_cast<const KivoHierarchyTreeModel *>(index.model());
    const KivoOrganizationNode *node = model ? model->nodeOf(index) : nullptr;
    if (!node || !index.isValid())
        return;
    const int L = option.rect.left();
    const int T = option.rect.top();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (index.column() == 1) {
        // The lock is tested first because a locked row has an empty CheckRole value, which toInt
        // turns into 0, the same as unchecked.
        if (model->isLocked(node)) {
            painter->drawPixmap(L + 8, T + 8, 16, 16, m_disabled);
        } else if (index.data(KivoHierarchyTreeModel::CheckRole).toInt() == Qt::Checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(QStringLiteral("#2953FF")));
            painter->drawEllipse(QPointF(L + 16, T + 16), 8, 8);
            painter->drawPixmap(L + 9, T + 9, 14, 14, m_check);
        } else {
            painter->setPen(QColor(QStringLiteral("#999999")));
            painter->setBrush(QColor(QStringLiteral("#FFFFFF")));
            painter->drawEllipse(QPointF(L + 16, T + 16), 8, 8);
        }
    } else if (node->m_isUser) {
        QLinearGradient gradient(QPointF(L + 11, T + 28), QPointF(L + 33, T + 6));
        gradient.setColorAt(0, QColor(QStringLiteral("#2953ff")));
        gradient.setColorAt(1, QColor(QStringLiteral("#427cfd")));
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawEllipse(QPointF(L + 21, T + 17), 11, 11);
        const QString avatar = node->avatarText();
        painter->setPen(QColor(QStringLiteral("#ffffff")));
        painter->setFont(pixelFont(startsWithIdeograph(avatar) ? 8 : 10));
        painter->drawText(QRect(L + 10, T + 6, 22, 22), Qt::AlignCenter, avatar);
        const QFont nameFont = pixelFont(14);
        // The cut-off stays at one place whatever the depth: at L = 16 the limit is 183 - 37 = 146
        // and the name starts at 54, so it ends by 200; at L = 24 it is 138 from 62, again 200.
        const QString name = elide(node->m_name, nameFont, 183 - (L + 21));
        painter->setFont(nameFont);
        painter->setPen(QColor(QStringLiteral("#0f0f0f")));
        painter->drawText(QRect(L + 38, T, QFontMetrics(nameFont).horizontalAdvance(name), 34), Qt::AlignCenter,
                          name);
    } else {
        const QFont nameFont = pixelFont(14);
        painter->setFont(nameFont);
        painter->setPen(QColor(QStringLiteral("#0f0f0f")));
        painter->drawText(QRect(L + 10, T, QFontMetrics(nameFont).horizontalAdvance(node->m_name), 34),
                          Qt::AlignCenter, node->m_name);
    }
    painter->restore();
}

QSize KivoHierarchyTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    size.setHeight(34);
    return size;
}
