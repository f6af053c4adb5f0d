#pragma once
// What travels with a launch URL from the program's command line or from a second process of
// the same user to the running one.
//
// A UDP datagram on the loopback port cannot tell which user sent it, so the running process
// writes a random secret beside its port into the user's owner-only settings file; a second
// process of the same user reads it and puts it in front of the URL:
//   <secret> "\n" <launch URL as UTF-8>
// The listener takes only datagrams that start with its secret and answers each one it took
// with the HMAC-SHA256 of that datagram keyed with the secret, which only a process that knows
// the current secret can give. The running process writes its port, secret and process id in
// one write shortly after it has taken the instance, so a second process may first find those
// of the previous run: it sends only to values whose process still runs, and until the answer
// comes it reads them again and sends again when they change.

#include <QByteArray>
#include <QString>

class KivoLaunchHandover
{
public:
    // The first command-line argument as a launch URL (UTF-8). The URL is kept as it came, so
    // that an escaped "&" or "#" inside a value stays part of that value; only a link that
    // arrives percent-encoded as a whole (no "://" before decoding) is decoded once.
    static QString urlFromArgument(const QByteArray &argument);

    // A new random secret: 32 bytes as 64 hexadecimal digits.
    static QByteArray newSecret();
    // The datagram that hands the URL over.
    static QByteArray datagram(const QByteArray &secret, const QString &url);
    // The URL of a datagram that carries the secret (compared in constant time); false for
    // any other datagram, and always when the secret is empty.
    static bool urlFromDatagram(const QByteArray &datagram, const QByteArray &secret, QString *url);
    // The listener's answer to a datagram it took.
    static QByteArray answer(const QByteArray &secret, const QByteArray &datagram);
    // Whether reply is the answer to datagram under secret (compared in constant time); false
    // when the secret is empty.
    static bool isAnswer(const QByteArray &secret, const QByteArray &datagram, const QByteArray &reply);

    KivoLaunchHandover() = delete;
};
