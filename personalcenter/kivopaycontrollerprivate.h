#pragma once
// The state and the request handlers of the payment controller.

#include "personalcenter/kivotradeflowrecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class KivoPayController;
class KivoPaytTradeFlowTableModel;
class KivoPayWindow;
class QTimer;

class KivoPayControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoPayControllerPrivate(KivoPayController *owner);

    void startPlayAdvertisements();
    void updateDurationView();
    void updateProductView();
    void updateQRCodeView();
    void updateTradeFlowView(bool nextPage);
    // Connections made when the view is built and once it is initialised.
    void connectInitialSignals();
    void connectWindowSignals();
    void stopRotation();

public slots:
    void onShowTradeFlowPage();
    void onQRCodeViewRequest();
    void onRefreshQRCode();
    void onRefreshAccountSubPage();
    void onAdvertisementClosed();
    void onAdvertisementRequest();
    void onNextAdvertRequest();

public:
    KivoPayController *controller = nullptr;
    KivoPaytTradeFlowTableModel *tradeFlowModel = nullptr;
    KivoPayWindow *window = nullptr;
    QString orderId;
    qint64 lastSubId = 0;
    bool noMorePages = false;
    int bannerIndex = 0;
    QTimer *rotationTimer = nullptr;
    bool closedByUser = false;

private:
    void onWindowDestroyed(QObject *object);
    void onOrderResult(const QString &queriedOrder, int error, const QVariant &value);
    // Shows the banner at the index, unless the user closed it.
    void showAdvertisement();
    void bindMobileFirst();

    // Whole-yuan price of the plan of the last order, reported with its result.
    int orderPrice = 0;
    // One order-history page in flight at a time, for the window that asked for it.
    bool tradeFlowInFlight = false;
    int windowGeneration = 0;
};
