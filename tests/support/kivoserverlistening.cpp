/*
 * Collects a starting program's output until a newline, its end or the timeout, then cuts the URL
 * out of the first line.
 */
#include "tests/support/kivoserverlistening.h"

#include "tests/support/kivotestwait.h"

#include <QProcess>
#include <QTest>

QUrl kivoServerListeningUrl(QProcess &server, int ms, QByteArray *said)
{
    QByteArray out;
    (void)QTest::qWaitFor([&] { return (out += server.readAllStandardOutput()).contains('\n') || server.state() == QProcess::NotRunning; },
                    kivoTestWaitMs(ms));
    if (said)
        *said = out;
    static const QByteArray prefix("rilo-server listening on ");
    if (!out.startsWith(prefix) || !out.contains('\n'))
        return QUrl();
    const QUrl url(QString::fromUtf8(out.mid(prefix.size(), out.indexOf('\n') - prefix.size()).trimmed()));
    // QUrl::port() is -1 when the address names no port, so that is refused like port 0.
    return url.port() > 0 ? url : QUrl();
}
