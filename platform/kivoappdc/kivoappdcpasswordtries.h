#pragma once
// The password tries of the library's calls as the counts of what strangers try know them
// (KivoAppDCAttempts): the keys of an account and of a number or address, and, for a server,
// whether a call's try would be held back by the back-off right now, read before the call is
// queued for one of the few password slots (RiloBackendService), so that a held-back guess takes
// none and delays nobody's sign-in. The call itself decides again when it runs.

#include <QString>
#include <QVariantList>

class KivoAppDCPasswordTries
{
public:
    // The key of a member's account.
    static QString memberKey(quint32 member);
    // The key of a mail address (any case) or phone number (its country code without "+").
    static QString targetKey(const QString &target, const QString &countryCode, bool isMail);

    // KIVO_APPDC_ERR_TOO_FREQUENT when the back-off holds back the password try of the call (a
    // sign-in by mail or phone number and password, a check of the signed-in member's password)
    // from the current context's address now, else 0 (also for every other call, and when
    // nothing is counted). Reads the store, counts nothing; the calling thread's context.
    static int heldBack(const QString &function, const QVariantList &args);

    KivoAppDCPasswordTries() = delete;
};
