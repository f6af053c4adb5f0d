// The document service's transfers: loading and page images, the local page cache, save-as,
// the upload-state walk, and uploads followed through conversion onto the cloud disk.
#include "courseware/kivodocumentservice.h"
#include "courseware/kivodocumentserviceprivate.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Fetched from the core service on each call, because init() creates the document service and
// cleanup() ends it around every test. A pointer kept from one test must not be used in the next.
KivoDocumentService *transferService()
{
    return KivoCoreService::instance()->documentService();
}

// The private object is looked up by type among the service's QObject children, so it has to stay
// a child of the service. findChild gives null when there is none, and the tests dereference the
// result directly. They use it to check bookkeeping that the public interface does not show.
KivoDocumentServicePrivate *transferPrivate()
{
    return transferService()->findChild<KivoDocumentServicePrivate *>();
}

// Both libraries are pumped in the same round, since an answer from one can make the service call
// the other: a finished conversion leads to a request to the disk. The two results are added, so a
// round with work left in either one does not count as idle.
void transferDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

// Looks at the latest call only, so it must be read before the same function is called again. With
// no call recorded it gives an empty list, which makes the comparison fail instead of calling
// last() on an empty list.
QVariantList transferArgs(const QString &function)
{
    const QList<KivoDocsCall> calls = KivoDocsTesting::callsOf(function);
    return calls.isEmpty() ? QVariantList() : calls.last().args;
}

// The sequence number ties an injected answer to the call it belongs to. As only the latest call
// is seen, a test with several calls in flight has to take each number before making the next
// call. Zero means that the function was not called.
uint transferSeq(const QString &function)
{
    const QList<KivoDocsCall> calls = KivoDocsTesting::callsOf(function);
    return calls.isEmpty() ? 0 : calls.last().seq;
}

// Builds one entry as the disk lists it. The creator id "7" comes back later as the second
// argument of kivo_docs_download_cache. Without a docsId the key is left out altogether, which is
// how the folder records are made.
QJsonObject transferRecord(const QString &id, int type, const QString &docsId = QString())
{
    QJsonObject record{{"file_info", QJsonObject{{"id", id}, {"type", type}, {"name", id}, {"parent_id", ""}}},
                       {"creator", QJsonObject{{"id", "7"}}}};
    if (!docsId.isEmpty())
        record.insert("kivodocs_file_id", docsId);
    return record;
}

// The personal space set up with the given top-level entries; their cache queries never answer.
void transferSetUp(const QJsonArray &records)
{
    // One script is queued for each record, folders included, and before the service starts,
    // because a script applies to a call that comes after it.
    for (int i = 0; i < records.size(); ++i)
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
    // The folder list has to be scripted before initializePostEnter(), whose request it answers.
    // The delivery after that call brings the entries into the service, so that findDocument() can
    // find them by id.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder,
                                 KivoAppDCScript::payload(QJsonDocument(QJsonObject{{"file_list", records}}).toJson(QJsonDocument::Compact)));
    transferService()->initializePostEnter();
    transferDeliver();
    // Start-up makes library calls of its own. Clearing the journal after them means that
    // callsOf() reports only what the test itself caused.
    KivoDocsTesting::clearJournal();
}

} // namespace

// QtTest runs every private slot as a test, apart from init(), cleanup() and the slots ending in
// _data, which supply rows to the test of the same name. init() and cleanup() surround each row as
// well, so no row sees documents left by another.
class TestKivoDocumentServiceTransfers : public QObject
{
    Q_OBJECT

private slots:
    // Both libraries are reset and made deterministic before any service starts, so that start-up
    // already runs under those settings. The tests depend on answers staying queued until they are
    // pumped, because they check the state between a call and its answer.
    void init()
    {
        KivoAppDCTesting::reset();
        KivoAppDCTesting::setDeterministic(true);
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initDocumentService();
        QVERIFY(transferService());
    }

    // The document service goes first, ahead of the account and misc services that were started
    // before it. What is still queued is delivered after the shutdown and before the resets, so
    // that nothing carries over into the next test.
    void cleanup()
    {
        KivoCoreService::instance()->uninitDocumentService();
        KivoCoreService::instance()->uninitAccountService();
        KivoCoreService::instance()->uninitAppMiscService();
        transferDeliver();
        KivoDocsTesting::reset();
        KivoAppDCTesting::reset();
    }

