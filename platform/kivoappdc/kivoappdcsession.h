#pragma once
// The signed-in account of the request being served (the current KivoAppDCContext's) and the
// member helpers the handlers share.

#include <QJsonObject>
#include <QSet>
#include <QVariantMap>

class KivoAppDCSession
{
public:
    static KivoAppDCSession &instance();

    quint32 memberId();
    // Also keeps a session for the automatic sign-in: only the token's hash in the store; the
    // token itself in the library folder's owner-only file "session-token" (embedded default:
    // one session per device) or in the context (a server's client: one per connection; the
    // account's other sessions end, as a second sign-in on another computer ends the first).
    // False when the store did not keep the session: nobody is signed in then.
    bool signIn(quint32 memberId);
    void signOut();
    // The member of the stored session (the file's token, or the context's), 0 when none or
    // when it was not used for 30 days; a session found is renewed.
    quint32 storedSessionMember();
    // Nobody signed in on the embedded default.
    void reset();

    // Member rows of the store.
    static QVariantMap memberRow(quint32 id);
    // The member holding a mail address (any case), or a phone number: the pair (country code,
    // number), the same number under another country code being another member. Empty: none.
    static QVariantMap memberByMail(const QString &mail);
    static QVariantMap memberByPhone(const QString &countryCode, const QString &phone);
    // A country code as the store keeps it: without "+", kDefaultCountryCode when none is given.
    static QString countryCode(const QString &code);
    static constexpr char kDefaultCountryCode[] = "86";
    // The company of a member, 0 when none.
    static quint32 companyOf(quint32 memberId);
    // The administrators of the host's company (they manage the host's meetings); none when the
    // host has no company. False when the store could not be read.
    static bool administratorsOf(quint32 hostId, QSet<quint32> *administrators);
    // The map of KivoMemberRecord (kivoMemberRecordFromMap) for a member row.
    static QVariantMap memberRecordMap(const QVariantMap &row, bool selected = false);
    // The account JSON of a sign-in, sign-up and self refresh.
    static QJsonObject accountJson(const QVariantMap &row);
    // The text the client keeps as "account".
    static QString accountText(const QVariantMap &row);

private:
    KivoAppDCSession() = default;
};
