// The breadcrumb bar: top level versus folder path, going back along the path, the shortened
// and elided forms of long paths, and what each button asks for.

#include "clouddisk/kivocoursewarelistfoldernavbar.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QtTest>

namespace {
// Tests the breadcrumb bar by opening folders in it and reading back its path, its buttons and the
// page it shows. The path holds every opened folder, while the buttons may show only part of it
// when the space is short. Clicks merely emit goToFolder with an id and a name; the path changes
// when openFolder() or goToTopLevel() is called. Expected widths are computed from the bar's own
// font, so the checks do not depend on the font of the machine.
const QString kTitle = QStringLiteral("My documents");

QStringList navButtonTexts(const KivoCoursewareListFolderNavBar &bar)
{
    QStringList texts;
    for (KivoToolButton *button : bar.pathButtons())
        texts << button->text();
    return texts;
}

QStringList navPathIds(const KivoCoursewareListFolderNavBar &bar)
{
    QStringList ids;
    for (const auto &step : bar.path())
        ids << step.first;
    return ids;
}

int navPage(const KivoCoursewareListFolderNavBar &bar)
{
    // Page 0 is the top-level view with just the title, and page 1 is the folder path.
    return bar.findChild<QStackedLayout *>()->currentIndex();
}

QFontMetrics navMetrics(const KivoCoursewareListFolderNavBar &bar)
{
    // Measures with the font of the top-level button, which the tests also use to work out the
    // widths of the path buttons.
    return QFontMetrics(bar.findChild<QPushButton *>(QStringLiteral("folder_nav_bar_top_level_btn"))->font());
}
} // namespace

class TestKivoCoursewareListFolderNavBar : public QObject
{
    Q_OBJECT

private slots:
    void topLevelAndPath();
    void shortPathShownInFull();
    void deepPathShortened();
    void longNameElided();
    void buttonsAskForFolders();
};

