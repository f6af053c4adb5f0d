// The document service's cloud-disk side: reply conversion on the library thread, the cache
// state of listed files, and the requests that change the disk.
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

namespace {

// Asks the core service anew each time, because init() and cleanup() replace the document service
// between tests and a kept pointer would dangle.
KivoDocumentService *diskService()
{
    return KivoCoreService::instance()->documentService();
}

// The private object is found as a QObject child of the service. The tests use it to call the
// static callbacks and to look into the maps of open requests.
KivoDocumentServicePrivate *diskPrivate()
{
    return diskService()->findChild<KivoDocumentServicePrivate *>();
}

// Pumps both libraries together, because a listing reply from the disk can make the service send
// cache queries to the document library.
void diskDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

QByteArray diskJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The title equals the id, and the creator is "77" in every record, which is the value the cache
// queries later carry. A missing docsId leaves its key out, while parent_id is present even when
// empty.
QJsonObject diskRecord(const QString &id, int type, const QString &docsId = QString(), const QString &parent = QString())
{
    QJsonObject info{{"id", id}, {"type", type}, {"name", id}, {"parent_id", parent}};
    QJsonObject record{{"file_info", info}, {"creator", QJsonObject{{"id", "77"}}}};
    if (!docsId.isEmpty())
        record.insert("kivodocs_file_id", docsId);
    return record;
}

// Returns the arguments of the latest call only, or an empty list if the function was not called,
// which then fails the comparison.
QVariantList diskArgs(const QString &function)
{
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(function);
    return calls.isEmpty() ? QVariantList() : calls.last().args;
}

QByteArray diskList(const QJsonArray &records)
{
    return diskJson(QJsonObject{{"file_list", records}});
}

// Reduces models to their ids in the given order, so a result can be compared or searched without
// holding on to the models.
QStringList diskIds(const QVector<DocumentModel> &models)
{
    QStringList ids;
    for (const DocumentModel &model : models)
        ids << model->id();
    return ids;
}

// The personal space set up with the given top-level entries.
void diskSetUp(const QJsonArray &records)
{
    // The reply has to be scripted first, because initializePostEnter() sends the listing before
    // it returns. After the delivery the set-up is complete and the tree holds the records.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(diskList(records)));
    diskService()->initializePostEnter();
    diskDeliver();
}

} // namespace

