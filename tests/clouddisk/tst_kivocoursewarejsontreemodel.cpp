// The folder tree of a cloud space: folders only, in reply order, "enable" honoured, roles and
// headers, refused edits, and an invalid reply leaving the tree as it was.

#include "clouddisk/kivocoursewarejsontreemodel.h"
#include "tests/support/kivomodelprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Feeds small JSON listings to the tree model and reads the result back through the ordinary
// item-model interface. treeEntry() and treeJson() build the input, and treeShape() flattens the
// loaded tree into one string, so that nesting and order are checked in a single comparison. The
// table-driven test covers which entries become nodes; the others cover roles, flags and headers,
// and what a failed load leaves behind. Entries carrying this type value count as folders.
const int kFolder = 0x10000000;

// The default Undefined leaves the "enable" key out altogether, which is a different input from an
// explicit false.
QJsonObject treeEntry(const QString &id, int type, const QJsonArray &children = QJsonArray(),
                      const QJsonValue &enable = QJsonValue::Undefined)
{
    QJsonObject info{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("name of ") + id},
                     {QStringLiteral("type"), type}};
    if (!enable.isUndefined())
        info.insert(QStringLiteral("enable"), enable);
    return QJsonObject{{QStringLiteral("file_info"), info}, {QStringLiteral("file_list"), children}};
}

QByteArray treeJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Every node below `parent` as "id(child ids...)", depth first.
QString treeShape(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    // A node without children gives just its id, and one with children adds them in brackets, as
    // in "r(a(a1) b)". A single node without an id gives an empty string, the same as no node at
    // all, so callers have to check the row count separately.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString below = treeShape(model, index);
        parts << index.data(KivoCoursewareJsonTreeModel::IdRole).toString()
                + (below.isEmpty() ? QString() : QStringLiteral("(") + below + QStringLiteral(")"));
    }
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestKivoCoursewareJsonTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void buildsFolderTree_data();
    void buildsFolderTree();
    void rolesFlagsAndHeader();
    void invalidJsonKeepsTree();
};

void TestKivoCoursewareJsonTreeModel::buildsFolderTree_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shape");

    // Two files are mixed in, f2 inside folder a and f1 between a and b. Dropping them must
    // neither disturb the order of the folders nor leave gaps, which gives "r(a(a1) b)".
    const QJsonArray rootChildren{treeEntry(QStringLiteral("a"), kFolder,
                                            QJsonArray{treeEntry(QStringLiteral("a1"), kFolder),
                                                       treeEntry(QStringLiteral("f2"), 8)}),
                                  treeEntry(QStringLiteral("f1"), 1), treeEntry(QStringLiteral("b"), kFolder)};
    QTest::newRow("folders in order, files skipped")
        << treeJson(treeEntry(QStringLiteral("r"), kFolder, rootChildren)) << QStringLiteral("r(a(a1) b)");
    // Covers two malformed children: an object without "file_info" and a plain number. Both are
    // skipped, and the folder after them is still read.
    QTest::newRow("entry without file_info skipped")
        << treeJson(treeEntry(QStringLiteral("r"), kFolder,
                              QJsonArray{QJsonObject{{QStringLiteral("file_list"), QJsonArray()}}, 5,
                                         treeEntry(QStringLiteral("c"), kFolder)}))
        << QStringLiteral("r(c)");
    // Valid JSON with no usable folder at the top still loads, but leaves one node without name or
    // children.
    QTest::newRow("top object that is a file: one empty node")
        << treeJson(treeEntry(QStringLiteral("f"), 8)) << QString();
    QTest::newRow("array document: one empty node")
        << QJsonDocument(QJsonArray{treeEntry(QStringLiteral("r"), kFolder)}).toJson() << QString();
}