    void loadAndPageImages()
    {
        KivoDocumentService *service = transferService();
        // A load needs both a callback and a document id. Either one missing gives false before
        // the library is reached, which the empty journal confirms.
        QVERIFY(!service->loadDocsFile("doc", this, {}, QString()));
        QVERIFY(!service->loadDocsFile(QString(), this, [](int, QVariantMap) {}, QString()));
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_load").isEmpty());

        // The library's own answer is held back, so that the test can look at the pending state
        // first and then inject an answer under the same sequence number.
        KivoDocsTesting::scriptNext("kivo_docs_load", KivoDocsScript::never());
        int code = -1;
        QVariantMap values;
        QVERIFY(service->loadDocsFile("doc", this, [&](int e, QVariantMap map) {
            code = e;
            values = map;
        }, "share-token"));
        // The journal shows the share token as "***". This comparison therefore proves that a
        // token was passed on in second place, but not which one.
        QCOMPARE(transferArgs("kivo_docs_load"), (QVariantList{"doc", "***"}));
        const uint seq = transferSeq("kivo_docs_load");
        QCOMPARE(transferPrivate()->loadingDocsIds.value(seq), QStringLiteral("doc"));
        QString directId;
        // The injected answer carries a sequence number and no document id, so the "doc" seen here
        // has to be found again through that number. The direct connection runs the lambda while
        // the signal is being emitted.
        connect(service, &KivoDocumentService::docsLoadDirectNotify, this,
                [&](KivoDocsType, const QString &docsId, const KivoDocsSubFile *, int) { directId = docsId; },
                Qt::DirectConnection);
        KivoDocsTesting::injectLoad(seq, KIVO_DOCS_OK, KIVO_DOCS_TYPE_PDF, {});
        transferDeliver();
        QCOMPARE(directId, QStringLiteral("doc"));
        QCOMPARE(code, 0);
        QCOMPARE(values.value("file_type").toInt(), int(KIVO_DOCS_TYPE_PDF));
        QVERIFY(transferPrivate()->loadingDocsIds.isEmpty());

        KivoLogCapture log;
        // A refused call yields sequence number 0, as the log line shows. It must leave no entry
        // in loadingDocsIds, since no answer will come to remove it.
        KivoDocsTesting::scriptNext("kivo_docs_load", KivoDocsScript::refused());
        QVERIFY(!service->loadDocsFile("doc", this, [](int, QVariantMap) {}, QString()));
        QVERIFY(log.contains("[Document][KivoDocumentService::loadDocsFile] fail seq:0"));
        QVERIFY(transferPrivate()->loadingDocsIds.isEmpty());

        // Page images: refused (nothing loaded in the library) and empty ids give false.
        KivoDocsPageRequest request;
        request.virtual_page = 3;
        request.scale = 2.0;
        // The empty id and the refusal look the same to the caller. The journal and the log tell
        // them apart: the second call did reach the library, with the page and scale taken from
        // the request.
        QVERIFY(!service->getDocsFilePageImage(QString(), request));
        QVERIFY(!service->getDocsFilePageImage("doc", request));
        QCOMPARE(transferArgs("kivo_docs_get_page_image"), (QVariantList{"doc", 3, 2.0}));
        QVERIFY(log.contains("[Document][KivoDocumentService::getDocsFilePageImage] fail seq:0"));
        QVERIFY(!service->unload(QString()));
        QVERIFY(service->unload("doc"));
        QCOMPARE(transferArgs("kivo_docs_unload"), QVariantList{"doc"});
    }

