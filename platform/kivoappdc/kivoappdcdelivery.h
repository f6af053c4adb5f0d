#pragma once
// Where the backend's verification codes go, and the mail a server sends its members.
//
// The embedded default, and a server given no mail program (a trial), write each code to the
// owner-only outbox file kOutboxFile of the library folder, one line "<time> to <target>:
// <code>", for the person trying the program out; nothing else reads or delivers it.
//
// A server given a mail program (Settings::sendmail: a program with sendmail's command line,
// such as the /usr/sbin/sendmail of Debian's exim4, postfix or msmtp) sends codes to mail
// addresses through it and writes no outbox. It has nothing that sends text messages: a code
// for a phone number is refused (KIVO_APPDC_ERR_CODE_NOT_SENT, logged), never answered as sent.
// A mail the program does not take (it cannot be started, it fails, it takes longer than
// kSendMs, or the address is not one a mail can go to) is logged and refused alike. The code
// itself is never logged; the address is.
//
// The mail program gets the message on its standard input and the one recipient as its last
// argument (after "--", so no address reads as an option); headers are made only from checked
// values, so no address or name adds a header. Safe from any thread; sending blocks the caller
// while the program runs.

#include <QString>

class KivoAppDCDelivery
{
public:
    static constexpr const char *kOutboxFile = "verification-outbox.txt";
    static constexpr int kSendMs = 30000;

    struct Settings
    {
        QString sendmail; // the mail program; empty: codes go to the outbox file
        QString from;     // the sender's address; empty: the mail program's own
    };
    static void configure(const Settings &settings);
    static Settings settings();
    // Codes go by mail (a mail program is set), not to the outbox.
    static bool byMail();

    // Delivers a code to a mail address (isMail) or a phone number ("+<country> <number>"): 0 when
    // it went, else KIVO_APPDC_ERR_CODE_NOT_SENT.
    static int deliverCode(const QString &target, bool isMail, const QString &code);
    // Sends one mail (plain UTF-8 text) through the mail program; false with *error when there
    // is none or it did not take the mail.
    static bool sendMail(const QString &to, const QString &subject, const QString &body, QString *error);
    // An address a mail can go to: local part and domain, no spaces, controls or the
    // characters that separate addresses or start comments, at most 254 characters.
    static bool validMailAddress(const QString &address);
};
