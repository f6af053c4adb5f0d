#include "signin/kivowecahtnetworkaccessmanager.h"

#include <QNetworkReply>
#include <QStringList>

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

void KivoWeCahtNetworkAccessManager::onReadReady()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString text = QString::fromUtf8(reply->peek(reply->bytesAvailable()));
    if (!text.startsWith(QLatin1String("window.wx_errcode")))
        return;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() == 2 && pieces.at(0) == QLatin1String("window.wx_errcode")) {
            emit codeResponse(pieces.at(1).toInt());
            return;
        }
    }
}
