#include "platform/oscompat/kivojsonreader.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The deepest nesting of arrays and objects Qt's parser reads.
constexpr int kNestingLimit = 1024;
// Objects with at most this many members are checked key by key; larger ones sorted.
constexpr int kFewKeys = 16;
// A number of the plain form (no exponent) of at most this many characters is one Qt reads:
// neither overflow nor underflow is possible. Others are converted as Qt converts them.
constexpr int kPlainNumberChars = 300;

// Walks a text as Qt's JSON parser does (the same steps, so the same errors at the same
// offsets) and checks the keys of every object that ends.
class Scanner
{
public:
    Scanner(const QByteArray &json)
        : m_text(reinterpret_cast<const uchar *>(json.constData()))
        , m_size(json.size())
    {
    }

    KivoJsonReader::Verdict run(QJsonParseError *error)
    {
        bool ok = false;
        eatBom();
        const char token = nextToken();
        if (token == '[')
            ok = array();
        else if (token == '{')
            ok = object();
        else
            m_error = QJsonParseError::IllegalValue;
        if (ok) {
            eatSpace();
            if (m_pos < m_size) {
                m_error = QJsonParseError::GarbageAtEnd;
                ok = false;
            }
        }
        if (error) {
            error->error = ok ? QJsonParseError::NoError : m_error;
            error->offset = ok ? 0 : (m_repeated ? m_repeatedAt : m_pos);
        }
        if (ok)
            return KivoJsonReader::Verdict::Json;
        return m_repeated ? KivoJsonReader::Verdict::RepeatedKey : KivoJsonReader::Verdict::Malformed;
    }

private:
    // A key as its characters read: the text's own bytes (no escapes) or bytes in m_decoded
    // (escapes read; UTF-16 code units written as UTF-8, pairs joined, a lone surrogate as its
    // own three bytes, so two keys are the same exactly when their code units are).
    struct Key
    {
        int at = 0;
        int size = 0;
        int offset = 0; // of its opening quote
        bool decoded = false;
    };

    bool fail(QJsonParseError::ParseError error)
    {
        m_error = error;
        return false;
    }

    void eatBom()
    {
        if (m_size - m_pos > 3 && m_text[0] == 0xef && m_text[1] == 0xbb && m_text[2] == 0xbf)
            m_pos += 3;
    }

