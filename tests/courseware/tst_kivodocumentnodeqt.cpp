/*
 * Exercises a tree of shared document nodes: searching by id, appending with and without a
 * duplicate check, removing by id or by model, and the lifetime of nodes. A parent keeps its
 * children alive, while the way back from child to parent holds nothing. The checked append relies
 * on the same reach as a recursive find, which enters folders but not files, whereas a recursive
 * remove goes below files too. Most tests start from a new copy of one fixed tree.
 */
#include "courseware/kivodocumentnodeqt.h"

#include "tests/support/kivologcapture.h"

#include <QtTest>

namespace {

// The folder flag matters beyond the type itself: it decides whether find and the duplicate check
// look below the node.
DocumentModel docNodeModel(const QString &id, bool folder)
{
    DocumentModel model(new KivoDocumentModelQt);
    model->setId(id);
    model->setType(folder ? KivoDocumentModelQt::TypeFolder : KivoDocumentModelQt::TypePdf);
    return model;
}

// Keeps the child order, so a comparison with a list checks order and membership together.
QStringList docNodeIds(const DocumentNode &node)
{
    QStringList ids;
    for (const DocumentModel &model : node->childModels())
        ids << model->id();
    return ids;
}

// root (folder "disk_root")
//   personal (folder)
//     sub (folder)
//       deep
//       dup          <- deeper than the direct child "dup" of root
//     a (file) with a child "hidden"
//   dup
//   b (file)
struct DocNodeTree
{
    // Each node is appended to one that already exists, so the lines follow the tree downwards.
    // The order of calls on one parent is also the child order that the tests expect.
    DocNodeTree()
    {
        root = DocumentNode(new KivoDocumentNodeQt(docNodeModel("disk_root", true)));
        personal = root->append(docNodeModel("personal", true));
        sub = personal->append(docNodeModel("sub", true));
        deep = sub->append(docNodeModel("deep", false));
        deepDup = sub->append(docNodeModel("dup", false));
        a = personal->append(docNodeModel("a", false));
        // Placed below a file on purpose, out of reach for find but not for remove.
        hidden = a->appendWithoutCheck(docNodeModel("hidden", false));
        // Needs the unchecked call: "dup" already exists below sub, and the checked append on root
        // would refuse it.
        dup = root->appendWithoutCheck(docNodeModel("dup", false));
        b = root->append(docNodeModel("b", false));
    }
    // These are strong references, so a node taken out of the tree stays alive as long as the
    // struct does. Tests that watch for destruction must let go of the struct first.
    DocumentNode root, personal, sub, deep, deepDup, a, hidden, dup, b;
};

} // namespace

class TestKivoDocumentNodeQt : public QObject
{
    Q_OBJECT

private slots:
    void buildsTree()
    {
        DocNodeTree t;
        QVERIFY(t.root && t.personal && t.sub && t.deep && t.deepDup && t.a && t.hidden && t.dup && t.b);
        QCOMPARE(docNodeIds(t.root), (QStringList{"personal", "dup", "b"}));
        QCOMPARE(docNodeIds(t.personal), (QStringList{"sub", "a"}));
        QCOMPARE(t.root->childNodes().at(0), t.personal);
        QCOMPARE(t.sub->parentNode(), t.personal);
        QVERIFY(!t.root->parentNode());
        QVERIFY(!t.personal->parent()); // the tree is not a QObject tree
        QVERIFY(t.root->children().isEmpty());
        QVERIFY(t.root->isFolder() && !t.a->isFolder());
        // A node without a model is allowed and simply counts as no folder.
        QVERIFY(!KivoDocumentNodeQt(DocumentModel()).isFolder());
    }

