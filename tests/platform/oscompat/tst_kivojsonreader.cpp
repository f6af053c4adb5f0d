// The JSON reader: texts without a repeated key read exactly as Qt's parser reads them (the same
// document, or the same error at the same offset), texts that repeat a key within one object
// are refused at the repeated key (escapes read, in objects of any size and depth), keys that
// only look alike are kept, and no source of the programs reads JSON text past the reader.
#include "platform/oscompat/kivojsonreader.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// An object of `count` members "k0".."k<count-1>" whose values are small objects, with the
// member `extra` (a text "\"key\":value") after them.
QByteArray manyMembers(int count, const QByteArray &extra = QByteArray())
{
    QByteArray text = "{";
    // A member with a d-digit number takes 11 + 2d bytes, comma included. Offsets written in the
    // tables depend on this layout.
    for (int i = 0; i < count; ++i)
        text += "\"k" + QByteArray::number(i) + "\":{\"v\":" + QByteArray::number(i) + "},";
    // The loop leaves a comma behind its last member, so something must follow it or the text
    // would be malformed. The default adds one more member to the count.
    text += extra.isEmpty() ? QByteArray("\"last\":0") : extra;
    return text + "}";
}

// Only the brackets matter here: depth 2 gives "[[]]", a well-formed text at any depth, so a
// refusal can only come from a nesting limit.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// The tables hold JSON texts or values, and the tests pass them to check(), read() or
// wholeNumber(). Where Qt's parser sets the standard, the expected result is computed from it at
// run time. Where the reader is stricter, on repeated keys and raw NUL bytes, the row states the
// byte offset to be reported. The last test does not call the reader but searches the source tree
// for code that bypasses it.
class TestKivoJsonReader : public QObject
{
    Q_OBJECT

private slots:
    // Rows carry no expected result, since readsAsQt() asks Qt for it. A new row must not repeat a
    // key within one object: Qt accepts such a text and the comparison would fail.
    void readsAsQt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}");
        QTest::newRow("array at the top") << QByteArray("[1,\"two\",{\"three\":3}]");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\":1}");
        QTest::newRow("white space around") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] }\n ");
        QTest::newRow("same key in sibling objects") << QByteArray("[{\"a\":1},{\"a\":2},{\"b\":{\"a\":3}}]");
        QTest::newRow("escapes") << QByteArray("{\"t\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\\x\"}");
        QTest::newRow("lone surrogate escape") << QByteArray("{\"\\ud800\":1}");
        QTest::newRow("raw control characters") << QByteArray("[\"\x01\t\"]");
        QTest::newRow("numbers") << QByteArray("[0,-0,1.5,-2.25e3,1E-3,1.,.5,01e0,123456789012345678901234567890]");
        QTest::newRow("number out of range") << QByteArray("[1e400]");
        // This is less than half of the smallest double above zero, about 4.9e-324, so it rounds
        // to zero, while 1e400 in the row above exceeds the largest one.
        QTest::newRow("number below the least") << QByteArray("[2.4e-324]");
        QTest::newRow("lone minus") << QByteArray("[-]");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("scalar at the top") << QByteArray("\"text\"");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage at the end") << QByteArray("{}x");
        QTest::newRow("unterminated object") << QByteArray("{\"a\":1");
        QTest::newRow("unterminated string") << QByteArray("[\"abc");
        QTest::newRow("text ends in a backslash") << QByteArray("[\"abc\\");
        QTest::newRow("bad escape") << QByteArray("[\"\\u12x4\"]");
        QTest::newRow("cut-off escape") << QByteArray("[\"\\u12\"]");
        // The bytes C0 80 encode U+0000 in two bytes where one is enough, which UTF-8 forbids. ED
        // A0 80 in the next row would be the surrogate U+D800, forbidden as well.
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\x80\"]");
        QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xed\xa0\x80\"]");
        // E2 announces a three-byte sequence, but the closing quote stands where the third byte
        // belongs.
        QTest::newRow("cut-off UTF-8") << QByteArray("[\"\xe2\x82\"]");
        QTest::newRow("escaped UTF-8 lead byte") << QByteArray("[\"\\\xc3\xa9\"]");
        QTest::newRow("missing value after a comma") << QByteArray("{\"a\":1,}");
        QTest::newRow("missing separator") << QByteArray("[1 2]");
        QTest::newRow("missing colon") << QByteArray("{\"a\" 1}");
        QTest::newRow("cut-off word") << QByteArray("[nul]");
        QTest::newRow("misspelt word") << QByteArray("[nulx]");
        QTest::newRow("number at the end") << QByteArray("[1");
        // This row and the next sit on either side of the depth limit, so a limit that is off by
        // one shows up in one of them.
        QTest::newRow("nested as deep as read") << nested(1024);
        QTest::newRow("nested too deep") << nested(1025);
        QTest::newRow("many members") << manyMembers(300);
    }

    void readsAsQt()
    {
        QFETCH(QByteArray, text);
        QJsonParseError expected{};
        const QJsonDocument qt = QJsonDocument::fromJson(text, &expected);
        QJsonParseError error{};
        const KivoJsonReader::Verdict verdict = KivoJsonReader::check(text, &error);
        // Qt reports only success or an error, so the expected verdict is Json or Malformed.
        // RepeatedKey here would mean that a text without a repetition was refused.
        QCOMPARE(verdict, expected.error == QJsonParseError::NoError ? KivoJsonReader::Verdict::Json
                                                                     : KivoJsonReader::Verdict::Malformed);
        QCOMPARE(int(error.error), int(expected.error));
        QCOMPARE(error.offset, expected.offset);
        QJsonParseError readError{};
        // For a malformed text Qt returns a null document, so this also checks that read() hands
        // out nothing partial.
        QCOMPARE(KivoJsonReader::read(text, &readError), qt);
        QCOMPARE(int(readError.error), int(expected.error));
        QCOMPARE(readError.offset, expected.offset);
    }

    // The offset counts bytes from 0 to the opening quote of the repeated key. In "plain values"
    // the brace is byte 0, the two members with their commas fill bytes 1 to 12, and the second
    // "a" starts at 13.
    void refusesRepeatedKeys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::newRow("object values") << QByteArray("{\"a\":{\"x\":1},\"a\":{\"y\":2}}") << 13;
        QTest::newRow("plain values") << QByteArray("{\"a\":1,\"b\":2,\"a\":3}") << 13;
        QTest::newRow("empty key") << QByteArray("{\"\":1,\"\":2}") << 6;
        QTest::newRow("escaped letter") << QByteArray("{\"a\":[1],\"\\u0061\":[2]}") << 9;
        QTest::newRow("escaped solidus") << QByteArray("{\"a/b\":1,\"a\\/b\":2}") << 9;
        // The raw character takes four bytes, so the second key starts at 10. Both spellings name
        // the same character, which means keys are compared after their escapes are read.
        QTest::newRow("escaped pair and raw character") << QByteArray("{\"\xf0\x9f\x98\x80\":1,\"\\ud83d\\ude00\":2}") << 10;
        // The two escapes differ only in the case of a hex digit and give the same lone surrogate.
        QTest::newRow("lone surrogates") << QByteArray("{\"\\ud800x\":1,\"\\uD800x\":2}") << 13;
        QTest::newRow("deep inside an array") << QByteArray("[1,[{\"k\":{\"a\":1,\"a\":2}}]]") << 16;
        QTest::newRow("earliest of several") << QByteArray("{\"b\":1,\"a\":1,\"b\":2,\"a\":2}") << 13;
        // The outer "a" is already repeated at 7, yet 24 is expected, the second "b". The inner
        // object closes first, and its repetition is the one reported.
        QTest::newRow("inner object ends first") << QByteArray("{\"a\":1,\"a\":2,\"x\":{\"b\":1,\"b\":2}}") << 24;
        // The opening brace is 1 byte, and the members take 10 x 13, 90 x 15 and 400 x 17 bytes
        // for one-, two- and three-digit numbers. That makes 8281, where the extra "k250" begins.
        QTest::newRow("among many members") << manyMembers(500, "\"k250\":{\"v\":0}") << 8281;
        // The text breaks off in an error at the "x", but the object before it has closed with a
        // repeated key, and that verdict wins over Malformed.
        QTest::newRow("closed object before an error") << QByteArray("[{\"a\":{},\"a\":{}} x") << 9;
    }

    void refusesRepeatedKeys()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QJsonParseError error{};
        QCOMPARE(KivoJsonReader::check(text, &error), KivoJsonReader::Verdict::RepeatedKey);
        QCOMPARE(error.error, QJsonParseError::IllegalValue);
        QCOMPARE(error.offset, offset);
        // This checks the table itself: a miscounted offset that does not fall on a quote fails
        // here.
        QCOMPARE(text.mid(offset, 1), QByteArray("\""));
        QJsonParseError readError{};
        QVERIFY(KivoJsonReader::read(text, &readError).isNull());
        QCOMPARE(readError.error, QJsonParseError::IllegalValue);
        QCOMPARE(readError.offset, offset);
    }

    // Qt's parser ends a key at a raw NUL, so "k\x01\0o" and "k\x01\0I" would reach it as one key
    // repeated; a raw NUL is refused wherever it stands in a string, an escaped one is kept.
    void refusesRawNul_data()
    {
        // The lengths are passed explicitly because a QByteArray built from a plain C string would
        // end at the first NUL. They must be recounted when a text changes.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::newRow("keys that differ after it") << QByteArray("{\"k\x01\0o\":{\"x\":1},\"k\x01\0I\":{\"y\":2}}", 31) << 4;
        QTest::newRow("in a value") << QByteArray("[\"ab\0c\"]", 8) << 4;
        QTest::newRow("after an escape") << QByteArray("{\"\\n\0\":1}", 9) << 4;
    }

    void refusesRawNul()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QJsonParseError error{};
        QCOMPARE(KivoJsonReader::check(text, &error), KivoJsonReader::Verdict::Malformed);
        QCOMPARE(error.error, QJsonParseError::IllegalValue);
        QCOMPARE(error.offset, offset);
        QVERIFY(KivoJsonReader::read(text).isNull());
        // Written as an escape, the NUL is legal, and the two keys differ only after it. Both
        // members must survive, so neither key may be cut off there.
        const QByteArray escaped("{\"k\\u0000o\":{\"x\":1},\"k\\u0000I\":{\"y\":2}}");
        QCOMPARE(KivoJsonReader::read(escaped).object().size(), 2);
    }

    void keepsKeysThatOnlyLookAlike_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("members");
        QTest::newRow("case") << QByteArray("{\"a\":1,\"A\":2}") << 2;
        QTest::newRow("trailing space") << QByteArray("{\"a\":1,\"a \":2}") << 2;
        // The first key is the single character U+00E9, the second an "e" followed by the
        // combining accent U+0301. They look the same on screen, but keys are not normalized
        // before they are compared.
        QTest::newRow("composed and decomposed") << QByteArray("{\"\xc3\xa9\":1,\"e\\u0301\":2}") << 2;
        QTest::newRow("lone surrogate and its pair") << QByteArray("{\"\\ud83d\":1,\"\\ud83d\\ude00\":2}") << 2;
        // The first key is an escaped backslash followed by the plain text u0061, six characters
        // in all. Reading it as an escape for "a" would wrongly make it a repetition.
        QTest::newRow("escaped and raw backslash") << QByteArray("{\"\\\\u0061\":1,\"a\":2}") << 2;
        // The 500 numbered members and the closing "last" make 501.
        QTest::newRow("many members") << manyMembers(500) << 501;
    }

    void keepsKeysThatOnlyLookAlike()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, members);
        QJsonParseError error{};
        const QJsonDocument document = KivoJsonReader::read(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.object().size(), members);
    }

    // The test passes -1 as the fallback, so a row that expects -1 is a value that must be
    // refused. The row with -3 shows that negative numbers as such are accepted.
    void wholeNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("read");
        QTest::newRow("number") << QJsonValue(7) << qint64(7);
        QTest::newRow("negative") << QJsonValue(-3) << qint64(-3);
        // This is 2 to the power of 53, up to which a double holds every whole number exactly. The
        // next row is twice that: whole, but beyond the range, so the fallback is returned.
        QTest::newRow("largest exact") << QJsonValue(9007199254740992.0) << qint64(9007199254740992LL);
        QTest::newRow("beyond exact") << QJsonValue(18014398509481984.0) << qint64(-1);
        QTest::newRow("far beyond") << QJsonValue(1e300) << qint64(-1);
        QTest::newRow("far below") << QJsonValue(-1e300) << qint64(-1);
        QTest::newRow("fraction") << QJsonValue(1.5) << qint64(-1);
        QTest::newRow("text") << QJsonValue(QStringLiteral("7")) << qint64(-1);
        QTest::newRow("true") << QJsonValue(true) << qint64(-1);
        QTest::newRow("null") << QJsonValue() << qint64(-1);
    }

    void wholeNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, read);
        QCOMPARE(KivoJsonReader::wholeNumber(value, -1), read);
    }

    // Whatever reads JSON text in the programs reads it through the reader (tests, the benches
    // and the reader's fuzz entry, which compare it with Qt's parser, excepted).
    void noSourceReadsPastTheReader()
    {
        const QString root = QStringLiteral(RILO_SOURCE_DIR);
        const QRegularExpression call(QStringLiteral("QJsonDocument\\s*::\\s*from(Json|BinaryData|RawData)\\s*\\("));
        QStringList readers;
        int files = 0;
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            // Paths are relative to the source root, so "build" without a slash also covers
            // folders such as "build-debug".
            if (relative.startsWith(QLatin1String("tests/")) || relative.startsWith(QLatin1String("tools/bench/"))
                || relative.startsWith(QLatin1String("build")) || relative == QLatin1String("platform/oscompat/kivojsonreader.cpp")
                || relative == QLatin1String("tools/fuzz/kivofuzzjson.cpp"))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            // The search runs over the plain text of a file, so a call quoted in a comment counts
            // as well. Matches are collected first, so that a failure names all the files at once.
            if (call.match(QString::fromUtf8(file.readAll())).hasMatch())
                readers << relative;
        }
        // With a wrong root the loop would find few files or none, and the list of readers would
        // be empty for the wrong reason.
        QVERIFY(files > 100);
        QVERIFY2(readers.isEmpty(), qPrintable(readers.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestKivoJsonReader)
#include "tst_kivojsonreader.moc"