    // Skips white space; false at the end of the text.
    bool eatSpace()
    {
        while (m_pos < m_size) {
            const uchar c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
        return m_pos < m_size;
    }

    // The next structural character, taken; 0 for anything else (taken too) or the end.
    char nextToken()
    {
        if (!eatSpace())
            return 0;
        const char c = char(m_text[m_pos++]);
        switch (c) {
        case '[':
        case '{':
        case ':':
        case ',':
        case ']':
        case '}':
        case '"':
            return c;
        default:
            return 0;
        }
    }

    bool object()
    {
        if (++m_depth > kNestingLimit)
            return fail(QJsonParseError::DeepNesting);
        const int firstKey = m_keys.size();
        const size_t decodedMark = m_decoded.size();
        char token = nextToken();
        while (token == '"') {
            if (!member())
                return false;
            token = nextToken();
            if (token != ',')
                break;
            token = nextToken();
            if (token == '}')
                return fail(QJsonParseError::MissingObject);
        }
        if (token != '}')
            return fail(QJsonParseError::UnterminatedObject);
        --m_depth;
        if (!keysUnique(firstKey))
            return false;
        m_keys.resize(firstKey);
        m_decoded.resize(decodedMark);
        return true;
    }

    bool member()
    {
        if (!string(true))
            return false;
        if (nextToken() != ':')
            return fail(QJsonParseError::MissingNameSeparator);
        if (!eatSpace())
            return fail(QJsonParseError::UnterminatedObject);
        return value();
    }

    bool array()
    {
        if (++m_depth > kNestingLimit)
            return fail(QJsonParseError::DeepNesting);
        if (!eatSpace())
            return fail(QJsonParseError::UnterminatedArray);
        if (m_text[m_pos] == ']') {
            nextToken();
        } else {
            for (;;) {
                if (!eatSpace())
                    return fail(QJsonParseError::UnterminatedArray);
                if (!value())
                    return false;
                const char token = nextToken();
                if (token == ']')
                    break;
                if (token != ',')
                    return fail(eatSpace() ? QJsonParseError::MissingValueSeparator : QJsonParseError::UnterminatedArray);
            }
        }
        --m_depth;
        return true;
    }

    // A word (null, true, false) whose first letter was taken: the rest, compared one
    // character at a time.
    bool word(const char *rest, int least)
    {
        if (m_size - m_pos < least)
            return fail(QJsonParseError::IllegalValue);
        for (const char *c = rest; *c; ++c) {
            if (char(m_text[m_pos++]) != *c)
                return fail(QJsonParseError::IllegalValue);
        }
        return true;
    }

    bool value()
    {
        switch (char(m_text[m_pos++])) {
        case 'n':
            return word("ull", 4);
        case 't':
            return word("rue", 4);
        case 'f':
            return word("alse", 5);
        case '"':
            return string(false);
        case '[':
            return array();
        case '{':
            return object();
        case ',':
            return fail(QJsonParseError::IllegalValue);
        case ']':
        case '}':
            return fail(QJsonParseError::MissingObject);
        default:
            --m_pos;
            return number();
        }
    }

    bool isDigit(int pos) const { return pos < m_size && m_text[pos] >= '0' && m_text[pos] <= '9'; }

    bool number()
    {
        const int start = m_pos;
        bool isInt = true;
        bool plain = true; // of the form -?(0|[1-9][0-9]*)(\.[0-9]+)?
        if (m_pos < m_size && m_text[m_pos] == '-')
            ++m_pos;
        if (m_pos < m_size && m_text[m_pos] == '0') {
            ++m_pos;
        } else {
            plain = isDigit(m_pos);
            while (isDigit(m_pos))
                ++m_pos;
        }
        if (m_pos < m_size && m_text[m_pos] == '.') {
            ++m_pos;
            plain = plain && isDigit(m_pos);
            while (isDigit(m_pos)) {
                isInt = isInt && m_text[m_pos] == '0';
                ++m_pos;
            }
        }
        if (m_pos < m_size && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            isInt = false;
            plain = false;
            ++m_pos;
            if (m_pos < m_size && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
                ++m_pos;
            while (isDigit(m_pos))
                ++m_pos;
        }
        if (m_pos >= m_size)
            return fail(QJsonParseError::TerminationByNumber);
        if (plain && m_pos - start <= kPlainNumberChars)
            return true;
        // Anything else is read as Qt reads it: what its conversions take.
        const QByteArray number = QByteArray::fromRawData(reinterpret_cast<const char *>(m_text) + start, m_pos - start);
        bool ok = false;
        if (isInt)
            number.toLongLong(&ok);
        if (!ok)
            number.toDouble(&ok);
        return ok || fail(QJsonParseError::IllegalNumber);
    }

    static bool isContinuation(uchar c) { return (c & 0xc0) == 0x80; }

    // One UTF-8 character at m_pos, taken; false (nothing taken) when it is not one Qt's
    // reader takes: overlong forms, surrogates, beyond U+10FFFF, cut off.
    bool utf8(char32_t *ch)
    {
        const uchar b = m_text[m_pos];
        if (b < 0x80) {
            *ch = b;
            ++m_pos;
            return true;
        }
        int needed = 0;
        char32_t least = 0;
        char32_t c = 0;
        if (b <= 0xc1)
            return false;
        if (b < 0xe0) {
            needed = 2;
            least = 0x80;
            c = b & 0x1f;
        } else if (b < 0xf0) {
            needed = 3;
            least = 0x800;
            c = b & 0x0f;
        } else if (b < 0xf5) {
            needed = 4;
            least = 0x10000;
            c = b & 0x07;
        } else {
            return false;
        }
        if (m_size - m_pos - 1 < needed - 1)
            return false;
        for (int i = 1; i < needed; ++i) {
            const uchar next = m_text[m_pos + i];
            if (!isContinuation(next))
                return false;
            c = (c << 6) | (next & 0x3f);
        }
        if (c < least || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
            return false;
        *ch = c;
        m_pos += needed;
        return true;
    }

    static int hexValue(uchar c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // An escape at m_pos (its backslash), taken; *ch is the UTF-16 code unit it stands for (Qt
    // takes any other character after the backslash as itself).
    bool escape(char32_t *ch)
    {
        ++m_pos;
        if (m_pos >= m_size)
            return false;
        const uchar escaped = m_text[m_pos++];
        switch (escaped) {
        case 'b':
            *ch = 0x8;
            return true;
        case 'f':
            *ch = 0xc;
            return true;
        case 'n':
            *ch = 0xa;
            return true;
        case 'r':
            *ch = 0xd;
            return true;
        case 't':
            *ch = 0x9;
            return true;
        case 'u':
            if (m_pos > m_size - 4)
                return false;
            *ch = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(m_text[m_pos]);
                if (digit < 0)
                    return false;
                *ch = (*ch << 4) | char32_t(digit);
                ++m_pos;
            }
            return true;
        default:
            *ch = escaped;
            return true;
        }
    }

    // Appends one code point (or a lone surrogate) to m_decoded as UTF-8.
    void appendCodePoint(char32_t c)
    {
        if (c < 0x80) {
            m_decoded.push_back(char(c));
        } else if (c < 0x800) {
            m_decoded.push_back(char(0xc0 | (c >> 6)));
            m_decoded.push_back(char(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            m_decoded.push_back(char(0xe0 | (c >> 12)));
            m_decoded.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            m_decoded.push_back(char(0x80 | (c & 0x3f)));
        } else {
            m_decoded.push_back(char(0xf0 | (c >> 18)));
            m_decoded.push_back(char(0x80 | ((c >> 12) & 0x3f)));
            m_decoded.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            m_decoded.push_back(char(0x80 | (c & 0x3f)));
        }
    }

    // A high surrogate that no low one followed is written alone.
    void flushHigh(char32_t *pendingHigh)
    {
        if (*pendingHigh) {
            appendCodePoint(*pendingHigh);
            *pendingHigh = 0;
        }
    }

    // Appends one UTF-16 code unit of a key being decoded, joining a high surrogate with the
    // low one that follows it.
    void appendUnit(char32_t unit, char32_t *pendingHigh)
    {
        const bool low = unit >= 0xdc00 && unit <= 0xdfff;
        if (*pendingHigh && low) {
            appendCodePoint(0x10000 + ((*pendingHigh - 0xd800) << 10) + (unit - 0xdc00));
            *pendingHigh = 0;
            return;
        }
        flushHigh(pendingHigh);
        if (unit >= 0xd800 && unit <= 0xdbff)
            *pendingHigh = unit;
        else
            appendCodePoint(unit);
    }

    // A string whose opening quote was taken, up to and with its closing quote; a key is kept
    // for the check of its object.
    bool string(bool key)
    {
        const int start = m_pos;
        bool escapes = false;
        bool decoding = false;
        char32_t pendingHigh = 0;
        Key k;
        k.offset = start - 1;
        while (m_pos < m_size) {
            if (!decoding) {
                // The common case: a run of plain ASCII, taken as it stands.
                const uchar *at = m_text + m_pos;
                const uchar *const end = m_text + m_size;
                while (at < end && *at < 0x80 && *at != '"' && *at != '\\' && *at != 0)
                    ++at;
                m_pos = int(at - m_text);
                if (m_pos >= m_size)
                    break;
            }
            const uchar c = m_text[m_pos];
            if (c == '"')
                break;
            // A raw NUL is no JSON (control characters are escaped), and Qt's parser cuts a key
            // there: two keys that differ after it would be one key repeated.
            if (c == 0)
                return fail(QJsonParseError::IllegalValue);
            if (c < 0x80 && c != '\\') {
                appendUnit(c, &pendingHigh);
                ++m_pos;
                continue;
            }
            char32_t ch = 0;
            if (c == '\\') {
                if (!escapes) {
                    // Qt's reader looks for the closing quote up to the first backslash, and
                    // calls a string cut off there unterminated.
                    escapes = true;
                    if (m_pos + 1 >= m_size) {
                        ++m_pos;
                        return fail(QJsonParseError::UnterminatedString);
                    }
                }
                if (key && !decoding) {
                    // From here the key is written out with its escapes read.
                    decoding = true;
                    k.decoded = true;
                    k.at = int(m_decoded.size());
                    m_decoded.append(reinterpret_cast<const char *>(m_text) + start, size_t(m_pos - start));
                }
                if (!escape(&ch))
                    return fail(QJsonParseError::IllegalEscapeSequence);
                if (decoding)
                    appendUnit(ch, &pendingHigh);
            } else {
                const int at = m_pos;
                if (!utf8(&ch))
                    return fail(QJsonParseError::IllegalUTF8String);
                if (decoding) {
                    // Never a surrogate (the UTF-8 reader refuses those): written as it stands.
                    flushHigh(&pendingHigh);
                    m_decoded.append(reinterpret_cast<const char *>(m_text) + at, size_t(m_pos - at));
                }
            }
        }
        ++m_pos;
        if (m_pos >= m_size)
            return fail(QJsonParseError::UnterminatedString);
        if (key) {
            if (decoding) {
                flushHigh(&pendingHigh);
                k.size = int(m_decoded.size()) - k.at;
            } else {
                k.at = start;
                k.size = m_pos - 1 - start;
            }
            m_keys.append(k);
        }
        return true;
    }

    const char *bytesOf(const Key &k) const
    {
        return k.decoded ? m_decoded.data() + k.at : reinterpret_cast<const char *>(m_text) + k.at;
    }

    bool sameKey(const Key &a, const Key &b) const
    {
        return a.size == b.size && std::memcmp(bytesOf(a), bytesOf(b), size_t(a.size)) == 0;
    }

    // The keys from `first` on (one object's) are all different; else the repeated key that
    // comes first in the text is noted.
    bool keysUnique(int first)
    {
        const int count = m_keys.size() - first;
        if (count < 2)
            return true;
        int repeatedAt = -1;
        if (count <= kFewKeys) {
            for (int i = first + 1; i < m_keys.size() && repeatedAt < 0; ++i) {
                for (int j = first; j < i; ++j) {
                    if (sameKey(m_keys[i], m_keys[j])) {
                        repeatedAt = m_keys[i].offset;
                        break;
                    }
                }
            }
        } else {
            m_sorted.assign(m_keys.begin() + first, m_keys.end());
            std::sort(m_sorted.begin(), m_sorted.end(), [this](const Key &a, const Key &b) {
                if (a.size != b.size)
                    return a.size < b.size;
                const int order = std::memcmp(bytesOf(a), bytesOf(b), size_t(a.size));
                return order != 0 ? order < 0 : a.offset < b.offset;
            });
            for (size_t i = 1; i < m_sorted.size(); ++i) {
                if (sameKey(m_sorted[i - 1], m_sorted[i]) && (repeatedAt < 0 || m_sorted[i].offset < repeatedAt))
                    repeatedAt = m_sorted[i].offset;
            }
        }
        if (repeatedAt < 0)
            return true;
        m_repeated = true;
        m_repeatedAt = repeatedAt;
        return fail(QJsonParseError::IllegalValue);
    }

    const uchar *m_text;
    int m_size;
    int m_pos = 0;
    int m_depth = 0;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
    bool m_repeated = false;
    int m_repeatedAt = 0;
    // The keys of the objects open now, outer ones first.
    QVarLengthArray<Key, 32> m_keys;
    std::vector<Key> m_sorted;
    std::string m_decoded;
};

} // namespace

KivoJsonReader::Verdict KivoJsonReader::check(const QByteArray &json, QJsonParseError *error)
{
    return Scanner(json).run(error);
}

QJsonDocument KivoJsonReader::read(const QByteArray &json, QJsonParseError *error)
{
    QJsonParseError checked;
    if (check(json, &checked) != Verdict::Json) {
        if (error)
            *error = checked;
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(json, error);
}

qint64 KivoJsonReader::wholeNumber(const QJsonValue &value, qint64 otherwise)
{
    constexpr double kExact = 9007199254740992.0; // 2^53
    const double number = value.toDouble(std::nan(""));
    if (!(number >= -kExact && number <= kExact) || std::floor(number) != number)
        return otherwise;
    return static_cast<qint64>(number);
}
