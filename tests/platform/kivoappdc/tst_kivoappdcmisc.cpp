// The library's logger, key-value cache, preferences, upgrade check, log upload, cloud disk
// and orders.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivoappdclastanswer.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <atomic>
#include <thread>

#include <signal.h>

namespace {

// Holds the newest answer of a callback; its address travels as the callback's user data. Most
// fields are overwritten by the next answer, so a test reads them before it sends another request.
// It has to stay alive as long as an answer can still arrive.
struct Last
{
    KivoSeq seq = 0;
    // Zero is both the starting value and success, so only the text, the value or calls can show
    // that a successful answer really came.
    int error = 0;
    QByteArray text;
    QByteArray value;
    // Counts answers, which lets a test tell a request that is still waiting from one that was
    // answered with error 0.
    int calls = 0;
};

constexpr auto textCb = &kivoKeepTextAnswer<Last>;
constexpr auto statusCb = &kivoKeepStatusAnswer<Last>;

// Counterpart of textCb for the key-value cache, whose answers carry a key and a value. Both
// strings are copied into byte arrays, so the slot does not depend on the library's pointers after
// the call. A null pointer would become a null array, which compares equal to an empty one.
void localCb(KivoSeq seq, int error, const char *key, const char *value, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->seq = seq;
    l->error = error;
    l->text = key;
    l->value = value;
    ++l->calls;
}

// Returns the non-empty lines of a file. A file that cannot be opened gives an empty list, so a
// missing log shows up as a wrong line count. Skipping empty parts drops the piece after the last
// newline: "a\nb\n" gives two lines, not three.
QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test calls initTestCase once, then init, the test and cleanup for each test function, and
// again for each data row, so storeOpenedLater runs three times. Each run therefore gets its own
// data folder and its own start of the library, and no test relies on what another one left.
class TestKivoAppDCMisc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loggerCutsLongLines();
    void loggerOneFilePerDay();
    void loggerFromManyThreads();
    void cachePersistsAcrossRuns();
    void preferencesAndIdentity();
    void textGettersFillTheBuffer();
    void upgradeCheckWithoutAndWithFeed();
    void logUploadWritesZip();
    void cloudDiskFolderFlow();
    void cloudDiskSharingNeedsAccess();
    void cloudDiskRecordsCarryPages();
    void cloudDiskFolderCycles();
    void libraryThreadHasAnAlternateStack();
    void orderQueryWaitsAndCancels();
    void storeOpenedLater_data();
    void storeOpenedLater();

private:
    // Kept out of the private slots, because Qt Test would otherwise run it as a test of its own.
    void start();

    // Parent of the data folders and of the log folders; the directory is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Data folder of the current test. It stays the same from init to cleanup, so a second start
    // within one test finds what the first one stored.
    QString m_folder;
};

// The deployment text supplies values that later tests compare with: the sign text, the website
// that becomes the download address, and the password of the mail login. It is put in place before
// the first init starts the library.
void TestKivoAppDCMisc::initTestCase()
{
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(),
                                         "[deployment]\n"
                                         "local_demo_password=test-pass-1\n"
                                         "app_sign=sign-text\n"
                                         "official_website=https://site.invalid\n"));
    // Keeps the library's timed waits short for the whole run; orderQueryWaitsAndCancels replaces
    // the factor for one block.
    kivoSetTimeScale(0.01);
}

void TestKivoAppDCMisc::init()
{
    // Static, so the number keeps growing over all tests and data rows: the first run uses
    // "misc1", the next "misc2". Stored preferences, cache entries and files of one run never
    // reach the following one.
    static int round = 0;
    m_folder = m_dir.filePath(QStringLiteral("misc%1").arg(++round));
    // The version number is the same one that start() passes and that the upgrade check expects
    // back as local_version. If this check fails, Qt Test does not run the test function.
    QVERIFY(KivoTestStart::startLibrary(m_folder, 0x2910009Bu));
}

// Starts the library a second time on the same folder, as the next run of the program would; the
// caller has to call kivo_appdc_uninit first. A failing QVERIFY leaves only this helper: the
// failure is recorded, but the caller carries on with its next line.
void TestKivoAppDCMisc::start()
{
    QVERIFY(kivo_appdc_init("RiloVideoConference", 0x2910009Bu, m_folder.toUtf8().constData()));
    KivoAppDCTesting::pump();
}

// Runs after failed tests too. Handing the logger a null time here keeps the clock fixed by
// loggerOneFilePerDay from reaching later tests, even when that test stops halfway.
void TestKivoAppDCMisc::cleanup()
{
    kivo_appdc_uninit();
    KivoAppDCTesting::setLoggerNow(QDateTime());
}

