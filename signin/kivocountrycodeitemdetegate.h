#pragma once
// Paints a row of the country-code list: the background over the whole row, entries indented
// by 10 pixels, the no-result entry centred.

#include <QStyledItemDelegate>

class KivoCountryCodeItemDetegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KivoCountryCodeItemDetegate(QObject *parent = nullptr);
    ~KivoCountryCodeItemDetegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
