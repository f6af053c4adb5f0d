#pragma once
// One purchasable plan of the service-plan window as a selectable tile: its minutes, its price
// and, when the plan includes extra minutes, a badge in the top-left corner. The check state of
// its button is the selection mark.

#include <QWidget>

class QLabel;

class KivoPayProductItem : public QWidget
{
    Q_OBJECT

public:
    // priceFen: the price in fen (hundredths of a yuan).
    KivoPayProductItem(const QString &productName, int productId, int priceFen, int purchaseMinutes,
                       int giftMinutes, QWidget *parent = nullptr);

    int productId() const;
    QString productName() const;
    // Whole yuan, the fen divided by 100 and truncated (what the analytics events carry).
    int price() const;
    // The exact amount in yuan for display: "19" for 1900 fen, "19.99" for 1999 fen.
    QString priceText() const;
    static QString priceText(int priceFen);
    void setSelected(bool selected);

signals:
    void itemClick();

private:
    QString m_productName;
    int m_productId = 0;
    int m_priceFen = 0;
    int m_purchaseMinutes = 0;
    int m_giftMinutes = 0;
    QLabel *m_giftBadge = nullptr;
};
