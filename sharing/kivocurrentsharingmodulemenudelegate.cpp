#include "sharing/kivocurrentsharingmodulemenudelegate.h"

#include "sharing/kivocurrentsharingmodulelistmodel.h"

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
    QStyleOptionViewItem styled = option;
    styled.font = m_font;
    QItemDelegate::paint(painter, styled, index);
}
