#pragma once
// The widgets and links of the service-plan page.

#include <QPixmap>
#include <QString>
#include <QVariant>

class KivoFlowlayout;
class KivoPayProductItem;
class KivoPayQRCodeWindow;
class KivoPaytTradeFlowTable;
class KivoPayWindow;
class KivoToolButton;
class KivoWidget;
class QLabel;
class QStackedLayout;
class QWidget;

class KivoPayWindowPrivate
{
public:
    explicit KivoPayWindowPrivate(KivoPayWindow *window);

    void initWindow();
    void initTitleBar();
    void initAccountPage();
    void initProductSubPage();
    void initNetworkErrorSubPage();
    void initTradeFlowPage();
    void initTradeFlowErrorPage();
    // Appends one tile per product record; the first new tile becomes the selected one.
    void initFlowlayout(const QVariant &products);
    void selectTile(KivoPayProductItem *tile);
    // The confirm button works only while the controller allows it and a plan is selected.
    void updateConfirmButton();
    void showHoverTip(bool visible);
    // Moves the hover tip of that height over the instructions button, inside the page.
    void placeHoverTip(int height);
    void trackPageClick(const QString &operation);
    // Removes the banner when there is one (emitting advertisementClosed) and shrinks the page.
    void removeAdvertisement();
    // The window's width of 600 and its heights include the shadow margins; the pages are as
    // wide as what is inside them, and the shadow margin takes its share of the pages' and the
    // title's 40 px side padding, so the 520 px of content keep their width.
    QSize pageSize(int pageHeight) const;
    int sidePadding() const;
    void setHeights(int windowHeight, int pageHeight);

    QString privacyLink;
    QString serviceLink;
    QString questionLink;
    KivoPayWindow *window = nullptr;
    int shadowRadius = 0;
    QWidget *container = nullptr;
    QWidget *titleBar = nullptr;
    QWidget *pageContainer = nullptr;
    QStackedLayout *pageStack = nullptr;
    QWidget *accountContainer = nullptr;
    QWidget *accountPage = nullptr;
    QWidget *tradeFlowPage = nullptr;
    QWidget *tradeFlowErrorPage = nullptr;
    QWidget *accountSubPage = nullptr;
    QStackedLayout *subPageStack = nullptr;
    QWidget *productSubPage = nullptr;
    QWidget *networkErrorSubPage = nullptr;
    QWidget *productContainer = nullptr;
    QWidget *pageMask = nullptr;
    QLabel *horizontalSeparator = nullptr;
    QLabel *verticalSeparator = nullptr;
    QLabel *titleLabel = nullptr;
    KivoToolButton *backButton = nullptr;
    KivoFlowlayout *flowLayout = nullptr;
    QLabel *priceLabel = nullptr;
    KivoPayProductItem *selectedTile = nullptr;
    KivoToolButton *confirmButton = nullptr;
    KivoPayQRCodeWindow *qrCodeWindow = nullptr;
    KivoPaytTradeFlowTable *tradeFlowTable = nullptr;
    KivoToolButton *refreshButton = nullptr;
    QLabel *minutesLabel = nullptr;
    KivoWidget *hoverTip = nullptr;
    KivoToolButton *tipButton = nullptr;
    QPixmap bannerBackground;
    bool confirmAllowed = false;
};
