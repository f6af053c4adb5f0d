#pragma once
// The WeChat QR sign-in window: a fixed 700 x 480 modal window that loads the WeChat open
// platform's QR-connect page into a hidden web view, shows the page's QR image in a label of its
// own, follows the scan state from the page's polling replies and reports the authorisation
// code when the page is sent to the redirect address. It deletes itself when closed. What the
// page hands it is read as KivoWeChatSignInPage reads it.

#include "platform/kivoutils/kivowindow.h"
#include "services/kivowechatsigninpage.h"

#include <QPointer>
#include <QUrl>

class KivoSpinner;
class KivoToolButton;
class KivoWebView;
class KivoWeCahtNetworkAccessManager;
class KivoWindowShadowEffect;
class QImage;
class QNetworkAccessManager;
class QNetworkReply;

class KivoWeChatAuthorizationWindow : public KivoWindow
{
    Q_OBJECT

public:
    KivoWeChatAuthorizationWindow(QObject *parent, KivoWindow::Flags flags);
    ~KivoWeChatAuthorizationWindow() override;

    // Loads the QR-connect page; false without a web view.
    bool load(const QString &url);

    void setLoading(bool busy);

signals:
    void authorizeFinish(QString code);
    void refreshRequest(bool);

public slots:
    void onWebLoadStarted();
    void onWebLoadFinished(bool ok);
    void onWebLoadChanged(QNetworkReply *reply);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KivoWebView *createWebView(QWidget *parent);
    QWidget *buildQrPage(QWidget *parent);
    QWidget *buildStatusPage(const QString &iconName, const QString &title, const QString &tip, QWidget *parent);
    void onCodeResponse(int code);
    void onNavigationRequest(const QUrl &url);
    void onImageReply(QNetworkReply *reply);
    // The same for a finished reply of the page given by its URL and error number.
    void onWebLoadChanged(const QUrl &url, int error);
    void showQrArea(int entry);
    void showStatus(int entry);

    KivoToolButton *m_closeButton = nullptr;
    QPointer<KivoSpinner> m_spinner;
    KivoWebView *m_webView = nullptr;
    QNetworkAccessManager *m_imageManager = nullptr;
    KivoWindowShadowEffect *m_shadow = nullptr;
    // The page's manager: the page does not own it.
    KivoWeCahtNetworkAccessManager *m_pageManager = nullptr;
    // The page of the URL loaded last.
    KivoWeChatSignInPage m_page;
};
