#pragma once
// What strangers may try against the accounts and meetings a backend server keeps, counted in
// the store over a time window, so that every server of one store counts together and a
// restart forgets nothing. The counts slow a guesser down without letting anyone lock a member
// out: what one network address did holds back that address, never another.
//  - verification codes: at most so many to one phone number or mail address from one network
//    address, and from one network address in all, per window (past either a request is
//    refused: KIVO_APPDC_ERR_TOO_FREQUENT); past that many to one number from all addresses
//    together, the number's further codes are spaced (the back-off, doubling with each, at
//    most codeSpacingMostMs), so that nobody can have one flooded or its codes stopped;
//  - wrong codes: past the bound for one number from one network address, that address's code
//    sign-ins to the number are refused (KIVO_APPDC_ERR_ACCOUNT_FROZEN), and so are its codes
//    and code checks for it (too frequent), until the window has passed; other addresses go
//    on. Past the bound for one network address, it may enter no more codes for the window;
//  - wrong passwords of an account and wrong meeting passwords of a meeting, counted for the
//    pair (account or meeting, network address), for the network address and for the account
//    or meeting from everywhere: past the free ones of the pair or of the address, each further
//    try from there waits a back-off that doubles with every failure (up to the longest), and
//    one made sooner is refused (too frequent) without being checked. Past the free ones of the
//    account from everywhere, the same back-off holds for every address that tried it wrongly
//    too, while an address without a wrong try of it is always checked: a member's right
//    password from its own address is never refused for what strangers tried (and a stored
//    session is never counted at all). A try is counted when it is allowed, before its password
//    is hashed, so tries sent at once pass the back-off only as far as the free ones; the
//    outcome then corrects it. A right password clears the failures of its pair and of the
//    account; those of an address stay until the window has passed.
// The network address is the calling context's (KivoAppDCContext::peerAddress: a server names
// an IPv6 address by its /64 network, which one host holds as a whole). A context without one
// is counted by its targets only. The store keeps only hashes of the keys. When the store cannot
// be read or written, tries are refused (KIVO_APPDC_ERR_STORE). Off (the embedded default,
// which serves one user on the user's own machine), nothing is counted and everything is
// allowed. Safe from any thread.

#include <QString>

class KivoAppDCAttempts
{
public:
    struct Settings
    {
        bool enabled = false;
        // The window everything is counted over; a locked pair stays locked this long.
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
        // The longest a number's further codes are spaced.
        qint64 codeSpacingMostMs = 60 * 1000;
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
    // to be checked: 0 when it may be (the try is counted as wrong until notePassword).
    static int allowPassword(const QString &account);
    // Whether allowPassword would refuse a try for `account` now for the back-off, read without
    // counting anything (the error, else 0): a server asks it before a password call waits for
    // one of its few password slots, so that a held-back try takes none.
    static int passwordHeldBack(const QString &account);
    static void notePassword(const QString &account, bool right);
    // A try allowed was not checked after all (the account has no password yet).
    static void withdrawPassword(const QString &account);
    // The same for the password of a meeting.
    static int allowMeetingPassword(const QString &meeting);
    static void noteMeetingPassword(const QString &meeting, bool right);
};
