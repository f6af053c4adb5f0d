// The move-to picker and the mask pop-up: the root record and the disabled sub-trees written into
// the folder tree, replies that are not objects, confirming and cancelling, the placement over
// the parent, and the row painting of the picker's delegate.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarejsontreemodel.h"
#include "clouddisk/kivocoursewaremovetoview.h"
#include "clouddisk/kivocoursewaremovetoviewdelegate.h"
#include "clouddisk/kivomaskpopup.h"
#include "tests/support/kivomodelprobe.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

namespace {
// Entries of this type stay in the picker's tree. Those of another type, such as fa with 8 or fr
// with 1, are expected to be missing after a fill.
const int kFolder = 0x10000000;

// The name is the id in upper case ("a" becomes "A"), so a check can tell which of the two a row
// shows. The child list is written even when empty, so a leaf carries an empty "file_list".
QJsonObject moveEntry(const QString &id, int type, const QJsonArray &children = QJsonArray())
{
    return QJsonObject{{QStringLiteral("file_info"),
                        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id.toUpper()},
                                    {QStringLiteral("type"), type}}},
                       {QStringLiteral("file_list"), children}};
}

// root { a { a1 { a11 }, fa }, b, fr }
QByteArray moveReply()
{
    const QJsonObject a1 = moveEntry(QStringLiteral("a1"), kFolder, QJsonArray{moveEntry(QStringLiteral("a11"), kFolder)});
    const QJsonObject a = moveEntry(QStringLiteral("a"), kFolder, QJsonArray{a1, moveEntry(QStringLiteral("fa"), 8)});
    // The top record has an id of its own, yet the tests expect an empty id on the root row: the
    // fill has to replace this record's identity, not pass it on.
    QJsonObject top = moveEntry(QStringLiteral("server-root"), kFolder,
                                QJsonArray{a, moveEntry(QStringLiteral("b"), kFolder), moveEntry(QStringLiteral("fr"), 1)});
    return QJsonDocument(top).toJson();
}

// Folder ids of the tree with a "-" for every folder that cannot be chosen.
QStringList moveTreeState(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    // Walks depth first: each row is followed at once by everything below it, so the reply above
    // reads root, a, a1, a11, b. A row without children ends the recursion with an empty list.
    QStringList state;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const bool enabled = model.flags(index) & Qt::ItemIsEnabled;
        // The brackets make the prefix a string of its own before the id is added. An enabled root
        // with an empty id therefore gives an empty entry, while a disabled one would give "-".
        state << (enabled ? QString() : QStringLiteral("-")) + index.data(KivoCoursewareJsonTreeModel::IdRole).toString();
        state << moveTreeState(model, index);
    }
    return state;
}

// The smallest usable mask: it only supplies the content widget that the base class places.
// Without content it returns null, which is how the placement test reaches that branch.
class TestMaskContent : public KivoMaskPopup
{
public:
    TestMaskContent(QWidget *parent, bool withContent)
        : KivoMaskPopup(QStringLiteral("test_mask"), parent)
    {
        if (withContent) {
            // The mask is the parent and so deletes the content. The fixed size keeps a layout or
            // size hint from changing the centre that is checked later.
            m_content = new QWidget(this);
            m_content->setFixedSize(100, 60);
        }
    }
    QWidget *contentWidget() override { return m_content; }

private:
    QWidget *m_content = nullptr;
};
} // namespace

class TestKivoCoursewareMoveToView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void disablesMovedFolders_data();
    void disablesMovedFolders();
    void rootRecordNamesTheSpace();
    void replyThatIsNoObjectKeepsTree();
    void confirmAndCancel();
    void placementOverParent();
    void delegatePaintsRows();
    void folderNamesAreReadable();

private:
    // A member because the application keeps only a pointer to an installed translator, which must
    // therefore outlive every test function.
    QTranslator m_translator;
};

void TestKivoCoursewareMoveToView::initTestCase()
{
    // Registers the translation resource by hand, as is needed when it is linked in from a static
    // library. It has to run before load() looks the file up.
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    // Comes after installTranslator(), so that a text looked up in here finds its translation.
    initUiTexts();
}