    void find_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QString>("found"); // member of the tree, empty for none
        QTest::newRow("self") << "disk_root" << false << "root";
        QTest::newRow("direct child") << "b" << false << "b";
        QTest::newRow("deep, flat") << "deep" << false << "";
        QTest::newRow("deep") << "deep" << true << "deep";
        // The other "dup" lies in the first folder, yet root's direct children are compared before
        // any folder is entered.
        QTest::newRow("direct child wins") << "dup" << true << "dup";
        QTest::newRow("not below a file") << "hidden" << true << "";
        QTest::newRow("unknown") << "zz" << true << "";
        QTest::newRow("empty id") << "" << true << "";
    }
    void find()
    {
        QFETCH(QString, id);
        QFETCH(bool, recursive);
        QFETCH(QString, found);
        DocNodeTree t;
        const QMap<QString, DocumentNode> named{{"root", t.root}, {"b", t.b}, {"deep", t.deep}, {"dup", t.dup}};
        // An empty name is not in the map, so value() yields a null pointer, which is the expected
        // result for "not found".
        QCOMPARE(t.root->find(id, recursive), named.value(found));
    }

    void findIsDepthFirst()
    {
        DocNodeTree t;
        // Below the root's children the first folder wins, in child order.
        const DocumentNode later = t.root->append(docNodeModel("later", true));
        // Gives a second folder a node with the same id as one in personal. Personal comes earlier
        // in the child order, so its node is the one found, although the new one lies less deep.
        later->appendWithoutCheck(docNodeModel("deep", false));
        QCOMPARE(t.root->find("deep", true), t.deep);
        // Two nodes with the same id: the first appended is found.
        const DocumentNode second = t.sub->appendWithoutCheck(docNodeModel("deep", false));
        // The unchecked append accepts an id that a sibling already has; avoiding duplicates is
        // then up to the caller.
        QVERIFY(second && second != t.deep);
        QCOMPARE(t.sub->find("deep", false), t.deep);
    }

    // An id is refused when a recursive find from the node would reach it, the node's own id
    // included. "hidden" is accepted since it lies below a file, so ids are unique only within
    // that reach.
    void appendRefusesDuplicates_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("added");
        QTest::newRow("own id") << "disk_root" << false;
        QTest::newRow("direct child") << "b" << false;
        QTest::newRow("in folder subtree") << "deep" << false;
        QTest::newRow("below a file") << "hidden" << true;
        QTest::newRow("new") << "c" << true;
    }
    void appendRefusesDuplicates()
    {
        QFETCH(QString, id);
        QFETCH(bool, added);
        DocNodeTree t;
        const DocumentNode node = t.root->append(docNodeModel(id, false));
        QCOMPARE(bool(node), added);
        // Root starts with three children; a refused append must leave that number alone.
        QCOMPARE(docNodeIds(t.root).size(), added ? 4 : 3);
        if (added) {
            QCOMPARE(docNodeIds(t.root).last(), id);
            QCOMPARE(node->parentNode(), t.root);
        }
    }

    // Calls on a node without a model, or with a null model as argument, yield null results and
    // change nothing. An empty id does not match the missing model either.
    void appendWithoutModel()
    {
        DocumentNode empty(new KivoDocumentNodeQt(DocumentModel()));
        QVERIFY(!empty->append(docNodeModel("x", false)));
        QVERIFY(!empty->find("", true));
        QVERIFY(!empty->remove("x", true));
        QVERIFY(empty->childModels().isEmpty());
        DocNodeTree t;
        QVERIFY(!t.root->append(DocumentModel()));
        QVERIFY(!t.root->remove(DocumentModel(), true));
        QCOMPARE(docNodeIds(t.root).size(), 3);
    }

    void removeById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<bool>("removed");
        QTest::newRow("direct") << "dup" << false << true;
        QTest::newRow("deep, flat") << "deep" << false << false;
        QTest::newRow("deep") << "deep" << true << true;
        // Unlike find, the recursive removal also enters files, so it can take out a node that
        // find does not report.
        QTest::newRow("below a file") << "hidden" << true << true;
        QTest::newRow("below a file, flat") << "hidden" << false << false;
        // A node is not its own child, so it cannot remove itself.
        QTest::newRow("own id") << "disk_root" << true << false;
    }
    void removeById()
    {
        QFETCH(QString, id);
        QFETCH(bool, recursive);
        QFETCH(bool, removed);
        DocNodeTree t;
        const DocumentNode node = t.root->remove(id, recursive);
        QCOMPARE(bool(node), removed);
        if (removed) {
            QCOMPARE(node->model()->id(), id);
            // The removed node still names its former parent, so whether it is attached must be
            // read from the parent's child list.
            QVERIFY(!node->parentNode()->childNodes().contains(node));
        }
    }

    void removeKeepsOrderAndSubtree()
    {
        // Capturing starts before the removal, since the log lines are checked at the end.
        KivoLogCapture log;
        DocNodeTree t;
        // A weak reference observes the node without keeping it alive.
        QWeakPointer<KivoDocumentNodeQt> watchDeep = t.deep;
        const DocumentNode personal = t.root->remove("personal", false);
        QCOMPARE(personal, t.personal);
        QCOMPARE(docNodeIds(t.root), (QStringList{"dup", "b"}));
        QCOMPARE(docNodeIds(personal), (QStringList{"sub", "a"}));
        QCOMPARE(personal->parentNode(), t.root); // the parent reference stays
        QVERIFY(log.contains("[EngineDocument][KivoDocumentNodeQt::remove] meta: { [KivoDocumentModel] id: disk_root"));
        QVERIFY(log.contains("document id: personal"));
        QVERIFY(log.contains("[EngineDocument][KivoDocumentNodeQt::remove] remove"));

        // The detached subtree lives as long as something holds it.
        t = DocNodeTree();
        // The old tree's own references are gone, so the local personal alone keeps sub and,
        // through it, deep alive.
        QVERIFY(watchDeep);
        // Dropping the children releases the last owner of sub, and deep goes with it.
        personal->clear();
        QVERIFY(!watchDeep);
    }

    void treeHasNoCycles()
    {
        QWeakPointer<KivoDocumentNodeQt> watchRoot, watchDeep;
        // A QPointer becomes null when its object is destroyed, so it can watch the model without
        // sharing ownership.
        QPointer<KivoDocumentModelQt> deepModel;
        {
            // The inner block ends the life of all strong references. If a child held its parent
            // strongly, the two would keep each other alive and the weak pointers would still be
            // set afterwards.
            DocNodeTree t;
            watchRoot = t.root;
            watchDeep = t.deep;
            deepModel = t.deep->model().data();
        }
        QVERIFY(!watchRoot);
        QVERIFY(!watchDeep);
        QVERIFY(!deepModel);
    }

    void removeByModelIsIdentity()
    {
        DocNodeTree t;
        // A new model with the id "b" matches nothing: removal by model compares the object
        // itself, not its id.
        QVERIFY(!t.root->remove(docNodeModel("b", false), true));
        QCOMPARE(docNodeIds(t.root).size(), 3);
        // Deep is no direct child of root, so the flat call finds nothing and leaves it in place
        // for the recursive call that follows.
        QCOMPARE(t.root->remove(t.deep->model(), false), DocumentNode());
        QCOMPARE(t.root->remove(t.deep->model(), true), t.deep);
        QCOMPARE(docNodeIds(t.sub), QStringList{"dup"});
        QCOMPARE(t.root->remove(t.b->model(), false), t.b);
        QCOMPARE(docNodeIds(t.root), (QStringList{"personal", "dup"}));
    }

    void clearAndAppendLog()
    {
        DocNodeTree t;
        // Clearing a node that has no children is allowed and does nothing.
        t.b->clear();
        QVERIFY(t.b->childModels().isEmpty());
        // Created after the tree, so the lines of its construction are not captured and the
        // matches come from the one append below.
        KivoLogCapture log;
        t.root->append(docNodeModel("c", false));
        QVERIFY(log.contains("[EngineDocument][KivoDocumentNodeQt::append] entry"));
        QVERIFY(log.contains("[EngineDocument][KivoDocumentNodeQt::append] meta: { [KivoDocumentModel] id: disk_root"));
        QVERIFY(log.contains(", child: { [KivoDocumentModel] id: c,"));
        t.root->clear();
        QVERIFY(t.root->childNodes().isEmpty());
        // clear drops the children but keeps the node's own model, so the root still finds itself
        // by id.
        QVERIFY(t.root->find("disk_root", true));
    }
};

// Nodes and models need no GUI, so a core application is enough here as well.
QTEST_GUILESS_MAIN(TestKivoDocumentNodeQt)
#include "tst_kivodocumentnodeqt.moc"
