#pragma once
// The service-plan page: the remaining meeting minutes, the purchasable plans as tiles, the
// payment method, the amount to pay, the terms and privacy links, a purchase-instructions hover
// tip and the confirm button; an order-history page; a banner the user can dismiss; a mask and
// the QR-code payment pop-up over the page. It keeps no business state besides its links and the
// selected tile: the payment controller fills it and answers its signals.

#include <QVariant>
#include <QWidget>

class KivoAdverConfig;
class KivoPayProductItem;
class KivoPayQRCodeWindow;
class KivoPaytTradeFlowTable;
class KivoPayWindowPrivate;

class KivoPayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoPayWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KivoPayWindow() override;

    // The product records as a JSON array (QJsonArray or a variant list).
    void initProductItems(const QVariant &products);
    KivoPayProductItem *selectItem() const;
    void updateDurationLabel(int minutes);
    void setQuestionLink(const QString &url);
    void setPrivacyLink(const QString &url);
    void setServiceLink(const QString &url);
    void updateAdvertisement(bool visible, const KivoAdverConfig &config);
    void enablePageMask(bool enabled);
    void showQRCodeWindow();
    KivoPayQRCodeWindow *qrCodeWindow() const;
    // 0 the plans, 1 the order history, 2 the order-history error page.
    void setCurrentPage(int index);
    int currentPage() const;
    // 0 the products, 1 the network error with its retry button.
    void setAccountSubPage(int index);
    int accountSubPageIndex() const;
    void setConfirmEnabled(bool enabled);
    KivoPaytTradeFlowTable *tradeFlowTable() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void advertisementClosed();
    void advertisementRequest();
    void showTradeFlowPage();
    void qrCodeViewRequest();
    void refreshQRCode();
    void refreshDuration();
    void refreshAccountSubPage();
    void refreshTradeFlowPage();
    void advertCloseByUser();

private:
    friend class KivoPayWindowPrivate;
    KivoPayWindowPrivate *d;
};