// An overlong message is shortened but still ends its line: the short message after it must stand
// alone and whole on the second line.
void TestKivoAppDCMisc::loggerCutsLongLines()
{
    const QString logs = m_dir.filePath("logs-cut");
    kivo_appdc_logger_set_folder(logs.toUtf8().constData(), 0);
    const QByteArray longLine(9000, 'x');
    kivo_appdc_logger_warn(longLine.constData());
    kivo_appdc_logger_notice("[Test][f] short");
    const QStringList lines = readLines(KivoAppDCLogger::instance().currentFile());
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).contains("[WARN]"));
    // 9000 characters go in and 8196 remain, so 804 are dropped. The time, thread id and level
    // come on top of these 8196; the count is not disturbed by them, as the prefix contains no
    // small x.
    QCOMPARE(lines.at(0).count(QLatin1Char('x')), 8196);
    QVERIFY(lines.at(1).endsWith("[NOTICE] [Test][f] short"));
    // Time, then the thread id in brackets.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[\\d+\\] ").match(lines.at(1)).hasMatch());
}

// The log file is chosen by the date at the time of each message, not once at the start. Two
// messages two seconds apart, on either side of midnight, must land in two files without the
// folder being set again.
void TestKivoAppDCMisc::loggerOneFilePerDay()
{
    const QString logs = m_dir.filePath("logs-days");
    kivo_appdc_logger_set_folder(logs.toUtf8().constData(), 0);
    KivoAppDCTesting::setLoggerNow(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    kivo_appdc_logger_notice("first day");
    KivoAppDCTesting::setLoggerNow(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)));
    kivo_appdc_logger_error("second day");
    // Still one line after the second message: nothing of the new day was added to the old file.
    QCOMPARE(readLines(logs + "/kivoappdc_20261214.log").size(), 1);
    const QStringList second = readLines(logs + "/kivoappdc_20261215.log");
    QCOMPARE(second.size(), 1);
    QVERIFY(second.first().contains("[ERROR] second day"));
    // The time of each line, to the millisecond, zero-padded.
    QVERIFY(readLines(logs + "/kivoappdc_20261214.log").first().startsWith("2026-12-14 23:59:59.000 ["));
    QVERIFY(second.first().startsWith("2026-12-15 00:00:01.000 ["));
    // Chosen so that every part of the time needs padding: 9 becomes 09, 5 becomes 05, 7 becomes
    // 07 and 42 ms becomes 042. It is the same day as the message before, so the line is appended
    // and the file then has two.
    KivoAppDCTesting::setLoggerNow(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7, 42)));
    kivo_appdc_logger_notice("morning");
    const QStringList later = readLines(logs + "/kivoappdc_20261215.log");
    QCOMPARE(later.size(), 2);
    QVERIFY2(later.last().startsWith("2026-12-15 09:05:07.042 ["), qPrintable(later.last()));
}

// Four threads write 200 messages each, so exactly 800 lines must come out. A lost message changes
// the count; two messages mixed into one line break the pattern, which is anchored at the line's
// end.
void TestKivoAppDCMisc::loggerFromManyThreads()
{
    const QString logs = m_dir.filePath("logs-threads");
    kivo_appdc_logger_set_folder(logs.toUtf8().constData(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop variable changes and ends while
        // the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                kivo_appdc_logger_notice(QStringLiteral("thread %1 line %2").arg(t).arg(i).toUtf8().constData());
        });
    }
    // All threads are joined before the first check. A failing check returns at once, and
    // destroying a std::thread that is still joinable terminates the whole program.
    for (auto &t : threads)
        t.join();
    const QStringList lines = readLines(KivoAppDCLogger::instance().currentFile());
    QCOMPARE(lines.size(), 800);
    for (const QString &line : lines)
        QVERIFY(line.contains(QRegularExpression("thread \\d line \\d+$")));
}

void TestKivoAppDCMisc::cachePersistsAcrossRuns()
{
    Last last;
    // Registered once, before the restart. The queries after start() are answered here as well, so
    // a registration has to outlive kivo_appdc_uninit and the next kivo_appdc_init.
    kivo_appdc_base_reg_local_data_callback(localCb, &last);
    kivo_appdc_cache_set("key_canvas_tool_unit_time_r1_1", "42");
    kivo_appdc_cache_set("gone", "x");
    // An empty value replaces the "x". After the restart the query for this key must succeed with
    // empty text; it is not reported as an error.
    kivo_appdc_cache_set("gone", "");
    // The restart makes sure that the answers come from what was kept in the folder and not from
    // memory.
    kivo_appdc_uninit();
    start();
    const KivoSeq seq = kivo_appdc_cache_query("key_canvas_tool_unit_time_r1_1");
    KivoAppDCTesting::pump();
    QCOMPARE(last.seq, seq);
    QCOMPARE(last.error, 0);
    QCOMPARE(last.text, QByteArray("key_canvas_tool_unit_time_r1_1"));
    QCOMPARE(last.value, QByteArray("42"));
    kivo_appdc_cache_query("gone");
    KivoAppDCTesting::pump();
    QCOMPARE(last.error, 0);
    QCOMPARE(last.value, QByteArray(""));
    // Registrations survive a restart of the library, while last ends with this function, so the
    // pointer to it must be taken back here.
    kivo_appdc_base_reg_local_data_callback(nullptr, nullptr);
}

