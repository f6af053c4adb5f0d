// The cloud disk of the embedded library: which documents a record may name, the names and
// sizes a record may carry, and who may delete it.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivoappdclastanswer.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

namespace {

// The place where a callback leaves its answer. Its address goes to the library as the callback's
// user data, so a Last must stay alive until that callback is unregistered.
struct Last
{
    KivoSeq seq = 0;
    int error = 0;
    QByteArray text;
    int calls = 0;
};

// Requests that answer with a record or a list use the text form; move and delete answer with a
// status and use the other one.
constexpr auto textCb = &kivoKeepTextAnswer<Last>;
constexpr auto statusCb = &kivoKeepStatusAnswer<Last>;
// Typed as int like Last::error and the "error" columns, since both QCOMPARE and the rows of a
// data table want matching types.
constexpr int kBadArgument = KIVO_APPDC_ERR_BAD_ARGUMENT;
constexpr int kNotAllowed = KIVO_APPDC_ERR_NOT_ALLOWED;
constexpr int kExists = KIVO_APPDC_ERR_FILE_EXISTS;

// Docs ids as the document library makes them.
const QString kAliceDoc = QStringLiteral("a11ce000000000000000000000000001");
// Filed in the company space by recordsNameOnlyReachableDocuments(), which is what lets Bob reach
// it, while kAliceDoc stays in her own space.
const QString kAliceSharedDoc = QStringLiteral("a11ce000000000000000000000000002");
const QString kBobDoc = QStringLiteral("b0b00000000000000000000000000001");
const QString kGuestDoc = QStringLiteral("6e570000000000000000000000000001");
// Never passed to recordUpload(), so it stands for a document without a record.
const QString kUnknownDoc = QStringLiteral("0000000000000000000000000000dead");

// Returns a temporary; callers may pass its constData() straight to a request because the bytes
// live until the end of that full expression. Keeping the pointer longer would leave it dangling.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Reads {"file_info":{"id":"..."}}. A missing level or an answer that is not JSON gives an empty
// string, which is why tests check the id with isEmpty() before they use it.
QString idOf(const QByteArray &record)
{
    return QJsonDocument::fromJson(record).object().value("file_info").toObject().value("id").toString();
}

// Records a converted document as the document library does, with its uploader.
bool recordUpload(const QString &docsId, const QString &uploader)
{
    // Only the id and the uploader differ between calls; the tests here do not look at the other
    // values.
    return KivoLocalBackend::recordDocument(docsId, 1, QSize(800, 600), QString(), uploader);
}

// Asks the running library, so it is usable only between init() and cleanup().
QString guestId()
{
    return QString::fromUtf8(kivo_appdc_get_default_user_id());
}

// One request of the cloud disk and its answer.
Last createFolder(int space, const QString &parent, const QString &name)
{
    Last folder;
    // The order is the same in each request helper: register, send, pump, unregister. The answer
    // is read after pump(), and the callback must be taken back before the function returns, or
    // the library would keep a pointer to a local variable that is gone.
    kivo_appdc_sharedfile_reg_create_folder_callback(textCb, &folder);
    kivo_appdc_sharedfile_create_folder(
        space, compact(QJsonObject{{"file_info", QJsonObject{{"name", name}, {"parent_id", parent}}}}).constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_create_folder_callback(nullptr, nullptr);
    return folder;
}

// Builds the record from extra, then sets the name and the parent over whatever extra holds. The
// docs id goes in as its own argument; a caller that wants it inside the record passes an empty
// docsId and puts the id into extra.
Last createFile(int space, const QString &parent, const QString &name, const QString &docsId,
                const QJsonObject &extra = QJsonObject())
{
    Last file;
    QJsonObject info = extra;
    info.insert("name", name);
    info.insert("parent_id", parent);
    // A type given in extra wins, which sizes() needs to send bad ones.
    if (!info.contains("type"))
        info.insert("type", 8);
    kivo_appdc_sharedfile_reg_create_file_callback(textCb, &file);
    kivo_appdc_sharedfile_create_file(space, docsId.toUtf8().constData(), compact(QJsonObject{{"file_info", info}}).constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_create_file_callback(nullptr, nullptr);
    return file;
}

// Sends only the id and the new name. The folder is not named, so the clash check has to work from
// the place where the entry is stored.
Last rename(int space, const QString &id, const QString &name)
{
    Last renamed;
    kivo_appdc_sharedfile_reg_rename_callback(textCb, &renamed);
    kivo_appdc_sharedfile_rename(space, compact(QJsonObject{{"file_info", QJsonObject{{"id", id}, {"name", name}}}}).constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_rename_callback(nullptr, nullptr);
    return renamed;
}

// Sends all the ids in one request, so a test can see whether a clash on one of them refuses the
// whole move.
Last move(int space, const QString &target, const QStringList &ids)
{
    Last moved;
    kivo_appdc_sharedfile_reg_move_callback(statusCb, &moved);
    kivo_appdc_sharedfile_move(space, target.toUtf8().constData(),
                               compact(QJsonObject{{"file_id_list", QJsonArray::fromStringList(ids)}}).constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_move_callback(nullptr, nullptr);
    return moved;
}

// The delete request has a list shape of its own: objects with a "file_id" under "file_list",
// where a move takes plain ids under "file_id_list".
Last remove(int space, const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(QJsonObject{{"file_id", id}});
    Last removed;
    kivo_appdc_sharedfile_reg_delete_callback(statusCb, &removed);
    kivo_appdc_sharedfile_delete(space, compact(QJsonObject{{"file_list", list}}).constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_delete_callback(nullptr, nullptr);
    return removed;
}

// The names in a folder, as the listing gives them.
QStringList namesIn(int space, const QString &folder)
{
    Last list;
    kivo_appdc_sharedfile_reg_get_list_folder_callback(textCb, &list);
    // An empty folder id lists the top level of the space.
    kivo_appdc_sharedfile_get_list_folder(space, compact(QJsonObject{{"file_id", folder}}).constData());
    KivoAppDCTesting::pump();
    kivo_appdc_sharedfile_reg_get_list_folder_callback(nullptr, nullptr);
    QStringList names;
    for (const QJsonValue &v : QJsonDocument::fromJson(list.text).object().value("file_list").toArray())
        names << v.toObject().value("file_info").toObject().value("name").toString();
    // Sorted so that the order of the listing does not matter; a list compared with this one must
    // be sorted the same way, by character code, with capitals before small letters.
    names.sort();
    return names;
}

// Counts in the database itself, across all spaces and owners, so a record that the signed-in user
// could not list is counted too.
int recordsOf(const QString &docsId)
{
    return KivoLocalBackend::rows("SELECT id FROM files WHERE docs_id = ?", {docsId}).size();
}

} // namespace

// Drives the cloud disk through the request helpers above and checks each answer twice: the error
// code, and then what the folder listing or the files table holds, so a refusal that still changed
// something fails. Most tests work in space 2 as the device's guest, with no sign-in. The tests on
// reachable documents and on deleting sign in as two members of one company and use spaces 0 (own)
// and 1 (company).
class TestKivoAppDCCloudDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordsNameOnlyReachableDocuments();
    void names_data();
    void names();
    void moveKeepsNamesApart();
    void storedNamesKeepWorking();
    void sizes_data();
    void sizes();
    void deletingNeedsTheOwner();

private:
    // Holds the deployment and, beside it, one directory for each start of the library.
    QTemporaryDir m_dir;
};

void TestKivoAppDCCloudDisk::initTestCase()
{
    // Runs once, before the first init(), so the deployment is in place when the library first
    // starts.
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\nlocal_demo_password=test-pass-1\n"));
    kivoSetTimeScale(0.01);
}

void TestKivoAppDCCloudDisk::init()
{
    // Counts on through the run, so each test and each data row gets a new directory: disk1, disk2
    // and so on. Checks that count the rows of the whole files table rely on starting without
    // records from an earlier round.
    static int round = 0;
    QVERIFY(KivoTestStart::startLibrary(m_dir.filePath(QStringLiteral("disk%1").arg(++round)), 0x2910009Bu));
}

void TestKivoAppDCCloudDisk::cleanup()
{
    kivo_appdc_uninit();
}

void TestKivoAppDCCloudDisk::recordsNameOnlyReachableDocuments()
{
    // Alice (10002) uploaded two documents and files one in her own space, the other in her
    // company's; Bob (10003) of the same company uploaded one; the device's guest one.
    QVERIFY(recordUpload(kAliceDoc, "10002"));
    QVERIFY(recordUpload(kAliceSharedDoc, "10002"));
    QVERIFY(recordUpload(kBobDoc, "10003"));
    QVERIFY(recordUpload(kGuestDoc, guestId()));
    KivoTestStart::signInByCode("13800000002");
    // These two records decide the cases below: the first leaves kAliceDoc within Alice's own
    // space, the second opens kAliceSharedDoc to her company.
    QCOMPARE(createFile(0, QString(), "ok.pdf", kAliceDoc).error, 0);
    QCOMPARE(createFile(1, QString(), "team.pdf", kAliceSharedDoc).error, 0);

    struct Case
    {
        const char *who; // nullptr: signed out
        int space;
        QString docsId;
        bool asInfo; // the docs id in the record's "kivodocs_file_id" instead of the argument
        int error;
    };
    // The rows run in this order on one library, and accepted ones leave records behind. Bob files
    // kBobDoc in his own space before Alice asks for it, and she is still refused; had he used
    // space 1, she would reach it.
    const QList<Case> cases = {
        {"13800000003", 0, kAliceDoc, false, kNotAllowed},      // another member's private upload
        {"13800000003", 0, kAliceDoc, true, kNotAllowed},       // ... also named in the record
        {"13800000003", 1, kAliceDoc, false, kNotAllowed},      // ... also into the company space
        {"13800000003", 0, kUnknownDoc, false, kNotAllowed},    // a document nobody recorded
        {"13800000003", 0, kBobDoc, false, 0},                  // his own upload
        {"13800000003", 0, kAliceSharedDoc, false, 0},          // reachable through the company space
        {"13800000002", 0, kBobDoc, false, kNotAllowed},        // Bob's, not yet filed anywhere she reaches
        {nullptr, 2, kAliceDoc, false, kNotAllowed},            // signed out: a member's upload
        {nullptr, 2, kGuestDoc, false, 0},                      // signed out: the guest's own upload
    };
    int round = 0;
    for (const Case &c : cases) {
        KivoTestStart::signInByCode(c.who);
        // Counted before each try because setup and earlier rows already filed some documents. For
        // kAliceSharedDoc the count goes from 1 to 2, and for a refused row it must stay as it
        // was.
        const int before = recordsOf(c.docsId);
        // A new name for each row, so that a name clash cannot be the reason for a refusal.
        const QString name = QStringLiteral("copy %1.pdf").arg(++round);
        const Last file = c.asInfo ? createFile(c.space, QString(), name, QString(), {{"kivodocs_file_id", c.docsId}})
                                   : createFile(c.space, QString(), name, c.docsId);
        QCOMPARE(file.error, c.error);
        QCOMPARE(recordsOf(c.docsId), before + (c.error == 0 ? 1 : 0));
    }
    // Bob never reached Alice's private document.
    QVERIFY(!KivoLocalBackend::mayReadDocument(kAliceDoc, "10003"));
}

void TestKivoAppDCCloudDisk::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("plain") << "report.pdf" << 0;
    QTest::newRow("cjk and spaces inside") << QString::fromUtf8("报告  2026.pdf") << 0;
    QTest::newRow("dots inside") << "v1..2.pdf" << 0;
    QTest::newRow("leading dot") << ".hidden" << 0;
    // The folder already holds "taken.pdf"; names that differ only in case are different names.
    QTest::newRow("other case of a name") << "Taken.pdf" << 0;
    // The limit is 255 bytes of UTF-8, not characters. The character U+62A5 takes three bytes, so
    // 85 of them make 255 and pass, while 86 make 258 and are refused.
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('a')) << 0;
    QTest::newRow("85 cjk, 255 bytes") << QString(85, QChar(0x62a5)) << 0;
    QTest::newRow("same name") << "taken.pdf" << kExists;
    // Files and folders share one set of names within a folder.
    QTest::newRow("same name as a folder") << "Inner" << kExists;
    QTest::newRow("256 bytes") << QString(256, QLatin1Char('a')) << kBadArgument;
    QTest::newRow("86 cjk, 258 bytes") << QString(86, QChar(0x62a5)) << kBadArgument;
    QTest::newRow("empty") << "" << kBadArgument;
    QTest::newRow("blank") << "   " << kBadArgument;
    QTest::newRow("leading space") << " a.pdf" << kBadArgument;
    QTest::newRow("trailing space") << "a.pdf " << kBadArgument;
    QTest::newRow("trailing tab") << "a.pdf\t" << kBadArgument;
    QTest::newRow("slash") << "a/b.pdf" << kBadArgument;
    QTest::newRow("backslash") << "a\\b.pdf" << kBadArgument;
    QTest::newRow("up the tree") << "../../etc" << kBadArgument;
    QTest::newRow("dot") << "." << kBadArgument;
    QTest::newRow("dot dot") << ".." << kBadArgument;
    QTest::newRow("line feed") << "a\nb.pdf" << kBadArgument;
    // Joined from QString parts, because a plain C string would end at the NUL and the row would
    // test the name "a".
    QTest::newRow("nul") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b.pdf")) << kBadArgument;
    QTest::newRow("escape") << "a\x1b.pdf" << kBadArgument;
    QTest::newRow("delete") << "a\x7f.pdf" << kBadArgument;
    QTest::newRow("c1 control") << (QStringLiteral("a") + QChar(0x85) + QStringLiteral(".pdf")) << kBadArgument;
    QTest::newRow("line separator") << (QStringLiteral("a") + QChar(0x2028) + QStringLiteral(".pdf")) << kBadArgument;
    // Characters that turn the text's direction: "report<RLO>fdp.exe" shows as "reportexe.pdf".
    QTest::newRow("right-to-left override") << (QStringLiteral("report") + QChar(0x202e) + QStringLiteral("fdp.exe"))
                                            << kBadArgument;
    QTest::newRow("right-to-left embedding") << (QStringLiteral("a") + QChar(0x202b) + QStringLiteral(".pdf")) << kBadArgument;
    QTest::newRow("first-strong isolate") << (QStringLiteral("a") + QChar(0x2068) + QStringLiteral(".pdf")) << kBadArgument;
    // Letters written from right to left are fine; it is the invisible direction characters in the
    // rows above that are refused.
    QTest::newRow("arabic name") << QString::fromUtf8("\u062a\u0642\u0631\u064a\u0631.pdf") << 0;
}

void TestKivoAppDCCloudDisk::names()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    // The same rules for a new folder, an upload's record and a rename, each in a folder of its
    // own that holds "taken.pdf" and a folder "Inner".
    QVERIFY(recordUpload(kGuestDoc, guestId()));
    enum Operation { NewFolder, NewFile, Rename };
    for (const Operation operation : {NewFolder, NewFile, Rename}) {
        // The folders are called "op 0", "op 1" and "op 2" after the enum's values, so the three
        // rounds do not meet at the top level.
        const QString folder = idOf(createFolder(2, QString(), QStringLiteral("op %1").arg(operation)).text);
        QVERIFY(!folder.isEmpty());
        QCOMPARE(createFile(2, folder, "taken.pdf", kGuestDoc).error, 0);
        QCOMPARE(createFolder(2, folder, "Inner").error, 0);
        // The entry that the Rename round works on. It is made in the other rounds too, so each
        // starts from the same three names: "Inner", "original.pdf" and "taken.pdf".
        const QString original = idOf(createFile(2, folder, "original.pdf", kGuestDoc).text);
        QVERIFY(!original.isEmpty());
        const QStringList before = namesIn(2, folder);
        Last answer;
        switch (operation) {
        case NewFolder:
            answer = createFolder(2, folder, name);
            break;
        case NewFile:
            answer = createFile(2, folder, name, kGuestDoc);
            break;
        case Rename:
            answer = rename(2, original, name);
            break;
        }
        QCOMPARE(answer.error, error);
        // After a refusal the folder must look exactly as before. After success a new folder or
        // file makes four names, while a rename still leaves three, with "original.pdf" gone.
        QStringList expected = before;
        if (error == 0) {
            if (operation == Rename)
                expected.removeOne("original.pdf");
            expected << name;
            expected.sort();
        }
        QCOMPARE(namesIn(2, folder), expected);
    }
    // Renaming an entry to its own name is no clash.
    const QString self = idOf(createFile(2, QString(), "self.pdf", kGuestDoc).text);
    QCOMPARE(rename(2, self, "self.pdf").error, 0);
}

void TestKivoAppDCCloudDisk::moveKeepsNamesApart()
{
    QVERIFY(recordUpload(kGuestDoc, guestId()));
    const QString a = idOf(createFolder(2, QString(), "A").text);
    const QString b = idOf(createFolder(2, QString(), "B").text);
    const QString target = idOf(createFolder(2, QString(), "Target").text);
    // The same name three times is accepted here, because each entry lies in a different folder:
    // A, B and the top level.
    const QString inA = idOf(createFile(2, a, "x.pdf", kGuestDoc).text);
    const QString inB = idOf(createFile(2, b, "x.pdf", kGuestDoc).text);
    const QString atTop = idOf(createFile(2, QString(), "x.pdf", kGuestDoc).text);
    QVERIFY(!inA.isEmpty() && !inB.isEmpty() && !atTop.isEmpty());

    // Two entries of one name into one folder, or one into a folder holding that name: refused
    // whole.
    QCOMPARE(move(2, target, {inA, inB}).error, kExists);
    QCOMPARE(namesIn(2, target), QStringList());
    QCOMPARE(move(2, a, {atTop}).error, kExists);
    QCOMPARE(namesIn(2, a), QStringList{"x.pdf"});
    // One of them moves; moving it into the folder it is in is no clash either.
    QCOMPARE(move(2, target, {inA}).error, 0);
    QCOMPARE(namesIn(2, target), QStringList{"x.pdf"});
    QCOMPARE(move(2, target, {inA}).error, 0);
    // The target now holds "x.pdf" from A, so the one from B clashes with a stored name this time.
    QCOMPARE(move(2, target, {inB}).error, kExists);
}

void TestKivoAppDCCloudDisk::storedNamesKeepWorking()
{
    // Records an older version stored: names refused today and two of one name in one folder.
    const QStringList names{"../../etc", " spaced ", "same.pdf", "same.pdf"};
    // Written straight into the table because the library's own requests would refuse these names.
    // The rows get the ids "old-0" to "old-3" in the order of the list and lie at the top level of
    // space 2.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(KivoLocalBackend::exec("INSERT INTO files (id, space, owner_id, parent_id, name, size, type, docs_id,"
                                       " timestamp_ms, creator_id) VALUES (?, 2, 0, '', ?, 1, 8, '', ?, 0)",
                                       {QStringLiteral("old-%1").arg(i), names.at(i), i + 1}));
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(namesIn(2, QString()), sorted);
    // They are listed, renamed to a good name, moved and deleted.
    QCOMPARE(rename(2, "old-0", "etc").error, 0);
    // A rename is judged by today's rules even if the old name already broke them. The record
    // keeps " spaced ", as the listing of the folder below shows.
    QCOMPARE(rename(2, "old-1", " still spaced ").error, kBadArgument);
    const QString folder = idOf(createFolder(2, QString(), "Kept").text);
    // A move checks for clashes but does not judge the name again, so " spaced " may move. Only
    // one of the two "same.pdf" goes along, which leaves the folder without a double.
    QCOMPARE(move(2, folder, {"old-1", "old-2"}).error, 0);
    QCOMPARE(namesIn(2, folder), (QStringList{" spaced ", "same.pdf"}));
    QCOMPARE(remove(2, {"old-3"}).error, 0);
    // What is left at the top: the new folder and "old-0" under its new name. "old-1" and "old-2"
    // were moved and "old-3" was deleted.
    QCOMPARE(namesIn(2, QString()), (QStringList{"Kept", "etc"}));
}

