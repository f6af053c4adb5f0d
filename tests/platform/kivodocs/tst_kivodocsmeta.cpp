// The document store's record of a document (meta.json): what the store writes reads back the
// same, and a record whose tiles leave their page, whose numbers no int holds or whose size is
// no whole number in range is refused or read safely instead of giving rectangles that overflow.
#include "platform/kivodocs/kivodocsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>
#include <QtTest>

namespace {

const QString kDocsId = QStringLiteral("0123456789abcdef0123456789abcdef");

// A record of one 100x200 page with the given tiles (each [id, x, y, w, h]). The tiles are
// appended one by one: a braced list of one array would be read as a copy of that array.
QByteArray record(const QVector<QJsonArray> &tileList, const QJsonValue &size = 42.0)
{
    QJsonArray tiles;
    for (const QJsonArray &tile : tileList)
        tiles.append(tile);
    const QJsonObject page{{"v", 1}, {"w", 100}, {"h", 200}, {"d", 0}, {"tiles", tiles}};
    return QJsonDocument(QJsonObject{{"docs_id", kDocsId}, {"name", "a.pdf"}, {"type", 1}, {"size", size},
                                     {"pages", QJsonArray{page}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestKivoDocsMeta : public QObject
{
    Q_OBJECT

private slots:
    void writtenRecordReadsBack()
    {
        KivoDocsStoredDocument document;
        document.docsId = kDocsId;
        document.name = QStringLiteral("plan.xlsx");
        document.creator = QStringLiteral("u1");
        document.hash = QStringLiteral("ab");
        document.suffix = QStringLiteral("xlsx");
        document.type = 3;
        document.size = (qint64(1) << 40) + 7;
        KivoDocsStoredPage page;
        page.virtualPage = 1;
        page.size = QSize(100, 300);
        page.direction = 0;
        page.tiles = {{1, QRect(0, 0, 100, 150)}, {2, QRect(0, 150, 100, 150)}};
        document.pages = {page};
        document.sheets = QStringList{QStringLiteral("Sheet 1")};

        KivoDocsStoredDocument read;
        QVERIFY(KivoDocsStore::readMeta(KivoDocsStore::writeMeta(document), &read));
        QCOMPARE(read.docsId, document.docsId);
        QCOMPARE(read.name, document.name);
        QCOMPARE(read.size, document.size);
        QCOMPARE(read.sheets, document.sheets);
        QCOMPARE(read.pages.size(), 1);
        QCOMPARE(read.pages.first().size, page.size);
        QCOMPARE(read.pages.first().tiles.size(), 2);
        QCOMPARE(read.pages.first().tiles.at(1).source, QRect(0, 150, 100, 150));
        QCOMPARE(read.pages.first().tiles.at(1).id, 2);
    }

    void badRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("size");
        QTest::newRow("whole page") << record({QJsonArray{1, 0, 0, 100, 200}}) << true << qint64(42);
        QTest::newRow("no object") << QByteArray("[1]") << false << qint64(0);
        QTest::newRow("no tiles") << record({}) << false << qint64(0);
        QTest::newRow("tile past the page") << record({QJsonArray{1, 50, 0, 100, 200}}) << false << qint64(0);
        QTest::newRow("tile of no width") << record({QJsonArray{1, 0, 0, 0, 200}}) << false << qint64(0);
        QTest::newRow("tile before the page") << record({QJsonArray{1, -5, 0, 10, 10}}) << false << qint64(0);
        // Its right edge is no int: the rectangle would overflow.
        QTest::newRow("tile of the largest width") << record({QJsonArray{1, 2, 0, 2147483647.0, 10}}) << false
                                                   << qint64(0);
        QTest::newRow("tile edge no number") << record({QJsonArray{1, "0", 0, 10, 10}}) << false << qint64(0);
        QTest::newRow("tile edge a fraction") << record({QJsonArray{1, 0.5, 0, 10, 10}}) << false << qint64(0);
        QTest::newRow("size beyond 64 bits") << record({QJsonArray{1, 0, 0, 10, 10}}, 1e300) << true << qint64(0);
        QTest::newRow("negative size") << record({QJsonArray{1, 0, 0, 10, 10}}, -3.0) << true << qint64(0);
    }
    void badRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        QFETCH(qint64, size);
        KivoDocsStoredDocument document;
        QCOMPARE(KivoDocsStore::readMeta(json, &document), read);
        if (!read)
            return;
        QCOMPARE(document.size, size);
        for (const KivoDocsStoredTile &tile : document.pages.first().tiles)
            QVERIFY(QRect(QPoint(0, 0), document.pages.first().size).contains(tile.source));
    }
};

QTEST_GUILESS_MAIN(TestKivoDocsMeta)
#include "tst_kivodocsmeta.moc"
