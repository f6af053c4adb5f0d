#pragma once
// Verification codes of the entry window, a part of the entry controller's private object
// (KivoHomeEntryControllerPrivate): the mail and phone code actions send a code to the current
// page's source (checked first: a mail address, or 1 to 20 digits and spaces for a phone), the
// action counts the 60 seconds down from the library's count and then offers to resend; the
// verify and bind-phone confirm actions check the page's code; each answer goes to the page
// that asked while it still exists, and the analytics events record the page that asked. Its
// log lines carry the names of the private object's operations. GUI thread only.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class IKivoHomePage;
class KivoHomeEntryControllerPrivate;

class KivoHomeEntryVerificationCodes
{
public:
    explicit KivoHomeEntryVerificationCodes(KivoHomeEntryControllerPrivate *owner);

    // Sends a code to the current page's source by mail (true) or phone (false).
    void requestCode(bool isMail);
    // Starts the 60-second countdown on the mail (true) or phone code action.
    void onRequestSuccess(bool isMail);
    // One second of the countdown.
    void onTick();
    // The verify action (false) or the bind-phone confirm action (true).
    void checkCode(bool bindPhone);
    // The page label the analytics of code requests and checks carry.
    QString currentPageLabel() const;

private:
    void onCodeSent(QPointer<IKivoHomePage> page, bool isMail, const QString &pageLabel, int errorCode,
                    const QVariantMap &reply, int value);
    void onCodeVerified(QPointer<IKivoHomePage> page, int errorCode, const QVariant &reply, bool bindPhone);
    void trackGetCodeResult(const QString &pageLabel, int errorCode) const;

    KivoHomeEntryControllerPrivate *w = nullptr;
};