void TestKivoAppDCCloudDisk::sizes_data()
{
    // Kept as JSON values so that a row can carry a fraction, a number too big for 64 bits or no
    // value at all.
    QTest::addColumn<QJsonValue>("size");
    QTest::addColumn<QJsonValue>("type");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("stored");
    // Stands for a key that is left out of the record, which is different from a size of 0, though
    // both are stored as 0.
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("no size") << none << QJsonValue(8) << 0 << qint64(0);
    QTest::newRow("zero") << QJsonValue(0) << QJsonValue(8) << 0 << qint64(0);
    QTest::newRow("some bytes") << QJsonValue(1234) << QJsonValue(8) << 0 << qint64(1234);
    // The largest size accepted, 2^40 bytes; the next row is one byte more. Both are whole numbers
    // that a double holds exactly, so the border is sharp.
    QTest::newRow("1 TiB") << QJsonValue(1099511627776.0) << QJsonValue(8) << 0 << qint64(1099511627776LL);
    // Refused rows carry -1 only as a filler; sizes() compares the stored size only when no error
    // is expected.
    QTest::newRow("1 TiB and a byte") << QJsonValue(1099511627777.0) << QJsonValue(8) << kBadArgument << qint64(-1);
    QTest::newRow("negative") << QJsonValue(-1) << QJsonValue(8) << kBadArgument << qint64(-1);
    QTest::newRow("1e18") << QJsonValue(1e18) << QJsonValue(8) << kBadArgument << qint64(-1);
    // The largest signed 64-bit number is about 9.22e18, so this one has to be refused before it
    // is converted to an integer. The 1e18 above would fit and is merely over the limit.
    QTest::newRow("beyond 64 bits") << QJsonValue(9.3e18) << QJsonValue(8) << kBadArgument << qint64(-1);
    QTest::newRow("a fraction") << QJsonValue(1.5) << QJsonValue(8) << kBadArgument << qint64(-1);
    QTest::newRow("type beyond 64 bits") << QJsonValue(10) << QJsonValue(9.3e18) << kBadArgument << qint64(-1);
    QTest::newRow("negative type") << QJsonValue(10) << QJsonValue(-8) << kBadArgument << qint64(-1);
}