void TestKivoCoursewareJsonTreeModel::buildsFolderTree()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, shape);

    KivoCoursewareJsonTreeModel model;
    // Attached before load(), so that it is already in place when the model is reset.
    KivoModelProbe tester(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(model.load(json));
    // The whole tree is replaced in one reset, so views are told once and not for each node.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(treeShape(model), shape);
    // An empty shape alone cannot tell an empty node from an empty model, so the node's text and
    // child count are checked as well.
    if (shape.isEmpty()) {
        const QModelIndex empty = model.index(0, 0);
        QVERIFY(empty.data().toString().isEmpty());
        QCOMPARE(model.rowCount(empty), 0);
    }
}

void TestKivoCoursewareJsonTreeModel::rolesFlagsAndHeader()
{
    KivoCoursewareJsonTreeModel model;
    KivoModelProbe tester(&model);
    QVERIFY(model.load(treeJson(treeEntry(
        QStringLiteral("r"), kFolder,
        QJsonArray{treeEntry(QStringLiteral("off"), kFolder, QJsonArray(), false),
                   treeEntry(QStringLiteral("on"), kFolder, QJsonArray(), true)}))));

    // The indexes are taken after load(), because a model reset makes earlier ones invalid.
    const QModelIndex root = model.index(0, 0);
    const QModelIndex off = model.index(0, 0, root);
    const QModelIndex on = model.index(1, 0, root);
    QCOMPARE(off.data(Qt::DisplayRole).toString(), QStringLiteral("name of off"));
    QCOMPARE(off.data(Qt::EditRole).toString(), QStringLiteral("name of off"));
    QCOMPARE(off.data(KivoCoursewareJsonTreeModel::IdRole).toString(), QStringLiteral("off"));
    // The value is Qt::UserRole + 1, that is 256 + 1. Code that uses the bare number depends on it
    // staying the same.
    QCOMPARE(KivoCoursewareJsonTreeModel::IdRole, 257);
    QVERIFY(!off.data(Qt::ToolTipRole).isValid());
    QCOMPARE(off.parent(), root);
    QVERIFY(!root.parent().isValid());

    // "enable" set to false takes away both selecting and enabling. The root has no such key and
    // counts as enabled.
    QVERIFY(!(model.flags(off) & (Qt::ItemIsSelectable | Qt::ItemIsEnabled)));
    QCOMPARE(model.flags(on) & (Qt::ItemIsSelectable | Qt::ItemIsEnabled), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(root) & Qt::ItemIsEnabled, Qt::ItemIsEnabled);

    // The model is read-only: the edit is refused and the old name stays.
    QVERIFY(!model.setData(on, QStringLiteral("renamed")));
    QCOMPARE(on.data().toString(), QStringLiteral("name of on"));
    // The model has a single column, and the root has two children in rows 0 and 1, so both
    // requests fall just outside the tree.
    QVERIFY(!model.index(0, 1).isValid());
    QVERIFY(!model.index(2, 0, root).isValid());

    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("key"));
    // There is a title for section 1 although the model reports only one column. Sections beyond
    // that give an empty string, whereas another orientation or role gives an invalid value.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("value"));
    QCOMPARE(model.headerData(2, Qt::Horizontal), QVariant(QString()));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void TestKivoCoursewareJsonTreeModel::invalidJsonKeepsTree()
{
    KivoCoursewareJsonTreeModel model;
    QVERIFY(model.load(treeJson(treeEntry(QStringLiteral("r"), kFolder, QJsonArray{treeEntry(QStringLiteral("a"), kFolder)}))));
    // Created after the successful load, so the expected count of 0 covers only the two refused
    // ones.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Broken text and empty input are both refused before the model is reset, so existing indexes
    // and the old tree stay usable.
    QVERIFY(!model.load(QByteArrayLiteral("{not json")));
    QVERIFY(!model.load(QByteArray()));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(treeShape(model), QStringLiteral("r(a)"));
}

QTEST_MAIN(TestKivoCoursewareJsonTreeModel)
#include "tst_kivocoursewarejsontreemodel.moc"
