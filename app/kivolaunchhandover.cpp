#include "app/kivolaunchhandover.h"

#include <QRandomGenerator>

namespace {
const char kSeparator = '\n';
constexpr int kSecretBytes = 32;
} // namespace

QString KivoLaunchHandover::urlFromArgument(const QByteArray &argument)
{
    if (argument.contains("://") || !argument.contains('%'))
        return QString::fromUtf8(argument);
    const QByteArray decoded = QByteArray::fromPercentEncoding(argument);
    return QString::fromUtf8(decoded.contains("://") ? decoded : argument);
}

QByteArray KivoLaunchHandover::newSecret()
{
    QByteArray raw(kSecretBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), kSecretBytes / 4);
    return raw.toHex();
}

QByteArray KivoLaunchHandover::datagram(const QByteArray &secret, const QString &url)
{
    return secret + kSeparator + url.toUtf8();
}

bool KivoLaunchHandover::urlFromDatagram(const QByteArray &datagram, const QByteArray &secret, QString *url)
{
    if (secret.isEmpty() || datagram.size() <= secret.size() || datagram.at(secret.size()) != kSeparator)
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(datagram.at(i) ^ secret.at(i));
    if (difference != 0)
        return false;
    *url = QString::fromUtf8(datagram.mid(secret.size() + 1));
    return true;
}

QByteArray KivoLaunchHandover::answer()
{
    return QByteArrayLiteral("ack");
}
