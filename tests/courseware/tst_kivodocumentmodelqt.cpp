/*
 * Checks how a document model reads a loosely typed record into typed fields, and how it describes
 * itself, its type and its page as values and text. Records pass through copyJsonValue into a
 * variant map and then through fromMap, which refuses a map whose id differs from the one the
 * model already has. Many checks compare toString, because one text covers many fields at once,
 * including the url and the current page. The tests share helpers but no state, so they can run in
 * any order.
 */
#include "courseware/kivodocumentmodelqt.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A cloud-disk record as the reply parser hands it on: JSON numbers become doubles.
QVariantMap docModelRecord(const QJsonObject &object)
{
    // Goes through copyJsonValue instead of filling the map by hand, so fromMap meets the value
    // kinds that copyJsonValueKinds pins down, such as 8.0 for a type of 8.
    QVariantMap map;
    for (const QString &key : object.keys())
        copyJsonValue(map, object, key);
    return map;
}

// A model with most record keys set to non-default values, so a field that is later reset or kept
// can be told apart.
DocumentModel docModelFilled()
{
    DocumentModel model(new KivoDocumentModelQt);
    model->fromMap(docModelRecord({{"id", "f1"}, {"type", 8}, {"name", "plan.pdf"},
                                   {"doc_url", "http://d/x.pdf"}, {"doc_page_count", 12},
                                   {"creator_id", "u9"}, {"parent_id", "p1"}, {"size", 4096},
                                   {"timestamp", 1700000000999.0}, {"doc_folder", "fold"},
                                   {"doc_current_page", 3}, {"kivodocs_file_id", "k77"}}));
    return model;
}

} // namespace

class TestKivoDocumentModelQt : public QObject
{
    Q_OBJECT

private slots:
    void freshModel()
    {
        DocumentModel model(new KivoDocumentModelQt);
        // The shared pointer owns the model; a QObject parent would be a second owner that deletes
        // it too.
        QVERIFY(!model->parent());
        // sharedFromThis only works on an object already held by a shared pointer, which is why
        // the model is created with new and not on the stack.
        QCOMPARE(model->sharedFromThis(), model);
        // 10 is StateUnknown, as stateNumbers confirms.
        QCOMPARE(model->state(), 10);
        QCOMPARE(model->errorCode(), 0);
        QCOMPARE(model->type(), 0);
        QCOMPARE(model->size(), quint64(0));
        QCOMPARE(model->timestamp(), qint64(0));
        QCOMPARE(model->pageCount(), 0u);
        QCOMPARE(model->uploadSeq(), 0u);
        QVERIFY(!model->aspectRatio().isValid());
        QVERIFY(!model->isCached() && !model->isReady() && !model->isSharing() && !model->isFolder());
        QCOMPARE(model->cacheProgress(), 0.0f);
        QCOMPARE(model->uploadProgress(), 0.0f);
        // The text is compared character by character, so a change of format must be made here and
        // in fromMapReadsRecord as well. The unset aspect ratio prints as (-1, -1), the value of a
        // default QSize.
        QCOMPARE(model->toString(),
                 QStringLiteral("{ [KivoDocumentModel] id: , url: , aspectRatio: (-1, -1), pageCount: 0, "
                                "currentPage: 0, uploadTimestamp: 0, fileSize: 0, originalFileType: 0"
                                "title:parent id:, folder:, docsId: , sharedFileType:0 }"));
    }

