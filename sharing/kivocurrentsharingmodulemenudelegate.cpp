/*
 * Paints each row over what QItemDelegate has drawn: a background of its own, then the elided
 * title. The colours follow the current and hover rows stored in the model, not the state flags of
 * the style option, so a new hover row shows only once something repaints the menu.
 */
#include "sharing/kivocurrentsharingmodulemenudelegate.h"

#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <QPainter>

namespace {
constexpr int kTextLeft = 18;
constexpr int kTextWidth = 184;
} // namespace

KivoCurrentSharingModuleMenuDelegate::KivoCurrentSharingModuleMenuDelegate(QObject *parent)
    : QItemDelegate(parent)
{
    m_font.setPixelSize(14);
}

KivoCurrentSharingModuleMenuDelegate::~KivoCurrentSharingModuleMenuDelegate() = default;

void KivoCurrentSharingModuleMenuDelegate::setModel(KivoCurrentSharingModuleListModel *model)
{
    m_model = model;
}

KivoCurrentSharingModuleListModel *KivoCurrentSharingModuleMenuDelegate::model() const
{
    return m_model;
}

void KivoCurrentSharingModuleMenuDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // When there is no model or no module for the row, this base painting is all that the row
    // shows.
    QItemDelegate::paint(painter, option, index);
    const int row = index.row();
    const SharingModuleModel module = m_model ? m_model->moduleAt(row) : SharingModuleModel();
    if (!module)
        return;
    QColor background(QStringLiteral("#27292b"));
    QColor text(row == m_model->currentRow() ? QStringLiteral("#0a84fe") : QStringLiteral("#b3b6ba"));
    if (row == m_model->hoverRow()) {
        text = QColor(QStringLiteral("#edf1fa"));
        background = QColor(QStringLiteral("#0a84fe"));
        background.setAlphaF(0.96);
    }
    painter->save();
    painter->fillRect(option.rect, background);
    // The member font both measures and draws the title, so the elision fits the text as drawn.
    painter->setFont(m_font);
    painter->setPen(text);
    // Shifting the rectangle moves the text 18 pixels in; with the title cut to 184 pixels, it
    // ends by pixel 202 of the row.
    painter->drawText(option.rect.translated(kTextLeft, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      elidedFileName(sharingModuleShownTitle(module), QFontMetrics(m_font), kTextWidth));
    painter->restore();
}