void TestKivoCoursewareMoveToView::disablesMovedFolders_data()
{
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("state");
    // The expected entry of the root row: its id is empty and it carries no "-" in any of the
    // cases below.
    const QString root;
    QTest::newRow("nothing moved") << QStringList()
                                   << QStringList{root, QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a11"),
                                                  QStringLiteral("b")};
    // Files have no row, so naming them changes nothing. The empty id equals the root row's own
    // id, and the root must still stay enabled.
    QTest::newRow("only files moved") << QStringList{QStringLiteral("fa"), QStringLiteral("fr"), QString()}
                                      << QStringList{root, QStringLiteral("a"), QStringLiteral("a1"),
                                                     QStringLiteral("a11"), QStringLiteral("b")};
    QTest::newRow("a folder and all below it") << QStringList{QStringLiteral("a")}
                                               << QStringList{root, QStringLiteral("-a"), QStringLiteral("-a1"),
                                                              QStringLiteral("-a11"), QStringLiteral("b")};
    // Disabling runs downwards only: a1 takes a11 with it, while the parent a can still be chosen.
    // The ids are handled independently, so b is disabled as well.
    QTest::newRow("a sub-folder and a sibling")
        << QStringList{QStringLiteral("a1"), QStringLiteral("b")}
        << QStringList{root, QStringLiteral("a"), QStringLiteral("-a1"), QStringLiteral("-a11"), QStringLiteral("-b")};
}

void TestKivoCoursewareMoveToView::disablesMovedFolders()
{
    QFETCH(QStringList, moved);
    QFETCH(QStringList, state);

    QWidget page;
    // Declared after the page, so it is destroyed first and leaves the page's child list. In the
    // other order the page would try to delete an object on the stack.
    KivoCoursewareMoveToView picker(&page);
    // Attached before the fill, so that it is in place while setFolderTree() changes the model.
    KivoModelProbe tester(picker.treeModel());
    picker.setFolderTree(moveReply(), moved);
    QCOMPARE(moveTreeState(*picker.treeModel()), state);

    // The root row is chosen and open after every fill.
    const QModelIndex root = picker.treeModel()->index(0, 0);
    // The comparison is with the whole selection, so a second selected row fails too. Confirming
    // right after a fill relies on this root selection.
    QCOMPARE(picker.folderTree()->selectionModel()->selectedIndexes(), QModelIndexList{root});
    QVERIFY(picker.folderTree()->isExpanded(root));
}