// Apart from what a test passes explicitly, everything here runs as a guest: personal-space
// requests carry space number 2, and there is no organisation root to put anything under.
class TestKivoDocumentServiceDisk : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The libraries are reset before the service exists, so scripts and journals of an earlier
        // test cannot reach the calls made while it is created.
        KivoAppDCTesting::reset();
        KivoAppDCTesting::setDeterministic(true);
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initDocumentService();
        QVERIFY(diskService());
    }

    void cleanup()
    {
        // Services are torn down before the remaining replies are delivered and the libraries
        // reset, so an unanswered request ends inside its own test.
        KivoCoreService::instance()->uninitDocumentService();
        KivoCoreService::instance()->uninitAccountService();
        KivoCoreService::instance()->uninitAppMiscService();
        diskDeliver();
        KivoDocsTesting::reset();
        KivoAppDCTesting::reset();
    }

    // Each cloud-disk reply reaches its private signal with the values the slots read.
    void repliesConverted()
    {
        // The static callbacks are called by hand with the private object as context, in the way
        // the library would. Each gets its own sequence number, and the spies see the signals
        // before any slot's effect on the tree matters.
        KivoDocumentServicePrivate *d = diskPrivate();
        QSignalSpy moved(d, &KivoDocumentServicePrivate::docsMoveToFolderNotify);
        QSignalSpy all(d, &KivoDocumentServicePrivate::docsGetAllFolderNotify);
        QSignalSpy renamed(d, &KivoDocumentServicePrivate::docsRenameNotify);
        QSignalSpy folders(d, &KivoDocumentServicePrivate::docsCreateFolderNotify);
        QSignalSpy files(d, &KivoDocumentServicePrivate::docsCreateFileNotify);
        QSignalSpy deleted(d, &KivoDocumentServicePrivate::docsDeleteFileNotify);
        QSignalSpy shared(d, &KivoDocumentServicePrivate::docsShareSharedFileNotify);

        const QByteArray record = diskJson(diskRecord("x1", 8, "d1", "p"));
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_move_callback(3, 5, d);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_get_all_folder_callback(4, 0, "{not json", d);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_rename_callback(5, 0, record.constData(), d);
        // Valid JSON that is not an object holds no record, so it must give an empty list rather
        // than one empty record.
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_folder_callback(6, 0, "[1,2]", d);
        // A failed request may come with no text at all; the error must still get through, with an
        // empty list in place of the record.
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_file_callback(7, 9, nullptr, d);
        {
            // The delete reply names no files, so the callback takes the ids from deleteIds, which
            // the request stored earlier. The mutex guards that list against the library thread,
            // and the scope frees it before the callback runs.
            QMutexLocker locker(&d->mutex);
            d->deleteIds = QStringList{"a", "b"};
        }
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_delete_callback(8, 0, d);
        // The two escaped bytes are one character in UTF-8. Reading the text as Latin-1 would turn
        // them into two and the comparison below would fail.
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_share_callback(9, 0, "t\xc3\xa4ken", d);

        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0), (QVariantList{3u, 5}));
        QCOMPARE(all.at(0).at(2).toByteArray(), QByteArray("{not json")); // handed on unparsed
        // A single record still arrives as a list, here with one entry. Its nested objects are
        // flattened: file_info.id becomes "id" and creator.id becomes "creator_id".
        const QVariantList renamedRecords = renamed.at(0).at(2).toList();
        QCOMPARE(renamedRecords.size(), 1);
        const QVariantMap map = renamedRecords.at(0).toMap();
        QCOMPARE(map.value("id").toString(), QStringLiteral("x1"));
        QCOMPARE(map.value("parent_id").toString(), QStringLiteral("p"));
        QCOMPARE(map.value("creator_id").toString(), QStringLiteral("77"));
        QCOMPARE(map.value("kivodocs_file_id").toString(), QStringLiteral("d1"));
        QVERIFY(folders.at(0).at(2).toList().isEmpty()); // not an object
        QCOMPARE(files.at(0).at(1).toInt(), 9);
        QVERIFY(files.at(0).at(2).toList().isEmpty());
        QCOMPARE(deleted.at(0).at(2).toList(), (QVariantList{"a", "b"}));
        QCOMPARE(shared.at(0).at(2).toString(), QString::fromUtf8("t\xc3\xa4ken"));

        // Without a context nothing is emitted.
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_move_callback(3, 0, nullptr);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_delete_callback(3, 0, nullptr);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_share_callback(3, 0, "t", nullptr);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_rename_callback(3, 0, "{}", nullptr);
        // The total of 4 is the one signal each of move, delete, share and rename from the first
        // round; the calls without context added none.
        QCOMPARE(moved.size() + deleted.size() + shared.size() + renamed.size(), 4);

        // A numeric creator id is no text id.
        const QVariantMap numeric = KivoDocumentServicePrivate::fileRecordToMap(
            QJsonObject{{"creator", QJsonObject{{"id", 12}}}, {"file_info", QJsonObject{{"id", "n"}}}});
        // The key stays because the record had a creator, but the value is an empty text, since
        // QJsonValue does not turn a number into a string.
        QVERIFY(numeric.contains("creator_id"));
        QCOMPARE(numeric.value("creator_id").toString(), QString());
        // Optional fields that the record lacks are left out of the map instead of being filled
        // with defaults, so a reader can tell "not sent" from a real value.
        QVERIFY(!numeric.contains("kivodocs_file_id"));
        QVERIFY(!numeric.contains("doc_page_count"));
        QVERIFY(!numeric.contains("doc_aspect_ratio"));

        // A converted document's pages reach the model; a page size without both sides does not.
        const QVariantMap converted = KivoDocumentServicePrivate::fileRecordToMap(
            QJsonObject{{"file_info", QJsonObject{{"id", "c"}, {"type", 8}}},
                        {"kivodocs_file_id", "d-c"},
                        {"doc_url", "file:///store/original.pdf"},
                        {"doc_page_count", 4},
                        {"doc_aspect_ratio", QJsonObject{{"width", 1280}, {"height", 720}}}});
        const DocumentModel model(new KivoDocumentModelQt);
        // Takes the map the whole way into a model: 4 pages and a size of 1280 by 720 must survive
        // both conversions.
        model->fromMap(converted);
        QCOMPARE(model->pageCount(), 4u);
        QCOMPARE(model->aspectRatio(), QSize(1280, 720));
        QVERIFY(model->toString().contains("url: file:///store/original.pdf"));
        const QVariantMap halfSize = KivoDocumentServicePrivate::fileRecordToMap(
            QJsonObject{{"file_info", QJsonObject{{"id", "h"}}}, {"doc_aspect_ratio", QJsonObject{{"width", 10}}}});
        // Width 10 without a height would make a meaningless size, so the key is dropped as if
        // none had been sent.
        QVERIFY(!halfSize.contains("doc_aspect_ratio"));
    }

    // Every listed file is checked against the local cache; folders are not.
    void listedFilesAskTheCache()
    {
        // One held-back answer for each of the two files. The queries stay open, so only what was
        // asked is under test here.
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(diskList(
            {diskRecord("fold", 0x10000000), diskRecord("one", 8, "d-one"), diskRecord("two", 16, "d-two")})));
        diskService()->initializePostEnter();
        diskDeliver();
        QList<KivoDocsCall> asked = KivoDocsTesting::callsOf("kivo_docs_cache_exist");
        // Three entries were listed but only two queries went out, because the folder is skipped.
        // Each query names the document id and the creator, not the disk id.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).args, (QVariantList{"d-one", "77"}));
        QCOMPARE(asked.at(1).args, (QVariantList{"d-two", "77"}));

        // A second listing refreshes "one" and asks again; the answer moves the model's state.
        KivoDocsTesting::clearJournal();
        const DocumentModel one = diskService()->findDocument("one");
        QSignalSpy changed(diskService(), &KivoDocumentService::modelDataChange);
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder,
                                     KivoAppDCScript::payload(diskList({diskRecord("one", 8, "d-one")})));
        QObject caller;
        QVERIFY(diskService()->getListSharedFilesOnDisk(QString(), false, &caller, {}));
        // Only the cloud disk is pumped, so the listing is handled while the new cache query stays
        // open. The event loop then runs the queued slot that sends the query, and its sequence
        // number can be read.
        KivoAppDCTesting::pump();
        QCoreApplication::processEvents();
        asked = KivoDocsTesting::callsOf("kivo_docs_cache_exist");
        QCOMPARE(asked.size(), 1);
        const uint seq = asked.at(0).seq;
        KivoLogCapture log;
        // The answer is matched to the model by this number alone, so it has to be the one read
        // from the journal.
        KivoDocsTesting::injectCacheExist(seq, KIVO_DOCS_OK, true);
        diskDeliver();
        QCOMPARE(one->state(), int(KivoDocumentModelQt::StateCached));
        QVERIFY(one->isCached());
        QVERIFY(!changed.isEmpty());
        // The listing asked with no completion: the answer only changes the model.
        QVERIFY(log.contains("[WARN][Document][KivoDocumentServicePrivate::onDocsQueryCacheNotify] CALLBACK IS NOT FOUND!!!"));
        // The entry must go once the answer is in; otherwise the map would keep the model alive
        // and a later answer with that number could hit it.
        QVERIFY(!diskPrivate()->documentsBySeq.contains(seq));
    }
    void createFolder_data()
    {
        // parent is what the caller passes, sentParent what the disk receives, and placedUnder the
        // node that gets the new model. In the second row "personal_root" is passed and used
        // locally, but the disk receives an empty parent.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QString>("sentParent");
        QTest::addColumn<QString>("placedUnder");
        QTest::newRow("top of the space, announced") << QString() << true << QString() << "personal_root";
        QTest::newRow("root id, quiet") << "personal_root" << false << QString() << "personal_root";
        QTest::newRow("sub-folder") << "sub" << true << "sub" << "sub";
    }
    void createFolder()
    {
        QFETCH(QString, parent);
        QFETCH(bool, notify);
        QFETCH(QString, sentParent);
        QFETCH(QString, placedUnder);
        // Gives all rows the same tree; only the third row uses "sub" as its parent.
        diskSetUp({diskRecord("sub", 0x10000000)});
        KivoDocumentService *service = diskService();
        QSignalSpy changed(service, &KivoDocumentService::myListChanged);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileCreateFolder,
                                     KivoAppDCScript::payload(diskJson(diskRecord("new-id", 0x10000000, QString(), sentParent))));
        QObject caller;
        int code = -1;
        DocumentModel delivered;
        QVariantMap record;
        QVERIFY(service->createFolder("New", parent, false, &caller,
                                      [&](int error, const DocumentModel &model, const QVariantMap &map) {
                                          code = error;
                                          delivered = model;
                                          record = map;
                                      },
                                      notify));
        // For the sub-folder row the text reads {"file_info":{"name":"New","parent_id":"sub"}},
        // sent with space 2.
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_create_folder"),
                 (QVariantList{2, QString("{\"file_info\":{\"name\":\"New\",\"parent_id\":\"%1\"}}").arg(sentParent)}));
        // The placeholder is in the tree at once, without id.
        const QVector<DocumentModel> before = placedUnder == "sub" ? service->myList("sub") : service->myList(QString());
        // A new entry goes to the end of its parent's children, which is why last() finds it here
        // and after the delivery.
        QCOMPARE(before.last()->title(), QStringLiteral("New"));
        QVERIFY(before.last()->id().isEmpty());
        // A folder needs no upload or conversion, so it is usable before the disk has answered,
        // unlike the file created in createFolderRefusals().
        QVERIFY(before.last()->isFolder() && before.last()->isReady() && before.last()->isCached());
        QCOMPARE(before.last()->parentId(), placedUnder);

        diskDeliver();
        QCOMPARE(code, 0);
        // Both are the same object: the reply writes its id into the model already in the tree
        // instead of adding a second one. Views that hold the model therefore stay valid.
        QCOMPARE(delivered, before.last());
        QCOMPARE(delivered->id(), QStringLiteral("new-id"));
        QCOMPARE(record.value("id").toString(), QStringLiteral("new-id"));
        QCOMPARE(service->findDocument("new-id"), delivered);
        // With notify off the tree changes just the same, but the caller has to refresh its own
        // view.
        QCOMPARE(changed.size(), notify ? 1 : 0);
        if (notify)
            QCOMPARE(changed.at(0).at(0).toString(), sentParent); // the parent as the disk names it
        // The model was filed here under the request's number so the reply could find it, and the
        // reply must remove it again.
        QVERIFY(diskPrivate()->diskDocumentsBySeq.isEmpty());
    }

    void createFolderRefusals()
    {
        diskSetUp({});
        KivoDocumentService *service = diskService();
        KivoLogCapture log;
        // A bad name or parent is turned down before any request is sent, which the empty journal
        // below confirms for all three calls.
        QVERIFY(!service->createFolder(QString(), QString(), false, this, {}, true));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::createFolder] empty name"));
        QVERIFY(!service->createFolder("x", "nowhere", false, this, {}, true));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::createFolderUI] cann't find the parent folder, parentId=nowhere"));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::createFolder] create model failed, name=x, parentId=nowhere, isOrg=0"));
        QVERIFY(!service->createFolder("x", QString(), true, this, {}, true)); // no organisation space as a guest
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_create_folder").isEmpty());
        // Unlike createFolder(), createFileUI() does not take an empty parent as the top of the
        // space; the root has to be named, as in the successful call further down.
        QVERIFY(!service->createFileUI("a.pdf", QString(), false, "pdf"));

        // A refused request leaves its placeholder for the next listing to prune.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileCreateFolder, KivoAppDCScript::refused());
        // The model is put into the tree before the request goes out, so a refusal comes too late
        // to prevent it. The returned number 0 is what marks the refusal.
        QVERIFY(!service->createFolder("kept", QString(), false, this, {}, true));
        QVERIFY(log.contains("[ERROR][Document][KivoDocumentService::createFolder] fail seq:0"));
        QCOMPARE(service->myList(QString()).size(), 1);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(diskList({})));
        QVERIFY(service->getListSharedFilesOnDisk(QString(), false, this, {}));
        diskDeliver();
        QVERIFY(service->myList(QString()).isEmpty());

        // A file placeholder stays unready, typed by its suffix.
        const DocumentModel file = service->createFileUI("a.PDF", "personal_root", false, "PDF");
        QVERIFY(file);
        // The suffix is matched without regard to case: "PDF" gives the same type 8 that the tests
        // use for "pdf" files.
        QCOMPARE(file->type(), 8);
        QVERIFY(!file->isReady() && !file->isCached());
        QCOMPARE(file->sharedFileType(), 2);
    }

    void createFileReply_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("created") << 0;
        QTest::newRow("refused by the disk") << 60001;
    }
    void createFileReply()
    {
        QFETCH(int, error);
        diskSetUp({});
        KivoDocumentService *service = diskService();
        const DocumentModel model = service->createFileUI("a.pdf", "personal_root", false, "pdf");
        // Puts the model where an upload stands once its conversion is done, just before the file
        // is entered on the disk.
        model->setState(KivoDocumentModelQt::StateConverted);
        // Creating a file finds its model by the upload's number, not by the number of the disk
        // request, so it is filed here under 5.
        diskPrivate()->documentsBySeq.insert(5, model);
        // A cloud-disk request that happens to carry the upload's number does not take its model.
        diskPrivate()->diskDocumentsBySeq.insert(5, DocumentModel(new KivoDocumentModelQt));

        const QVariantMap info{{"kivodocs_file_id", "0123"}, {"type", 8}, {"parent_id", ""}, {"size", 42}, {"name", "a.pdf"}};
        // Forces the disk request to get number 5 as well, the same as the upload. If both kinds
        // of request shared one map, the reply would take the wrong model.
        KivoAppDCTesting::setNextSeq(5);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileCreateFile, KivoAppDCScript::payload(
            error ? QByteArray() : diskJson(diskRecord("disk-id", 8, "0123")), error));
        int code = -1;
        DocumentModel delivered;
        QVERIFY(service->createSharedFileOnDisk(2, 5, info, this, [&](int e, const DocumentModel &m, const QVariantMap &) {
            code = e;
            delivered = m;
        }));
        // The document id goes out twice, as an argument of its own and inside the JSON. The keys
        // come in alphabetical order because QJsonObject sorts them, not in the order of info.
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_create_file"),
                 (QVariantList{2, "0123", "{\"file_info\":{\"kivodocs_file_id\":\"0123\",\"name\":\"a.pdf\",\"parent_id\":\"\",\"size\":42,\"type\":8}}"}));
        diskDeliver();
        QCOMPARE(code, error);
        QCOMPARE(delivered, model);
        // Success moves the model to state 2 and gives it both ids. The disk's error moves it to
        // state 3 and leaves both ids empty, so the entry still counts as not stored.
        QCOMPARE(model->state(), error ? 3 : 2);
        QCOMPARE(model->id(), error ? QString() : QStringLiteral("disk-id"));
        QCOMPARE(model->docsId(), error ? QString() : QStringLiteral("0123"));
        QCOMPARE(service->myList(QString()).size(), 1); // stays in the tree either way
        // The entry of the upload is used up on success and on error, while the unrelated one with
        // the same number in the other map is untouched.
        QVERIFY(!diskPrivate()->documentsBySeq.contains(5));
        QVERIFY(diskPrivate()->diskDocumentsBySeq.contains(5));

        KivoLogCapture log;
        // The document id ties the disk entry to the uploaded content, so info without it is
        // turned down with no request sent.
        QVERIFY(!service->createSharedFileOnDisk(2, 6, QVariantMap{{"name", "b.pdf"}}, this, {}));
        QVERIFY(log.contains("[WARN][Document][KivoDocumentService::createSharedFileOnDisk] docs id is empty..."));
        // A reply whose model is gone still completes, with a null model.
        QVERIFY(service->createSharedFileOnDisk(2, 99, info, this, [&](int e, const DocumentModel &m, const QVariantMap &) {
            code = e;
            delivered = m;
        }));
        diskDeliver();
        QVERIFY(log.contains("can't find the model"));
        QVERIFY(!delivered);
    }

    void renameAndMove()
    {
        diskSetUp({diskRecord("doc", 8, "d"), diskRecord("fold", 0x10000000)});
        KivoDocumentService *service = diskService();
        const DocumentModel doc = service->findDocument("doc");
        QSignalSpy changed(service, &KivoDocumentService::myListChanged);

        // Without a completion the reply finds no entry and the model keeps its name.
        KivoLogCapture log;
        // The reply describes the same id with a new name, and it is used for both renames below
        // so that only the completion differs between them.
        QJsonObject renamed = diskRecord("doc", 8, "d");
        renamed["file_info"] = QJsonObject{{"id", "doc"}, {"type", 8}, {"name", "new.pdf"}, {"parent_id", ""}};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileRename, KivoAppDCScript::payload(diskJson(renamed)));
        QVERIFY(service->renameSharedFileOnDisk(doc, "new.pdf", false, this, {}));
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_rename"), (QVariantList{2, "{\"file_info\":{\"id\":\"doc\",\"name\":\"new.pdf\"}}"}));
        diskDeliver();
        QVERIFY(log.contains("[WARN][Document][KivoDocumentServicePrivate::onDocsRenameNotify] CALLBACK IS NOT FOUND!!!"));
        // The model is filed together with the completion, so without one the reply has nothing to
        // refresh, although the disk has renamed the file.
        QCOMPARE(doc->title(), QStringLiteral("doc"));
        QVERIFY(changed.isEmpty());

        // With one, the reply refreshes the model and announces its folder.
        int code = -1;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileRename, KivoAppDCScript::payload(diskJson(renamed)));
        QVERIFY(service->renameSharedFileOnDisk(doc, "new.pdf", false, this,
                                                [&](int e, const DocumentModel &, const QVariantMap &) { code = e; }));
        QCOMPARE(doc->title(), QStringLiteral("doc")); // until the disk answers
        diskDeliver();
        QCOMPARE(code, 0);
        QCOMPARE(doc->title(), QStringLiteral("new.pdf"));
        QCOMPARE(changed.size(), 1);
        // Without a model there is no id to send, so the call returns false before it reaches the
        // library.
        QVERIFY(!service->renameSharedFileOnDisk(nullptr, "x", false, this, {}));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileRename, KivoAppDCScript::refused());
        QVERIFY(!service->renameSharedFileOnDisk(doc, "x", false, this, {}));

        // A move sends the ids in order and the target unchanged; the tree waits for a listing.
        code = -1;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileMove, KivoAppDCScript::error(0));
        // "other" is not in the tree and is sent nonetheless: the ids are passed on as given and
        // not looked up first.
        QVERIFY(service->moveToFolder(false, "fold", {"doc", "other"}, this, [&](int e) { code = e; }));
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_move"), (QVariantList{2, "fold", "{\"file_id_list\":[\"doc\",\"other\"]}"}));
        diskDeliver();
        QCOMPARE(code, 0);
        // The document is still found under the root with the same model, because the move reply
        // reports only an error code and changes no nodes.
        QCOMPARE(service->findNode("doc", false, false)->model(), doc);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileMove, KivoAppDCScript::refused());
        QVERIFY(!service->moveToFolder(false, "personal_root", {"doc"}, this, {}));
        QVERIFY(log.contains("[Document][KivoDocumentService::moveToFolder] fail seq:0"));
    }

    void deleteLocalOnly()
    {
        diskSetUp({diskRecord("fold", 0x10000000)});
        KivoDocumentService *service = diskService();
        // Both files exist only in the tree and have no disk id. One is still uploading under
        // number 9, the other has already failed under number 10.
        const DocumentModel uploading = service->createFileUI("u.pdf", "fold", false, "pdf");
        uploading->setState(KivoDocumentModelQt::StateUploading);
        uploading->setUploadSeq(9);
        const DocumentModel failed = service->createFileUI("f.pdf", "fold", false, "pdf");
        failed->setState(KivoDocumentModelQt::StateUploadFailed);
        failed->setUploadSeq(10);
        QSignalSpy changed(service, &KivoDocumentService::myListChanged);
        int code = -1;
        QStringList ids{"untouched"};
        // The null entry in the middle must be skipped without ending the loop, so that the failed
        // upload after it is removed too.
        QVERIFY(service->deleteMyDocuments({uploading, nullptr, failed}, false, this, [&](int e, const QStringList &list) {
            code = e;
            ids = list;
        }));
        // No reply has been delivered yet. With nothing to delete on the disk, the completion runs
        // inside the call itself.
        QCOMPARE(code, 0);
        // The list names only files deleted on the disk, so it is empty here. Its starting value
        // shows that the completion really set it.
        QVERIFY(ids.isEmpty());
        QVERIFY(service->myList("fold").isEmpty());
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_delete").isEmpty());
        const QList<KivoDocsCall> cancels = KivoDocsTesting::callsOf("kivo_docs_cancel_upload");
        // Only the upload under way has something to cancel. The failed one is just taken out of
        // the tree, so number 10 does not appear.
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(cancels.at(0).args, QVariantList{9});
        // Two files were removed but their folder is announced once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("fold"));
        // With an empty list there is nothing to do, which is reported as false and not as
        // success.
        QVERIFY(!service->deleteMyDocuments({}, false, this, {}));
    }

    void deleteOnTheDisk_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("deleted") << 0;
        QTest::newRow("failed") << 8;
    }
    void deleteOnTheDisk()
    {
        QFETCH(int, error);
        diskSetUp({diskRecord("a", 8, "da"), diskRecord("fold", 0x10000000)});
        KivoDocumentService *service = diskService();
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder,
                                     KivoAppDCScript::payload(diskList({diskRecord("inner", 8, "di", "fold")})));
        // The set-up lists only the top level, so the content of "fold" needs a listing of its own
        // before "inner" can be found.
        QVERIFY(service->getListSharedFilesOnDisk("fold", false, this, {}));
        diskDeliver();
        const DocumentModel local = service->createFileUI("l.pdf", "fold", false, "pdf");
        // The two are "inner" from the disk and "l.pdf", which exists only in the tree.
        QCOMPARE(service->myList("fold").size(), 2);

        QSignalSpy changed(service, &KivoDocumentService::myListChanged);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileDelete, KivoAppDCScript::error(error));
        int code = -1;
        QStringList ids;
        QVERIFY(service->deleteMyDocuments({service->findDocument("a"), local, service->findDocument("inner")}, false, this,
                                           [&](int e, const QStringList &list) {
                                               code = e;
                                               ids = list;
                                           }));
        // The local file has no disk id and is left out. Each of the others names its parent, and
        // for "a" at the top of the space that is empty and not "personal_root".
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_delete"),
                 (QVariantList{2, "{\"file_list\":[{\"file_id\":\"a\",\"parent_file_id\":\"\"},"
                                  "{\"file_id\":\"inner\",\"parent_file_id\":\"fold\"}]}"}));
        // What remains is "inner": files on the disk stay in the tree until the disk confirms that
        // they are gone.
        QCOMPARE(service->myList("fold").size(), 1); // the local one went at once
        diskDeliver();
        QCOMPARE(code, error);
        if (error) {
            QVERIFY(ids.isEmpty());
            QVERIFY(service->findDocument("a") && service->findDocument("inner"));
            // Nothing is announced after a failure, although the local file has already left the
            // tree.
            QVERIFY(changed.isEmpty());
        } else {
            QCOMPARE(ids, (QStringList{"a", "inner"}));
            QVERIFY(!service->findDocument("a") && !service->findDocument("inner"));
            // The deleted files had two different parents, yet there is one signal, so a listener
            // hears about "fold" but not about the top level.
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("fold")); // parent of the last one removed
        }

        // A refused request forgets the remembered ids.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileDelete, KivoAppDCScript::refused());
        QVERIFY(!service->deleteMyDocuments({service->findDocument("fold")}, false, this, {}));
        // Ids left over from a refused request would be reported as deleted by the next delete
        // reply, which reads this same list.
        QVERIFY(diskPrivate()->deleteIds.isEmpty());
    }

    void shareAndFolderTree()
    {
        diskSetUp({});
        KivoDocumentService *service = diskService();
        QString token;
        int code = -1;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::payload("tok"));
        QVERIFY(service->shareSharedfile(1, "doc", 86400, 0, this, [&](int e, const QString &t) {
            code = e;
            token = t;
        }));
        // Space, id and both numbers reach the library unchanged; the space is the caller's choice
        // and does not depend on who is signed in.
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_share"), (QVariantList{1, "doc", 86400, 0}));
        diskDeliver();
        QCOMPARE(code, 0);
        QCOMPARE(token, QStringLiteral("tok"));

        QByteArray tree;
        // Starts from an error value, so finding KIVO_DOCS_OK later proves that the completion was
        // called with it.
        KivoDocsErrorCode treeCode = KIVO_DOCS_ERR_CANCELLED;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileAllFolder, KivoAppDCScript::payload("{\"file_list\":[]}"));
        QVERIFY(service->getFolderAllList("folder_root", true, this, [&](KivoDocsErrorCode e, const QByteArray &json) {
            treeCode = e;
            tree = json;
        }));
        // The local id "folder_root" is replaced by an empty one for the disk, as in a listing,
        // and the sort order is fixed by the service.
        QCOMPARE(diskArgs("kivo_appdc_sharedfile_get_all_folder"),
                 (QVariantList{1, "{\"file_id\":\"\",\"sort_by\":\"timestamp\",\"sort_order\":\"ascend\"}"}));
        diskDeliver();
        QCOMPARE(treeCode, KIVO_DOCS_OK);
        // The folder tree is handed over as the raw text of the reply, so parsing it is up to the
        // caller.
        QCOMPARE(tree, QByteArray("{\"file_list\":[]}"));

        // A caller gone before the reply: the reply is dropped with a warning.
        KivoLogCapture log;
        // Allocated on the heap so it can be destroyed between request and reply, which is the
        // case under test.
        auto *gone = new QObject;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::payload("tok2"));
        QVERIFY(service->shareSharedfile(1, "doc", 86400, 0, gone, [&](int, const QString &t) { token = t; }));
        delete gone;
        diskDeliver();
        // Still the first token: "tok2" did arrive, but the lambda belonging to the deleted caller
        // was not run.
        QCOMPARE(token, QStringLiteral("tok"));
        QVERIFY(log.contains("[WARN][Document][KivoDocumentServicePrivate::onDocsShareSharedFileNotify] CALLBACK IS NOT VALID!!! caller is nullptr"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::refused());
        QVERIFY(!service->shareSharedfile(1, "doc", 86400, 0, this, {}));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileAllFolder, KivoAppDCScript::refused());
        QVERIFY(!service->getFolderAllList(QString(), false, this, {}));
    }

    // A reset forgets requests about the tree it empties; moves, shares and tree listings still
    // reach their callers.
    void resetKeepsOnlyTreeIndependentRequests()
    {
        diskSetUp({diskRecord("doc", 8, "d")});
        KivoDocumentService *service = diskService();
        QStringList answered;
        // The inner lambda accepts any arguments, so one helper fits all six completion types. It
        // only records the name of the request that was answered.
        auto note = [&answered](const char *what) { return [&answered, what](auto...) { answered << what; }; };
        QVERIFY(service->createFolder("f", QString(), false, this, note("folder"), false));
        QVERIFY(service->renameSharedFileOnDisk(service->findDocument("doc"), "n", false, this, note("rename")));
        QVERIFY(service->deleteMyDocuments({service->findDocument("doc")}, false, this, note("delete")));
        QVERIFY(service->moveToFolder(false, QString(), {"doc"}, this, note("move")));
        QVERIFY(service->shareSharedfile(2, "doc", 86400, 0, this, note("share")));
        QVERIFY(service->getFolderAllList(QString(), false, this, note("tree")));
        // All six requests are still open at this point, because nothing has been delivered since
        // they were sent.
        service->reset();
        diskDeliver();
        // Sorting takes the order of the replies out of the comparison; only which of them arrived
        // matters.
        answered.sort();
        QCOMPARE(answered, (QStringList{"move", "share", "tree"}));
    }

    // Against the embedded cloud disk: what the service asks for is what the disk then holds.
    void embeddedDiskRoundTrip()
    {
        // Nothing is scripted in this test, so the embedded disk answers each request from its own
        // store and later calls see the effect of earlier ones.
        diskService()->initializePostEnter();
        diskDeliver();
        KivoDocumentService *service = diskService();
        DocumentModel folder;
        QVERIFY(service->createFolder("Reports", QString(), false, this,
                                      [&](int e, const DocumentModel &m, const QVariantMap &) {
                                          QCOMPARE(e, 0);
                                          folder = m;
                                      },
                                      true));
        diskDeliver();
        // The id comes from the disk's reply, and the steps below need it as the parent of "Inner"
        // and to find the folder again.
        QVERIFY(folder && !folder->id().isEmpty());
        QVERIFY(service->createFolder("Inner", folder->id(), false, this, {}, false));
        diskDeliver();
        QVERIFY(service->renameSharedFileOnDisk(folder, "Reports 2026", false, this, [](int e, const DocumentModel &, const QVariantMap &) {
            QCOMPARE(e, 0);
        }));
        diskDeliver();
        QCOMPARE(folder->title(), QStringLiteral("Reports 2026"));

        QByteArray tree;
        QVERIFY(service->getFolderAllList(QString(), false, this, [&](KivoDocsErrorCode, const QByteArray &json) { tree = json; }));
        diskDeliver();
        // (The store is shared by the whole test: look for this test's entries only.)
        QJsonObject reports;
        // Picks the entry by id rather than by name, since an id belongs to one entry while names
        // could repeat in a store used by other tests.
        for (const QJsonValue &entry : QJsonDocument::fromJson(tree).object().value("file_list").toArray()) {
            if (entry.toObject().value("file_info").toObject().value("id").toString() == folder->id())
                reports = entry.toObject();
        }
        QCOMPARE(reports.value("file_info").toObject().value("name").toString(), QStringLiteral("Reports 2026"));
        // Folders are nested in the reply: the entry's own file_list holds its sub-folders, here
        // just "Inner".
        QCOMPARE(reports.value("file_list").toArray().size(), 1);

        // A fresh listing keeps the same models; deleting the folder removes it on both sides.
        QVERIFY(service->getListSharedFilesOnDisk(QString(), false, this, {}));
        diskDeliver();
        // contains() compares the model pointers, so this fails if the listing replaced the folder
        // with a new model of the same id.
        QVERIFY(service->myList(QString()).contains(folder));
        QStringList deleted;
        QVERIFY(service->deleteMyDocuments({folder}, false, this, [&](int, const QStringList &ids) { deleted = ids; }));
        diskDeliver();
        // Only the folder that was asked for is reported; "Inner" inside it is not named.
        QCOMPARE(deleted, QStringList{folder->id()});
        QVERIFY(!service->myList(QString()).contains(folder));
        // The starting entry has to disappear. Without it, a completion that was never called
        // would leave an empty list and pass the check for the missing folder.
        QStringList listed{"not answered"};
        QVERIFY(service->getListSharedFilesOnDisk(QString(), false, this, [&](int e, const QVector<DocumentModel> &models) {
            QCOMPARE(e, 0);
            listed = diskIds(models);
        }));
        diskDeliver();
        QVERIFY(!listed.contains(folder->id()));
        QVERIFY(!listed.contains("not answered"));
    }
};

QTEST_MAIN(TestKivoDocumentServiceDisk)
#include "tst_kivodocumentservicedisk.moc"
