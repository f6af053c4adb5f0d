#include "tools/fuzz/kivofuzzjson.h"

#include "platform/oscompat/kivojsonreader.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Members of every object in a value, at any depth.
int members(const QJsonValue &value)
{
    int count = 0;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            count += members(element);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            count += 1 + members(it.value());
    }
    return count;
}

// The colons outside strings of a text that is JSON: one for each member it writes.
int colons(const QByteArray &text)
{
    int count = 0;
    bool inString = false;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ':') {
            ++count;
        }
    }
    return count;
}

QString shown(const QByteArray &text)
{
    return QString::fromLatin1(text.left(200).toHex());
}

// A text without a repeated key, read by both: they agree.
void compareWithQt(const QByteArray &text, KivoJsonReader::Verdict verdict, const QJsonParseError &error)
{
    // A raw NUL in a string the reader refuses where Qt's parser goes on (it would end a key
    // there, and past it may meet a repeated key, whose values it leaks): Qt does not see it.
    const int at = error.offset;
    if (verdict == KivoJsonReader::Verdict::Malformed && error.error == QJsonParseError::IllegalValue && at >= 0
        && at < text.size() && text.at(at) == '\0')
        return;
    QJsonParseError qtError{};
    const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
    if (verdict == KivoJsonReader::Verdict::Json) {
        if (qtError.error != QJsonParseError::NoError)
            KivoFuzzRule::broken("JSON the reader takes Qt's parser refuses", shown(text));
        const int read = members(qt.isArray() ? QJsonValue(qt.array()) : QJsonValue(qt.object()));
        if (read != colons(text))
            KivoFuzzRule::broken("a member lost to a repeated key the reader let through", shown(text));
        if (KivoJsonReader::read(text) != qt)
            KivoFuzzRule::broken("the reader's document differs from Qt's", shown(text));
        return;
    }
    if (qtError.error != error.error || qtError.offset != error.offset)
        KivoFuzzRule::broken("the reader refuses a text otherwise than Qt's parser", shown(text));
}

} // namespace

int KivoFuzzJson::check(const uint8_t *data, size_t size)
{
    const QByteArray text = KivoFuzzRule::bytes(data, size);
    QJsonParseError error{};
    const KivoJsonReader::Verdict verdict = KivoJsonReader::check(text, &error);
    if (verdict != KivoJsonReader::Verdict::RepeatedKey) {
        compareWithQt(text, verdict, error);
        return 0;
    }
    const int at = error.offset;
    if (error.error != QJsonParseError::IllegalValue || at < 0 || at >= text.size() || text.at(at) != '"')
        KivoFuzzRule::broken("a repeated key reported off a key", shown(text));
    if (!KivoJsonReader::read(text).isNull())
        KivoFuzzRule::broken("a text that repeats a key read", shown(text));
    // The key renamed (a text of escapes put in front that no key of the input can begin with:
    // none names the first character, neither escaped nor as it is): it repeats no key any more.
    const QByteArray mark = QByteArrayLiteral("\\u0007\\u001b\\u0007");
    if (text.contains("\\u0007") || text.contains('\x07'))
        return 0;
    QByteArray renamed = text;
    renamed.insert(at + 1, mark);
    QJsonParseError again{};
    const KivoJsonReader::Verdict after = KivoJsonReader::check(renamed, &again);
    if (after == KivoJsonReader::Verdict::RepeatedKey) {
        if (again.offset == at)
            KivoFuzzRule::broken("a key reported as repeated that repeats no other", shown(text));
        return 0;
    }
    compareWithQt(renamed, after, again);
    return 0;
}
