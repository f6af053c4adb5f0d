// The launch-URL parser: result codes and state per URL, the state kept across parses, and
// secrets kept out of its log line.

#include "app/kivolaunchhandover.h"
#include "app/kivoprotocolparser.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

// Parses launch URLs and checks the result code together with the fields the parser holds
// afterwards. Code 0 means accepted; 1 is an unknown host, 2 and 3 a missing and an empty token, 4
// and 5 a missing and a malformed room number. An accepted URL sets the type, 0 for login and 1
// for quick join, and writes its own fields, while a refused one leaves the parser as it was. The
// table tests use a new parser per row, and the sequence tests reuse one to show what is kept. The
// last pair runs a command-line argument through KivoLaunchHandover before parsing it.
class TestKivoProtocolParser : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void singleUrl_data();
    void singleUrl();
    void failedParseKeepsState_data();
    void failedParseKeepsState();
    void requestTypesKeepEachOthersFields();
    void languageKeptOrCleared();
    void setters();
    void logLineMasksSecrets();
    void commandLineKeepsStructure_data();
    void commandLineKeepsStructure();
};

void TestKivoProtocolParser::initialState()
{
    KivoProtocolParser parser(nullptr);
    QCOMPARE(parser.type(), -1);
    QVERIFY(!parser.isValid());
    QVERIFY(parser.roomNumber().isEmpty());
    QVERIFY(parser.token().isEmpty());
    QVERIFY(parser.language().isEmpty());
    // The attend type starts at 4, but a login URL without a usable attendType sets it to 1, so
    // the two defaults differ.
    QCOMPARE(parser.attendType(), 4);
}

void TestKivoProtocolParser::singleUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("roomNumber");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("attendType");

    QTest::newRow("quick join") << "rilo://quickjoin?rn=123" << 0 << 1 << "123" << "" << "" << 4;
    // The number is kept as text and limited by its length: 20 digits pass here, and the 21 digits
    // further down give code 5.
    QTest::newRow("20 digits") << "rilo://quickjoin?rn=12345678901234567890" << 0 << 1
                               << "12345678901234567890" << "" << "" << 4;
    QTest::newRow("any scheme, host in capitals") << "x-other://QuickJoin?rn=7" << 0 << 1 << "7" << "" << "" << 4;
    QTest::newRow("21 digits") << "rilo://quickjoin?rn=123456789012345678901" << 5 << -1 << "" << "" << "" << 4;
    QTest::newRow("space in number") << "rilo://quickjoin?rn=12%2034" << 5 << -1 << "" << "" << "" << 4;
    // %0A decodes to a line feed after valid digits. A pattern that ends in a plain $ would still
    // match before it, so the check has to cover the whole value.
    QTest::newRow("trailing newline") << "rilo://quickjoin?rn=12%0A" << 5 << -1 << "" << "" << "" << 4;
    // U+0661 is a digit to QChar::isDigit, so this row holds the check to 0-9.
    QTest::newRow("not ASCII digits") << QString("rilo://quickjoin?rn=") + QChar(0x0661) << 5 << -1 << "" << "" << "" << 4;
    QTest::newRow("empty number") << "rilo://quickjoin?rn=" << 5 << -1 << "" << "" << "" << 4;
    QTest::newRow("no number") << "rilo://quickjoin?room=123" << 4 << -1 << "" << "" << "" << 4;
    QTest::newRow("item names are case-sensitive") << "rilo://quickjoin?RN=123" << 4 << -1 << "" << "" << "" << 4;
    QTest::newRow("login in capitals") << "rilo://LOGIN?token=abc" << 0 << 0 << "" << "abc" << "" << 1;
    QTest::newRow("login with all items") << "rilo://login?token=abc&lang=en&attendType=2&sign=s&biz=b" << 0 << 0
                                          << "" << "abc" << "en" << 2;
    QTest::newRow("attend type 4") << "rilo://login?token=abc&attendType=4" << 0 << 0 << "" << "abc" << "" << 4;
    // Of the numbers tried here, 2 and 4 are taken as they are; 3 falls back to 1, as does text
    // that is no number, and the login still succeeds.
    QTest::newRow("attend type 3") << "rilo://login?token=abc&attendType=3" << 0 << 0 << "" << "abc" << "" << 1;
    QTest::newRow("attend type not a number") << "rilo://login?token=abc&attendType=x" << 0 << 0 << "" << "abc" << "" << 1;
    QTest::newRow("empty token") << "rilo://login?token=" << 3 << -1 << "" << "" << "" << 4;
    QTest::newRow("no token") << "rilo://login?lang=en" << 2 << -1 << "" << "" << "" << 4;
    QTest::newRow("other host") << "rilo://join?rn=123" << 1 << -1 << "" << "" << "" << 4;
    // Without the two slashes "quickjoin" is the path of the URL and the host is empty, hence the
    // same code as for an unknown host.
    QTest::newRow("no host") << "rilo:quickjoin?rn=123" << 1 << -1 << "" << "" << "" << 4;
    QTest::newRow("empty") << "" << 1 << -1 << "" << "" << "" << 4;
    // An escaped separator is part of the value, decoded once.
    QTest::newRow("escaped ampersand in a value") << "rilo://login?token=a%26attendType%3D2&lang=en" << 0 << 0 << ""
                                                  << "a&attendType=2" << "en" << 1;
    QTest::newRow("escaped hash in a value") << "rilo://login?token=a%23b" << 0 << 0 << "" << "a#b" << "" << 1;
    // %2526 becomes %26 after one decoding; a second one would turn it into "&" and change the
    // token.
    QTest::newRow("escaped percent decoded once") << "rilo://login?token=a%2526" << 0 << 0 << "" << "a%26" << "" << 1;
    // The value decodes to "1&rn=2", which is not all digits, so the URL is refused instead of
    // joining room 1 or 2.
    QTest::newRow("escaped item in a number") << "rilo://quickjoin?rn=1%26rn%3D2" << 5 << -1 << "" << "" << "" << 4;
}