void TestKivoAppDCMisc::preferencesAndIdentity()
{
    QVERIFY(kivo_appdc_preference_get_config("invite_domain") != nullptr);
    QVERIFY(QJsonDocument::fromJson(kivo_appdc_preference_get_config("advertising")).isObject());
    // An unknown key gives a null pointer, not an empty string; callers have to test for it before
    // they use the text.
    QVERIFY(kivo_appdc_preference_get_config("no_such_key") == nullptr);
    QVERIFY(kivo_appdc_preference_feature_enabled(16));

    Last last;
    kivo_appdc_preference_reg_server_config_callback(textCb, &last);
    kivo_appdc_preference_server_config();
    KivoAppDCTesting::pump();
    const QJsonObject config = QJsonDocument::fromJson(last.text).object();
    QCOMPARE(config.value("allow_use_camera").toInt(), 1);
    QCOMPARE(config.value("allow_use_mic").toInt(), 1);
    QCOMPARE(config.value("conference_begin_time_threshold").toInt(), 30);
    kivo_appdc_preference_reg_server_config_callback(nullptr, nullptr);

    // Copied into a byte array before the second call, so the check compares texts and not
    // pointers: the id must stay the same within a run.
    const QByteArray guid = kivo_appdc_monitor_get_guid();
    QVERIFY(!guid.isEmpty());
    QCOMPARE(QByteArray(kivo_appdc_monitor_get_guid()), guid);
    QVERIFY(QByteArray(kivo_appdc_get_default_user_id()).startsWith("guest_"));
    // Replaces the generated "guest_" identity. After the restart on the same folder, id, name and
    // role must come back as they were set here.
    kivo_appdc_set_default_user_info("u-7", "Seven", 2);
    kivo_appdc_uninit();
    QVERIFY(KivoTestStart::startLibrary(m_folder, 0x2910009Bu));
    QCOMPARE(QByteArray(kivo_appdc_get_default_user_id()), QByteArray("u-7"));
    QCOMPARE(QByteArray(kivo_appdc_get_default_user_name()), QByteArray("Seven"));
    QCOMPARE(kivo_appdc_get_default_user_role(), 2);
    QVERIFY(kivo_appdc_monitor_get_memory_usage() > 0.0);
}

// The getters receive only a pointer and no size, so the caller's buffer has to be large enough.
// It is zeroed before each call: text left by the previous getter cannot satisfy the next check,
// and the bytes behind the new text are known to be zero.
void TestKivoAppDCMisc::textGettersFillTheBuffer()
{
    char buffer[1024];
    memset(buffer, 0, sizeof(buffer));
    kivo_appdc_get_app_sign(buffer);
    QCOMPARE(QByteArray(buffer), QByteArray("sign-text"));
    memset(buffer, 0, sizeof(buffer));
    kivo_appdc_get_upload_zip_path(buffer);
    QVERIFY(QByteArray(buffer).startsWith(m_folder.toUtf8()));
    memset(buffer, 0, sizeof(buffer));
    kivo_appdc_get_upload_file_name(buffer);
    QVERIFY(QByteArray(buffer).endsWith(".zip"));
}

