// A PDF uploaded to the cloud disk by the signed-in demo account (the embedded document library
// converting it, the local cloud disk answering) opens as a courseware of the meeting with its
// canvas: the document entry carries the PDF's page count and page size, the canvas is made that
// size, and the courseware shows the pages.

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// Both the test and cleanup() ask for the core service here, so setup and teardown work on the
// same shared instance.
KivoCoreService *factoryUploadCore()
{
    return KivoCoreService::instance();
}

// Runs the account back end and the document library in one loop. Their results are summed, so the
// loop counts as idle when neither side had anything left to deliver, even if an answer from one
// starts work in the other.
void factoryUploadDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

// A PDF of `pages` A4 pages (595 x 842 points).
bool factoryUploadWritePdf(const QString &path, int pages)
{
    // At a resolution of 72 one painter unit is one point, so the text position (60, 300) lies
    // inside the 595 x 842 page. Size and resolution are set before the painter begins, so that
    // the first page has them too.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // A QPdfWriter starts with its first page already open. Breaking before page 1 as well
        // would give one page too many.
        if (i > 0)
            writer.newPage();
        painter.drawText(QPoint(60, 300), QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter completes the PDF before the caller uploads it. It returns false if
    // painting never began, for instance because the path could not be opened.
    return painter.end();
}
} // namespace

class TestKivoCoursewareFactoryUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The translation sits in a compiled resource, and this makes sure it is registered before
        // load() looks for it. The macro has to stay outside any namespace.
        Q_INIT_RESOURCE(rilo_locale_dovan);
        QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
        // installTranslator() takes no ownership, so the translator is a member that lives as long
        // as the test object. It goes in before initUiTexts(), so that texts looked up there can
        // already be translated.
        QCoreApplication::installTranslator(&m_translator);
        initUiTexts();
    }

    // Qt Test calls this after the test function even when a QVERIFY has returned early, so the
    // shared core service is taken down on each path. The room is left first, while the services
    // are still up.
    void cleanup()
    {
        KivoTestRoom::leave();
        factoryUploadCore()->uninitDocumentService();
        factoryUploadCore()->uninitAccountService();
        factoryUploadCore()->uninitAppMiscService();
        // Whatever is still queued after the services went down is delivered before the two back
        // ends are reset.
        factoryUploadDeliver();
        KivoDocsTesting::reset();
        KivoAppDCTesting::reset();
    }

    void uploadedPdfOpensWithItsPages()
    {
        KivoUtilsTesting::reset();
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        KivoWhiteboardTesting::reset();
        QVERIFY(KivoTestStart::startAppMiscService());
        factoryUploadCore()->initDocumentService();
        KivoDocumentService *service = factoryUploadCore()->documentService();
        QVERIFY(service);
        QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
        // initialize() runs before the login answer is emitted by hand, so that the service is
        // already set up when the signal arrives.
        service->initialize();
        emit factoryUploadCore()->accountService()->loginResponse(true);
        KivoAppDCTesting::setDeterministic(true);
        // The spy exists before the call because the signal may come during initializePostEnter()
        // or while delivering. wait() sees just new emissions, so the check below looks at the
        // recorded ones first.
        QSignalSpy listed(service, &KivoDocumentService::initializeFinished);
        service->initializePostEnter();
        factoryUploadDeliver();
        QVERIFY(!listed.isEmpty() || listed.wait(10000));

        // The demo account uploads a PDF of two pages into its own space.
        QTemporaryDir local;
        const QString pdf = local.filePath("slides.pdf");
        QVERIFY(factoryUploadWritePdf(pdf, 2));
        // The callback has to overwrite this: -1 differs from the 0 that stands for success, so a
        // callback that never ran cannot pass.
        int uploadError = -1;
        DocumentModel uploaded;
        // The callback writes to locals by reference, so the test must not move on before it has
        // run. The QTRY_VERIFY below waits for that.
        QVERIFY(service->upload(pdf, QString(), false, this,
                                [&](int error, const DocumentModel &model, const QVariantMap &) {
                                    uploadError = error;
                                    uploaded = model;
                                },
                                false));
        // Each retry delivers pending work and then tests the model. The extra parentheses keep
        // the comma operator from being read as a second macro argument.
        QTRY_VERIFY((factoryUploadDeliver(), uploaded));
        QCOMPARE(uploadError, 0);
        QVERIFY(uploaded->isReady());
        QVERIFY(!uploaded->id().isEmpty());
        // A4 at 96 dots per inch.
        const QSize page(793, 1123);
        QCOMPARE(uploaded->pageCount(), 2u);
        // 595 points * 96 / 72 = 793.3 and 842 * 96 / 72 = 1122.7, rounded to 793 x 1123.
        QCOMPARE(uploaded->aspectRatio(), page);
        // The service must find, under the new id, the very model that the callback received.
        QCOMPARE(service->findDocument(uploaded->id()), uploaded);

        // In a meeting, the host opens it with its canvas.
        KivoRoomEngineTesting::instance()->setSelfPermissions(3);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("10001"), QStringLiteral("Demo User"), KivoUserRoleHost));
        KivoCoursewareFactory *factory = factoryUploadCore()->roomService()->coursewareFactory();
        QVERIFY(factory);
        QSignalSpy ready(factory, &KivoCoursewareFactory::initializeFinished);
        factory->initializePostEnter();
        QVERIFY(!ready.isEmpty() || ready.wait(5000));
        factory->applySync();

        QSignalSpy failed(factory, &KivoCoursewareFactory::openCoursewareFailed);
        // Starts at -2 so that any other value shows the callback has run, whether it brought 0 or
        // an error.
        int openError = -2;
        QString coursewareId;
        QVERIFY(factory->open(uploaded->id(), 1, true, true, [&](int error, const QString &id) {
            openError = error;
            coursewareId = id;
        }));
        // Waits for either outcome, the callback or the failure signal, so that a failed open ends
        // the wait at once instead of running into the timeout. The two checks below then tell
        // which one came.
        QTRY_VERIFY((factoryUploadDeliver(), openError != -2 || !failed.isEmpty()));
        QVERIFY(failed.isEmpty());
        QCOMPARE(openError, 0);

        // The canvas is made of the page's size, and the courseware shows both pages.
        QVERIFY(KivoWhiteboardTesting::journal().contains(
            QStringLiteral("createCanvas(%1, 1, 793x1123, 0)").arg(uploaded->id())));
        // The canvas is named after the document's id, so the same id finds it in the whiteboard
        // manager.
        const WhiteboardCanvas canvas = KivoWhiteboardManager::instance()->queryCanvas(uploaded->id());
        QVERIFY(canvas);
        QCOMPARE(canvas->aspectRatio(), page);
        const QSharedPointer<KivoCoursewareModel> courseware = factory->queryCourseware(coursewareId);
        QVERIFY(courseware);
        // The courseware carries two ids of the document: id() as its file id and docsId() as its
        // docs file id.
        QCOMPARE(courseware->fileId(), uploaded->id());
        QCOMPARE(courseware->docsFileId(), uploaded->docsId());
        QCOMPARE(courseware->pageCount(), 2u);
        QCOMPARE(courseware->documentSize(), page);
        QVERIFY(courseware->hasWhiteboard());
    }

private:
    QTemporaryDir m_dir;
    QTranslator m_translator;
};

QTEST_MAIN(TestKivoCoursewareFactoryUpload)
#include "tst_kivocoursewarefactoryupload.moc"
