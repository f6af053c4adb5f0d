/*
 * Checks the organization tree, in which a node fills itself from a map and builds its children
 * from the nested list in it, and the company record, which is read from a map too. The tests
 * write their input as JSON, pass the parsed map to fromMap() and look at the links, bounds and
 * fields that result. They also fix what a partial map keeps or resets, and that a node deletes
 * its children whether it built them or got them through appendChild().
 */
#include "services/kivocompanyinfo.h"
#include "services/kivoorganizationnode.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using AccountService::KivoOrganizationNode;

namespace {

// Text that is not a JSON object gives an empty map and no error, so a typo in a literal shows up
// as wrong values in the checks.
QVariantMap parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

} // namespace

class TestKivoOrganizationNode : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        KivoOrganizationNode node;
        // A new node starts at level 1, whereas a filled map without "level" sets it to 0.
        QCOMPARE(node.m_level, 1);
        QCOMPARE(node.childCount(), 0);
        QVERIFY(!node.parentNode());
        QCOMPARE(QString::fromLatin1(node.metaObject()->className()),
                 QStringLiteral("AccountService::KivoOrganizationNode"));
    }

    void buildsTree()
    {
        KivoOrganizationNode root;
        // Bob and Cai carry no parent_id, yet they get their parent below: the links follow the
        // nesting of the JSON, not the ids.
        root.fromMap(parse(R"({"id":"d1","name":"Company","member_count":3,"level":1,"children":[
            {"id":"u5","parent_id":"d1","name":"Ann","is_user":true,"cellphone":"139","email":"a@x",
             "can_modify":true,"activated":true},
            {"id":"d2","parent_id":"d1","name":"Sales","level":2,"disabled":true,"children":[
                {"id":"u6","name":"Bob","is_user":true}]},
            {"id":"u7","name":"Cai"}]})"));
        QCOMPARE(root.m_id, QStringLiteral("d1"));
        QCOMPARE(root.m_memberCount, 3);
        QCOMPARE(root.childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(root.child(i)->row(), i);
            // For children built from a map, the node link and the QObject parent agree. A child
            // added by appendChild() has neither.
            QCOMPARE(root.child(i)->parentNode(), &root);
            QCOMPARE(root.child(i)->parent(), &root);
        }
        const KivoOrganizationNode *ann = root.child(0);
        QCOMPARE(ann->m_parentId, QStringLiteral("d1"));
        QVERIFY(ann->m_isUser && ann->m_canModify && ann->m_activated && !ann->m_disabled);
        QCOMPARE(ann->m_cellphone, QStringLiteral("139"));
        QCOMPARE(ann->m_email, QStringLiteral("a@x"));
        QCOMPARE(ann->m_level, 0); // missing "level" reads as 0
        const KivoOrganizationNode *sales = root.child(1);
        QCOMPARE(sales->m_level, 2);
        QVERIFY(sales->m_disabled);
        QCOMPARE(sales->childCount(), 1);
        QCOMPARE(sales->child(0)->m_name, QStringLiteral("Bob"));
        QCOMPARE(sales->child(0)->parentNode(), sales);
        QCOMPARE(root.child(2)->avatarText(), QStringLiteral("Ca"));
    }

    void childBounds_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("found");
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("1") << 1 << true;
        // With two children the valid indexes are 0 and 1, so the count itself is the first one
        // past the end.
        QTest::newRow("count") << 2 << false;
        QTest::newRow("min int") << std::numeric_limits<int>::min() << false;
    }
    void childBounds()
    {
        QFETCH(int, index);
        QFETCH(bool, found);
        KivoOrganizationNode root;
        root.fromMap(parse(R"({"id":"d1","children":[{"id":"a"},{"id":"b"}]})"));
        QCOMPARE(root.child(index) != nullptr, found);
    }

    void partialMaps()
    {
        KivoOrganizationNode node;
        node.m_parentId = QStringLiteral("keep");
        node.m_name = QStringLiteral("keep");
        // An empty map changes nothing, so even the level keeps its initial 1.
        node.fromMap({});
        QCOMPARE(node.m_name, QStringLiteral("keep"));
        QCOMPARE(node.m_level, 1);
        // A map with content is applied: the missing parent_id keeps the old value, while the
        // missing level falls to 0.
        node.fromMap(parse(R"({"name":"n"})"));
        QCOMPARE(node.m_parentId, QStringLiteral("keep"));
        QVERIFY(node.m_id.isEmpty());
        QCOMPARE(node.m_level, 0);
        QCOMPARE(node.childCount(), 0);
    }

    void appendChildAndOwnership()
    {
        // A QPointer turns null when its object is deleted, so the checks after the block can see
        // the deletion without touching freed memory.
        QPointer<KivoOrganizationNode> built;
        QPointer<KivoOrganizationNode> appended;
        QPointer<KivoOrganizationNode> grandChild;
        {
            KivoOrganizationNode root;
            root.fromMap(parse(R"({"id":"d1","children":[{"id":"a","children":[{"id":"g"}]}]})"));
            built = root.child(0);
            grandChild = root.child(0)->child(0);
            // The root deletes this node in the end, so it has to come from new and must not be
            // deleted here.
            auto *extra = new KivoOrganizationNode;
            root.appendChild(extra);
            appended = extra;
            // The row is right although parentNode() is null, so it does not rest on that link.
            QCOMPARE(extra->row(), 1);
            QVERIFY(!extra->parent());
            QVERIFY(!extra->parentNode());
            QCOMPARE(root.child(1), extra);
        }
        QVERIFY(built.isNull());
        QVERIFY(appended.isNull());
        QVERIFY(grandChild.isNull());
    }

    void parentOfAnotherClass()
    {
        // The plain object is declared first and so destroyed last. The other way round, it would
        // delete its child, which lives on the stack.
        QObject plain;
        KivoOrganizationNode node(&plain);
        QVERIFY(!node.parentNode());
    }

    void checkedFlag()
    {
        KivoOrganizationNode node;
        QVERIFY(!node.isChecked());
        node.setChecked(true);
        QVERIFY(node.isChecked());
    }

    void companyInfo()
    {
        // The nested admin object is flattened into the m_admin fields.
        KivoCompanyInfo info;
        info.fromMap(parse(R"({"id":12,"name":"Co","admin":{"id":3,"name":"Ann","cellphone":"139",
            "country_code":"+86"}})"));
        QCOMPARE(info.m_id, 12u);
        QCOMPARE(info.m_name, QStringLiteral("Co"));
        QCOMPARE(info.m_adminId, 3u);
        QCOMPARE(info.m_adminName, QStringLiteral("Ann"));
        QCOMPARE(info.m_adminCellphone, QStringLiteral("139"));
        QCOMPARE(info.m_adminCountryCode, QStringLiteral("+86"));
        // Unlike a node's parent_id, the admin name does not survive a map that lacks it. An id
        // that is not a number reads as 0.
        info.fromMap(parse(R"({"id":"x"})"));
        QCOMPARE(info.m_id, 0u);
        QVERIFY(info.m_adminName.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKivoOrganizationNode)
#include "tst_kivoorganizationnode.moc"