    void fromMapReadsRecord()
    {
        const DocumentModel model = docModelFilled();
        QCOMPARE(model->id(), QStringLiteral("f1"));
        QCOMPARE(model->type(), 8);
        QCOMPARE(model->title(), QStringLiteral("plan.pdf"));
        QCOMPARE(model->pageCount(), 12u);
        QCOMPARE(model->creatorId(), QStringLiteral("u9"));
        QCOMPARE(model->parentId(), QStringLiteral("p1"));
        QCOMPARE(model->size(), quint64(4096));
        QCOMPARE(model->timestamp(), qint64(1700000000)); // milliseconds cut to whole seconds
        QCOMPARE(model->docsId(), QStringLiteral("k77"));
        // Returns false because the page is 3 already, which shows that the record's current page
        // was read.
        QVERIFY(!model->setCurrentPage(3, true));
        QCOMPARE(model->toString(),
                 QStringLiteral("{ [KivoDocumentModel] id: f1, url: http://d/x.pdf, aspectRatio: (-1, -1), "
                                "pageCount: 12, currentPage: 3, uploadTimestamp: 1700000000, fileSize: 4096, "
                                "originalFileType: 8title:plan.pdfparent id:p1, folder:fold, docsId: k77, "
                                "sharedFileType:0 }"));

        // Numbers that arrive as text convert as well; a folder type, a size beyond 4 GB.
        DocumentModel other(new KivoDocumentModelQt);
        // 268435456 is 0x10000000, the folder type. 5000000000 is above 4294967295, so the size
        // must be converted with 64 bits. A timestamp of 999 milliseconds is cut to 0 seconds, not
        // rounded up to 1.
        other->fromMap({{"id", "g"}, {"type", "268435456"}, {"size", "5000000000"}, {"timestamp", 999},
                        {"doc_aspect_ratio", QSize(16, 9)}});
        QVERIFY(other->isFolder());
        QCOMPARE(other->size(), quint64(5000000000));
        QCOMPARE(other->timestamp(), qint64(0));
        QCOMPARE(other->aspectRatio(), QSize(16, 9));
    }