void TestKivoCoursewareMoveToView::rootRecordNamesTheSpace()
{
    // Guards the loop below: with equal texts both passes would succeed whichever space the root
    // row named.
    QVERIFY(kText_file_my_cloud_disk != kText_file_enterprise_cloud_disk);
    for (bool organization : {false, true}) {
        QWidget page;
        KivoCoursewareMoveToView picker(&page);
        // The flag goes in before the fill. That order is what is checked here, not a change of
        // the flag on a tree that is already filled.
        picker.setOrganizationList(organization);
        picker.setFolderTree(moveReply(), QStringList());
        const QModelIndex root = picker.treeModel()->index(0, 0);
        QCOMPARE(root.data().toString(),
                 organization ? QString(kText_file_enterprise_cloud_disk) : QString(kText_file_my_cloud_disk));
        QVERIFY(root.data(KivoCoursewareJsonTreeModel::IdRole).toString().isEmpty());
    }

    // The disabling pass writes "enable" and keeps the other keys of a folder.
    const QJsonObject tree = QJsonDocument::fromJson(moveReply()).object();
    const QJsonObject changed = KivoCoursewareJsonTreeModel::disableFolder(tree, QStringLiteral("a"));
    const QJsonObject a = changed.value(QStringLiteral("file_list")).toArray().at(0).toObject();
    // Compared as a JSON value and not through toBool(), which would also give false for a missing
    // key. Only a written false passes.
    QCOMPARE(a.value(QStringLiteral("file_info")).toObject().value(QStringLiteral("enable")), QJsonValue(false));
    QCOMPARE(a.value(QStringLiteral("file_info")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("A"));
    QVERIFY(!changed.value(QStringLiteral("file_info")).toObject().contains(QStringLiteral("enable")));
    // The top list went in with a, b and fr. Dropping fr leaves 2, and a keeps position 0, which
    // the lookup above depends on.
    QCOMPARE(changed.value(QStringLiteral("file_list")).toArray().size(), 2); // the file is gone
}

void TestKivoCoursewareMoveToView::replyThatIsNoObjectKeepsTree()
{
    QWidget page;
    // isVisible() is true only when the ancestors are visible too, so the page has to be shown for
    // the last check to succeed.
    page.show();
    KivoCoursewareMoveToView picker(&page);
    // b is disabled in this first fill, so the kept state contains "-b". A later call that wrongly
    // applied its empty moved list would turn it into "b" and be noticed.
    picker.setFolderTree(moveReply(), QStringList{QStringLiteral("b")});
    const QStringList before = moveTreeState(*picker.treeModel());
    QSignalSpy resets(picker.treeModel(), &QAbstractItemModel::modelReset);
    // Three ways to be no object: valid JSON of another kind, text that does not parse, and no
    // bytes at all.
    for (const QByteArray &reply : {QByteArrayLiteral("[1, 2]"), QByteArrayLiteral("garbage"), QByteArray()}) {
        picker.setFolderTree(reply, QStringList());
        QCOMPARE(moveTreeState(*picker.treeModel()), before);
    }
    // Equal content alone would not show whether the model had been rebuilt. A reset would also
    // have cost the view its selection and expansion.
    QCOMPARE(resets.count(), 0);
    picker.popup();
    QVERIFY(picker.isVisible());
}

void TestKivoCoursewareMoveToView::confirmAndCancel()
{
    QWidget page;
    page.resize(540, 490);
    auto *picker = new KivoCoursewareMoveToView(&page);
    picker->setContentSize(340, 294);
    // A child that was not explicitly hidden appears together with its parent. Hiding it before
    // page.show() leaves popup() as the only thing that can make it visible.
    picker->hide();
    page.show();
    QSignalSpy confirmed(picker, &KivoCoursewareMoveToView::confirmMove);
    auto *confirm = picker->findChild<QAbstractButton *>(QStringLiteral("move_to_folder_confirm_btn"));
    auto *cancel = picker->findChild<QAbstractButton *>(QStringLiteral("move_to_folder_cancel_btn"));
    QVERIFY(confirm && cancel);

    // Confirming at once moves into the top folder of the space.
    picker->setFolderTree(moveReply(), QStringList());
    picker->popup();
    QVERIFY(picker->isVisible());
    confirm->click();
    QCOMPARE(confirmed.count(), 1);
    // The fill selected the root row, whose id is empty, so the signal carries an empty string for
    // the top folder.
    QCOMPARE(confirmed.last().at(0).toString(), QString());
    QVERIFY(!picker->isVisible());

    // A chosen folder.
    picker->popup();
    QTreeView *tree = picker->folderTree();
    // Below the root, a is row 0 and b is row 1. The file fr takes no row.
    const QModelIndex b = picker->treeModel()->index(1, 0, picker->treeModel()->index(0, 0));
    // ClearAndSelect drops the root row that was selected so far. A plain Select could leave two
    // rows chosen and the confirmed id unclear.
    tree->selectionModel()->select(b, QItemSelectionModel::ClearAndSelect);
    confirm->click();
    QCOMPARE(confirmed.count(), 2);
    QCOMPARE(confirmed.last().at(0).toString(), QStringLiteral("b"));

    // Nothing chosen: nothing happens; cancel hides without a word.
    picker->popup();
    tree->selectionModel()->clearSelection();
    confirm->click();
    QCOMPARE(confirmed.count(), 2);
    QVERIFY(picker->isVisible());
    cancel->click();
    QVERIFY(!picker->isVisible());
    QCOMPARE(confirmed.count(), 2);
}

void TestKivoCoursewareMoveToView::placementOverParent()
{
    QWidget page;
    page.resize(540, 490);
    page.show();

    auto *picker = new KivoCoursewareMoveToView(&page);
    picker->setContentSize(340, 294);
    picker->popup();
    // A child's geometry is in its parent's coordinates, so equality with page.rect() means the
    // picker covers the page from corner to corner.
    QCOMPARE(picker->geometry(), page.rect());
    auto *content = picker->findChild<QWidget *>(QStringLiteral("move_to_view_content"));
    QCOMPARE(content->size(), QSize(340, 294));
    // With 340 x 294 inside 540 x 490 the ideal place is (100, 98), and both centres then round to
    // (269, 244). The tolerance leaves room for a pixel of rounding in each direction.
    QVERIFY((content->geometry().center() - picker->rect().center()).manhattanLength() <= 2);

    auto *mask = new TestMaskContent(&page, true);
    QVERIFY(!mask->isVisible());
    mask->popup();
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->geometry(), page.rect());
    QVERIFY((mask->contentWidget()->geometry().center() - mask->rect().center()).manhattanLength() <= 2);

    // Without a content widget or a parent nothing happens.
    auto *empty = new TestMaskContent(&page, false);
    empty->popup();
    QVERIFY(!empty->isVisible());
    // On the stack because it has no parent that would delete it. There is then nothing to cover,
    // and popup() must leave it hidden.
    TestMaskContent orphan(nullptr, true);
    orphan.popup();
    QVERIFY(!orphan.isVisible());
    KivoCoursewareMoveToView orphanPicker(nullptr);
    orphanPicker.hide();
    orphanPicker.popup();
    QVERIFY(!orphanPicker.isVisible());
}

