/*
 * Turns a sign-in or password-check call into the key of the account it tries, then asks
 * KivoAppDCAttempts whether that key is held back. A mail or phone number that belongs to a member
 * gives the member's key, so tries by either way meet in one count. One without a member gives a
 * key made from its own text.
 */
#include "platform/kivoappdc/kivoappdcpasswordtries.h"

#include "platform/kivoappdc/kivoappdcattempts.h"
#include "platform/kivoappdc/kivoappdcsession.h"

QString KivoAppDCPasswordTries::memberKey(quint32 member)
{
    return QStringLiteral("member %1").arg(member);
}

QString KivoAppDCPasswordTries::targetKey(const QString &target, const QString &countryCode, bool isMail)
{
    // Both values go into one arg call, so a "%1" inside them is not replaced again. Code "1" and
    // number "5550100" give "+1 5550100".
    return isMail ? target.toLower() : QStringLiteral("+%1 %2").arg(countryCode, target);
}

int KivoAppDCPasswordTries::heldBack(const QString &function, const QVariantList &args)
{
    // The account each call's handler counts its try for (see the sign-in and check handlers).
    QString account;
    if (function == QLatin1String("kivo_appdc_user_login_by_mail")) {
        const QString mail = args.value(0).toString();
        const QVariantMap row = KivoAppDCSession::memberByMail(mail);
        account = row.isEmpty() ? targetKey(mail.trimmed(), QString(), true)
                                : memberKey(row.value(QStringLiteral("id")).toUInt());
    } else if (function == QLatin1String("kivo_appdc_user_login_by_mobile")) {
        const QString countryCode = args.value(0).toString();
        const QString phone = args.value(1).toString();
        const QVariantMap row = KivoAppDCSession::memberByPhone(countryCode, phone);
        account = row.isEmpty() ? targetKey(phone.trimmed(), KivoAppDCSession::countryCode(countryCode), false)
                                : memberKey(row.value(QStringLiteral("id")).toUInt());
    } else if (function == QLatin1String("kivo_appdc_user_verify_password")) {
        const quint32 member = KivoAppDCSession::instance().memberId();
        // Without a signed-in member that has a row, there is no account to look up.
        if (member == 0 || KivoAppDCSession::memberRow(member).isEmpty())
            return 0;
        account = memberKey(member);
    } else {
        return 0;
    }
    return KivoAppDCAttempts::passwordHeldBack(account);
}
