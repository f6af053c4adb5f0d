// Uploading from a documents page through the document service and the libraries' test faces
// (signed in as the demo account, the local cloud disk answering): single files into the shown
// folder, refusals, a whole local folder (its cloud folders first, then only its supported
// files), failures, cancelling and repeating an upload, and the local folder walks.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "courseware/kivodocumentservice.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivoteststart.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// The core service is one instance shared by the whole test program, so the document, account and
// misc services started for one test stay up until cleanup() takes them down.
KivoCoreService *upCore()
{
    return KivoCoreService::instance();
}

// Asked for anew at each use instead of being kept in a member: init() and cleanup() set the
// document service up and tear it down around each test, so a stored pointer could outlive it.
KivoDocumentService *upService()
{
    return upCore()->documentService();
}

// Both test faces are pumped in the same round and their results added, because an answer from one
// library can lead to a request in the other; the round has to bring nothing from either before
// the loop may stop.
void upDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

// Republishes loadView() so that openPage() can steer the page to a view without going through its
// widgets.
class UploadPageProbe : public KivoMyCoursewareListController
{
public:
    using KivoMyCoursewareListController::KivoMyCoursewareListController;
    using KivoMyCoursewareListController::loadView;
};

// Makes the parent folders first, since QFile::open() does not create directories; that is what
// lets the tests write a path such as root/s1/s3/c.docx in one call.
void upWrite(const QString &path, const QByteArray &text = "a line of text\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// The faces go on recording while a page opens, so tests that count folder creations take this
// number first and compare against it plus the expected growth.
int upCalls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}
} // namespace

class TestKivoMyCoursewareListUpload : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase() once, then the test slots in the order they are declared, with
    // init() and cleanup() around each, localFolderWalks() included although it needs no service.
    void initTestCase();
    void localFolderWalks();
    void init();
    void cleanup();
    void singleFileIntoShownFolder();
    void uploadRefusals();
    void folderUploadCreatesFoldersFirst();
    void folderUploadFailure();
    void cancelAndRepeat();

private:
    // Returns null when signing in or the service's start fails, which is why the tests wrap the
    // call in QVERIFY. The page also goes into m_page, and cleanup() deletes it.
    UploadPageProbe *openPage(bool signedIn = true);

    // One folder for the whole run: the demo account's sign-in and the analytics file both use it,
    // while the files to upload live in each test's own temporary folder.
    QTemporaryDir m_dir;
    // A member because installTranslator() does not take ownership: the translator has to live as
    // long as texts are looked up through it.
    QTranslator m_translator;
    UploadPageProbe *m_page = nullptr;
};

void TestKivoMyCoursewareListUpload::initTestCase()
{
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    // The translator is installed before initUiTexts(), so a text looked up there already finds
    // the English catalogue.
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
    qRegisterMetaType<QModelIndex>();
}

// The tree holds s1, s1/s3 and s2, so the count is 3: nested and empty folders count, the root
// itself does not. Of the four files notes.md is left out as unsupported, while Report.PDF shows
// that the suffix is matched regardless of case.
void TestKivoMyCoursewareListUpload::localFolderWalks()
{
    QTemporaryDir local;
    const QString root = local.filePath("root");
    upWrite(root + "/a.txt");
    upWrite(root + "/notes.md");
    upWrite(root + "/s1/Report.PDF");
    upWrite(root + "/s1/s3/c.docx");
    QDir(root).mkpath("s2");
    QCOMPARE(KivoMyCoursewareListController::countLocalSubFolders(root), 3);
    QCOMPARE(KivoMyCoursewareListController::countLocalSubFolders(root + "/s2"), 0);
    QStringList files = KivoMyCoursewareListController::collectUploadFiles(root);
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.first(), root + "/a.txt"); // a folder's own files before its sub-folders'
    // Only the first place is fixed by the check above; sorting keeps the comparison independent
    // of the order in which the sub-folders are walked.
    files.sort();
    QCOMPARE(files, (QStringList{root + "/a.txt", root + "/s1/Report.PDF", root + "/s1/s3/c.docx"}));
}

// Clears notices and recorded document calls before the services start, so the call counts in a
// test begin at zero. A QVERIFY failing here makes QtTest skip the test slot.
void TestKivoMyCoursewareListUpload::init()
{
    KivoUtilsTesting::reset();
    KivoDocsTesting::reset();
    KivoDocsTesting::setDeterministic(true);
    QVERIFY(KivoTestStart::startAppMiscService());
    upCore()->initDocumentService();
}

// The page goes first because it works on the services taken down after it. Answers still waiting
// are delivered before the two faces are reset, so they do not turn up in the next test. Setting
// m_page to null keeps a later cleanup() from deleting the page twice if openPage() fails before
// making a new one.
void TestKivoMyCoursewareListUpload::cleanup()
{
    delete m_page;
    m_page = nullptr;
    upCore()->uninitDocumentService();
    upCore()->uninitAccountService();
    upCore()->uninitAppMiscService();
    upDeliver();
    KivoDocsTesting::reset();
    KivoAppDCTesting::reset();
}

