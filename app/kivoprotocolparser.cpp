/*
 * Sorts a launch URL by its host into a login or a quick-join request and stores the values found
 * in its query. parse() picks the branch, and each branch finishes the checks that can fail before
 * it writes its first field. The type, written last, tells which stored fields belong to the
 * latest request. setToken() reaches the login state without a URL.
 */
#include "app/kivoprotocolparser.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {
const char *const kModule = "Protocol";

const QString kHostLogin = QStringLiteral("login");
const QString kHostQuickJoin = QStringLiteral("quickjoin");
const QString kItemToken = QStringLiteral("token");
const QString kItemLanguage = QStringLiteral("lang");
const QString kItemAttendType = QStringLiteral("attendType");
const QString kItemRoomNumber = QStringLiteral("rn");

constexpr int kTypeNone = -1;
constexpr int kTypeLogin = 0;
constexpr int kTypeQuickJoin = 1;
constexpr int kDefaultAttendType = 4;
constexpr int kLoginAttendType = 1;

enum ParseResult {
    kParsed = 0,
    kInvalidUrl = 1,
    kNoToken = 2,
    kEmptyToken = 3,
    kNoRoomNumber = 4,
    kBadRoomNumber = 5,
};

// The request name stands where a URL has its host, and case is ignored, so "QuickJoin" matches
// "quickjoin".
bool hostIs(const QUrl &url, const QString &host)
{
    return url.host(QUrl::FullyDecoded).compare(host, Qt::CaseInsensitive) == 0;
}

// The URL's structure is read first, then each value is decoded once: an escaped "&", "="
// or "#" inside a value stays part of that value.
QString itemValue(const QUrlQuery &query, const QString &item)
{
    return query.queryItemValue(item, QUrl::FullyDecoded);
}
} // namespace

class KivoProtocolParserPrivate
{
public:
    int type = kTypeNone;
    QString roomNumber;
    QString token;
    QString language;
    int attendType = kDefaultAttendType;
};

KivoProtocolParser::KivoProtocolParser(QObject *parent)
    : QObject(parent)
    , d(new KivoProtocolParserPrivate)
{
}

KivoProtocolParser::~KivoProtocolParser()
{
    delete d;
}

int KivoProtocolParser::parse(const QUrl &url)
{
    KIVO_LOG(kModule, "[%s][%s] url:%s", kivoMaskUrl(url).toUtf8().constData());
    if (!url.isValid())
        return kInvalidUrl;
    if (hostIs(url, kHostLogin))
        return parseLogin(url);
    if (hostIs(url, kHostQuickJoin))
        return parseQuickJoin(url);
    return kInvalidUrl;
}

int KivoProtocolParser::parseLogin(const QUrl &url)
{
    if (!url.isValid() || !hostIs(url, kHostLogin))
        return kInvalidUrl;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(kItemToken))
        return kNoToken;
    // A token that is present but empty gets its own result code; d is written only after this
    // check, so a failure keeps the earlier request intact.
    const QString token = itemValue(query, kItemToken);
    if (token.isEmpty())
        return kEmptyToken;
    d->token = token;
    // Without a language item the one from an earlier URL stays in force.
    if (query.hasQueryItem(kItemLanguage))
        d->language = itemValue(query, kItemLanguage);
    // Set first so that a value from an earlier request does not carry over: attendType=2 ends as
    // 2, while attendType=3, text or a missing item ends as 1.
    d->attendType = kLoginAttendType;
    bool ok = false;
    const int attendType = itemValue(query, kItemAttendType).toInt(&ok, 10);
    if (ok && (attendType == 1 || attendType == 2 || attendType == 4))
        d->attendType = attendType;
    d->type = kTypeLogin;
    return kParsed;
}

int KivoProtocolParser::parseQuickJoin(const QUrl &url)
{
    if (!url.isValid() || !hostIs(url, kHostQuickJoin))
        return kInvalidUrl;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(kItemRoomNumber))
        return kNoRoomNumber;
    // Anchoring makes the whole value match, so "12a" is rejected and not read as "12". The
    // expression is static and thus built once.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,20}")));
    const QString number = itemValue(query, kItemRoomNumber);
    if (!digits.match(number).hasMatch())
        return kBadRoomNumber;
    // Kept as text: leading zeros survive, and a 20-digit number can exceed 64 bits.
    d->roomNumber = number;
    d->type = kTypeQuickJoin;
    return kParsed;
}

int KivoProtocolParser::type() const
{
    return d->type;
}

// Checks only the field that the current type uses; after setToken() with an empty text the type
// is login but the answer is false.
bool KivoProtocolParser::isValid() const
{
    if (d->type == kTypeLogin)
        return !d->token.isEmpty();
    if (d->type == kTypeQuickJoin)
        return !d->roomNumber.isEmpty();
    return false;
}

QString KivoProtocolParser::roomNumber() const
{
    return d->roomNumber;
}

// Returns a reference into the private state, so its content changes with the next login parse or
// setToken() and it must not outlive the parser.
const QString &KivoProtocolParser::token() const
{
    return d->token;
}

const QString &KivoProtocolParser::language() const
{
    return d->language;
}

int KivoProtocolParser::attendType() const
{
    return d->attendType;
}

// Unlike a login URL, this leaves the attend type and the language as they were; set the attend
// type separately if it matters.
void KivoProtocolParser::setToken(const QString &token)
{
    d->type = kTypeLogin;
    d->token = token;
}

void KivoProtocolParser::setAttendType(int attendType)
{
    d->attendType = attendType;
}
