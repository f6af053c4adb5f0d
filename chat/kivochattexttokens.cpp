/*
 * Tests a single position of a chat text for a mark and reports the mark's length, so a caller can
 * step through the text and jump over what was found. The two pattern matchers look for "&" first,
 * which turns ordinary characters away before a regular expression runs. The notice reader stands
 * apart: it parses a whole message as JSON.
 */
#include "chat/kivochattexttokens.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// A size as the token spells it: 0 (none or zero) stands for the default, anything above the
// largest size (however many digits) is the largest size.
int emojiSide(const QStringRef &digits)
{
    // An empty string and an overflow both leave ok false, so emptiness is tested on its own: ""
    // and "0" give 26, "40" gives 40, "500" and a 30-digit number give 96.
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    if (digits.isEmpty() || (ok && value == 0))
        return KivoChatTextTokens::kDefaultEmojiSize;
    if (!ok || value > qulonglong(KivoChatTextTokens::kMaxEmojiSize))
        return KivoChatTextTokens::kMaxEmojiSize;
    return int(value);
}

} // namespace

KivoChatTextTokens::Emoji KivoChatTextTokens::emojiAt(const QString &text, int pos)
{
    if (pos < 0 || pos >= text.size() || text.at(pos) != QLatin1Char('&'))
        return {};
    static const QRegularExpression re(QStringLiteral("^&(amp;)?emoji:((\\d+)\\*(\\d+))?:(\\w+);"));
    const QRegularExpressionMatch m = re.match(text.midRef(pos));
    if (!m.hasMatch())
        return {};
    Emoji token;
    token.length = m.capturedLength(0);
    // Without a size, groups 3 and 4 are empty and both sides become 26; "30*200" gives 30 by 96.
    token.width = emojiSide(m.capturedRef(3));
    token.height = emojiSide(m.capturedRef(4));
    token.key = m.captured(5);
    return token;
}

int KivoChatTextTokens::hiddenMarkerAt(const QString &text, int pos)
{
    if (pos < 0 || pos >= text.size() || text.at(pos) != QLatin1Char('&'))
        return 0;
    static const QRegularExpression re(QStringLiteral("^&(amp;)?(danmaku:\\d+);"));
    const QRegularExpressionMatch m = re.match(text.midRef(pos));
    return m.hasMatch() ? m.capturedLength(0) : 0;
}

bool KivoChatTextTokens::escapedAmpersandAt(const QString &text, int pos)
{
    return pos >= 0 && pos < text.size()
        && QStringRef(&text, pos, qMin(5, text.size() - pos)) == QLatin1String("&amp;");
}

bool KivoChatTextTokens::systemNotice(const QString &json, QString *shown)
{
    // Cleared before the first return, so a refused message leaves no old text behind; shown must
    // not be null.
    shown->clear();
    const QJsonDocument doc = KivoJsonReader::read(json.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject notice = doc.object();
    // A code sent as the string "2000" also counts; a missing one becomes 0.
    const QJsonValue codeValue = notice.value(QStringLiteral("code"));
    // A number is compared as it is (no number outside 64 bits is turned into one inside).
    const double number = codeValue.isDouble() ? codeValue.toDouble() : double(codeValue.toVariant().toLongLong());
    if (number == 0 || std::isnan(number))
        return false;
    const QJsonValue content = notice.value(QStringLiteral("content"));
    if (number == double(kNoticeCodeWithContent) && !content.isUndefined())
        *shown = content.toString();
    return true;
}