UploadPageProbe *TestKivoMyCoursewareListUpload::openPage(bool signedIn)
{
    if (signedIn) {
        if (!KivoTestStart::signInDemoAccount(m_dir.path()))
            return nullptr;
        upService()->initialize();
        // The test emits the login answer itself, so that whatever listens to the account service
        // reacts as it would after a sign-in.
        emit upCore()->accountService()->loginResponse(true);
    }
    KivoAppDCTesting::setDeterministic(true);
    // The spy is in place before initializePostEnter(), as the signal may already come while
    // upDeliver() runs. In that case wait() must not be called: it waits for a further emission
    // and would run into its ten seconds.
    QSignalSpy finished(upService(), &KivoDocumentService::initializeFinished);
    upService()->initializePostEnter();
    upDeliver();
    if (!finished.count() && !finished.wait(10000))
        return nullptr;
    m_page = new UploadPageProbe;
    m_page->setOrgList(false);
    m_page->mainView(true);
    m_page->loadView(1, 0);
    m_page->loadView(3, 0);
    return m_page;
}

void TestKivoMyCoursewareListUpload::singleFileIntoShownFolder()
{
    QVERIFY(openPage());
    // Records are dropped before the analytics start, so what tracked() returns later belongs to
    // this test.
    SensorsAnalyticsTesting::reset();
    upCore()->initAnalytics();
    upCore()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
    QTemporaryDir local;
    upWrite(local.filePath("plan.txt"));

    // An empty path is ignored without a call to the library. In the next request the second
    // argument is the empty one, and the file goes to the folder being shown.
    m_page->onUploadRequest(QString(), QString());
    QVERIFY(KivoDocsTesting::callsOf("kivo_docs_upload").isEmpty());
    m_page->onUploadRequest(local.filePath("plan.txt"), QString());
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_upload").size(), 1);
    // The entry shows at once in the shown folder, uploading.
    QTRY_VERIFY(m_page->model()->indexOfName("plan.txt", KivoCoursewareListModel::TitleColumn).isValid());
    QTRY_VERIFY(!SensorsAnalyticsTesting::tracked().isEmpty());
    const SensorsAnalyticsTesting::Record record = SensorsAnalyticsTesting::tracked().last();
    QCOMPARE(record.event, QStringLiteral("Meetingroom_Files_Upload"));
    // The format is the suffix without its dot, and the location is the folder the file lies in,
    // not its full path.
    QCOMPARE(record.properties.value("file_format").toString(), QStringLiteral("txt"));
    QCOMPARE(record.properties.value("file_location").toString(), local.path());

    // The view asks where drops go: the shown folder.
    m_page->view()->setUploadFolderId(QString());
    emit m_page->view()->getUploadFolderId(QModelIndex());
    QCOMPARE(m_page->view()->uploadFolderId(), QStringLiteral("personal_root"));
}

void TestKivoMyCoursewareListUpload::uploadRefusals()
{
    QVERIFY(openPage());
    QTemporaryDir local;
    // A file above the room's size limit is listed as failed (too large) without an upload.
    QFile big(local.filePath("huge.pdf"));
    // 104857601 is 100 × 1048576 + 1, one byte past 100 MB. Resizing gives the file that length
    // without writing any content.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(104857601));
    big.close();
    m_page->onUploadRequest(big.fileName(), QString());
    QVERIFY(KivoDocsTesting::callsOf("kivo_docs_upload").isEmpty());
    const QModelIndex huge = m_page->model()->indexOfName("huge.pdf", KivoCoursewareListModel::TitleColumn);
    QVERIFY(huge.isValid());
    // State 3 marks a failed upload, and 5 is the error code for which the list page's tip shows
    // the size limit.
    QCOMPARE(m_page->model()->documentAt(huge)->state(), 3);
    QCOMPARE(m_page->model()->documentAt(huge)->errorCode(), 5);

    // A file that is not there is not sent: the error notice.
    m_page->onUploadRequest(local.filePath("missing.txt"), QString());
    // The list holds one text, so the oversized file before it raised no notice of its own: its
    // row carries the error instead.
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_upload_file_failed});
    QCOMPARE(KivoUtilsTesting::notices("text_hud").first().type, 1);
}

