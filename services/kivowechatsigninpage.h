#pragma once
// What the WeChat QR sign-in page hands the client, read without the window that shows it: the
// addresses of the authorisation it loads (the QR-connect page, the platform's QR image, the
// redirect and its state), the navigations of the page (back to the QR page, the redirect
// with the sign-in code, or another address whose code does not count), the page's polling
// replies ("window.wx_errcode=<code>;...": 404 scanned, 403 cancelled on the phone) and the QR
// image the sign-in server sends.
//
// Only a redirect to the address the loaded URL names (scheme, host, port and path of its
// "redirect_uri") whose "state" equals the loaded URL's counts; other navigations that carry a
// code are ignored.

#include <QString>
#include <QUrl>

class QByteArray;
class QImage;

class KivoWeChatSignInPage
{
public:
    // The QR image the sign-in server sends: a picture of at most kQrImageBytes bytes whose
    // header tells a size of at most kQrImageSide pixels a side, else null (a larger one is never
    // decoded).
    static constexpr qint64 kQrImageBytes = 1 << 20;
    static constexpr int kQrImageSide = 2048;
    static QImage readQrImage(const QByteArray &bytes);

    // The scan state a polling reply of the page tells (its "window.wx_errcode"), when the text
    // begins so and names one; false for any other text.
    static bool scanState(const QString &text, int *code);

    KivoWeChatSignInPage() = default;
    // The page of an authorisation address.
    explicit KivoWeChatSignInPage(const QUrl &authorization);

    QString qrConnectAddress() const { return m_qrConnectAddress; }
    QString qrImageAddress() const { return m_qrImageAddress; }

    enum class Navigation {
        QrPage,   // back to the QR-connect page
        Code,     // the redirect with the sign-in code
        Ignored,  // another address with a code: it does not count
        Other,    // anything else
    };
    // What a navigation of the page is; *code gets the code of the redirect.
    Navigation navigation(const QUrl &url, QString *code) const;

private:
    QString m_qrConnectAddress;
    QString m_qrImageAddress;
    QUrl m_redirect;
    QString m_state;
};