void TestKivoCoursewareListFolderNavBar::topLevelAndPath()
{
    KivoCoursewareListFolderNavBar bar;
    bar.setRootTitle(kTitle);
    QCOMPARE(navPage(bar), 0);
    QCOMPARE(bar.findChild<QPushButton *>(QStringLiteral("folder_nav_bar_top_level_btn"))->text(), kTitle);

    bar.openFolder(QStringLiteral("a"), QStringLiteral("A"));
    bar.openFolder(QStringLiteral("b"), QStringLiteral("B"));
    QCOMPARE(navPage(bar), 1);
    QCOMPARE(navPathIds(bar), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(navButtonTexts(bar), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Going back to a folder on the path drops what lies after it.
    bar.openFolder(QStringLiteral("a"), QStringLiteral("A"));
    QCOMPARE(navPathIds(bar), QStringList{QStringLiteral("a")});
    QCOMPARE(bar.pathButtons().size(), 1);

    // Both root ids and an empty id mean the top level, and the name given with them is ignored.
    // Folder a is opened first in each round, so that there is a path to clear every time.
    for (const QString &top : {QStringLiteral("personal_root"), QStringLiteral("folder_root"), QString()}) {
        bar.openFolder(QStringLiteral("a"), QStringLiteral("A"));
        bar.openFolder(top, QStringLiteral("ignored"));
        QCOMPARE(navPage(bar), 0);
        QVERIFY(bar.path().isEmpty());
        QVERIFY(bar.pathButtons().isEmpty());
        // Also checks that the old path buttons are no longer children of the bar, and not merely
        // missing from pathButtons().
        QVERIFY(bar.findChildren<KivoToolButton *>().size() == 1); // only the back button is left
    }

    // An unknown folder without a name still gets a button.
    bar.openFolder(QStringLiteral("x"), QString());
    QCOMPARE(navButtonTexts(bar), QStringList{QString()});
}

void TestKivoCoursewareListFolderNavBar::shortPathShownInFull()
{
    KivoCoursewareListFolderNavBar bar;
    // A one-letter title leaves enough room for all three names, so nothing is shortened.
    bar.setRootTitle(QStringLiteral("T"));
    const QStringList names{QStringLiteral("A"), QStringLiteral("Bb"), QStringLiteral("Ccc")};
    for (const QString &name : names)
        bar.openFolder(name.toLower(), name);
    QCOMPARE(navButtonTexts(bar), names);
    const QFontMetrics metrics = navMetrics(bar);
    for (KivoToolButton *button : bar.pathButtons()) {
        // Each button is as wide as its text plus 14 px. The shortening depends on this, since the
        // button widths are added up against the limit of the bar.
        QCOMPARE(button->width(), metrics.horizontalAdvance(button->text()) + 14);
        QCOMPARE(button->height(), 30);
        QCOMPARE(button->iconName(), QStringLiteral("cloud_disk_folder_next_level"));
    }
}

void TestKivoCoursewareListFolderNavBar::deepPathShortened()
{
    KivoCoursewareListFolderNavBar bar;
    bar.setRootTitle(kTitle);
    QStringList names;
    // Twelve folders with the ids "1" to "12" are more than the bar can show in full.
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("Dir %1").arg(i);
        bar.openFolder(QString::number(i), names.last());
    }
    const QFontMetrics metrics = navMetrics(bar);
    // How many folders remain depends on the font, so the checks work from the number of buttons.
    // With three of them, for example, the dots would be followed by "Dir 11" and "Dir 12".
    const QStringList texts = navButtonTexts(bar);
    QVERIFY(texts.size() >= 2);
    QVERIFY(texts.size() < names.size());
    QCOMPARE(texts.first(), QStringLiteral("..."));
    QCOMPARE(bar.pathButtons().first()->width(), metrics.horizontalAdvance(QStringLiteral("...")) + 14);
    // After the dots: the last folders of the path, ending with the current one.
    QCOMPARE(texts.mid(1), names.mid(names.size() - (texts.size() - 1)));
    // The top-level button takes its text width plus 12 px. Together with the path buttons it must
    // stay below 277, the same limit as the 276 used in longNameElided().
    int sum = metrics.horizontalAdvance(kTitle) + 12;
    for (KivoToolButton *button : bar.pathButtons())
        sum += button->width();
    QVERIFY2(sum < 277, qPrintable(QString::number(sum)));

    // The dots button opens the folder it stands for.
    QSignalSpy asks(&bar, &KivoCoursewareListFolderNavBar::goToFolder);
    bar.pathButtons().first()->click();
    QCOMPARE(asks.count(), 1);
    // Several folders are hidden behind the dots, and the button asks for the first of the path,
    // not for the one just before the visible part.
    QCOMPARE(asks.first().at(0).toString(), QStringLiteral("1"));
}

void TestKivoCoursewareListFolderNavBar::longNameElided()
{
    KivoCoursewareListFolderNavBar bar;
    bar.setRootTitle(kTitle);
    const QFontMetrics metrics = navMetrics(bar);
    // What the top-level button leaves of the 276 px is all the space there is for the folder
    // names.
    const int topWidth = metrics.horizontalAdvance(kTitle) + 12;
    const QString longName = QStringLiteral("A very long folder name that cannot fit into the bar at all, end");

    // One folder: its name is elided in the middle.
    bar.openFolder(QStringLiteral("one"), longName);
    // Eliding in the middle keeps both the start and the end of the name, which is why the text
    // ends in a recognisable "end".
    QString shown = bar.pathButtons().constFirst()->text();
    QVERIFY(shown != longName);
    QVERIFY(shown.startsWith(QLatin1Char('A')));
    QVERIFY(shown.endsWith(QStringLiteral("end")));
    QVERIFY(metrics.horizontalAdvance(shown) <= 276 - topWidth);

    // Two folders that do not fit even shortened: the dots and the elided current folder.
    bar.openFolder(QStringLiteral("two"), longName);
    // Even the dots and the full current name together are too wide, so the name is elided as
    // well. Its space is smaller than in the first case by the width of the dots button, which is
    // the text plus 14 px.
    QCOMPARE(bar.pathButtons().size(), 2);
    QCOMPARE(bar.pathButtons().constFirst()->text(), QStringLiteral("..."));
    shown = bar.pathButtons().constLast()->text();
    QVERIFY(shown != longName);
    QVERIFY(shown.endsWith(QStringLiteral("end")));
    QVERIFY(metrics.horizontalAdvance(shown) <= 276 - topWidth - (metrics.horizontalAdvance(QStringLiteral("...")) + 14));
}

void TestKivoCoursewareListFolderNavBar::buttonsAskForFolders()
{
    KivoCoursewareListFolderNavBar bar;
    bar.setRootTitle(kTitle);
    QSignalSpy asks(&bar, &KivoCoursewareListFolderNavBar::goToFolder);
    // Taken before any folder is opened, while the back button is the only tool button in the bar.
    auto *back = bar.findChildren<KivoToolButton *>().constFirst();
    QCOMPARE(back->iconName(), QStringLiteral("cloud_disk_folder_back"));
    auto *topLevel = bar.findChild<QPushButton *>(QStringLiteral("folder_nav_bar_top_level_btn"));
    // Reads the newest request each time it is called, so it needs at least one click before it.
    auto lastAsk = [&asks]() { return qMakePair(asks.last().at(0).toString(), asks.last().at(1).toString()); };

    bar.openFolder(QStringLiteral("a"), QStringLiteral("A"));
    // isVisibleTo() is used because the bar itself is never shown, and isVisible() would therefore
    // be false in any case.
    QVERIFY(back->isVisibleTo(&bar));
    back->click();
    // From the only folder on the path, going back means the top level, which is requested with an
    // empty id and the root title.
    QCOMPARE(lastAsk(), qMakePair(QString(), kTitle));

    bar.openFolder(QStringLiteral("b"), QStringLiteral("B"));
    bar.openFolder(QStringLiteral("c"), QStringLiteral("C"));
    // The path is now a, b, c, so going back asks for b, the folder just before the current one.
    back->click();
    QCOMPARE(lastAsk(), qMakePair(QStringLiteral("b"), QStringLiteral("B")));
    topLevel->click();
    QCOMPARE(lastAsk(), qMakePair(QString(), kTitle));
    // Position 1 is folder b only as long as the path is shown in full, which the one-letter names
    // make sure of.
    bar.pathButtons().at(1)->click();
    QCOMPARE(lastAsk(), qMakePair(QStringLiteral("b"), QStringLiteral("B")));
    // One request for each of the four clicks. openFolder() itself emits none, so the owner of the
    // bar can call it in response to a request without causing another.
    QCOMPARE(asks.count(), 4);
    // The bar does not move by itself on these requests.
    QCOMPARE(navPathIds(bar), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // Back at the top level there is nothing to go back to, so the button disappears.
    bar.goToTopLevel();
    QVERIFY(!back->isVisibleTo(&bar));
}

QTEST_MAIN(TestKivoCoursewareListFolderNavBar)
#include "tst_kivocoursewarelistfoldernavbar.moc"