void TestKivoMyCoursewareListUpload::folderUploadCreatesFoldersFirst()
{
    QVERIFY(openPage());
    QTemporaryDir local;
    // Four cloud folders are needed (Course, week1, week1/deep, week2) and three files go up:
    // intro.txt, day1.TXT and more.txt. skip.md has an unsupported suffix.
    const QString root = local.filePath("Course");
    upWrite(root + "/intro.txt");
    upWrite(root + "/skip.md");
    upWrite(root + "/week1/day1.TXT");
    upWrite(root + "/week1/deep/more.txt");
    QDir(root).mkpath("week2");

    const int folders = upCalls("kivo_appdc_sharedfile_create_folder");
    m_page->onUploadFolderRequest(root, QString());
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud").last(), kText_file_btn_folder_create);
    // Right after the request one creation is under way, the one for the top folder; the other
    // three follow as answers come in.
    QCOMPARE(upCalls("kivo_appdc_sharedfile_create_folder"), folders + 1);
    // Folders are created level by level; files go up only after the fourth answer.
    for (int round = 0; round < 100 && upCalls("kivo_appdc_sharedfile_create_folder") < folders + 4; ++round) {
        KivoAppDCTesting::pump();
        QCoreApplication::processEvents();
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_upload").isEmpty());
    }
    QCOMPARE(upCalls("kivo_appdc_sharedfile_create_folder"), folders + 4);
    // The fourth creation has been asked for but not yet answered, so nothing may go up; the
    // upDeliver() that follows brings that answer.
    QVERIFY(KivoDocsTesting::callsOf("kivo_docs_upload").isEmpty());
    upDeliver();
    QTRY_COMPARE(KivoDocsTesting::callsOf("kivo_docs_upload").size(), 3);
    QVERIFY(m_page->view()->isEnabled());
    QVERIFY(m_page->model()->indexOfName("Course", KivoCoursewareListModel::TitleColumn).isValid());

    // The files went into the folders made for their local folders.
    upDeliver();
    const DocumentModel course =
        m_page->model()->documentAt(m_page->model()->indexOfName("Course", KivoCoursewareListModel::TitleColumn));
    QStringList inCourse;
    // The list holds the direct children of Course: week1/deep is missing from it because it lies
    // one level down, and week2 is there although no file went into it.
    for (const DocumentModel &document : upService()->myList(course->id()))
        inCourse << document->title();
    inCourse.sort();
    QCOMPARE(inCourse, (QStringList{"intro.txt", "week1", "week2"}));
}

void TestKivoMyCoursewareListUpload::folderUploadFailure()
{
    QVERIFY(openPage());
    QTemporaryDir local;
    const QString root = local.filePath("Broken");
    upWrite(root + "/a.txt");
    upWrite(root + "/sub/b.txt");
    // Scripted before the request, so that the very first creation, the one for Broken itself, is
    // answered with an error.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileCreateFolder, KivoAppDCScript::error(9));
    const int folders = upCalls("kivo_appdc_sharedfile_create_folder");
    m_page->onUploadFolderRequest(root, QString());
    upDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_file_tips_folder_create_failed});
    // The failure ends the whole upload: no creation for sub follows, no file is sent, and the
    // view can be used again.
    QCOMPARE(upCalls("kivo_appdc_sharedfile_create_folder"), folders + 1);
    QVERIFY(KivoDocsTesting::callsOf("kivo_docs_upload").isEmpty());
    QVERIFY(m_page->view()->isEnabled());

    // Without an account folder uploads are refused; a missing local folder does nothing.
    m_page->onUploadFolderRequest(local.filePath("nowhere"), QString());
    QCOMPARE(upCalls("kivo_appdc_sharedfile_create_folder"), folders + 1);
}

void TestKivoMyCoursewareListUpload::cancelAndRepeat()
{
    QVERIFY(openPage());
    QTemporaryDir local;
    upWrite(local.filePath("long.txt"));
    upWrite(local.filePath("again.txt"));
    m_page->onUploadRequest(local.filePath("long.txt"), QString());
    const QModelIndex row = m_page->model()->indexOfName("long.txt", KivoCoursewareListModel::TitleColumn);
    QVERIFY(row.isValid());
    // The page's slots take indexes of the sorted proxy, as the view hands them out, so an index
    // found in the source model is mapped first.
    m_page->onCancelUploadRequest(m_page->proxy()->mapFromSource(row));
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_cancel_upload").size(), 1);
    QVERIFY(!m_page->model()->indexOfName("long.txt", KivoCoursewareListModel::TitleColumn).isValid());

    // Cancelling on a row without a document still lists the folder again.
    m_page->onUploadRequest(local.filePath("again.txt"), QString());
    // Empties the model behind the service's back: the upload is still known there, but the page
    // has no row for it. The invalid index then cancels nothing, the count stays at 1 from the
    // first cancel, and the fresh listing brings again.txt back.
    m_page->model()->clear();
    m_page->onCancelUploadRequest(QModelIndex());
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_cancel_upload").size(), 1);
    const QModelIndex again = m_page->model()->indexOfName("again.txt", KivoCoursewareListModel::TitleColumn);
    QVERIFY(again.isValid());

    // A failed upload is repeated from its local file.
    m_page->model()->documentAt(again)->setState(3);
    const int uploads = KivoDocsTesting::callsOf("kivo_docs_upload").size();
    m_page->onReUploadRequest(m_page->proxy()->mapFromSource(again));
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_upload").size(), uploads + 1);
    QCOMPARE(m_page->model()->documentAt(again)->state(), 1);
}

// QTEST_MAIN supplies the application object the page's widgets need. The .moc file is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestKivoMyCoursewareListUpload)
#include "tst_kivomycoursewarelistupload.moc"