// Goes through three answers in turn: no feed at all, a feed file in the data folder, and a reply
// set by the test. The same callback slot receives each, so every answer is read before the next
// check is sent.
void TestKivoAppDCMisc::upgradeCheckWithoutAndWithFeed()
{
    Last last;
    kivo_appdc_update_reg_check_callback(textCb, &last);
    kivo_appdc_update_check(1);
    KivoAppDCTesting::pump();
    QJsonObject reply = QJsonDocument::fromJson(last.text).object();
    QCOMPARE(reply.value("ret").toObject().value("code").toInt(), 0);
    // Without a feed the library names its own version as the target, which the client can read as
    // being up to date.
    QCOMPARE(reply.value("target_version").toDouble(), reply.value("local_version").toDouble());
    QCOMPARE(static_cast<quint32>(reply.value("local_version").toDouble()), 0x2910009Bu);
    // An up-to-date answer is a usable one: it names a package, just not a newer one.
    QCOMPARE(reply.value("dl_file").toString(), QStringLiteral("https://site.invalid/download"));

    QFile feed(QDir(m_folder).filePath("update-feed.json"));
    QVERIFY(feed.open(QIODevice::WriteOnly));
    feed.write(R"({"update_type":2,"target_version":713031836,"dl_file":"file:///tmp/p.run","remind_type":1})");
    // Closing writes out the buffered text, so the library finds the complete feed when it is
    // asked next.
    feed.close();
    kivo_appdc_update_check(2);
    KivoAppDCTesting::pump();
    reply = QJsonDocument::fromJson(last.text).object();
    // 713031836 is above the local version, 0x2910009B or 688914587, so this feed offers a newer
    // package.
    QCOMPARE(reply.value("target_version").toInt(), 713031836);
    QCOMPARE(reply.value("update_type").toInt(), 2);

    KivoAppDCTesting::setUpdateFeedReply(R"({"ret":{"code":5}})");
    kivo_appdc_update_check(1);
    KivoAppDCTesting::pump();
    // The set reply reaches the callback byte for byte, with its code 5 left in the text, although
    // the feed file still lies in the folder.
    QCOMPARE(last.text, QByteArray(R"({"ret":{"code":5}})"));
    kivo_appdc_update_reg_check_callback(nullptr, nullptr);
}

// Follows one log line into the archive: the line is logged, the upload is requested, and the zip
// is then read back from the path that the library reports.
void TestKivoAppDCMisc::logUploadWritesZip()
{
    const QString logs = m_dir.filePath("logs-upload");
    kivo_appdc_logger_set_folder(logs.toUtf8().constData(), 0);
    kivo_appdc_logger_notice("something to upload");
    Last last;
    kivo_appdc_log_reg_upload_callback(statusCb, &last);
    kivo_appdc_log_upload();
    KivoAppDCTesting::pump();
    QCOMPARE(last.error, 0);
    char zip[1024] = {0};
    kivo_appdc_get_upload_zip_path(zip);
    QFile file(QString::fromUtf8(zip));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // These four bytes open the header of a zip's first entry; an archive without entries would
    // begin differently.
    QVERIFY(data.startsWith("PK\x03\x04"));
    // The message is searched for in the raw bytes, so the log must be stored in the zip without
    // compression.
    QVERIFY(data.contains("something to upload"));
    kivo_appdc_log_reg_upload_callback(nullptr, nullptr);
}

void TestKivoAppDCMisc::cloudDiskFolderFlow()
{
    // Deleting and moving share the status slot, so it shows the result of whichever was answered
    // last.
    Last folder, file, list, share, status;
    kivo_appdc_sharedfile_reg_create_folder_callback(textCb, &folder);
    kivo_appdc_sharedfile_reg_create_file_callback(textCb, &file);
    kivo_appdc_sharedfile_reg_get_list_folder_callback(textCb, &list);
    kivo_appdc_sharedfile_reg_share_callback(textCb, &share);
    kivo_appdc_sharedfile_reg_delete_callback(statusCb, &status);
    kivo_appdc_sharedfile_reg_move_callback(statusCb, &status);

    // Personal space needs an account; the device space does not.
    kivo_appdc_sharedfile_create_folder(0, R"({"file_info":{"name":"Docs","parent_id":""}})");
    KivoAppDCTesting::pump();
    QCOMPARE(folder.error, KIVO_APPDC_ERR_NOT_SIGNED_IN);

    kivo_appdc_sharedfile_create_folder(2, R"({"file_info":{"name":"Docs","parent_id":""}})");
    KivoAppDCTesting::pump();
    QCOMPARE(folder.error, 0);
    // The id is made by the library and read from its answer; the later steps use it as parent, as
    // move target and for deleting.
    const QString folderId = QJsonDocument::fromJson(folder.text).object().value("file_info").toObject().value("id").toString();
    QVERIFY(!folderId.isEmpty());

    const QByteArray body = QJsonDocument(QJsonObject{{"file_info", QJsonObject{{"name", "a.pdf"}, {"parent_id", folderId},
                                                                                 {"size", 1234}, {"type", 8}}}})
                                .toJson(QJsonDocument::Compact);
    // The document as the document library records an upload of the device's guest.
    QVERIFY(KivoLocalBackend::recordDocument("docs-77", 1, QSize(10, 10), QString(), kivo_appdc_get_default_user_id()));
    kivo_appdc_sharedfile_create_file(2, "docs-77", body.constData());
    KivoAppDCTesting::pump();
    QCOMPARE(file.error, 0);
    const QJsonObject created = QJsonDocument::fromJson(file.text).object();
    QCOMPARE(created.value("kivodocs_file_id").toString(), QStringLiteral("docs-77"));
    QVERIFY(created.value("creator").toObject().value("id").isString()); // the client reads it as text
    // The id of the disk's record, which is not the document id "docs-77". Sharing takes this one,
    // while the share token later resolves to the document id.
    const QString fileId = created.value("file_info").toObject().value("id").toString();

    kivo_appdc_sharedfile_get_list_folder(2, QJsonDocument(QJsonObject{{"file_id", folderId}}).toJson(QJsonDocument::Compact).constData());
    KivoAppDCTesting::pump();
    QCOMPARE(QJsonDocument::fromJson(list.text).object().value("file_list").toArray().size(), 1);

    // The whole tree holds the folder with its file inside.
    Last tree;
    kivo_appdc_sharedfile_reg_get_all_folder_callback(textCb, &tree);
    kivo_appdc_sharedfile_get_all_folder(2, R"({"file_id":"","sort_by":"timestamp","sort_order":"ascend"})");
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_get_all_folder_callback(nullptr, nullptr);
    QCOMPARE(tree.error, 0);
    const QJsonArray top = QJsonDocument::fromJson(tree.text).object().value("file_list").toArray();
    // The empty file_id asks for the whole tree. The count of one shows that the file appears only
    // inside its folder and not a second time at the top.
    QCOMPARE(top.size(), 1);
    QCOMPARE(top.at(0).toObject().value("file_info").toObject().value("id").toString(), folderId);
    const QJsonArray inside = top.at(0).toObject().value("file_list").toArray();
    QCOMPARE(inside.size(), 1);
    QCOMPARE(inside.at(0).toObject().value("kivodocs_file_id").toString(), QStringLiteral("docs-77"));
    QCOMPARE(inside.at(0).toObject().value("file_info").toObject().value("parent_id").toString(), folderId);

    // A folder cannot move into itself.
    const QByteArray moveSelf = QJsonDocument(QJsonObject{{"file_id_list", QJsonArray{folderId}}}).toJson(QJsonDocument::Compact);
    // The target folder comes first, then the list of ids to move; here both name the same folder.
    kivo_appdc_sharedfile_move(2, folderId.toUtf8().constData(), moveSelf.constData());
    KivoAppDCTesting::pump();
    QVERIFY(status.error != 0);

    // Sharing needs an account.
    kivo_appdc_sharedfile_share(1, fileId.toUtf8().constData(), 86400, 0);
    KivoAppDCTesting::pump();
    QCOMPARE(share.error, KIVO_APPDC_ERR_NOT_SIGNED_IN);
    // No pump is needed between login and share: the share that follows must already be handled as
    // signed in.
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    kivo_appdc_sharedfile_share(1, fileId.toUtf8().constData(), 86400, 0);
    KivoAppDCTesting::pump();
    QCOMPARE(share.error, 0);
    QCOMPARE(KivoLocalBackend::resolveShareToken(QString::fromUtf8(share.text)), QStringLiteral("docs-77"));

    // Only the folder is listed for deletion. The file inside has to go with it, which the next
    // share shows.
    const QByteArray del = QJsonDocument(QJsonObject{{"file_list", QJsonArray{QJsonObject{{"file_id", folderId}, {"parent_file_id", ""}}}}})
                               .toJson(QJsonDocument::Compact);
    kivo_appdc_sharedfile_delete(2, del.constData());
    // Sent without a pump in between, so it also relies on requests being handled in the order
    // they were sent. The file no longer exists by then and sharing it gives 60021, the same code
    // as for a file the user has no access to.
    kivo_appdc_sharedfile_share(1, fileId.toUtf8().constData(), 86400, 0);
    KivoAppDCTesting::pump();
    QCOMPARE(share.error, 60021);
}

namespace {
// Creates a folder in the space below parent; its id, empty on failure.
QString createFolder(int space, const QString &parent, const QString &name)
{
    // The helper registers its own slot and clears the registration afterwards, so a create-folder
    // callback set by the caller is gone after this call.
    Last folder;
    kivo_appdc_sharedfile_reg_create_folder_callback(textCb, &folder);
    const QByteArray body = QJsonDocument(QJsonObject{{"file_info", QJsonObject{{"name", name}, {"parent_id", parent}}}})
                                .toJson(QJsonDocument::Compact);
    kivo_appdc_sharedfile_create_folder(space, body.constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_create_folder_callback(nullptr, nullptr);
    // If the answer lacks the expected objects, each lookup yields an empty value and the chain
    // ends in an empty string, which is how a failure reaches the caller.
    return QJsonDocument::fromJson(folder.text).object().value("file_info").toObject().value("id").toString();
}

QByteArray idList(const QString &id)
{
    return QJsonDocument(QJsonObject{{"file_id_list", QJsonArray{id}}}).toJson(QJsonDocument::Compact);
}

QByteArray deleteList(const QString &id)
{
    // Leaves out the parent_file_id that cloudDiskFolderFlow sends along; the id alone must be
    // enough to delete a folder.
    return QJsonDocument(QJsonObject{{"file_list", QJsonArray{QJsonObject{{"file_id", id}}}}}).toJson(QJsonDocument::Compact);
}

} // namespace

// A file's record takes page count, page size and address from the recorded document. The test
// checks this in the answer to creating a file and again in the folder listing, and checks that a
// file with an unrecorded document is listed without these fields.
void TestKivoAppDCMisc::cloudDiskRecordsCarryPages()
{
    Last file, list;
    kivo_appdc_sharedfile_reg_create_file_callback(textCb, &file);
    kivo_appdc_sharedfile_reg_get_list_folder_callback(textCb, &list);
    // One document converted into three pages of 793 x 1123 pixels, one the library never recorded
    // (filed by an older version, whose records named any document).
    QVERIFY(KivoLocalBackend::recordDocument("0123456789abcdef0123456789abcdef", 3, QSize(793, 1123),
                                             "file:///store/original.pdf", kivo_appdc_get_default_user_id()));
    // A document needs at least one page and a valid size: zero pages are refused here, and a
    // default QSize, which is -1 x -1, in the next line.
    QVERIFY(!KivoLocalBackend::recordDocument("fedcba9876543210fedcba9876543210", 0, QSize(10, 10), QString()));
    QVERIFY(!KivoLocalBackend::recordDocument("fedcba9876543210fedcba9876543210", 2, QSize(), QString()));

    // Files a document in the top folder of the device space and returns the parsed answer. It
    // writes through the captured slot, so file.error belongs to the latest call.
    auto create = [&file](const char *docsId, const char *name) {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"file_info", QJsonObject{{"name", name}, {"parent_id", ""}, {"size", 10}, {"type", 8}}}})
                .toJson(QJsonDocument::Compact);
        kivo_appdc_sharedfile_create_file(2, docsId, body.constData());
        KivoAppDCTesting::pump();
        return QJsonDocument::fromJson(file.text).object();
    };
    const QJsonObject converted = create("0123456789abcdef0123456789abcdef", "pages.pdf");
    QCOMPARE(file.error, 0);
    QCOMPARE(converted.value("doc_page_count").toInt(), 3);
    QCOMPARE(converted.value("doc_aspect_ratio").toObject(), (QJsonObject{{"width", 793}, {"height", 1123}}));
    QCOMPARE(converted.value("doc_url").toString(), QStringLiteral("file:///store/original.pdf"));
    // Written straight into the table, since the document it names has no record. Space 2 and the
    // empty parent place it in the same top folder as the file created above, so one listing
    // returns both.
    QVERIFY(KivoLocalBackend::exec("INSERT INTO files (id, space, owner_id, parent_id, name, size, type, docs_id, timestamp_ms,"
                                   " creator_id) VALUES ('old', 2, 0, '', 'unknown.pdf', 10, 8, ?, 1, 0)",
                                   {"fedcba9876543210fedcba9876543210"}));

    // The folder listing carries the same.
    kivo_appdc_sharedfile_get_list_folder(2, R"({"file_id":""})");
    KivoAppDCTesting::pump();
    QCOMPARE(list.error, 0);
    int withPages = 0;
    int without = 0;
    for (const QJsonValue &v : QJsonDocument::fromJson(list.text).object().value("file_list").toArray()) {
        const QJsonObject record = v.toObject();
        if (record.value("kivodocs_file_id").toString() == QLatin1String("fedcba9876543210fedcba9876543210")) {
            ++without;
            // The fields must be missing altogether; a page count of 0 would look like a real
            // value to the client.
            QVERIFY(!record.contains("doc_page_count"));
            QVERIFY(!record.contains("doc_aspect_ratio"));
        }
        if (record.value("kivodocs_file_id").toString() != QLatin1String("0123456789abcdef0123456789abcdef"))
            continue;
        ++withPages;
        QCOMPARE(record.value("doc_page_count").toInt(), 3);
        QCOMPARE(record.value("doc_aspect_ratio").toObject().value("height").toInt(), 1123);
    }
    // The checks inside the loop run only for matching records, so an empty listing would pass
    // them unnoticed. The two counters make sure that each record was met exactly once.
    QCOMPARE(withPages, 1);
    QCOMPARE(without, 1);
    kivo_appdc_sharedfile_reg_create_file_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_get_list_folder_callback(nullptr, nullptr);
}

