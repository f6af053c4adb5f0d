// The document service's transfers: loading and page images, the local page cache, save-as,
// the upload-state walk, and uploads followed through conversion onto the cloud disk.
#include "courseware/kivodocumentservice.h"
#include "courseware/kivodocumentserviceprivate.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdctesting.h"
#include "platform/kivodocs/kivodocstesting.h"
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

KivoDocumentService *transferService()
{
    return KivoCoreService::instance()->documentService();
}

KivoDocumentServicePrivate *transferPrivate()
{
    return transferService()->findChild<KivoDocumentServicePrivate *>();
}

void transferDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

QVariantList transferArgs(const QString &function)
{
    const QList<KivoDocsCall> calls = KivoDocsTesting::callsOf(function);
    return calls.isEmpty() ? QVariantList() : calls.last().args;
}

uint transferSeq(const QString &function)
{
    const QList<KivoDocsCall> calls = KivoDocsTesting::callsOf(function);
    return calls.isEmpty() ? 0 : calls.last().seq;
}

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
    for (int i = 0; i < records.size(); ++i)
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder,
                                 KivoAppDCScript::payload(QJsonDocument(QJsonObject{{"file_list", records}}).toJson(QJsonDocument::Compact)));
    transferService()->initializePostEnter();
    transferDeliver();
    KivoDocsTesting::clearJournal();
}

} // namespace

class TestKivoDocumentServiceTransfers : public QObject
{
    Q_OBJECT

private slots:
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
        QVERIFY(!service->loadDocsFile("doc", this, {}, QString()));
        QVERIFY(!service->loadDocsFile(QString(), this, [](int, QVariantMap) {}, QString()));
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_load").isEmpty());

        KivoDocsTesting::scriptNext("kivo_docs_load", KivoDocsScript::never());
        int code = -1;
        QVariantMap values;
        QVERIFY(service->loadDocsFile("doc", this, [&](int e, QVariantMap map) {
            code = e;
            values = map;
        }, "share-token"));
        QCOMPARE(transferArgs("kivo_docs_load"), (QVariantList{"doc", "***"}));
        const uint seq = transferSeq("kivo_docs_load");
        QCOMPARE(transferPrivate()->loadingDocsIds.value(seq), QStringLiteral("doc"));
        QString directId;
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
        KivoDocsTesting::scriptNext("kivo_docs_load", KivoDocsScript::refused());
        QVERIFY(!service->loadDocsFile("doc", this, [](int, QVariantMap) {}, QString()));
        QVERIFY(log.contains("[Document][KivoDocumentService::loadDocsFile] fail seq:0"));
        QVERIFY(transferPrivate()->loadingDocsIds.isEmpty());

        // Page images: refused (nothing loaded in the library) and empty ids give false.
        KivoDocsPageRequest request;
        request.virtual_page = 3;
        request.scale = 2.0;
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
        QVERIFY(service->downloadCache(model, this, [&](int e, QVariantMap) { codes << e; }));
        QCOMPARE(transferArgs("kivo_docs_download_cache"), (QVariantList{"da", "7"}));
        const uint seq = transferSeq("kivo_docs_download_cache");
        QCOMPARE(transferPrivate()->cachingDocuments, QVector<DocumentModel>{model});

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
        QVERIFY(service->downloadCache(model, this, {}));
        transferDeliver();
        QCOMPARE(model->state(), int(KivoDocumentModelQt::StateCacheFailed));
        QVERIFY(!model->isCached());
        QVERIFY(!service->downloadCache(nullptr, this, {}));
    }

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
            KivoDocsTesting::injectDownloading(transferSeq("kivo_docs_download_cache"), KIVO_DOCS_OK, 0.5f, 1);
        }
        transferDeliver();
        QCOMPARE(b->state(), int(KivoDocumentModelQt::StateCaching));

        KivoDocsTesting::scriptNext("kivo_docs_cancel_download_cache", KivoDocsScript::never());
        int code = -1;
        QVERIFY(service->cancelCache(a, this, [&](int e, QVariantMap) { code = e; }));
        QCOMPARE(transferArgs("kivo_docs_cancel_download_cache"), QVariantList{"same"});
        QCOMPARE(transferPrivate()->cachingDocuments.size(), 3); // until the library confirms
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
        KivoDocsTesting::injectCancelCache(4711, KIVO_DOCS_OK);
        transferDeliver();
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentServicePrivate::onDocsCancelCacheNotify] can't find the model, seq=4711"));
    }

    void saveAs()
    {
        KivoDocumentService *service = transferService();
        QVERIFY(!service->saveAsFile("d", QString(), "/tmp/x.pdf"));
        QVERIFY(!service->saveAsFile(QString(), "7", "/tmp/x.pdf"));
        QVERIFY(!service->saveAsFile("d", "7", QString()));
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_download_file").isEmpty());
        KivoDocsTesting::scriptNext("kivo_docs_download_file", KivoDocsScript::never());
        QVERIFY(service->saveAsFile("d", "7", "/tmp/x.pdf"));
        QCOMPARE(transferArgs("kivo_docs_download_file"), (QVariantList{"d", "/tmp/x.pdf", "7"}));

        DocumentModel model(new KivoDocumentModelQt);
        model->fromMap({{"id", "m"}, {"kivodocs_file_id", "dm"}});
        QVERIFY(!service->saveAsFile(model, QString()));
        QVERIFY(!service->saveAsFile(DocumentModel(), "/tmp/y.pdf"));
        QVERIFY(service->saveAsFile(model, "/tmp/y.pdf")); // the creator id may be empty here
        const uint seq = transferSeq("kivo_docs_download_file");
        QCOMPARE(transferPrivate()->documentsBySeq.value(seq), model);
        transferDeliver(); // the embedded library knows no such document
        QVERIFY(!transferPrivate()->documentsBySeq.contains(seq));
        KivoDocsTesting::scriptNext("kivo_docs_download_file", KivoDocsScript::refused());
        KivoLogCapture log;
        QVERIFY(!service->saveAsFile(model, "/tmp/y.pdf"));
        QVERIFY(log.contains("[Document][KivoDocumentService::saveAsFile] fail seq:0"));
    }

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
        inner->setId("inner");
        for (int state : states) {
            const DocumentModel file = service->createFileUI("f.pdf", "inner", false, "pdf");
            file->setReady(state != 0);
            file->setState(state ? state : int(KivoDocumentModelQt::StateUploading));
        }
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
};

QTEST_MAIN(TestKivoDocumentServiceTransfers)
#include "tst_kivodocumentservicetransfers.moc"
