#pragma once
// The network access manager of the WeChat QR sign-in page: every reply of the page is watched
// for the QR-connect page's polling answer ("window.wx_errcode=<code>;..."), whose code tells
// whether the QR code was scanned (404) or the sign-in cancelled on the phone (403). The bytes
// are peeked, so the page still receives them.

#include <QNetworkAccessManager>

class KivoWeCahtNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit KivoWeCahtNetworkAccessManager(QObject *parent = nullptr);
    ~KivoWeCahtNetworkAccessManager() override;

signals:
    void codeResponse(int code);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private slots:
    void onReadReady();
};