    void cacheDownload()
    {
        transferSetUp({transferRecord("a", 8, "da")});
        KivoDocumentService *service = transferService();
        const DocumentModel model = service->findDocument("a");
        QSignalSpy changed(service, &KivoDocumentService::modelDataChange);
        KivoDocsTesting::scriptNext("kivo_docs_download_cache", KivoDocsScript::never());
        QList<int> codes;
        // The callback collects into a list because it can run more than once for one download:
        // here it is called with the failed progress report and again with the final answer.
        QVERIFY(service->downloadCache(model, this, [&](int e, QVariantMap) { codes << e; }));
        QCOMPARE(transferArgs("kivo_docs_download_cache"), (QVariantList{"da", "7"}));
        const uint seq = transferSeq("kivo_docs_download_cache");
        QCOMPARE(transferPrivate()->cachingDocuments, QVector<DocumentModel>{model});

        // A good progress report moves the document to caching, stores the fraction and emits
        // modelDataChange once. The failed report that follows carries 0.5, yet the progress stays
        // at 0.25, so values that come with an error are not taken over.
        KivoDocsTesting::injectDownloading(seq, KIVO_DOCS_OK, 0.25f, 100);
        transferDeliver();
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateCaching));
        QCOMPARE(model->cacheProgress(), 0.25f);
        QCOMPARE(changed.size(), 1);

        // A failed progress report completes once and keeps the record for the end.
        KivoDocsTesting::injectDownloading(seq, KIVO_DOCS_ERR_IO, 0.5f, 100);
        transferDeliver();
        QCOMPARE(codes, QList<int>{KIVO_DOCS_ERR_IO});
        QCOMPARE(model->cacheProgress(), 0.25f);

        // The final answer decides the outcome, even after a failed report. It sets the progress
        // to 1.0 although the last value taken was 0.25, and it removes the document from both
        // cachingDocuments and documentsBySeq.
        KivoDocsTesting::injectDownloadCache(seq, KIVO_DOCS_OK);
        transferDeliver();
        QCOMPARE(codes, (QList<int>{KIVO_DOCS_ERR_IO, 0}));
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateCached));
        QCOMPARE(model->cacheProgress(), 1.0f);
        QVERIFY(model->isCached());
        QVERIFY(transferPrivate()->cachingDocuments.isEmpty());
        QVERIFY(!transferPrivate()->documentsBySeq.contains(seq));

        // A failed download.
        KivoDocsTesting::scriptNext("kivo_docs_download_cache", KivoDocsScript::failing(KIVO_DOCS_ERR_RENDER));
        // An empty callback is accepted here, unlike in loadDocsFile(): the outcome can be read
        // from the model. A null model is still turned down.
        QVERIFY(service->downloadCache(model, this, {}));
        transferDeliver();
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateCacheFailed));
        QVERIFY(!model->isCached());
        QVERIFY(!service->downloadCache(nullptr, this, {}));
    }

    // Documents a and b share the docs id "same", while c has its own. The library is told to
    // cancel by docs id, so confirming the cancel for a must also reset b and must leave c
    // caching.
    void cancelCacheOfADocumentListedTwice()
    {
        transferSetUp({transferRecord("a", 8, "same"), transferRecord("b", 8, "same"), transferRecord("c", 8, "other")});
        KivoDocumentService *service = transferService();
        const DocumentModel a = service->findDocument("a");
        const DocumentModel b = service->findDocument("b");
        const DocumentModel c = service->findDocument("c");
        for (int i = 0; i < 3; ++i)
            KivoDocsTesting::scriptNext("kivo_docs_download_cache", KivoDocsScript::never());
        for (const DocumentModel &model : {a, b, c}) {
            QVERIFY(service->downloadCache(model, this, {}));
            // The report is injected inside the loop because transferSeq() sees only the latest
            // download. After the loop, the numbers for a and b could no longer be read this way.
            KivoDocsTesting::injectDownloading(transferSeq("kivo_docs_download_cache"), KIVO_DOCS_OK, 0.5f, 1);
        }
        transferDeliver();
        QCOMPARE(b->state(), int(KivoDocumentModelQt::StateCaching));

        KivoDocsTesting::scriptNext("kivo_docs_cancel_download_cache", KivoDocsScript::never());
        int code = -1;
        QVERIFY(service->cancelCache(a, this, [&](int e, QVariantMap) { code = e; }));
        QCOMPARE(transferArgs("kivo_docs_cancel_download_cache"), QVariantList{"same"});
        QCOMPARE(transferPrivate()->cachingDocuments.size(), 3); // until the library confirms
        // The spy is created after the progress reports were delivered, so it counts the cancel
        // alone. Two documents change state, but one signal is emitted for them.
        QSignalSpy changed(service, &KivoDocumentService::modelDataChange);
        KivoDocsTesting::injectCancelCache(transferSeq("kivo_docs_cancel_download_cache"), KIVO_DOCS_OK);
        transferDeliver();
        QCOMPARE(code, 0);
        QCOMPARE(a->state(), int(KivoDocumentModelQt::StateNotCached));
        QCOMPARE(b->state(), int(KivoDocumentModelQt::StateNotCached));
        QCOMPARE(c->state(), int(KivoDocumentModelQt::StateCaching));
        QCOMPARE(transferPrivate()->cachingDocuments, QVector<DocumentModel>{c});
        QCOMPARE(changed.size(), 1);

        KivoLogCapture log;
        // No call was given the number 4711. An answer that matches no document is logged as an
        // error, and the service carries on.
        KivoDocsTesting::injectCancelCache(4711, KIVO_DOCS_OK);
        transferDeliver();
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentServicePrivate::onDocsCancelCacheNotify] can't find the model, seq=4711"));
    }

    void saveAs()
    {
        KivoDocumentService *service = transferService();
        // The overload that works with ids needs all three strings, and one empty string is enough
        // for it to return false without calling the library.
        QVERIFY(!service->saveAsFile("d", QString(), "/tmp/x.pdf"));
        QVERIFY(!service->saveAsFile(QString(), "7", "/tmp/x.pdf"));
        QVERIFY(!service->saveAsFile("d", "7", QString()));
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_download_file").isEmpty());
        KivoDocsTesting::scriptNext("kivo_docs_download_file", KivoDocsScript::never());
        QVERIFY(service->saveAsFile("d", "7", "/tmp/x.pdf"));
        QCOMPARE(transferArgs("kivo_docs_download_file"), (QVariantList{"d", "/tmp/x.pdf", "7"}));

        // This model is filled by hand and was never added to the service's tree, so saving needs
        // only the docs id it carries and not a listed document.
        DocumentModel model(new KivoDocumentModelQt);
        model->fromMap({{"id", "m"}, {"kivodocs_file_id", "dm"}});
        QVERIFY(!service->saveAsFile(model, QString()));
        QVERIFY(!service->saveAsFile(DocumentModel(), "/tmp/y.pdf"));
        QVERIFY(service->saveAsFile(model, "/tmp/y.pdf")); // the creator id may be empty here
        // The model is held under the sequence number until the answer arrives. A failed answer
        // has to release it just as a good one does, otherwise the entry would stay in
        // documentsBySeq.
        const uint seq = transferSeq("kivo_docs_download_file");
        QCOMPARE(transferPrivate()->documentsBySeq.value(seq), model);
        transferDeliver(); // the embedded library knows no such document
        QVERIFY(!transferPrivate()->documentsBySeq.contains(seq));
        KivoDocsTesting::scriptNext("kivo_docs_download_file", KivoDocsScript::refused());
        KivoLogCapture log;
        QVERIFY(!service->saveAsFile(model, "/tmp/y.pdf"));
        QVERIFY(log.contains("[Document][KivoDocumentService::saveAsFile] fail seq:0"));
    }

    // A file that is not ready takes precedence over one that is caching. In the last row, {0, 5},
    // only the notReady flag is set although the second file is caching. An empty folder passes,
    // because nothing in it holds it back.
    void uploadStateWalk_data()
    {
        QTest::addColumn<QList<int>>("states"); // per file in the folder: 0 not ready, else its state
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("notReady");
        QTest::addColumn<bool>("caching");
        QTest::newRow("converted files") << QList<int>{2, 6} << true << false << false;
        QTest::newRow("one still uploading") << QList<int>{2, 0} << false << true << false;
        QTest::newRow("only caching") << QList<int>{5} << false << false << true;
        QTest::newRow("empty folder") << QList<int>{} << true << false << false;
        QTest::newRow("uploading before caching") << QList<int>{0, 5} << false << true << false;
    }
    void uploadStateWalk()
    {
        QFETCH(QList<int>, states);
        QFETCH(bool, result);
        QFETCH(bool, notReady);
        QFETCH(bool, caching);
        transferSetUp({transferRecord("fold", 0x10000000)});
        KivoDocumentService *service = transferService();
        // The files sit one level down: the walk goes through sub-folders.
        const DocumentModel inner = service->createFolderUI("inner", "fold", false);
        // The id is set by hand so that createFileUI() can find this folder as the parent "inner"
        // in the loop below.
        inner->setId("inner");
        for (int state : states) {
            const DocumentModel file = service->createFileUI("f.pdf", "inner", false, "pdf");
            file->setReady(state != 0);
            file->setState(state ? state : int(KivoDocumentModelQt::StateUploading));
        }
        // Both flags start out true, so an expected false proves that the call wrote to them. A
        // walk that left them untouched would fail on the "converted files" row.
        bool outNotReady = true;
        bool outCaching = true;
        const DocumentModel folder = service->findDocument("fold");
        QCOMPARE(service->checkUploadState(folder, false, &outNotReady, &outCaching), result);
        QCOMPARE(outNotReady, notReady);
        QCOMPARE(outCaching, caching);

        QVERIFY(!service->checkUploadState(nullptr, false, &outNotReady, &outCaching));
        QVERIFY(!outNotReady && !outCaching);
        QVERIFY(!service->checkUploadState(folder, true, &outNotReady, &outCaching)); // not in that space
    }
    void uploadSizeLimit()
    {
        transferSetUp({});
        KivoDocumentService *service = transferService();
        QTemporaryDir dir;
        const QString exact = dir.filePath("exact.pdf");
        const QString over = dir.filePath("over.pdf");
        // The limit is 100 * 1024 * 1024 = 104857600 bytes and is inclusive: the first file sits
        // exactly on it and is sent, the second is one byte over and is not. resize() sets the
        // length without the test having to write that much data.
        for (const auto &file : {qMakePair(exact, qint64(104857600)), qMakePair(over, qint64(104857601))}) {
            QFile sparse(file.first);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(file.second));
        }
        QSignalSpy changed(service, &KivoDocumentService::myListChanged);
        // An oversized file still gives true. The failure is shown by a placeholder in the list,
        // with a failed state and its error code, and the library is never called. With the last
        // argument true, myListChanged is emitted once.
        QVERIFY(service->upload(over, QString(), false, this, {}, true));
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_upload").isEmpty());
        DocumentModel model = service->myList(QString()).last();
        QCOMPARE(model->title(), QStringLiteral("over.pdf"));
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateUploadFailed));
        QCOMPARE(model->errorCode(), int(KivoDocumentModelQt::ErrorTooLarge));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString()); // the caller's folder id

        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
        // "personal_root" stands for the top of the space: the document appears under the empty
        // folder id and doc_folder is empty. As the last argument is false, the count of
        // myListChanged stays at 1.
        QVERIFY(service->upload(exact, "personal_root", false, this, {}, false));
        QCOMPARE(transferArgs("kivo_docs_upload"), (QVariantList{exact, QString()}));
        model = service->myList(QString()).last();
        const uint seq = transferSeq("kivo_docs_upload");
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateUploading));
        QCOMPARE(model->uploadSeq(), seq);
        QCOMPARE(model->localPath(), exact);
        QCOMPARE(model->type(), 8);
        QCOMPARE(transferPrivate()->documentsBySeq.value(seq), model);
        const QVariantMap params = transferPrivate()->uploadPending.value(seq).params;
        QCOMPARE(params.value("size").toLongLong(), 104857600LL);
        QCOMPARE(params.value("name").toString(), QStringLiteral("exact.pdf"));
        QCOMPARE(params.value("doc_folder").toString(), QString()); // the top of the space
        QCOMPARE(changed.size(), 1);

        KivoLogCapture log;
        // A missing file and an unknown parent are both turned down before a placeholder is made.
        // They emit no myListChanged even though the last argument is true, so the count of 2
        // checked further down comes from the oversized file and the refused upload.
        QVERIFY(!service->upload(dir.filePath("missing.pdf"), QString(), false, this, {}, true));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::upload] file path is not exists!!!"));
        QVERIFY(!service->upload(exact, "nowhere", false, this, {}, true));
        QVERIFY(log.contains("[Document][KivoDocumentService::upload] [upload] create model failed: parentId:nowhere"));
        // A refused upload leaves no placeholder behind: nothing would ever end its "uploading".
        const QVector<DocumentModel> before = service->myList(QString());
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::refused());
        QVERIFY(!service->upload(exact, QString(), false, this, {}, true));
        QVERIFY(log.contains("[Document][KivoDocumentService::upload] fail seq:0"));
        QCOMPARE(service->myList(QString()), before);
        QCOMPARE(changed.size(), 2);

        // A refused retry leaves the failed document failed, ready to be retried again.
        const DocumentModel failed = before.first();
        QCOMPARE(failed->title(), QStringLiteral("over.pdf"));
        // The path is set by hand because reUpload() sends the model's local file again and
        // returns false when that file does not exist.
        failed->setLocalPath(over);
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::refused());
        QVERIFY(!service->reUpload(failed, this, {}));
        QCOMPARE(failed->state(), int(KivoDocumentModelQt::StateUploadFailed));
    }

    // Uploading, converting, converted: the disk entry is created and its answer completes.
    void uploadConvertedOntoTheDisk()
    {
        transferSetUp({transferRecord("fold", 0x10000000)});
        KivoDocumentService *service = transferService();
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        QFile file(path);
        // Exactly five bytes are written, and the same 5 has to turn up as the size in the disk
        // request. Closing the file flushes it before upload() looks at it.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("hello") == 5);
        file.close();
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
        int code = -1;
        DocumentModel delivered;
        QVERIFY(service->upload(path, "fold", false, this, [&](int e, const DocumentModel &m, const QVariantMap &) {
            code = e;
            delivered = m;
        }, false));
        const uint seq = transferSeq("kivo_docs_upload");
        const DocumentModel model = service->myList("fold").last();
        QSignalSpy changed(service, &KivoDocumentService::modelDataChange);

        KivoDocsTesting::injectUploading(seq, KIVO_DOCS_OK, "h", 0.5f, 10);
        transferDeliver();
        QCOMPARE(model->uploadProgress(), 0.5f);
        // Status 4 means that conversion has begun, so there is no docs id yet. The count of two
        // changes is one for the upload progress and one for this step.
        KivoDocsTesting::injectConvertStatus(seq, KIVO_DOCS_OK, 4, QString(), 32);
        transferDeliver();
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateConverting));
        QCOMPARE(changed.size(), 2);

        // The disk's answer is scripted before the conversion ends, because the service sends the
        // create request as soon as it learns that the file is converted.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileCreateFile,
                                     KivoAppDCScript::payload(QJsonDocument(transferRecord("disk-id", 32, "0123456789abcdef0123456789abcdef")).toJson(QJsonDocument::Compact)));
        KivoDocsTesting::injectConvertStatus(seq, KIVO_DOCS_OK, 16, "0123456789abcdef0123456789abcdef", 32);
        // Only the document library is pumped here, not the disk. The create request has therefore
        // been sent but not answered, which lets the test see that the model is already converted
        // and ready while the callback has not run.
        KivoDocsTesting::pump();
        QCoreApplication::processEvents();
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateConverted));
        QVERIFY(model->isReady());
        const QList<KivoAppDCCall> creates = KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_create_file");
        QCOMPARE(creates.size(), 1);
        QCOMPARE(creates.at(0).args.value(0).toInt(), 2);
        QCOMPARE(creates.at(0).args.value(1).toString(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The request body is put together from two sources: the parent, name and size come from
        // the upload, while the type 32 is the one reported with the conversion status.
        const QJsonObject body = QJsonDocument::fromJson(creates.at(0).args.value(2).toString().toUtf8()).object();
        const QJsonObject info = body.value("file_info").toObject();
        QCOMPARE(info.value("parent_id").toString(), QStringLiteral("fold"));
        QCOMPARE(info.value("name").toString(), QStringLiteral("notes.txt"));
        QCOMPARE(info.value("size").toInt(), 5);
        QCOMPARE(info.value("type").toInt(), 32);
        QCOMPARE(code, -1); // the disk has not answered yet
        // Now the disk answers too. Only then does the callback run, the model takes over the id
        // "disk-id" given by the disk, and both records of the upload are dropped.
        transferDeliver();
        QCOMPARE(code, 0);
        QCOMPARE(delivered, model);
        QCOMPARE(model->id(), QStringLiteral("disk-id"));
        QVERIFY(transferPrivate()->uploadPending.isEmpty());
        QVERIFY(!transferPrivate()->documentsBySeq.contains(seq));
    }

    // Most statuses lead to one reason, but 256 depends on the file type: with type 32 it becomes
    // reason 4, with type 8 it becomes reason 5. Both rows are needed to cover that choice.
    void conversionFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("reason");
        QTest::newRow("unsupported") << 32 << 8 << 2;
        QTest::newRow("damaged") << 64 << 8 << 1;
        QTest::newRow("encrypted") << 128 << 8 << 3;
        QTest::newRow("text too long") << 256 << 32 << 4;
        QTest::newRow("pdf too large") << 256 << 8 << 5;
        QTest::newRow("too many sheets") << 512 << 4 << 6;
    }
    void conversionFailures()
    {
        QFETCH(int, status);
        QFETCH(int, fileType);
        QFETCH(int, reason);
        transferSetUp({});
        KivoDocumentService *service = transferService();
        QTemporaryDir dir;
        const QString path = dir.filePath("f.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
        QList<int> codes;
        QVERIFY(service->upload(path, QString(), false, this,
                                [&](int e, const DocumentModel &, const QVariantMap &) { codes << e; }, false));
        const uint seq = transferSeq("kivo_docs_upload");
        const DocumentModel model = service->myList(QString()).last();
        // The type is injected along with the status, so the same one-byte f.pdf serves every row.
        // The library call itself reports success and the failure lies in the status alone, which
        // is why the callback receives 0.
        KivoDocsTesting::injectConvertStatus(seq, KIVO_DOCS_OK, status, QString(), fileType);
        transferDeliver();
        QCOMPARE(codes, QList<int>{0}); // the reason is on the model
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateConvertFailed));
        QCOMPARE(model->errorCode(), reason);
        QVERIFY(!model->isReady());
        QVERIFY(!transferPrivate()->documentsBySeq.contains(seq));
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_create_file").isEmpty());
    }

    // One model goes through all the failures in turn, so each retry also shows that the failure
    // before it left the model fit for another upload.
    void failuresOnTheWay()
    {
        transferSetUp({});
        KivoDocumentService *service = transferService();
        QTemporaryDir dir;
        const QString path = dir.filePath("f.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        QList<int> codes;
        auto record = [&](int e, const DocumentModel &, const QVariantMap &) { codes << e; };

        // A library error during conversion: failed, told, without a repaint.
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
        QVERIFY(service->upload(path, QString(), false, this, record, false));
        DocumentModel model = service->myList(QString()).last();
        QSignalSpy changed(service, &KivoDocumentService::modelDataChange);
        KivoDocsTesting::injectConvertStatus(transferSeq("kivo_docs_upload"), KIVO_DOCS_ERR_IO, 0, QString(), 8);
        transferDeliver();
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateConvertFailed));
        QCOMPARE(codes, QList<int>{KIVO_DOCS_ERR_IO});
        QVERIFY(changed.isEmpty());

        // An upload error: failed upload, told once.
        codes.clear();
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
        // A retry reuses the model but gets a new sequence number. The answers that follow must be
        // injected under that number, and uploadSeq() has to move along with it.
        QVERIFY(service->reUpload(model, this, record));
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateUploading));
        const uint second = transferSeq("kivo_docs_upload");
        QCOMPARE(model->uploadSeq(), second);
        QCOMPARE(transferPrivate()->uploadPending.value(second).params.value("doc_folder").toString(), QString());
        // The same error is queued twice before anything is delivered. The first one uses up the
        // callback, so the second finds none, and the log has a warning where a second call would
        // otherwise be.
        KivoDocsTesting::injectUploading(second, KIVO_DOCS_ERR_FILE_NOT_FOUND, QByteArray(), 0.1f, 0);
        KivoDocsTesting::injectUploading(second, KIVO_DOCS_ERR_FILE_NOT_FOUND, QByteArray(), 0.1f, 0);
        KivoLogCapture log;
        transferDeliver();
        QCOMPARE(codes, QList<int>{KIVO_DOCS_ERR_FILE_NOT_FOUND});
        QVERIFY(log.contains("[WARN][Document][KivoDocumentServicePrivate::onDocsUploadingNotify] CALLBACK IS NOT FOUND!!!"));
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateUploadFailed));
        QVERIFY(!model->isReady());

        // Cancelling: out of the tree at once, failed once the library confirms.
        KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
        QVERIFY(service->reUpload(model, this, record));
        int cancelCode = -1;
        // The tree and uploadPending are cleared within the call, while the state and the callback
        // wait for the library's answer. The cancel is not scripted, so the embedded library
        // confirms it, although the upload itself was scripted never to answer.
        QVERIFY(service->cancelUpload(model, false, this, [&](int e, QVariantMap) { cancelCode = e; }));
        QVERIFY(!service->myList(QString()).contains(model));
        QVERIFY(!transferPrivate()->uploadPending.contains(model->uploadSeq()));
        QCOMPARE(transferArgs("kivo_docs_cancel_upload"), QVariantList{model->uploadSeq()});
        transferDeliver();
        QCOMPARE(cancelCode, 0);
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateUploadFailed));
        QVERIFY(!service->cancelUpload(nullptr, false, this, {}));

        // A deleted local file cannot be sent again.
        QFile::remove(path);
        QVERIFY(!service->reUpload(model, this, record));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::reUpload] file path is not exists!!!"));
        // A newly made model is turned down with a different message from the deleted file. The
        // cancelled model above is out of the tree as well, yet it got as far as the file check,
        // so being listed is not what decides here.
        QVERIFY(!service->reUpload(DocumentModel(new KivoDocumentModelQt), this, record));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::reUpload] model is not exists!!!"));
    }

    // The whole road on the embedded libraries: a picture is uploaded, converted, put on the
    // disk, loaded by its uploader, cached and saved elsewhere.
    void embeddedRoad()
    {
        transferSetUp({});
        KivoDocumentService *service = transferService();
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.png");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        DocumentModel done;
        int code = -1;
        QVERIFY(service->upload(path, QString(), false, this, [&](int e, const DocumentModel &m, const QVariantMap &) {
            code = e;
            done = m;
        }, true));
        // A single delivery covers the upload, the conversion and the disk entry, because
        // transferDeliver() goes on until neither library has anything left to do.
        transferDeliver();
        QCOMPARE(code, 0);
        QVERIFY(done);
        QCOMPARE(done->state(), int(KivoDocumentModelQt::StateConverted));
        QVERIFY(!done->id().isEmpty());
        QVERIFY(!done->docsId().isEmpty());

        QVariantMap loaded;
        QVERIFY(service->loadDocsFile(done->docsId(), this, [&](int e, QVariantMap map) {
            // A failing QCOMPARE in here returns from the lambda only, not from the test. It would
            // leave loaded empty, so the file type comparison after the delivery would fail as
            // well.
            QCOMPARE(e, 0);
            loaded = map;
        }, QString()));
        transferDeliver();
        QCOMPARE(loaded.value("file_type").toInt(), int(KIVO_DOCS_TYPE_IMAGE));

        QVERIFY(service->downloadCache(done, this, {}));
        transferDeliver();
        QCOMPARE(done->state(), int(KivoDocumentModelQt::StateCached));

        const QString copy = dir.filePath("copy.png");
        QVERIFY(service->saveAsFile(done, copy));
        transferDeliver();
        QFile original(path);
        QFile saved(copy);
        QVERIFY(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
        // The bytes are compared, not the pictures: a copy that had been encoded again could look
        // the same and still fail.
        QCOMPARE(saved.readAll(), original.readAll());
    }
};

// Supplies main() with an application object, which the event processing in these tests needs. The
// moc file is included below it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestKivoDocumentServiceTransfers)
#include "tst_kivodocumentservicetransfers.moc"
