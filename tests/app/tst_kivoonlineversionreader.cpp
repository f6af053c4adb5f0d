// The upgrade-check reply: what makes a reply usable, which names win, and that each usable
// reply replaces the values of the one before.

#include "app/kivoonlineversionreader.h"

#include <QtTest>

// Feeds JSON replies to the reader's parse and checks both its answer and what the getters return
// afterwards. Each slot, and each row of the table test, builds its own reader, so state carries
// over only between the parses inside one slot. Those sequences tell three outcomes apart: text
// that is not JSON changes nothing, an error code changes only code and message, and a reply with
// code 0 but no address still clears the old address although parse answers false. The last slot
// covers the packed version number and its dotted text.
class TestKivoOnlineVersionReader : public QObject
{
    Q_OBJECT
private slots:
    void parseResult_data();
    void parseResult();
    void newerNamesWin();
    void errorReplyKeepsEarlierValues();
    void usableReplyReplacesEarlierOne();
    void lenientAndStrictMembers();
    void targetVersionText();
};

// The code and message columns are checked for refused replies too, since a caller can read both
// after parse has answered false.
void TestKivoOnlineVersionReader::parseResult_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("usable") << QByteArray(R"({"ret":{"code":0},"dl_file":"x","local_version":1,"target_version":2})")
                            << true << 0 << QString();
    // This reply has a download address and both versions, so the non-zero code alone makes it
    // unusable.
    QTest::newRow("backend error")
        << QByteArray(R"({"ret":{"code":3,"message":"busy"},"dl_file":"x","local_version":1,"target_version":2})")
        << false << 3 << QString("busy");
    // Code 0 is not enough: without an address the answer is false, yet the code and message of
    // the reply are still taken.
    QTest::newRow("no download address") << QByteArray(R"({"ret":{"code":0,"message":"ok"},"local_version":1})")
                                         << false << 0 << QString("ok");
    QTest::newRow("newer address only") << QByteArray(R"({"ret":{"code":0},"target_file_url":"y"})") << true << 0
                                        << QString();
    // The code must be a JSON number. The text "0" reads as -1, so it counts as an error and not
    // as success, unlike the version numbers, which may come as text.
    QTest::newRow("code not a number") << QByteArray(R"({"ret":{"code":"0"},"dl_file":"x"})") << false << -1
                                       << QString();
    // In this row and the three below no code can be read from the reply, so the expected 0 and
    // empty message are what a new reader holds. A code of 0 therefore doesn't prove success; the
    // answer of parse does.
    QTest::newRow("not JSON") << QByteArray("<html>") << false << 0 << QString();
    QTest::newRow("no ret") << QByteArray(R"({"dl_file":"x"})") << false << 0 << QString();
    QTest::newRow("ret without code") << QByteArray(R"({"ret":{},"dl_file":"x"})") << false << 0 << QString();
    QTest::newRow("array") << QByteArray("[1]") << false << 0 << QString();
}

void TestKivoOnlineVersionReader::parseResult()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, usable);
    QFETCH(int, code);
    QFETCH(QString, message);
    KivoOnlineVersionReader reader;
    QCOMPARE(reader.parse(json), usable);
    QCOMPARE(reader.retCode(), code);
    QCOMPARE(reader.retMessage(), message);
}

void TestKivoOnlineVersionReader::newerNamesWin()
{
    KivoOnlineVersionReader reader;
    // Both spellings are sent with different values, so the checks show which one is taken; the
    // order in the object puts the older name first each time.
    QVERIFY(reader.parse(R"({"ret":{"code":0},"dl_file":"old","target_file_url":"new",
                             "upd_pkg_hash":"h1","target_file_hash":"h2"})"));
    QCOMPARE(reader.downloadUrl(), QString("new"));
    QCOMPARE(reader.packageHash(), QString("h2"));
}

