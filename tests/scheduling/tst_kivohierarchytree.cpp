// The organisation tree of the attendee picker over the embedded backend's demo company: rows,
// locked marks of the host and the signed-in user, clicks on marks and names, and the marks the
// service reports back.

#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "scheduling/kivohierarchytree.h"
#include "scheduling/kivohierarchytreemodel.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoorganizationnode.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

using AccountService::KivoOrganizationNode;

namespace {
constexpr int kRole = KivoHierarchyTreeModel::CheckRole;
// The same person appears as the number 10002 in initData() and updateData(), but as "u10002" in
// node ids and in the tree's signal.
constexpr int kAlice = 10002; // the meeting's host in these tests

// Searches depth first, testing a row before its children, and returns the first match, so the
// names looked up have to be unique in the tree. The result is a column 0 index, or an invalid one
// if nothing matches. The cast is unchecked: pass only a KivoHierarchyTreeModel.
QModelIndex find(const QAbstractItemModel *model, const QString &name, const QModelIndex &parent = QModelIndex())
{
    auto *tree = static_cast<const KivoHierarchyTreeModel *>(model);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (tree->nodeOf(index)->m_name == name)
            return index;
        const QModelIndex below = find(model, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Lists direct children only, in row order, so comparing the result fixes the sorting as well as
// the content.
QStringList childNames(const KivoHierarchyTreeModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.nodeOf(model.index(row, 0, parent))->m_name;
    return names;
}

// Steps from a name to the check mark of the same row, under the same parent.
QModelIndex mark(const QModelIndex &index)
{
    return index.sibling(index.row(), 1);
}
} // namespace

// The sign-in is shared by all tests, while the model is built anew for each test function and
// each data row, so marks set in one do not reach the next.
class TestHierarchyTree : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before everything else. Account 10001 is the "Demo User" row, whose missing mark
    // the tests below rely on.
    void initTestCase()
    {
        QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        QCOMPARE(int(account->currentAccount()->m_id), 10001);
    }

    // The conference service goes first, then the account service; the scripted library and the
    // deployment are dropped only after both.
    void cleanupTestCase()
    {
        KivoCoreService::instance()->uninitConferenceService();
        KivoCoreService::instance()->uninitAccountService();
        finishScriptedLibrary();
        KivoTestStart::dropDeployment();
    }

    void init()
    {
        m_model = new KivoHierarchyTreeModel(this);
        // The tester is a child of the model and is deleted with it. Until then it checks the
        // model's consistency on its signals and turns a violation into a test failure.
        new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_model);
        KivoOrganizationNode *root = nullptr;
        // Starts at -1 so that a callback that never ran cannot pass for success, which is 0.
        int error = -1;
        QVERIFY(KivoCoreService::instance()->accountService()->queryOrganizationHierarchy(
            this, [&](int e, KivoOrganizationNode *node) {
                error = e;
                root = node;
            }));
        // The callback writes to the locals above by reference, so the answer has to be delivered
        // before they are read and before init() returns.
        deliver();
        QCOMPARE(error, 0);
        QVERIFY(root && root->childCount() > 0);
        // The capture must be in place before initData(), or the entry line would be missed.
        KivoLogCapture log;
        m_model->initData(root, kAlice);
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoHierarchyTreeModel::initData] entry")));
    }

    // Deleting here, instead of leaving it to the parent, keeps the models of earlier tests from
    // piling up on the test object.
    void cleanup()
    {
        delete m_model;
        m_model = nullptr;
    }

    void seededCompany()
    {
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->columnCount(), 2);
        const QModelIndex company = m_model->index(0, 0);
        QCOMPARE(m_model->nodeOf(company)->m_name, QStringLiteral("Rilo Demo Company"));
        // Departments come before members on each level: "Demo User" stands last here, and "Video
        // Team" precedes "Alice Chen" below.
        QCOMPARE(childNames(*m_model, company),
                 (QStringList{"Engineering", "Sales", "Support", "Demo User"}));
        const QModelIndex engineering = find(m_model, QStringLiteral("Engineering"));
        QCOMPARE(childNames(*m_model, engineering), (QStringList{"Video Team", "Alice Chen", "Eve Sun"}));
        QCOMPARE(m_model->parent(engineering), company);
        // Department ids are bare numbers and member ids carry a "u", so a department and a member
        // with the same number remain distinct.
        QCOMPARE(m_model->nodeOf(engineering)->m_id, QStringLiteral("2"));
        QCOMPARE(m_model->nodeOf(find(m_model, QStringLiteral("Dan Zhou")))->m_id, QStringLiteral("u10005"));

        // Only column 1 and the check role give a value; the host and the signed-in user have none.
        const QModelIndex eve = find(m_model, QStringLiteral("Eve Sun"));
        QCOMPARE(mark(eve).data(kRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!eve.data(kRole).isValid());
        QVERIFY(!mark(eve).data(Qt::DisplayRole).isValid());
        QVERIFY(!mark(find(m_model, QStringLiteral("Alice Chen"))).data(kRole).isValid());
        QVERIFY(!mark(find(m_model, QStringLiteral("Demo User"))).data(kRole).isValid());
        QCOMPARE(mark(engineering).data(kRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m_model->flags(mark(eve)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(m_model->flags(eve), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(m_model->flags(QModelIndex()), Qt::NoItemFlags);
    }

    // A click on a member's name counts like one on the mark, but a department's name only expands
    // the row. The host's name still reports true although that row has no mark; the signed-in
    // user's row reports nothing in either column.
    void clicks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariantList>("emitted"); // id, email, isUser, checked; empty: nothing
        QTest::addColumn<bool>("expanded");
        QTest::newRow("member mark") << "Eve Sun" << 1 << QVariantList{"u10006", "eve@rilo.invalid", true, true} << false;
        QTest::newRow("member name") << "Bob Li" << 0 << QVariantList{"u10003", "bob@rilo.invalid", true, true} << false;
        QTest::newRow("own mark") << "Demo User" << 1 << QVariantList() << false;
        QTest::newRow("own name") << "Demo User" << 0 << QVariantList() << false;
        QTest::newRow("host name") << "Alice Chen" << 0 << QVariantList{"u10002", "alice@rilo.invalid", true, true}
                                   << false;
        QTest::newRow("department mark") << "Sales" << 1 << QVariantList{"3", "", false, true} << false;
        QTest::newRow("department name") << "Sales" << 0 << QVariantList() << true;
    }

    void clicks()
    {
        QFETCH(QString, name);
        QFETCH(int, column);
        QFETCH(QVariantList, emitted);
        QFETCH(bool, expanded);
        // The tree lives only inside this function, so it is gone before cleanup() deletes the
        // model it shows.
        KivoHierarchyTree tree(nullptr);
        tree.setModel(m_model);
        // The columns come from the model, so the widths can be read only after setModel().
        QCOMPARE(tree.columnWidth(0), 238);
        QCOMPARE(tree.columnWidth(1), 40);
        QSignalSpy changes(&tree, &KivoHierarchyTree::checkStateChange);
        const QModelIndex row = find(m_model, name);
        emit tree.clicked(column == 0 ? row : mark(row));
        if (emitted.isEmpty()) {
            QCOMPARE(changes.count(), 0);
        } else {
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes.first(), emitted);
            // A locked row, here the host's, emits the signal but has no check value to compare.
            if (!m_model->isLocked(m_model->nodeOf(row)))
                QCOMPARE(mark(row).data(kRole).toInt(), int(Qt::Checked));
        }
        QCOMPARE(tree.isExpanded(row), expanded);
        // A second click on a mark turns it back.
        if (!emitted.isEmpty() && column == 1) {
            emit tree.clicked(mark(row));
            // The state is the last argument of the signal, after the user flag; the search
            // table's signal has these two the other way round.
            QCOMPARE(changes.last().last().toBool(), false);
        }
    }

    // updateData() takes a bare number and a user flag, which together select the node: 10006 with
    // true is "u10006", Eve Sun. The running count of dataChanged shows which calls really changed
    // something.
    void reportedMarks()
    {
        QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
        const QModelIndex eve = find(m_model, QStringLiteral("Eve Sun"));
        KivoLogCapture log;
        m_model->updateData(10006, true, true);
        QCOMPARE(mark(eve).data(kRole).toInt(), int(Qt::Checked));
        QCOMPARE(changed.count(), 1);
        QVERIFY(log.contains(QStringLiteral(
            "[Conference][KivoHierarchyTreeModel::updateData] id: 10006, isUser: true, isChecked: true")));
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoHierarchyTreeModel::updateData] emit datachange isChecked: true")));

        m_model->updateData(3, false, true); // the department "3", not the member "u3"
        QCOMPARE(mark(find(m_model, QStringLiteral("Sales"))).data(kRole).toInt(), int(Qt::Checked));
        QCOMPARE(changed.count(), 2);

        m_model->updateData(kAlice, true, true); // the host
        m_model->updateData(99999, true, true);  // not in the tree
        m_model->updateData(10006, false, false); // a department of that number does not exist
        // None of the three calls may notify the views, so the count stays at 2 from Eve and
        // Sales.
        QCOMPARE(changed.count(), 2);
        QVERIFY(m_model->nodeOf(find(m_model, QStringLiteral("Alice Chen")))->isChecked() == false);
        QCOMPARE(mark(eve).data(kRole).toInt(), int(Qt::Checked));

        // Through column 0 a name can be written, but a check state is refused; 2 is the value of
        // Qt::Checked.
        QVERIFY(m_model->setData(eve, QStringLiteral("Eve S."), Qt::DisplayRole));
        QCOMPARE(m_model->nodeOf(eve)->m_name, QStringLiteral("Eve S."));
        QVERIFY(!m_model->setData(eve, 2, kRole));
    }

private:
    // The directory is removed with the test object, which happens after cleanupTestCase() has
    // shut the services down.
    QTemporaryDir m_dir;
    // Valid only between init() and cleanup().
    KivoHierarchyTreeModel *m_model = nullptr;
};

QTEST_MAIN(TestHierarchyTree)
#include "tst_kivohierarchytree.moc"
