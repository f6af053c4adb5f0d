/*
 * Hands a verification code either to the outbox file or to an external mail program, depending on
 * whether a program is configured. deliverCode() picks the route; sendMail() checks the address,
 * builds the message, runs the program and turns each failure into an error text, which
 * deliverCode() logs and maps to an error code. The settings are shared by all threads behind one
 * mutex and are copied out, so sendMail() works from one snapshot even if configure() runs
 * meanwhile.
 */
#include "platform/kivoappdc/kivoappdcdelivery.h"

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcstate.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace {

struct DeliveryState
{
    QMutex mutex;
    KivoAppDCDelivery::Settings settings;
};

DeliveryState &deliveryState()
{
    // The language runs this initialisation once, even when several threads race to the first
    // call.
    static DeliveryState state;
    return state;
}

bool writeOutbox(const QString &target, const QString &code)
{
    const QString folder = KivoAppDCState::instance().folder();
    if (folder.isEmpty())
        return false;
    QFile outbox(QDir(folder).filePath(QLatin1String(KivoAppDCDelivery::kOutboxFile)));
    // Created 0600 before the first code is written (an older file gets its mode repaired).
    if (!kivoMakePrivateFile(outbox.fileName()) || !outbox.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QString line = QStringLiteral("%1 to %2: %3\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate), target, code);
    // Compares bytes, not characters, since UTF-8 may take several bytes for one. A short write
    // counts as a failure.
    return outbox.write(line.toUtf8()) == line.toUtf8().size();
}

// A header's value (and a log line's part): one line of printable text.
QString headerValue(const QString &text)
{
    QString out;
    // Line breaks are not printable, so they turn into spaces, which simplified() folds into one:
    // "a\r\nb" becomes "a b" and cannot start a new header.
    for (const QChar c : text)
        out += c.isPrint() ? c : QChar(QLatin1Char(' '));
    return out.simplified();
}

} // namespace

void KivoAppDCDelivery::configure(const Settings &settings)
{
    QMutexLocker lock(&deliveryState().mutex);
    deliveryState().settings = settings;
}

KivoAppDCDelivery::Settings KivoAppDCDelivery::settings()
{
    QMutexLocker lock(&deliveryState().mutex);
    return deliveryState().settings;
}

bool KivoAppDCDelivery::byMail()
{
    return !settings().sendmail.isEmpty();
}

bool KivoAppDCDelivery::validMailAddress(const QString &address)
{
    if (address.size() < 3 || address.size() > 254 || address.startsWith(QLatin1Char('-')))
        return false;
    const int at = address.indexOf(QLatin1Char('@'));
    // Demands exactly one @ with text on both sides. "a@b" passes with at = 1; "@b" fails with at
    // = 0, and "a@" fails because at is the last index.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    const QString domain = address.mid(at + 1);
    if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')) || domain.contains(QLatin1String("..")))
        return false;
    for (const QChar c : address) {
        // Qt counts a plain space as printable, so isSpace() is needed as well. The listed
        // characters have a meaning of their own in address headers; a comma, for one, would
        // separate two recipients.
        if (c.isSpace() || !c.isPrint() || QStringLiteral("<>()[],;:\"\\").contains(c))
            return false;
    }
    return true;
}

bool KivoAppDCDelivery::sendMail(const QString &to, const QString &subject, const QString &body, QString *error)
{
    const Settings s = settings();
    if (s.sendmail.isEmpty()) {
        *error = QStringLiteral("no mail program is set");
        return false;
    }
    if (!validMailAddress(to)) {
        *error = QStringLiteral("\"%1\" is not a mail address").arg(headerValue(to));
        return false;
    }
    // With -i, a line holding a single dot is ordinary text; without it sendmail would take that
    // line as the end of the message.
    QStringList arguments{QStringLiteral("-i")};
    // An unusable sender does not stop the mail: it is left out here and in the From header alike.
    if (!s.from.isEmpty() && validMailAddress(s.from))
        arguments << QStringLiteral("-f") << s.from;
    arguments << QStringLiteral("--") << to;
    QString message;
    if (!s.from.isEmpty() && validMailAddress(s.from))
        message += QStringLiteral("From: %1\n").arg(s.from);
    message += QStringLiteral("To: %1\n").arg(to);
    message += QStringLiteral("Subject: %1\n").arg(headerValue(subject));
    message += QStringLiteral("MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n"
                              "Auto-Submitted: auto-generated\n\n");
    // The body comes after the blank line that closes the headers, so its own line breaks need no
    // cleaning.
    message += body;
    if (!message.endsWith(QLatin1Char('\n')))
        message += QLatin1Char('\n');
    QProcess program;
    // Merged so that the readAll() below also catches what the program writes to standard error.
    program.setProcessChannelMode(QProcess::MergedChannels);
    // No shell is involved: each list entry reaches the program as one argument, whatever
    // characters it holds.
    program.start(s.sendmail, arguments);
    if (!program.waitForStarted(kivoScaledMs(kSendMs))) {
        *error = QStringLiteral("the mail program %1 cannot be started: %2").arg(s.sendmail, program.errorString());
        return false;
    }
    program.write(message.toUtf8());
    // End of input tells the program that the message is complete; without it the program could go
    // on reading until the wait below times out.
    program.closeWriteChannel();
    if (!program.waitForFinished(kivoScaledMs(kSendMs))) {
        program.kill();
        // kill() does not wait, so this gives the process time to end before the QProcess object
        // is destroyed.
        program.waitForFinished(kivoScaledMs(kSendMs));
        *error = QStringLiteral("the mail program %1 did not end in %2 s").arg(s.sendmail).arg(kSendMs / 1000);
        return false;
    }
    // An exit code means something only after a normal exit, so a crash is tested for separately.
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(program.readAll()).simplified().left(300);
        *error = QStringLiteral("the mail program %1 failed (exit code %2)%3")
                     .arg(s.sendmail)
                     .arg(program.exitCode())
                     .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        return false;
    }
    return true;
}

int KivoAppDCDelivery::deliverCode(const QString &target, bool isMail, const QString &code)
{
    // The outbox serves only when no mail program is set; a mail that fails does not fall back to
    // it.
    if (!byMail()) {
        if (writeOutbox(target, code))
            return 0;
        KIVO_LOG_WARN("AppDC", "[WARN][%s][%s] code for %s not sent: the outbox file cannot be written", qUtf8Printable(headerValue(target)));
        return KIVO_APPDC_ERR_CODE_NOT_SENT;
    }
    if (!isMail) {
        KIVO_LOG_WARN("AppDC", "[WARN][%s][%s] code for %s not sent: nothing delivers codes to phone numbers (only mail is set up)",
                        qUtf8Printable(headerValue(target)));
        return KIVO_APPDC_ERR_CODE_NOT_SENT;
    }
    QString error;
    const QString body = QStringLiteral("Your Rilo verification code is %1\n\n"
                                        "It is valid for 5 minutes. If you did not ask for it, ignore this mail.\n")
                             .arg(code);
    if (!sendMail(target, QStringLiteral("Your Rilo verification code"), body, &error)) {
        KIVO_LOG_WARN("AppDC", "[WARN][%s][%s] code for %s not sent: %s", qUtf8Printable(headerValue(target)), qUtf8Printable(error));
        return KIVO_APPDC_ERR_CODE_NOT_SENT;
    }
    KIVO_LOG("AppDC", "[%s][%s] code for %s handed to the mail program", qUtf8Printable(headerValue(target)));
    return 0;
}
