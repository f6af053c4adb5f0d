#pragma once
// What strangers may try against the accounts and meetings a backend server keeps, counted
// for the whole process (every client of the server together) over a time window:
//  - verification codes sent to one phone number or mail address, and codes asked for from one
//    network address (past either bound a request is refused: KIVO_APPDC_ERR_TOO_FREQUENT);
//  - wrong codes entered for one number or address, and from one network address: past the
//    bound for the number, code sign-ins to it are refused (KIVO_APPDC_ERR_ACCOUNT_FROZEN) and
//    so are codes and code checks (too frequent) until the window has passed; past the bound
//    for the network address, it may enter no more codes for the window;
//  - wrong passwords of one account and from one network address, and wrong meeting passwords
//    of one meeting and from one network address: past the free ones, each further attempt
//    waits a back-off that doubles with every failure (up to the longest), and one made sooner
//    is refused (too frequent) without being checked. A right password clears its account's
//    (or meeting's) failures; those of an address stay until the window has passed.
// The network address is the calling context's (KivoAppDCContext::peerAddress); a context
// without one is counted by its targets only. Off (the embedded default, which serves one user
// on the user's own machine), nothing is counted and everything is allowed. Safe from any thread.

#include <QString>

class KivoAppDCAttempts
{
public:
    struct Settings
    {
        bool enabled = false;
        // The window everything is counted over; a locked number stays locked this long.
        qint64 windowMs = 3600 * 1000;
        int codesPerTarget = 5;
        int codesPerAddress = 20;
        int codeFailuresPerTarget = 10;
        int codeFailuresPerAddress = 30;
        int passwordFailures = 5;
        int passwordFailuresPerAddress = 20;
        int meetingFailures = 5;
        int meetingFailuresPerAddress = 20;
        // The wait after the first failure past the free ones; it doubles with each further one.
        qint64 backoffMs = 1000;
        qint64 backoffMostMs = 15 * 60 * 1000;
    };

    static void configure(const Settings &settings);
    static Settings settings();
    // Everything counted so far is forgotten.
    static void clear();

    // A code is to be sent to `target` (a phone number with its country code, or a mail
    // address): 0 when it may (and it is counted), else the error to answer.
    static int allowCode(const QString &target);
    // A code entered for `target` is about to be checked: 0 when it may be. `signIn`: the entry
    // signs in (a locked number answers KIVO_APPDC_ERR_ACCOUNT_FROZEN, else too frequent).
    static int allowCodeEntry(const QString &target, bool signIn);
    // The outcome of a code entry (an entry for no known code counts for the address only:
    // pass an empty target).
    static void noteCodeEntry(const QString &target, bool right);
    // A password of `account` (a member, or the name an unknown account was asked by) is about
    // to be checked: 0 when it may be.
    static int allowPassword(const QString &account);
    static void notePassword(const QString &account, bool right);
    // The same for the password of a meeting.
    static int allowMeetingPassword(const QString &meeting);
    static void noteMeetingPassword(const QString &meeting, bool right);
};