void TestKivoProtocolParser::singleUrl()
{
    QFETCH(QString, url);
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(QString, roomNumber);
    QFETCH(QString, token);
    QFETCH(QString, language);
    QFETCH(int, attendType);

    KivoProtocolParser parser(nullptr);
    QCOMPARE(parser.parse(QUrl(url, QUrl::TolerantMode)), code);
    QCOMPARE(parser.type(), type);
    // This equality holds only because the parser is new: after an earlier success, a failed parse
    // leaves isValid true.
    QCOMPARE(parser.isValid(), code == 0);
    QCOMPARE(parser.roomNumber(), roomNumber);
    QCOMPARE(parser.token(), token);
    QCOMPARE(parser.language(), language);
    QCOMPARE(parser.attendType(), attendType);
}

void TestKivoProtocolParser::failedParseKeepsState_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("code");
    QTest::newRow("other host") << "rilo://join?rn=5" << 1;
    QTest::newRow("no token") << "rilo://login" << 2;
    // The language comes with an empty token, so the "en" set before must stay: nothing may be
    // stored until the token has been checked.
    QTest::newRow("empty token") << "rilo://login?token=&lang=fr&attendType=2" << 3;
    QTest::newRow("no number") << "rilo://quickjoin" << 4;
    QTest::newRow("bad number") << "rilo://quickjoin?rn=5x" << 5;
}

void TestKivoProtocolParser::failedParseKeepsState()
{
    QFETCH(QString, url);
    QFETCH(int, code);
    KivoProtocolParser parser(nullptr);
    // The login goes first and the quick join second, so that token, language, attend type and
    // number all hold values of their own and the type ends at 1. A failed parse that reset or
    // overwrote one of them would show.
    QCOMPARE(parser.parse(QUrl("rilo://login?token=t1&lang=en&attendType=2")), 0);
    QCOMPARE(parser.parse(QUrl("rilo://quickjoin?rn=42")), 0);

    QCOMPARE(parser.parse(QUrl(url)), code);
    QCOMPARE(parser.type(), 1);
    // The code returned describes the URL just refused, while isValid describes the request still
    // held, here the quick join to 42.
    QVERIFY(parser.isValid());
    QCOMPARE(parser.roomNumber(), QString("42"));
    QCOMPARE(parser.token(), QString("t1"));
    QCOMPARE(parser.language(), QString("en"));
    QCOMPARE(parser.attendType(), 2);
}

