/*
 * Runs the document service against the test versions of the cloud-disk library (kivoappdc) and
 * the document library (kivodocs), and checks the library calls it makes, the document tree it
 * builds and the signals it sends. A test usually scripts the next library reply first, then calls
 * the service, then runs docServiceDeliver() so the reply reaches it; checks placed between call
 * and delivery cover what happens synchronously. The journals of both libraries are shared state,
 * so tests clear them before counting calls. Two tests leave this path: notificationsCross() lets
 * notifications arrive from a library thread, and nullContextEmitsNothing() calls the static
 * callbacks directly.
 */
#include "courseware/kivodocumentservice.h"
#include "courseware/kivodocumentserviceprivate.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <thread>

namespace {

KivoCoreService *docServiceCore()
{
    return KivoCoreService::instance();
}

// Pumps both libraries in one loop and adds their results, so the wait covers replies of either
// one, including a document-library query that a cloud-disk reply sets off.
void docServiceDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

// Looks only at the latest call of the function. A function that was not called gives an empty
// list, so a comparison fails instead of reading past the end.
QVariantList docCallArgs(const QString &function)
{
    const QList<KivoDocsCall> calls = KivoDocsTesting::callsOf(function);
    return calls.isEmpty() ? QVariantList() : calls.last().args;
}

QByteArray docListReply(const QJsonArray &records)
{
    return QJsonDocument(QJsonObject{{"file_list", records}}).toJson(QJsonDocument::Compact);
}

// Builds one listing entry whose title is the id plus ".pdf", for folders too. Without a docsId
// the key is left out altogether rather than sent empty, as for the folder "f2" in
// listingMerges().
QJsonObject docRecord(const QString &id, int type, const QString &docsId = QString())
{
    QJsonObject record{{"file_info", QJsonObject{{"id", id}, {"type", type}, {"name", id + ".pdf"}}}};
    if (!docsId.isEmpty())
        record.insert("kivodocs_file_id", docsId);
    return record;
}

// Keeps the order of the models, because the callers compare tree order and not just membership.
QStringList docIds(const QVector<DocumentModel> &models)
{
    QStringList ids;
    for (const DocumentModel &model : models)
        ids << model->id();
    return ids;
}

// Reaches the private object through the QObject tree, so it must stay a child of the service for
// these tests to find it.
KivoDocumentServicePrivate *docPrivate(KivoDocumentService *service)
{
    return service->findChild<KivoDocumentServicePrivate *>();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// row of setUp() starts with a new service and empty journals.
class TestKivoDocumentService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Both libraries are reset and made deterministic before the service is created, because
        // creating it already calls kivo_docs_set_user_id and construction() reads that call from
        // the journal.
        KivoAppDCTesting::reset();
        KivoAppDCTesting::setDeterministic(true);
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        QVERIFY(KivoTestStart::startAppMiscService());
        docServiceCore()->initDocumentService();
        QVERIFY(docServiceCore()->documentService());
    }

    void cleanup()
    {
        // The services go first, then leftover replies are delivered, and only then are the
        // libraries reset. A reply that a test left open is thereby played out here and not in the
        // next test.
        docServiceCore()->uninitDocumentService();
        docServiceCore()->uninitAccountService();
        docServiceCore()->uninitAppMiscService();
        docServiceDeliver();
        KivoDocsTesting::reset();
        KivoAppDCTesting::reset();
    }