void TestKivoAppDCMisc::cloudDiskSharingNeedsAccess()
{
    Last share;
    kivo_appdc_sharedfile_reg_share_callback(textCb, &share);
    // Alice's private folder, Bob of the same company, then nobody.
    KivoTestStart::signInByCode("13800000002");
    const QString privateFolder = createFolder(0, QString(), "Private");
    const QString companyFolder = createFolder(1, QString(), "Shared");
    QVERIFY(!privateFolder.isEmpty() && !companyFolder.isEmpty());

    struct Case { const char *who; QString file; int error; };
    // The owner may share the private folder, a colleague may not, the colleague may share the
    // company folder, and without an account nothing can be shared.
    const QList<Case> cases = {
        {"13800000002", privateFolder, 0},
        {"13800000003", privateFolder, 60021},
        {"13800000003", companyFolder, 0},
        {nullptr, privateFolder, KIVO_APPDC_ERR_NOT_SIGNED_IN},
    };
    for (const Case &c : cases) {
        // Each case starts signed out, so the one without an account really runs without one and
        // no case inherits the user before it.
        kivo_appdc_user_logout("");
        if (c.who)
            KivoTestStart::signInByCode(c.who);
        // Cleared so that the checks see this case's answer and not the token or error of the case
        // before.
        share = Last();
        kivo_appdc_sharedfile_share(1, c.file.toUtf8().constData(), 60, 0);
        KivoAppDCTesting::pump();
        QCOMPARE(share.error, c.error);
        QCOMPARE(share.text.isEmpty(), c.error != 0);
    }
    // Two of the four cases succeed and leave one token each; a refused share must not leave a
    // row.
    QCOMPARE(KivoLocalBackend::rows("SELECT token FROM file_shares").size(), 2);
    kivo_appdc_sharedfile_reg_share_callback(nullptr, nullptr);
}

