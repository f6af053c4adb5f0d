/*
 * Answers the alignment and font roles itself for a valid index and hands each other role to
 * QStringListModel, which holds the strings; an invalid index gives an empty QVariant.
 */
#include "screenshare/kivozoomvaluesmodel.h"

KivoZoomValuesModel::KivoZoomValuesModel(QObject *parent)
    : QStringListModel(parent)
{
    m_font.setPixelSize(14);
}

KivoZoomValuesModel::~KivoZoomValuesModel() = default;

QVariant KivoZoomValuesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::FontRole)
        return m_font;
    return QStringListModel::data(index, role);
}