    void construction()
    {
        KivoDocumentService *service = docServiceCore()->documentService();
        const QString guest = docServiceCore()->appMiscService()->preference()->defaultUserId();
        QVERIFY(!guest.isEmpty());
        // No one is signed in, so the new service registers the default guest id with the document
        // library by itself.
        QCOMPARE(docCallArgs("kivo_docs_set_user_id"), QVariantList{guest});
        // Queued signals carry their arguments as meta types looked up by name. A type missing
        // here would make a queued delivery between threads fail at run time, not at compile time.
        for (const char *name : {"DocumentModel", "DocumentNode", "KivoDocsErrorCode", "KivoDocsSubFile*", "KivoDocsType"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
        QVERIFY(service->findDocument("disk_root"));
        QVERIFY(service->findDocument("disk_root")->isFolder());
        QVERIFY(!service->findNode("disk_root", false, true)); // no space roots before a room
        QVERIFY(service->myList(QString()).isEmpty());
        // Sequence number 0 is what a refused request returns, so no completion may be filed under
        // it.
        QVERIFY(!docPrivate(service)->insertCallback(0, service, [](int, QVariantMap) {}));

        KivoLogCapture log;
        service->setCustomUploadTarget(QString());
        service->setDocsUserId("42");
        QCOMPARE(docCallArgs("kivo_docs_set_user_id"), QVariantList{"42"});
        QVERIFY(log.contains("[Document][KivoDocumentService::setDocsUserId] set user id is: 42"));
        QVERIFY(!log.contains("setCustomUploadTarget"));
    }

    void setUp_data()
    {
        QTest::addColumn<int>("answer"); // 0 success, else error code; -1 refused
        QTest::addColumn<bool>("succeed");
        QTest::newRow("listing answers") << 0 << true;
        QTest::newRow("listing fails") << 12 << false;
        QTest::newRow("listing refused") << -1 << false;
    }
    void setUp()
    {
        QFETCH(int, answer);
        QFETCH(bool, succeed);
        KivoDocumentService *service = docServiceCore()->documentService();
        // The two bad outcomes take different ways: a refusal shows in the return of the request
        // call, while an error code such as 12 arrives later in a reply. Both must end in
        // initializeFinished(false).
        if (answer == -1)
            KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::refused());
        else
            KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder,
                                         KivoAppDCScript::payload(docListReply({}), answer));
        QSignalSpy finished(service, &KivoDocumentService::initializeFinished);
        KivoLogCapture log;
        service->initializePostEnter();
        // The signal may not come from inside initializePostEnter(), not even when the listing was
        // refused at once.
        QVERIFY(finished.isEmpty());

        QCOMPARE(docCallArgs("kivo_docs_set_split_size"), (QVariantList{1334, 640}));
        const QVariantList init = docCallArgs("kivo_docs_init_with_token");
        QCOMPARE(init.size(), 2);
        QVERIFY(init.at(1).toString().endsWith("/RiloVideoConference/misc/"));
        const QString device = docCallArgs("kivo_docs_set_device_id").value(0).toString();
        // The id must be 40 lowercase hex digits. It is kept in a variable so the second set-up
        // below can be checked for the same value.
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(device).hasMatch());
        QCOMPARE(docCallArgs("kivo_docs_set_extern_version").size(), 2);
        QCOMPARE(docCallArgs("kivo_docs_set_certificate_url").size(), 1);
        const QList<KivoAppDCCall> lists = KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_get_list_folder");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.at(0).args.value(0).toInt(), 2); // no account: personal space of a guest
        // The disk is asked for the top of the space without the local id "personal_root", which
        // names the node in the service's own tree.
        QCOMPARE(lists.at(0).args.value(1).toString(), QStringLiteral("{\"file_id\":\"\"}"));
        // The space roots exist at once; without an account only the personal one.
        QVERIFY(service->findNode("personal_root", false, false));
        QVERIFY(!service->findNode("folder_root", true, false));

        // A second room preparation while the first listing runs only logs.
        if (answer != -1) {
            // A refused listing leaves nothing running, so the row with -1 skips this step: a
            // second call there would start the set-up over and the count would no longer be 1.
            service->initializePostEnter();
            QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_init_with_token").size(), 1);
            QVERIFY(log.contains("[Document][KivoDocumentService::initializePostEnter] inited flag:0"));
        }