void TestKivoAppDCMisc::cloudDiskFolderCycles()
{
    Last status, list;
    kivo_appdc_sharedfile_reg_move_callback(statusCb, &status);
    kivo_appdc_sharedfile_reg_delete_callback(statusCb, &status);
    kivo_appdc_sharedfile_reg_get_all_folder_callback(textCb, &list);
    // A chain of 301 folders: the top cannot move below any of its descendants, however deep.
    QStringList chain{createFolder(2, QString(), "level 0")};
    for (int level = 1; level <= 300; ++level)
        chain << createFolder(2, chain.last(), QStringLiteral("level %1").arg(level));
    QVERIFY(!chain.last().isEmpty());
    // The direct child, a folder far down and the very last one, so a search for ancestors that
    // stops at a fixed depth would be noticed.
    for (const QString &target : {chain.at(1), chain.at(256), chain.last()}) {
        // Reset to error 0, so a non-zero error can only come from this move.
        status = Last();
        kivo_appdc_sharedfile_move(2, target.toUtf8().constData(), idList(chain.first()).constData());
        KivoAppDCTesting::pump();
        QVERIFY(status.error != 0);
    }
    kivo_appdc_sharedfile_get_all_folder(2, "{}");
    KivoAppDCTesting::pump();
    // The tree nests each folder's content in its "file_list": one entry per level.
    QJsonArray level = QJsonDocument::fromJson(list.text).object().value("file_list").toArray();
    int depth = 0;
    // Walks down one level per turn and expects a single folder with the matching name each time.
    // Names run from "level 0" to "level 300", so depth ends at 301, which also shows that the
    // refused moves changed nothing.
    while (!level.isEmpty()) {
        QCOMPARE(level.size(), 1);
        QCOMPARE(level.at(0).toObject().value("file_info").toObject().value("name").toString(),
                 QStringLiteral("level %1").arg(depth));
        level = level.at(0).toObject().value("file_list").toArray();
        ++depth;
    }
    QCOMPARE(depth, 301);

    // A store whose parents already form a loop (as an older version could leave it): the
    // listing ends, and deleting removes the loop without running out of stack.
    QVERIFY(KivoLocalBackend::exec("UPDATE files SET parent_id = ? WHERE id = ?", {chain.last(), chain.at(100)}));
    kivo_appdc_sharedfile_get_all_folder(2, QJsonDocument(QJsonObject{{"file_id", chain.at(50)}}).toJson().constData());
    KivoAppDCTesting::pump();
    QCOMPARE(list.error, 0);
    // Starting at 150, the content leads down to 300, on to 100 and back up to 149, so all 201
    // folders of the loop must go. 301 minus 201 leaves the 100 rows counted below. The status
    // slot still held the error of the last refused move, so the 0 comes from this deletion.
    kivo_appdc_sharedfile_delete(2, deleteList(chain.at(150)).constData());
    KivoAppDCTesting::pump();
    QCOMPARE(status.error, 0);
    QCOMPARE(KivoLocalBackend::rows("SELECT id FROM files").size(), 100);

    kivo_appdc_sharedfile_reg_move_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_delete_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_get_all_folder_callback(nullptr, nullptr);
}