void TestKivoProtocolParser::requestTypesKeepEachOthersFields()
{
    KivoProtocolParser parser(nullptr);
    QCOMPARE(parser.parse(QUrl("rilo://quickjoin?rn=42")), 0);
    QCOMPARE(parser.parse(QUrl("rilo://login?token=t1&attendType=2")), 0);
    QCOMPARE(parser.type(), 0);
    // The type alone tells which request came last; a filled number or token may be left over from
    // an earlier URL.
    QCOMPARE(parser.roomNumber(), QString("42"));

    QCOMPARE(parser.parse(QUrl("rilo://quickjoin?rn=43")), 0);
    QCOMPARE(parser.type(), 1);
    QCOMPARE(parser.roomNumber(), QString("43"));
    QCOMPARE(parser.token(), QString("t1"));
    QCOMPARE(parser.attendType(), 2);
}

void TestKivoProtocolParser::languageKeptOrCleared()
{
    KivoProtocolParser parser(nullptr);
    QCOMPARE(parser.parse(QUrl("rilo://login?token=a&lang=zh_CN")), 0);
    QCOMPARE(parser.language(), QString("zh_CN"));
    QCOMPARE(parser.parse(QUrl("rilo://login?token=b")), 0);
    QCOMPARE(parser.language(), QString("zh_CN"));
    // An empty lang item clears the language, while the login before it had no such item and kept
    // "zh_CN".
    QCOMPARE(parser.parse(QUrl("rilo://login?token=c&lang=")), 0);
    QVERIFY(parser.language().isEmpty());
    // Values are read decoded.
    QCOMPARE(parser.parse(QUrl("rilo://login?token=a%20b")), 0);
    QCOMPARE(parser.token(), QString("a b"));
}

void TestKivoProtocolParser::setters()
{
    KivoProtocolParser parser(nullptr);
    QCOMPARE(parser.parse(QUrl("rilo://quickjoin?rn=42")), 0);
    parser.setToken("room-token");
    // Setting a token also turns the held quick join into a login, moving the type from 1 to 0.
    QCOMPARE(parser.type(), 0);
    QVERIFY(parser.isValid());
    QCOMPARE(parser.token(), QString("room-token"));
    parser.setToken(QString());
    QVERIFY(!parser.isValid());
    // The setter takes 3 as given, although a URL with attendType=3 would end up with 1.
    parser.setAttendType(3);
    QCOMPARE(parser.attendType(), 3);
}

void TestKivoProtocolParser::logLineMasksSecrets()
{
    KivoLogCapture log;
    KivoProtocolParser parser(nullptr);
    parser.parse(QUrl("rilo://login?token=secret-1&sign=secret-2&lang=en"));
    QVERIFY(log.contains("[Protocol][KivoProtocolParser::parse] url:rilo://login?token=***&sign=***&lang=en"));
    // Both secrets start with "secret-", so one search covers the token and the sign in all
    // captured lines.
    QVERIFY(!log.contains("secret-"));
    // The parse writes a single line, so no second message repeats the URL in another form.
    QCOMPARE(log.lines().size(), 1);
}

void TestKivoProtocolParser::commandLineKeepsStructure_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("attendType");
    QTest::newRow("plain link") << QByteArray("rilo://login?token=abc&attendType=2") << "abc" << 2;
    QTest::newRow("escaped item stays in the token")
        << QByteArray("rilo://login?token=abc%26attendType%3D2") << "abc&attendType=2" << 1;
    // Here the scheme and separators are escaped too, so the argument is decoded once before
    // parsing and %26 becomes a real separator: token "abc", attend type 2. In the row above the
    // link is already readable; decoding it as well would split its token the same way.
    QTest::newRow("link encoded as a whole") << QByteArray("rilo%3A%2F%2Flogin%3Ftoken%3Dabc%26attendType%3D2") << "abc" << 2;
}

void TestKivoProtocolParser::commandLineKeepsStructure()
{
    QFETCH(QByteArray, argument);
    QFETCH(QString, token);
    QFETCH(int, attendType);
    KivoProtocolParser parser(nullptr);
    // The handover's text goes through QUrl and the parser as a link would, so the checks cover
    // both decoding steps together.
    QCOMPARE(parser.parse(QUrl(KivoLaunchHandover::urlFromArgument(argument), QUrl::TolerantMode)), 0);
    QCOMPARE(parser.token(), token);
    QCOMPARE(parser.attendType(), attendType);
}

QTEST_GUILESS_MAIN(TestKivoProtocolParser)
#include "tst_kivoprotocolparser.moc"