        docServiceDeliver();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), succeed);

        // The next room runs the whole set-up again, with the same device id.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(docListReply({})));
        service->initializePostEnter();
        // The journal was not cleared in between, so 2 counts both rounds. It also shows that a
        // failed or refused first set-up does not block the next one.
        QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_init_with_token").size(), 2);
        QCOMPARE(docCallArgs("kivo_docs_set_device_id").value(0).toString(), device);
        docServiceDeliver();
        QTRY_COMPARE(finished.size(), 2);
        QVERIFY(finished.at(1).at(0).toBool());
    }

    void resetDuringSetUp()
    {
        KivoDocumentService *service = docServiceCore()->documentService();
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(docListReply({})));
        QSignalSpy finished(service, &KivoDocumentService::initializeFinished);
        service->initializePostEnter();
        // The reset comes while the listing is still open. It drops the space roots at once, and
        // the late reply must then neither fill the tree nor report a finished set-up.
        service->reset();
        QVERIFY(!service->findNode("personal_root", false, false));
        docServiceDeliver();
        QVERIFY(finished.isEmpty());
        // Idle again: a new room sets up.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(docListReply({})));
        service->initializePostEnter();
        docServiceDeliver();
        QTRY_COMPARE(finished.size(), 1);
    }

    void listingMerges()
    {
        // Walks one tree through a first listing, a second listing that adds, renames and drops
        // entries, a failed listing and a sign-out. Each step builds on the tree the one before
        // left behind.
        KivoDocumentService *service = docServiceCore()->documentService();
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(docListReply({
            docRecord("f2", 0x10000000), docRecord("b", 8, "kb"), docRecord("a", 8, "ka"), docRecord("loose", 8, "kl")})));
        service->initializePostEnter();
        docServiceDeliver();
        // The reply named f2, b, a, loose, yet the tree holds a, b, f2, loose: new entries of one
        // listing do not keep the order of the reply.
        QCOMPARE(docIds(service->myList(QString())), (QStringList{"a", "b", "f2", "loose"}));
        const DocumentModel a = service->findDocument("a");
        QCOMPARE(a->parentId(), QStringLiteral("personal_root"));
        // State 4 means ready but not in the local cache. Once the cache reports the file, the
        // state becomes 6, as notificationsCross() shows.
        QCOMPARE(a->state(), 4);
        QVERIFY(a->isReady() && !a->isCached());
        // The model takes over the number of the space it was listed from, here 2 for a guest's
        // personal space.
        QCOMPARE(a->sharedFileType(), 2);
        // A folder has no content to fetch, so it counts as cached without a query.
        QVERIFY(service->findDocument("f2")->isCached());

        // A file only known locally (an upload under way) stays when the disk does not list it.
        const DocumentNode personal = service->findNode("personal_root", false, false);
        DocumentModel local(new KivoDocumentModelQt);
        local->setId("local");
        personal->appendWithoutCheck(local);

        QSignalSpy changed(service, &KivoDocumentService::myListChanged);
        QVector<DocumentModel> delivered;
        int code = -1;
        QObject caller;
        // "b" twice (the later record wins), "a" again, a new "c"; "f2" and "loose" are gone.
        const QJsonObject laterB{{"file_info", QJsonObject{{"id", "b"}, {"type", 8}, {"name", "renamed.pdf"}}},
                                 {"kivodocs_file_id", "kb"}};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(docListReply({
            docRecord("c", 8, "kc"), docRecord("b", 8, "kb"), docRecord("a", 8, "ka"), laterB})));
        QVERIFY(service->getListSharedFilesOnDisk("personal_root", false, &caller,
                                                  [&](int error, const QVector<DocumentModel> &models) {
                                                      code = error;
                                                      delivered = models;
                                                  }));
        docServiceDeliver();
        QCOMPARE(code, 0);
        // The reply named c, b, a, b. The known a and b come first in their tree order, the second
        // b adds no extra entry, and c follows. "local" is missing because the completion gets
        // only what the disk listed.
        QCOMPARE(docIds(delivered), (QStringList{"a", "b", "c"})); // tree order, then new ones
        QCOMPARE(service->findDocument("b")->title(), QStringLiteral("renamed.pdf"));
        QCOMPARE(service->findDocument("a"), a); // the same model, refreshed
        // The tree itself keeps "local" in its place and puts c behind it, while f2 and loose have
        // been pruned.
        QCOMPARE(docIds(service->myList(QString())), (QStringList{"a", "b", "local", "c"}));
        // One signal covers the whole merge, however many entries were added, changed or removed.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("personal_root"));

        // An error leaves the tree alone and announces nothing.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(docListReply({}), 7));
        QVERIFY(service->getListSharedFilesOnDisk(QString(), false, &caller,
                                                  [&](int error, const QVector<DocumentModel> &models) {
                                                      code = error;
                                                      delivered = models;
                                                  }));
        docServiceDeliver();
        QCOMPARE(code, 7);
        QVERIFY(delivered.isEmpty());
        // The four are a, b, local and c, exactly as the successful listing left them; an empty
        // record list that comes with an error must not prune anything.
        QCOMPARE(service->myList(QString()).size(), 4);
        QCOMPARE(changed.size(), 1);

        // Sign-out forgets the tree and goes back to the guest id.
        docServiceCore()->initAccountService();
        // The account service has to exist before initialize(), which is where the document
        // service connects to the sign-in and sign-out signals.
        service->initialize();
        KivoDocsTesting::clearJournal();
        emit docServiceCore()->accountService()->loginResponse(false);
        // A failed sign-in must not touch the user id. The journal was cleared just before, so any
        // call found here would come from this signal.
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_set_user_id").isEmpty());
        emit docServiceCore()->accountService()->logoutResponse();
        QCOMPARE(docCallArgs("kivo_docs_set_user_id"),
                 QVariantList{docServiceCore()->appMiscService()->preference()->defaultUserId()});
        QVERIFY(service->myList(QString()).isEmpty());
        // The root above the spaces outlives the sign-out; only what hung below it is gone.
        QVERIFY(service->findDocument("disk_root"));
    }

    void signedInBeforeTheServiceExists()
    {
        // A session restored at start-up signs in before the meeting layer brings the document
        // service: uploads still go out under the member's id, which the cloud disk's record of
        // the upload must match.
        docServiceCore()->uninitDocumentService();
        QTemporaryDir dir;
        QVERIFY(KivoTestStart::signInDemoAccount(dir.path()));
        const auto account = docServiceCore()->accountService()->currentAccount();
        QVERIFY(account);
        // Signing in may leave calls in the journal, and init() had already set the guest id for
        // the earlier service. After clearing, the id read below can only come from the new
        // service's creation.
        KivoDocsTesting::clearJournal();
        docServiceCore()->initDocumentService();
        QVERIFY(docServiceCore()->documentService());
        QCOMPARE(docCallArgs("kivo_docs_set_user_id"), QVariantList{QString::number(account->m_id)});
    }

    void signedInAccount()
    {
        QTemporaryDir dir;
        QVERIFY(KivoTestStart::signInDemoAccount(dir.path()));
        KivoDocumentService *service = docServiceCore()->documentService();
        service->initialize();
        service->initialize(); // connects once
        KivoDocsTesting::clearJournal();
        emit docServiceCore()->accountService()->loginResponse(true);
        const auto account = docServiceCore()->accountService()->currentAccount();
        QVERIFY(account);
        // One call for one signal proves that the second initialize() made no second connection.
        QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_set_user_id").size(), 1);
        QCOMPARE(docCallArgs("kivo_docs_set_user_id"), QVariantList{QString::number(account->m_id)});
        // Signed in, the personal space is 0 and the organisation space 1, whereas setUp() sees 2
        // for the personal space of a guest.
        QCOMPARE(service->spaceType(false), 0);
        QCOMPARE(service->spaceType(true), 1);

        // Signed in, the organisation space exists too; its listing goes out with space 1.
        KivoAppDCTesting::setDeterministic(true);
        // The reply is held back for good, since this test needs only the space roots, which exist
        // as soon as the call returns.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::never());
        service->initializePostEnter();
        QVERIFY(service->findNode("folder_root", true, false));
        QVERIFY(service->orgList(QString()).isEmpty());
        // Drops the personal listing that initializePostEnter() sent, so the count of 1 below is
        // the organisation listing alone.
        KivoAppDCTesting::clearJournal();
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::never());
        QVERIFY(service->getListSharedFilesOnDisk("folder_root", true, this, {}));
        const QList<KivoAppDCCall> lists = KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_get_list_folder");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.at(0).args.value(0).toInt(), 1);
        QCOMPARE(lists.at(0).args.value(1).toString(), QStringLiteral("{\"file_id\":\"\"}"));
    }

    void notificationsCross()
    {
        KivoDocumentService *service = docServiceCore()->documentService();
        KivoDocumentServicePrivate *d = docPrivate(service);
        // Without deterministic mode the notifications come from a thread of the library instead
        // of from the pump, which the thread checks below depend on.
        KivoDocsTesting::setDeterministic(false);
        const Qt::HANDLE gui = QThread::currentThreadId();
        std::atomic<bool> directOffGui{false};
        QString smallPath;
        QByteArray pixels;
        // The direct connection runs the lambda on the emitting thread, inside the signal. The raw
        // image is copied there, four bytes per pixel, so a 1 by 1 page gives 4 bytes.
        connect(service, &KivoDocumentService::docsFilePageImageAvailable, this,
                [&](const QString &, uint, uint width, uint height, unsigned char *image) {
                    directOffGui = QThread::currentThreadId() != gui;
                    pixels = QByteArray(reinterpret_cast<const char *>(image), int(width * height * 4));
                },
                Qt::DirectConnection);
        connect(service, &KivoDocumentService::docsFilePageImaegPathAvailable, this,
                [&](const QString &, uint, uint, uint, const QString &path, bool small) {
                    if (small)
                        smallPath = path;
                },
                Qt::DirectConnection);

        // The third event has a path and no pixels and must come out as the path of a small image.
        // The fourth has pixels, and its 'z' tells it from the 'x' and 'y' of the first two.
        KivoDocsTesting::injectPageImage(1, KIVO_DOCS_OK, 2, 0, 1, 1, 1, QByteArray(4, 'x'), "d", QString());
        KivoDocsTesting::injectPageImage(2, KIVO_DOCS_ERR_RENDER, 1, 0, 1, 1, 1, QByteArray(4, 'y'), "d", QString());
        KivoDocsTesting::injectPageImage(3, KIVO_DOCS_OK, 1, 2, 1, 1, 1, QByteArray(), "d", "/tmp/small.png");
        KivoDocsTesting::injectPageImage(4, KIVO_DOCS_OK, 1, 0, 1, 1, 1, QByteArray(4, 'z'), "d", QString());
        QVERIFY(KivoDocsTesting::waitIdle());
        QTRY_COMPARE(pixels, QByteArray(4, 'z'));
        QVERIFY(directOffGui);
        QCOMPARE(smallPath, QStringLiteral("/tmp/small.png"));

        // Queued notifications reach their completions on the GUI thread, once.
        int calls = 0;
        bool onGui = false;
        const DocumentModel cachedModel(new KivoDocumentModelQt);
        // Model and completion are filed separately under the same number 9, and the notification
        // needs the number to find each of them.
        d->documentsBySeq.insert(9, cachedModel);
        QVERIFY(d->queryCachePending.store(9, this, [&](int error, QVariantMap params) {
            ++calls;
            onGui = QThread::currentThreadId() == gui;
            QCOMPARE(error, 0);
            QCOMPARE(params.value("cache_exist").toBool(), true);
        }));
        KivoLogCapture log;
        KivoDocsTesting::injectCacheExist(9, KIVO_DOCS_OK, true);
        KivoDocsTesting::injectCacheExist(9, KIVO_DOCS_OK, true);
        // The first event uses up the entries for 9, so the second finds no model and logs this
        // error. Waiting for the log line means both events were handled, which makes the count of
        // 1 below conclusive.
        QTRY_VERIFY(log.contains("[ERROR][Document][KivoDocumentServicePrivate::onDocsQueryCacheNotify] can't find the model, seq=9"));
        QCOMPARE(calls, 1);
        QVERIFY(onGui);
        QCOMPARE(cachedModel->state(), 6);
        QVERIFY(cachedModel->isCached());

        // The load notification hands the library's sub-files on before it returns.
        QString loadedId;
        int fileCount = -1;
        connect(service, &KivoDocumentService::docsLoadDirectNotify, this,
                [&](KivoDocsType, const QString &docsId, const KivoDocsSubFile *, int count) {
                    loadedId = docsId;
                    fileCount = count;
                },
                Qt::DirectConnection);
        {
            // The map is shared with the library thread. The inner scope releases the lock before
            // the notification is injected, so that its handler is not held up by this test.
            QMutexLocker locker(&d->mutex);
            d->loadingDocsIds.insert(5, "doc5");
        }
        KivoDocsTesting::injectLoad(5, KIVO_DOCS_OK, KIVO_DOCS_TYPE_PDF, {});
        QVERIFY(KivoDocsTesting::waitIdle());
        // The event carries only number 5; the name "doc5" comes from the map, and the entry is
        // taken out in the process.
        QTRY_COMPARE(loadedId, QStringLiteral("doc5"));
        QCOMPARE(fileCount, 0);
        QVERIFY(d->loadingDocsIds.isEmpty());
    }

    void nullContextEmitsNothing()
    {
        KivoDocumentServicePrivate *d = docPrivate(docServiceCore()->documentService());
        QSignalSpy cache(d, &KivoDocumentServicePrivate::docsQueryCacheNotify);
        QSignalSpy list(d, &KivoDocumentServicePrivate::docsGetListFolderNotify);
        KivoLogCapture log;
        // The first two calls lack the context that leads back to the private object. The third
        // has it but lacks the status info, which is a separate early return with its own log
        // line.
        KivoDocumentServicePrivate::kivo_docs_query_cache_notify(1, KIVO_DOCS_OK, true, nullptr);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_get_list_folder_callback(1, 0, "{}", nullptr);
        KivoDocumentServicePrivate::kivo_docs_convert_status_notify(1, KIVO_DOCS_OK, nullptr, d);
        QVERIFY(log.contains("[Document][KivoDocumentServicePrivate::kivo_docs_query_cache_notify] entry"));
        QVERIFY(log.contains("[Document][KivoDocumentServicePrivate::kivo_docs_convert_status_notify] info is empty"));
        // Runs the event loop once, so a signal that had wrongly been queued would show up in the
        // spies before they are read.
        QCoreApplication::processEvents();
        QVERIFY(cache.isEmpty());
        QVERIFY(list.isEmpty());
    }
};

QTEST_MAIN(TestKivoDocumentService)
#include "tst_kivodocumentservice.moc"