void TestKivoAppDCCloudDisk::sizes()
{
    QFETCH(QJsonValue, size);
    QFETCH(QJsonValue, type);
    QFETCH(int, error);
    QFETCH(qint64, stored);
    QVERIFY(recordUpload(kGuestDoc, guestId()));
    QJsonObject extra{{"type", type}};
    // An undefined size is not inserted, so the record really lacks the key.
    if (!size.isUndefined())
        extra.insert("size", size);
    const Last file = createFile(2, QString(), "sized.pdf", kGuestDoc, extra);
    QCOMPARE(file.error, error);
    // Reads the whole table: the library was just started on a new directory, so the one upload is
    // the only possible row.
    const QList<QVariantMap> rows = KivoLocalBackend::rows("SELECT size FROM files");
    QCOMPARE(rows.size(), error == 0 ? 1 : 0);
    if (error == 0) {
        QCOMPARE(rows.first().value("size").toLongLong(), stored);
        // The answer must give the same size as the table. Comparing doubles is exact here, as
        // accepted sizes end at 2^40.
        QCOMPARE(QJsonDocument::fromJson(file.text).object().value("file_info").toObject().value("size").toDouble(),
                 double(stored));
    }
}

void TestKivoAppDCCloudDisk::deletingNeedsTheOwner()
{
    KivoTestStart::signInByCode("13800000002");
    const QString alices = idOf(createFolder(0, QString(), "Alice's").text);
    // Bob stays signed in from here on, so the cases below and the last delete are his requests.
    KivoTestStart::signInByCode("13800000003");
    const QString bobs = idOf(createFolder(0, QString(), "Bob's").text);
    QVERIFY(!alices.isEmpty() && !bobs.isEmpty());

    struct Case
    {
        int space;
        QStringList ids;
        int error;
    };
    const QList<Case> cases = {
        {0, {alices}, kNotAllowed},         // another member's file
        {0, {bobs, alices}, kNotAllowed},   // refused whole: his own stays too
        {1, {bobs}, kNotAllowed},           // his own file asked for in another space
        {0, {"no-such-file"}, 0},           // gone already: nothing to do
    };
    for (const Case &c : cases) {
        QCOMPARE(remove(c.space, c.ids).error, c.error);
        // Both folders must still be there after each row, also after the unknown id, which
        // succeeds without removing anything.
        QCOMPARE(KivoLocalBackend::rows("SELECT id FROM files").size(), 2);
    }
    // The same id that was refused in space 1 and in the mixed list is deleted when asked for
    // alone in its own space, and Alice's folder remains.
    QCOMPARE(remove(0, {bobs}).error, 0);
    QCOMPARE(KivoLocalBackend::rows("SELECT id FROM files").size(), 1);
}

QTEST_GUILESS_MAIN(TestKivoAppDCCloudDisk)
#include "tst_kivoappdcclouddisk.moc"