void TestKivoAppDCMisc::libraryThreadHasAnAlternateStack()
{
    // A stack overflow on the library thread must still reach the crash handler.
    static std::atomic<int> altStack{-1};
    altStack = -1;
    KivoAppDCTesting::setDeterministic(false);
    kivo_appdc_sharedfile_reg_share_callback(
        [](KivoSeq, int, const char *, void *) {
            stack_t current{};
            // With a null first argument sigaltstack changes nothing and only reports the state.
            // It speaks for the calling thread alone, so the question has to be asked from within
            // a callback.
            altStack = ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) ? 1 : 0;
        },
        nullptr);
    // Any answer will do, a refusal included: the request serves only to get the callback called,
    // and the callback ignores what it is told.
    kivo_appdc_sharedfile_share(1, "none", 60, 0);
    QTRY_VERIFY(altStack != -1);
    // Unregistered before the final check, because a failing check would return without getting
    // here.
    kivo_appdc_sharedfile_reg_share_callback(nullptr, nullptr);
    QCOMPARE(altStack.load(), 1);
}

void TestKivoAppDCMisc::orderQueryWaitsAndCancels()
{
    // The library now works on its own thread, so the test waits with waitIdle or the QTRY macros
    // instead of pumping.
    KivoAppDCTesting::setDeterministic(false);
    Last products, created, queried;
    kivo_appdc_order_reg_get_product_list_callback(textCb, &products);
    kivo_appdc_order_reg_create_callback(textCb, &created);
    kivo_appdc_order_reg_query_callback(textCb, &queried);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    kivo_appdc_order_get_product_list();
    QVERIFY(KivoAppDCTesting::waitIdle());
    const QJsonArray list = QJsonDocument::fromJson(products.text).array();
    QCOMPARE(list.size(), 2);
    kivo_appdc_order_create(QJsonDocument(QJsonObject{{"product_id", list.first().toObject().value("product_id")}})
                                .toJson(QJsonDocument::Compact)
                                .constData());
    QVERIFY(KivoAppDCTesting::waitIdle());
    const QJsonObject order = QJsonDocument::fromJson(created.text).object();
    QVERIFY(!order.value("code_url").toString().isEmpty());

    // The answer waits for the payment (here stretched to minutes); cancelling the wait
    // ends it at once, unpaid.
    {
        // The block limits the stretched time to this one query, which must be sent inside it to
        // be affected.
        const KivoScopedTimeScale stretched(100.0);
        kivo_appdc_order_query(order.value("order_id").toString().toUtf8().constData());
        // One scheduled entry means that the query has reached its wait. Cancelling before that
        // would not test the end of a running wait.
        QTRY_COMPARE(KivoAppDCTesting::scheduledCount(), 1);
        QCOMPARE(queried.calls, 0); // still waiting
        kivo_appdc_order_query_cancel(0);
        // The macro gives up after a few seconds while the payment would take minutes, so an
        // answer in time can only come from the cancelling.
        QTRY_COMPARE(queried.calls, 1);
    }
    QCOMPARE(queried.error, KIVO_APPDC_ERR_CANCELLED);
    kivo_appdc_order_reg_get_product_list_callback(nullptr, nullptr);
    kivo_appdc_order_reg_create_callback(nullptr, nullptr);
    kivo_appdc_order_reg_query_callback(nullptr, nullptr);
}

