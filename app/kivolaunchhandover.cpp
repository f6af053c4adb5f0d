/*
 * Builds and checks both halves of a launch URL handover. The sender wraps the URL with datagram
 * and tests the reply with isAnswer; the receiver unwraps it with urlFromDatagram and replies with
 * answer. Both need the same secret and the exact datagram bytes, because the reply is computed
 * over all of them.
 */
#include "app/kivolaunchhandover.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {
const char kSeparator = '\n';
constexpr int kSecretBytes = 32;

// Whether a and b are equal, in a time that does not depend on where they differ.
bool sameBytes(const char *a, const char *b, int size)
{
    unsigned char difference = 0;
    for (int i = 0; i < size; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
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
    // The range is counted in 32-bit words, 32 / 4 = 8, so kSecretBytes must stay a multiple of 4
    // or the last bytes remain zero.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), kSecretBytes / 4);
    return raw.toHex();
}

QByteArray KivoLaunchHandover::datagram(const QByteArray &secret, const QString &url)
{
    return secret + kSeparator + url.toUtf8();
}

bool KivoLaunchHandover::urlFromDatagram(const QByteArray &datagram, const QByteArray &secret, QString *url)
{
    // The size test guards both at() and the comparison below. With a 64-digit secret the shortest
    // accepted datagram has 65 bytes and yields an empty URL.
    if (secret.isEmpty() || datagram.size() <= secret.size() || datagram.at(secret.size()) != kSeparator)
        return false;
    if (!sameBytes(datagram.constData(), secret.constData(), secret.size()))
        return false;
    *url = QString::fromUtf8(datagram.mid(secret.size() + 1));
    return true;
}

QByteArray KivoLaunchHandover::answer(const QByteArray &secret, const QByteArray &datagram)
{
    return QMessageAuthenticationCode::hash(datagram, secret, QCryptographicHash::Sha256);
}

bool KivoLaunchHandover::isAnswer(const QByteArray &secret, const QByteArray &datagram, const QByteArray &reply)
{
    if (secret.isEmpty())
        return false;
    const QByteArray expected = answer(secret, datagram);
    // Sizes are compared first because sameBytes reads the full length from both buffers.
    return reply.size() == expected.size() && sameBytes(reply.constData(), expected.constData(), expected.size());
}
