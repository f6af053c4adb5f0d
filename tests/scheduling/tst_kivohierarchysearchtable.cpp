// The attendee list: model values by mode and role, what a click on column 1 reports, and the
// name line with its search-word highlighting.

#include "scheduling/kivohierarchysearchtable.h"
#include "scheduling/kivohierarchysearchtabledelegate.h"
#include "scheduling/kivohierarchysearchtablemodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using Model = KivoHierarchySearchTableModel;
using Delegate = KivoHierarchySearchTableDelegate;

namespace {
// Only id and name are required; the defaults describe a user without contact data. The tests pass
// negative ids for rows that are no attendee, such as a section title or a hint.
KivoHierarchySearchItem item(int id, const QString &name, bool isUser = true,
                             const QString &email = QString(), const QString &phone = QString(),
                             const QString &code = QString())
{
    KivoHierarchySearchItem i;
    i.id = id;
    i.name = name;
    i.isUser = isUser;
    i.email = email;
    i.cellphone = phone;
    i.countryCode = code;
    return i;
}

// Puts each highlighted piece in square brackets and joins all pieces without a separator, so one
// string comparison checks the text, the cuts and the flags together. Two adjacent hits stay
// visible as "[a][a]", where one merged hit would read "[aa]".
QString joined(const QVector<Delegate::Piece> &pieces)
{
    QStringList out;
    for (const Delegate::Piece &p : pieces)
        out << (p.highlighted ? QStringLiteral("[%1]").arg(p.text) : p.text);
    return out.join(QString());
}
} // namespace

