/*
 * Hooks each reply it creates and looks into the arriving bytes for a scan state, which it passes
 * on as a signal.
 */
#include "signin/kivowecahtnetworkaccessmanager.h"

#include "services/kivowechatsigninpage.h"

#include <QNetworkReply>

KivoWeCahtNetworkAccessManager::KivoWeCahtNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

KivoWeCahtNetworkAccessManager::~KivoWeCahtNetworkAccessManager() = default;

QNetworkReply *KivoWeCahtNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                             QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (reply)
        connect(reply, &QIODevice::readyRead, this, &KivoWeCahtNetworkAccessManager::onReadReady);
    return reply;
}

// readyRead can fire several times for one reply, and peek returns all bytes not yet consumed, so
// the same code may be emitted repeatedly; receivers must tolerate that.
void KivoWeCahtNetworkAccessManager::onReadReady()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    int code = 0;
    if (KivoWeChatSignInPage::scanState(QString::fromUtf8(reply->peek(reply->bytesAvailable())), &code))
        emit codeResponse(code);
}