void TestKivoAppDCMisc::storeOpenedLater_data()
{
    QTest::addColumn<QString>("opener");
    QTest::newRow("the program asks for the store") << "program";
    QTest::newRow("a call on the program's thread needs it") << "call";
    QTest::newRow("a request before the start-up answer") << "early";
}

// With kivo_appdc_open_store_later the library starts without its store, and each row opens it in
// another way. In all of them a value kept by the previous run must come back in answer to a query
// sent while the store was closed.
void TestKivoAppDCMisc::storeOpenedLater()
{
    QFETCH(QString, opener);
    // What a request reads back, kept by an earlier run.
    kivo_appdc_cache_set("kept", "from before");
    kivo_appdc_uninit();

    // The settings, callbacks and the wish to open later are all made after this reset and before
    // kivo_appdc_init, since they concern the start itself.
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(false);
    // Holds back the start-up answer, so the query below is surely sent and answered before it.
    if (opener == "early")
        KivoAppDCTesting::setInitDelayMs(300);
    static std::atomic<int> started{0};
    // 0 means no start-up answer yet, 1 success and 2 failure. The variable is static and outlives
    // the data rows, so it is set back for each one.
    started = 0;
    kivo_appdc_reg_init_callback([](int code, void *) { started = code == 0 ? 1 : 2; }, nullptr);
    Last last;
    kivo_appdc_base_reg_local_data_callback(localCb, &last);
    kivo_appdc_open_store_later(true);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 0x2910009Bu, m_folder.toUtf8().constData()));
    QVERIFY(KivoLocalBackend::isPending());

    if (opener == "early") {
        // Sent before the start-up answer, it never waits for an open that the program makes
        // after that answer: it opens the store itself.
        const KivoSeq seq = kivo_appdc_cache_query("kept");
        QTRY_COMPARE(last.calls, 1);
        QCOMPARE(last.seq, seq);
        // The query was answered while the start-up answer was still outstanding; that one follows
        // afterwards.
        QCOMPARE(started.load(), 0);
        QTRY_COMPARE(started.load(), 1);
    } else {
        // The start-up is answered without the store.
        QTRY_COMPARE(started.load(), 1);
        QVERIFY(KivoLocalBackend::isPending());
        // A request that needs the store waits for it on the library thread.
        const KivoSeq seq = kivo_appdc_cache_query("kept");
        // Nothing pending means that the library thread has already taken up the query. The
        // missing answer then shows that it waits for the store, not that it still lies in the
        // queue.
        QTRY_COMPARE(KivoAppDCTesting::pendingCount(), 0);
        QCOMPARE(last.calls, 0);
        QVERIFY(KivoLocalBackend::isPending());
        if (opener == "program") {
            QVERIFY(kivo_appdc_open_store());
        } else {
            // Writing to the cache needs the store at once and opens it on the calling thread, so
            // the next line can check it without waiting. That also releases the query waiting on
            // the library thread.
            kivo_appdc_cache_set("other", "set now");
            QVERIFY(!KivoLocalBackend::isPending());
        }
        QTRY_COMPARE(last.calls, 1);
        QCOMPARE(last.seq, seq);
    }
    QCOMPARE(last.error, 0);
    QCOMPARE(last.value, QByteArray("from before"));
    QVERIFY(KivoLocalBackend::isOpen());
    // Asking again changes nothing.
    QVERIFY(kivo_appdc_open_store());
    kivo_appdc_base_reg_local_data_callback(nullptr, nullptr);
    kivo_appdc_reg_init_callback(nullptr, nullptr);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKivoAppDCMisc)
#include "tst_kivoappdcmisc.moc"