    // The empty id stands for a map without the key at all; such a map is refused just like one
    // with a foreign id.
    void fromMapOverwrites_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("applied");
        QTest::newRow("same id") << "f1" << true;
        QTest::newRow("other id") << "f2" << false;
        QTest::newRow("no id") << "" << false;
    }
    void fromMapOverwrites()
    {
        QFETCH(QString, id);
        QFETCH(bool, applied);
        const DocumentModel model = docModelFilled();
        // The text serves as a snapshot, so a refused map is shown to leave every printed field
        // alone, the parent id included.
        const QString before = model->toString();
        // Holds just the parent id and perhaps the id, so every other key counts as absent.
        QVariantMap map{{"parent_id", "p9"}};
        if (!id.isEmpty())
            map.insert("id", id);
        model->fromMap(map);
        if (!applied) {
            QCOMPARE(model->toString(), before);
            return;
        }
        // Keys always read fall back to their defaults; keys read only when present stay.
        QCOMPARE(model->type(), 0);
        // From here the reset fields come first: the name and 12 pages are gone. The docs id,
        // creator and timestamp survive, so a partial record is no harmless update: it clears some
        // fields and keeps others.
        QCOMPARE(model->title(), QString());
        QCOMPARE(model->pageCount(), 0u);
        QVERIFY(!model->aspectRatio().isValid());
        QCOMPARE(model->parentId(), QStringLiteral("p9"));
        QCOMPARE(model->docsId(), QStringLiteral("k77"));
        QCOMPARE(model->creatorId(), QStringLiteral("u9"));
        QCOMPARE(model->timestamp(), qint64(1700000000));
        // The url falls among the reset fields and the current page among the kept ones.
        QVERIFY(model->toString().contains("url: , "));
        QVERIFY(model->toString().contains("currentPage: 3, "));
    }

    // With true as second argument the result tells whether the page changed: 0 to 5 does, 5 to 5
    // does not. With false the call reports true even for the same page. Going back to 0 counts as
    // a change.
    void setCurrentPage()
    {
        KivoDocumentModelQt model;
        QVERIFY(model.setCurrentPage(5, true));
        QVERIFY(!model.setCurrentPage(5, true));
        QVERIFY(model.setCurrentPage(5, false));
        QVERIFY(model.setCurrentPage(0, true));
    }

    // Known types are single bits, and only an exact match is described: 3 combines the bits of
    // ppt and doc and gets category 64 with no suffix, the same as 0. The six file types share
    // category 8, while a folder's category equals its type.
    void typeDescriptions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("none") << 0 << 64 << "";
        QTest::newRow("ppt") << 1 << 8 << "ppt";
        QTest::newRow("doc") << 2 << 8 << "doc";
        QTest::newRow("xls") << 4 << 8 << "xls";
        QTest::newRow("pdf") << 8 << 8 << "pdf";
        // Images have one type for several formats, so the suffix given back is jpg whatever the
        // file was, a png included.
        QTest::newRow("image") << 16 << 8 << "jpg";
        QTest::newRow("txt") << 32 << 8 << "txt";
        QTest::newRow("64") << 64 << 64 << "";
        QTest::newRow("two bits") << 3 << 64 << "";
        QTest::newRow("folder") << 0x10000000 << 0x10000000 << "";
    }
    void typeDescriptions()
    {
        QFETCH(int, type);
        QFETCH(int, category);
        QFETCH(QString, suffix);
        KivoDocumentModelQt model;
        model.setType(type);
        QCOMPARE(model.fileCategory(), category);
        QCOMPARE(model.fileSuffix(), suffix);
        // Compares against the whole table, so no file type may pass as a folder.
        QCOMPARE(model.isFolder(), type == 0x10000000);
    }

    // Matching ignores case and expects the suffix without its dot, so ".pdf" is as unknown as
    // "zip". Old and new office suffixes share a type.
    void typeFromSuffix_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("type");
        QTest::newRow("PPTX") << "PPTX" << 1;
        QTest::newRow("ppt") << "ppt" << 1;
        QTest::newRow("Docx") << "Docx" << 2;
        QTest::newRow("xls") << "xls" << 4;
        QTest::newRow("xlsx") << "xlsx" << 4;
        QTest::newRow("pdf") << "pdf" << 8;
        QTest::newRow("jpeg") << "jpeg" << 16;
        QTest::newRow("png") << "png" << 16;
        QTest::newRow("BMP") << "BMP" << 16;
        QTest::newRow("txt") << "txt" << 32;
        QTest::newRow("zip") << "zip" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("dotted") << ".pdf" << 0;
    }
    void typeFromSuffix()
    {
        QFETCH(QString, suffix);
        QFETCH(int, type);
        KivoDocumentModelQt model;
        // Starts from a known type, so that an unknown suffix is seen to reset it to 0 and not
        // merely to leave a fresh model untouched.
        model.setType(8);
        model.setTypeFromSuffix(suffix);
        QCOMPARE(model.type(), type);
    }

    void copyJsonValueKinds()
    {
        // One key for each kind of JSON value, plus a lookup of a key the object does not have.
        const QJsonObject object = QJsonDocument::fromJson(
            R"({"n":3,"s":"abc","b":true,"o":{"w":4},"z":null})").object();
        QVariantMap map;
        for (const char *key : {"n", "s", "b", "o", "z", "missing"})
            copyJsonValue(map, object, QString::fromLatin1(key));
        // Even a whole number such as 3 arrives as a double, so readers of the map have to convert
        // it.
        QCOMPARE(map.value("n").userType(), int(QMetaType::Double));
        QCOMPARE(map.value("n").toDouble(), 3.0);
        QCOMPARE(map.value("s"), QVariant(QStringLiteral("abc")));
        // Booleans, objects and null keep their key but turn into an empty string, so their
        // content is lost to the reader. An absent key adds no entry, which lets fromMap tell
        // absent from empty.
        QCOMPARE(map.value("b"), QVariant(QString()));
        QCOMPARE(map.value("o"), QVariant(QString()));
        QCOMPARE(map.value("z"), QVariant(QString()));
        QVERIFY(!map.contains("missing"));
    }

    void logDescriptionMasksSecrets()
    {
        KivoDocumentModelQt model;
        model.fromMap({{"id", "f"}, {"doc_url", "https://d.example/a.pdf?token=abc&page=2"}});
        // The value of the token parameter must not show up in the description, while host and
        // path stay readable so that a log line still identifies the file.
        QVERIFY(!model.toString().contains("abc"));
        QVERIFY(model.toString().contains("https://d.example/a.pdf"));
    }

    // Transfer states and failure reasons are numbers the cloud-disk panel paints by.
    void stateNumbers()
    {
        using M = KivoDocumentModelQt;
        // The enumerators are listed in numeric order, so inserting or reordering one breaks the
        // comparison. A new enumerator at the end goes unnoticed until it is added here.
        const QVector<int> states{M::StateUploading, M::StateConverted, M::StateUploadFailed,
                                  M::StateNotCached, M::StateCaching, M::StateCached,
                                  M::StateCacheFailed, M::StateConverting, M::StateConvertFailed,
                                  M::StateUnknown};
        QCOMPARE(states, (QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        const QVector<int> reasons{M::ErrorConvert64, M::ErrorConvert32, M::ErrorEncrypted,
                                   M::ErrorTextTooLong, M::ErrorTooLarge, M::ErrorTooManySheets};
        QCOMPARE(reasons, (QVector<int>{1, 2, 3, 4, 5, 6}));
    }
};

// Models need neither window nor screen, so a core application is enough and the test runs without
// a display.
QTEST_GUILESS_MAIN(TestKivoDocumentModelQt)
#include "tst_kivodocumentmodelqt.moc"
