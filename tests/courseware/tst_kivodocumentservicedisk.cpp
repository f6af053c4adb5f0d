// The document service's cloud-disk side: reply conversion on the library thread, the cache
// state of listed files, and the requests that change the disk.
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

namespace {

KivoDocumentService *diskService()
{
    return KivoCoreService::instance()->documentService();
}

KivoDocumentServicePrivate *diskPrivate()
{
    return diskService()->findChild<KivoDocumentServicePrivate *>();
}

void diskDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

QByteArray diskJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject diskRecord(const QString &id, int type, const QString &docsId = QString(), const QString &parent = QString())
{
    QJsonObject info{{"id", id}, {"type", type}, {"name", id}, {"parent_id", parent}};
    QJsonObject record{{"file_info", info}, {"creator", QJsonObject{{"id", "77"}}}};
    if (!docsId.isEmpty())
        record.insert("kivodocs_file_id", docsId);
    return record;
}

QByteArray diskList(const QJsonArray &records)
{
    return diskJson(QJsonObject{{"file_list", records}});
}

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
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(diskList(records)));
    diskService()->initializePostEnter();
    diskDeliver();
}

} // namespace

class TestKivoDocumentServiceDisk : public QObject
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
        QVERIFY(diskService());
    }

    void cleanup()
    {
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
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_folder_callback(6, 0, "[1,2]", d);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_file_callback(7, 9, nullptr, d);
        {
            QMutexLocker locker(&d->mutex);
            d->deleteIds = QStringList{"a", "b"};
        }
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_delete_callback(8, 0, d);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_share_callback(9, 0, "t\xc3\xa4ken", d);

        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0), (QVariantList{3u, 5}));
        QCOMPARE(all.at(0).at(2).toByteArray(), QByteArray("{not json")); // handed on unparsed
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
        QCOMPARE(moved.size() + deleted.size() + shared.size() + renamed.size(), 4);

        // A numeric creator id is no text id.
        const QVariantMap numeric = KivoDocumentServicePrivate::fileRecordToMap(
            QJsonObject{{"creator", QJsonObject{{"id", 12}}}, {"file_info", QJsonObject{{"id", "n"}}}});
        QVERIFY(numeric.contains("creator_id"));
        QCOMPARE(numeric.value("creator_id").toString(), QString());
        QVERIFY(!numeric.contains("kivodocs_file_id"));
    }

    // Every listed file is checked against the local cache; folders are not.
    void listedFilesAskTheCache()
    {
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
        KivoDocsTesting::scriptNext("kivo_docs_cache_exist", KivoDocsScript::never());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(diskList(
            {diskRecord("fold", 0x10000000), diskRecord("one", 8, "d-one"), diskRecord("two", 16, "d-two")})));
        diskService()->initializePostEnter();
        diskDeliver();
        QList<KivoDocsCall> asked = KivoDocsTesting::callsOf("kivo_docs_cache_exist");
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
        KivoAppDCTesting::pump();
        QCoreApplication::processEvents();
        asked = KivoDocsTesting::callsOf("kivo_docs_cache_exist");
        QCOMPARE(asked.size(), 1);
        const uint seq = asked.at(0).seq;
        KivoLogCapture log;
        KivoDocsTesting::injectCacheExist(seq, KIVO_DOCS_OK, true);
        diskDeliver();
        QCOMPARE(one->state(), int(KivoDocumentModelQt::StateCached));
        QVERIFY(one->isCached());
        QVERIFY(!changed.isEmpty());
        // The listing asked with no completion: the answer only changes the model.
        QVERIFY(log.contains("[WARN][Document][KivoDocumentServicePrivate::onDocsQueryCacheNotify] CALLBACK IS NOT FOUND!!!"));
        QVERIFY(!diskPrivate()->documentsBySeq.contains(seq));
    }
};

QTEST_MAIN(TestKivoDocumentServiceDisk)
#include "tst_kivodocumentservicedisk.moc"