void TestKivoOnlineVersionReader::errorReplyKeepsEarlierValues()
{
    KivoOnlineVersionReader reader;
    QVERIFY(reader.parse(R"({"ret":{"code":0},"dl_file":"x","local_version":1,"target_version":2,
                             "release_notes":"notes","force_update":true})"));
    // Not JSON: nothing changes, and the answer is false even though a usable reply is held.
    QVERIFY(!reader.parse("garbage"));
    QCOMPARE(reader.retCode(), 0);
    QCOMPARE(reader.targetVersion(), 2u);
    QVERIFY(reader.forceUpdate());
    // A backend error takes only code and message.
    QVERIFY(!reader.parse(R"({"ret":{"code":7,"message":"later"},"target_version":9})"));
    QCOMPARE(reader.retCode(), 7);
    QCOMPARE(reader.retMessage(), QString("later"));
    // The refused reply carried 9; the 2 of the earlier usable reply must survive it.
    QCOMPARE(reader.targetVersion(), 2u);
    QCOMPARE(reader.releaseNotes(), QString("notes"));
}

void TestKivoOnlineVersionReader::usableReplyReplacesEarlierOne()
{
    KivoOnlineVersionReader reader;
    QVERIFY(reader.parse(R"({"ret":{"code":0},"dl_file":"x","force_update":true,"description":"d",
                             "file_list":[{"file_name":"a","file_size":3}]})"));
    QCOMPARE(reader.fileList().size(), 1);
    // This reply leaves out force_update, description and file_list, so the checks below pass only
    // if absent members are reset and not skipped.
    QVERIFY(reader.parse(R"({"ret":{"code":0},"dl_file":"y","local_version":1,"target_version":2})"));
    // Nothing of the forced reply lingers.
    QVERIFY(!reader.forceUpdate());
    QVERIFY(reader.description().isEmpty());
    QVERIFY(reader.fileList().isEmpty());
    // Then a usable-looking reply without an address is not usable.
    QVERIFY(!reader.parse(R"({"ret":{"code":0},"local_version":1,"target_version":2})"));
    // The address "y" of the reply before is gone: with code 0 the missing address is taken over
    // as empty, whereas an error code would have left the earlier values alone.
    QVERIFY(reader.downloadUrl().isEmpty());
}

void TestKivoOnlineVersionReader::lenientAndStrictMembers()
{
    KivoOnlineVersionReader reader;
    QVERIFY(reader.parse(R"({"ret":{"code":0},"dl_file":"x","local_version":"33","target_version":4026531840,
                             "force_update":"true","remind_type":"2","show_red_dot":1,
                             "file_list":[{"file_flag":"2","file_hash":"fh","file_name":"bin/a",
                                           "file_size":"4096","install_folder":"lib"}]})"));
    // Numbers and flags written as text are accepted where the generic conversion is used ...
    QCOMPARE(reader.localVersion(), 33u);
    // 4026531840 is 15 << 28, above the largest signed 32-bit value (2147483647), so it survives
    // only if it is read as unsigned.
    QCOMPARE(reader.targetVersion(), 4026531840u);
    QVERIFY(reader.forceUpdate());
    const QList<KivoOnlineVersionFile> files = reader.fileList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).fileFlag, 2);
    QCOMPARE(files.at(0).fileSize, 4096u);
    QCOMPARE(files.at(0).fileName, QString("bin/a"));
    QCOMPARE(files.at(0).installFolder, QString("lib"));
    // ... but not for the remind type and the red dot.
    QCOMPARE(reader.remindType(), 0);
    // The reply gave the remind type as the text "2" and the red dot as the number 1. Neither has
    // the expected JSON type, so they read as 0 and false.
    QVERIFY(!reader.showRedDot());
    // Absent members read as 0, including those with another default before any reply.
    QCOMPARE(reader.updateType(), 0u);
    QCOMPARE(reader.platform(), 0u);
}

void TestKivoOnlineVersionReader::targetVersionText()
{
    KivoOnlineVersionReader reader;
    QCOMPARE(reader.targetVersionText(), QString("0.0.0.0"));
    const uint packed = (2u << 28) | (9u << 24) | (2u << 20) | 10u;
    QVERIFY(reader.parse(QString(R"({"ret":{"code":0},"dl_file":"x","target_version":%1})").arg(packed).toUtf8()));
    QCOMPARE(reader.targetVersionText(), QString("2.9.2.10"));
    // With all bits set each field shows its maximum, 15 for the 4-bit ones and 1048575 (2^20 - 1)
    // for the last, so a wrong mask or a signed shift would show here.
    QCOMPARE(KivoOnlineVersionReader::versionText(0xFFFFFFFFu), QString("15.15.15.1048575"));
}

QTEST_GUILESS_MAIN(TestKivoOnlineVersionReader)
#include "tst_kivoonlineversionreader.moc"