void TestKivoCoursewareMoveToView::delegatePaintsRows()
{
    QStandardItemModel model;
    auto *root = new QStandardItem(QString()); // no text: only an icon could paint
    root->appendRow(new QStandardItem(QStringLiteral("child")));
    model.appendRow(root);
    const QModelIndex rootIndex = model.index(0, 0);
    const QModelIndex childIndex = model.index(0, 0, rootIndex);

    KivoCoursewareMoveToViewDelegate delegate;
    // Calls the delegate directly with a hand-made option, so any mix of states can be painted
    // without a view, a real selection or a mouse.
    auto paintRow = [&delegate](const QModelIndex &index, QStyle::State state) {
        QImage image(300, 30, QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Filling it makes "still black" mean "not painted" in
        // every check below.
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = state;
        delegate.paint(&painter, option, index);
        return image;
    };

    const QColor highlight(QStringLiteral("#333638"));
    // The pixel at (299, 0) is the top right corner, away from the icon and the short text at the
    // left, so it shows the row's background alone.
    QCOMPARE(paintRow(childIndex, QStyle::State_Enabled | QStyle::State_Selected).pixelColor(299, 0), highlight);
    QCOMPARE(paintRow(childIndex, QStyle::State_Enabled | QStyle::State_MouseOver).pixelColor(299, 0), highlight);
    // A row that is selected but not enabled gets no highlight, so a folder that cannot be chosen
    // does not look chosen.
    QCOMPARE(paintRow(childIndex, QStyle::State_Selected).pixelColor(299, 0), QColor(Qt::black));
    QCOMPARE(paintRow(childIndex, QStyle::State_Enabled).pixelColor(299, 0), QColor(Qt::black));

    // The folder icon sits at the left of a child row only.
    auto iconArea = [](const QImage &image) {
        // Counts the pixels that are no longer black in a box of 20 x 16 at the left edge. Rows 7
        // to 22 are the middle 16 of the image's 30.
        int painted = 0;
        for (int x = 0; x < 20; ++x)
            for (int y = 7; y < 23; ++y)
                painted += image.pixelColor(x, y) != QColor(Qt::black);
        return painted;
    };
    QVERIFY(iconArea(paintRow(childIndex, QStyle::State_Enabled)) > 0);
    // This works because the root item has no text. Text drawn in the same box would be counted
    // like an icon.
    QCOMPARE(iconArea(paintRow(rootIndex, QStyle::State_Enabled)), 0);
}

// The rows are written in light ink (the delegate's pen): the tree lies on a dark ground, so a
// folder's name can be read in the picker.
void TestKivoCoursewareMoveToView::folderNamesAreReadable()
{
    QWidget page;
    page.resize(540, 490);
    page.show();
    auto *picker = new KivoCoursewareMoveToView(&page);
    picker->setContentSize(340, 294);
    picker->setFolderTree(moveReply(), QStringList());
    picker->popup();
    QTreeView *tree = picker->folderTree();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage image = tree->viewport()->grab().toImage();
    // Below the last row: the tree's own ground.
    const QColor ground = image.pixelColor(image.width() / 2, image.height() - 3);
    QVERIFY2(ground.lightness() < 96, qPrintable(ground.name()));
}

// Needs the moc include after it, because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestKivoCoursewareMoveToView)
#include "tst_kivocoursewaremovetoview.moc"