class TestHierarchySearchTable : public QObject
{
    Q_OBJECT
private slots:
    // The checks address rows by position: 0 section, 1 hint, 2 user, 3 department, 4 locked host.
    // Reordering the list below breaks them.
    void modelValues()
    {
        Model model(nullptr);
        KivoHierarchySearchItem host = item(3, QStringLiteral("Host"));
        host.locked = true;
        model.setItems({item(-1, "Section"), item(-2, "Hint"), item(5, QString::fromUtf8("张小明"), true, "z@x", "138", "86"),
                        item(9, "Dept", false), host},
                       QStringLiteral("kw"));
        QCOMPARE(model.columnCount(), 2);
        // The list is positional: id, name, phone, e-mail, user flag, avatar text, keyword,
        // country code. Delegate::nameLine reads lists of this same layout, so a change of order
        // has to be made on both sides.
        QCOMPARE(model.index(2, 0).data().toStringList(),
                 (QStringList{"5", QString::fromUtf8("张小明"), "138", "z@x", "1", QString::fromUtf8("小明"), "kw", "86"}));
        QVERIFY(!model.index(0, 0).data(Model::NameRole).isValid());
        QCOMPARE(model.index(2, 0).data(Model::NameRole).toString(), QString::fromUtf8("张小明"));
        QCOMPARE(model.flags(model.index(1, 0)), Qt::NoItemFlags);
        QVERIFY(model.flags(model.index(2, 1)) & Qt::ItemIsUserCheckable);
        QCOMPARE(model.index(2, 1).data(Model::CheckRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.index(2, 0).data(Model::CheckRole).isValid());
        QCOMPARE(model.index(3, 1).data(Model::CheckRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.index(4, 1).data(Model::CheckRole).isValid()); // locked member
        QVERIFY(!model.index(2, 1).data(Qt::DisplayRole).isValid());
        // The mode is switched on a filled model, so the same index that was checkable above has
        // to lose the flag without a new setItems().
        model.setCheckable(false);
        QCOMPARE(model.index(2, 1).data(Qt::DisplayRole).toString(), QString());
        QVERIFY(!(model.flags(model.index(2, 1)) & Qt::ItemIsUserCheckable));

        // Latin names give their first two letters, while the Chinese name above gave its last two
        // characters; a single letter comes back whole.
        QCOMPARE(Model::avatarText("A"), QStringLiteral("A"));
        QCOMPARE(Model::avatarText("Alice"), QStringLiteral("Al"));

        // An unknown id leaves the five rows alone; 9 is the department, so exactly one row goes.
        model.removeItemById(42);
        QCOMPARE(model.rowCount(), 5);
        model.removeItemById(9);
        QCOMPARE(model.rowCount(), 4);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.keyword().isEmpty());
    }

    // Id and name must both match, and the name with its case: row 1 shares only the id, since
    // "ann" differs from "Ann", and row 2 shares only the name.
    void checkedByIdAndName()
    {
        Model model(nullptr);
        model.setItems({item(7, "Ann"), item(7, "ann"), item(8, "Ann")}, QString());
        model.setCheckedByIdAndName(7, "Ann", true);
        QCOMPARE(model.items().at(0).checked, true);
        QCOMPARE(model.items().at(1).checked, false);
        QCOMPARE(model.items().at(2).checked, false);
    }

    void clicksInColumnOne()
    {
        Model model(nullptr);
        model.setItems({item(-1, "Section"), item(5, "Five", true, "f@x"), item(9, "Dept", false)},
                       QString());
        // The model is declared before the table and so is destroyed after it; the view never
        // holds a dead model.
        KivoHierarchySearchTable table(nullptr);
        table.setModel(&model);
        // The spies have to exist before the first click, as they record only later emissions.
        // Emitting clicked() directly spares the test from showing the widget and aiming a mouse.
        QSignalSpy checks(&table, &KivoHierarchySearchTable::checkStateChange);
        QSignalSpy deletes(&table, &KivoHierarchySearchTable::deleteItem);

        emit table.clicked(model.index(0, 1)); // a section title ignores clicks
        emit table.clicked(model.index(1, 0)); // column 0 means nothing
        QCOMPARE(checks.count(), 0);
        QCOMPARE(model.items().at(0).checked, false);

        emit table.clicked(model.index(1, 1));
        emit table.clicked(model.index(2, 1));
        QCOMPARE(checks.count(), 2);
        // The arguments are id, e-mail, new check state and user flag, so the department's record
        // ends in true, false.
        QCOMPARE(checks.at(0), (QVariantList{5, "f@x", true, true}));
        QCOMPARE(checks.at(1), (QVariantList{9, "", true, false}));
        // Nothing but the spies listens here, so the table itself has stored the mark in the
        // model.
        QVERIFY(model.items().at(1).checked);
        // Clicking the same row again toggles it: the third record carries false as its state.
        emit table.clicked(model.index(1, 1));
        QCOMPARE(checks.at(2).at(2).toBool(), false);

        model.setCheckable(false);
        model.setDeletable(true);
        emit table.clicked(model.index(1, 1));
        QCOMPARE(deletes.count(), 1);
        QCOMPARE(deletes.at(0), (QVariantList{5, "f@x"}));
        QCOMPARE(model.rowCount(), 3); // the controller removes the row
    }

    void nameLine_data()
    {
        QTest::addColumn<QStringList>("display");
        QTest::addColumn<bool>("phones");
        QTest::addColumn<QString>("line");
        //                id    name   phone  email        user keyword  code
        QTest::newRow("phones, e-mail holds keyword")
            << QStringList{"1", "Bob", "138", "bob@bo.com", "1", "Bo", "bo", "86"} << true << "Bob(bob@bo.com)";
        QTest::newRow("phones, code")
            << QStringList{"1", "Bob", "138", "x@y", "1", "Bo", "Zed", "86"} << true << "Bob(86-138)";
        QTest::newRow("phones, no code")
            << QStringList{"1", "Bob", "138", "", "1", "Bo", "Zed", ""} << true << "Bob(138)";
        QTest::newRow("no phones, e-mail")
            << QStringList{"1", "Bob", "138", "x@y", "1", "Bo", "Zed", ""} << false << "Bob(x@y)";
        QTest::newRow("no phones, no e-mail")
            << QStringList{"1", "Bob", "138", "", "1", "Bo", "Zed", ""} << false << "Bob";
        QTest::newRow("department")
            << QStringList{"9", "Dept", "", "", "0", "De", "Zed", ""} << true << "Dept";
    }
    void nameLine()
    {
        QFETCH(QStringList, display);
        QFETCH(bool, phones);
        QFETCH(QString, line);
        QCOMPARE(Delegate::nameLine(display, phones), line);
    }

    void highlighting()
    {
        QCOMPARE(joined(Delegate::highlightPieces("Bob(bob@bo.com)", "bo")), QStringLiteral("Bob([bo]b@[bo].com)"));
        QCOMPARE(joined(Delegate::highlightPieces("Bob", "BOB")), QStringLiteral("Bob"));
        QCOMPARE(joined(Delegate::highlightPieces("aa", "a")), QStringLiteral("[a][a]"));
        QCOMPARE(joined(Delegate::highlightPieces("abc", QString())), QStringLiteral("abc"));
        const QString longText(100, QLatin1Char('x'));
        const QString cut = Delegate::elide180(longText);
        // The exact cut is left open. The dots count towards the size, so at most 96 of the 100
        // letters may remain.
        QVERIFY(cut.endsWith("...") && cut.size() < longText.size());
        QCOMPARE(Delegate::elide180("short"), QStringLiteral("short"));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after the
// definition.
QTEST_MAIN(TestHierarchySearchTable)
#include "tst_kivohierarchysearchtable.moc"
