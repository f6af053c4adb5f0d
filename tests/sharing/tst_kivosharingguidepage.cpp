// The guide page of the empty sharing area: its two states, its four buttons and the actions
// they show and trigger.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "sharing/kivosharingguidepage.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// The page lives on the stack as a child of a parent widget and is declared after it. It is
// therefore destroyed first and leaves the parent's child list; otherwise the parent would try to
// delete it.
class TestKivoSharingGuidePage : public QObject
{
    Q_OBJECT

private:
    // The tests rely on the order in which the buttons are found: 0 share file, 1 whiteboard, 2
    // screen share, 3 media file. Inserting a button elsewhere in the page shifts these indexes.
    static QList<KivoToolButton *> guideButtons(const KivoSharingGuidePage &page)
    {
        return page.findChildren<KivoToolButton *>();
    }

private slots:
    void initTestCase() { initUiTexts(); }

    void newPageInvitesNothingYet()
    {
        QWidget parent;
        KivoSharingGuidePage page(&parent);
        QCOMPARE(page.objectName(), QStringLiteral("interactive_guide_page"));
        QCOMPARE(page.parentWidget(), &parent);
        auto *title = page.findChild<QLabel *>("guide_title");
        auto *tips = page.findChild<QLabel *>("guide_tips");
        QVERIFY(title && tips);
        QVERIFY(title->text().isEmpty());
        QCOMPARE(tips->text(), kText_share_await);
        QCOMPARE(title->alignment(), Qt::AlignCenter);

        const QList<KivoToolButton *> buttons = guideButtons(page);
        QCOMPARE(buttons.size(), 4);
        for (KivoToolButton *b : buttons) {
            QCOMPARE(b->size(), QSize(114, 40));
            QCOMPARE(b->minimumSize(), QSize(114, 40));
            QCOMPARE(b->maximumSize(), QSize(114, 40));
            QVERIFY(b->iconName().isEmpty());
        }
        // the buttons sit in one frame, in order, between title and tips above them
        parent.resize(800, 600);
        page.resize(800, 600);
        parent.show();
        // Positions and visibility are settled only once the window is shown and laid out, so the
        // measurements below must come after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // QRect::right() is x plus width minus one, hence the extra - 1. A button at x 0 with
        // width 114 has right 113; the next one at 144 gives 144 - 113 - 1 = 30.
        for (int i = 1; i < buttons.size(); ++i)
            QCOMPARE(buttons.at(i)->x() - buttons.at(i - 1)->geometry().right() - 1, 30);
        QVERIFY(title->geometry().bottom() < tips->geometry().top());
        // A button's own y counts from the frame that holds it, so it is mapped to the page before
        // it is compared with the tips label.
        QVERIFY(tips->geometry().bottom() < buttons.first()->mapTo(&page, QPoint(0, 0)).y());
        for (KivoToolButton *b : buttons)
            QVERIFY(b->isVisible());
    }

    void guideStates_data()
    {
        // The states are applied one after another, which lets a row show that an unknown value
        // such as 2 or -1 keeps the earlier texts and buttons. On a new page it keeps the initial
        // texts.
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<bool>("buttonsShown");

        QTest::newRow("start") << QList<int>{0} << kText_guide_begin_sharing << QString() << true;
        QTest::newRow("waiting") << QList<int>{1} << kText_waiting_for_sharing << kText_await_host_to_come << false;
        QTest::newRow("waiting then start") << QList<int>{1, 0} << kText_guide_begin_sharing << QString() << true;
        QTest::newRow("unknown keeps waiting") << QList<int>{1, 2} << kText_waiting_for_sharing
                                               << kText_await_host_to_come << false;
        QTest::newRow("unknown keeps start") << QList<int>{0, -1} << kText_guide_begin_sharing << QString() << true;
        QTest::newRow("unknown on a new page") << QList<int>{2} << QString() << kText_share_await << true;
    }

    void guideStates()
    {
        QFETCH(QList<int>, states);
        QFETCH(QString, title);
        QFETCH(QString, tips);
        QFETCH(bool, buttonsShown);

        QWidget parent;
        KivoSharingGuidePage page(&parent);
        // isVisible() is false for children of a window that is not shown, so without this the
        // rows that expect visible buttons would fail.
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        for (int state : states)
            page.setGuideState(state);
        QCOMPARE(page.findChild<QLabel *>("guide_title")->text(), title);
        QCOMPARE(page.findChild<QLabel *>("guide_tips")->text(), tips);
        for (KivoToolButton *b : guideButtons(page))
            QCOMPARE(b->isVisible(), buttonsShown);
    }

    void actionsAreRenamedShownAndTriggered()
    {
        QWidget parent;
        KivoSharingGuidePage page(&parent);
        page.setGuideState(0);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        // One action starts with its own text and three without; after attaching, both kinds must
        // carry the page's wording.
        QAction file(QStringLiteral("menu wording")), board, screen, media;
        page.attachShareFileAction(&file);
        page.attachWhiteboardAction(&board);
        page.attachScreenShareAction(&screen);
        page.attachMediaFileAction(&media);

        const QList<QAction *> actions{&file, &board, &screen, &media};
        const QStringList texts{kText_share_file, kText_whiteboard_cooperation, kText_screen_share,
                                kText_sharing_media_file};
        const QList<KivoToolButton *> buttons = guideButtons(page);
        for (int i = 0; i < 4; ++i) {
            // the action takes the page's wording, so a menu sharing it reads the same
            QCOMPARE(actions.at(i)->text(), texts.at(i));
            QCOMPARE(buttons.at(i)->defaultAction(), actions.at(i));
            QCOMPARE(buttons.at(i)->text(), texts.at(i));
            QSignalSpy triggered(actions.at(i), &QAction::triggered);
            QTest::mouseClick(buttons.at(i), Qt::LeftButton);
            QCOMPARE(triggered.count(), 1);
            // For each of the other three actions the same button is clicked again under a new
            // spy. A click must reach its own action and none of its neighbours.
            for (int j = 0; j < 4; ++j) {
                if (j == i)
                    continue;
                QSignalSpy other(actions.at(j), &QAction::triggered);
                QTest::mouseClick(buttons.at(i), Qt::LeftButton);
                QCOMPARE(other.count(), 0);
            }
        }

        // a disabled action disables its button
        media.setEnabled(false);
        // The button follows its default action's enabled state, and did so here after the action
        // was attached, not just at the moment of attaching.
        QVERIFY(!buttons.at(3)->isEnabled());

        // null detaches: the button no longer triggers the old action
        page.attachScreenShareAction(nullptr);
        QCOMPARE(buttons.at(2)->defaultAction(), nullptr);
        QSignalSpy screenTriggered(&screen, &QAction::triggered);
        // The click goes to the same button as before, but with no default action left the spy on
        // the old action must stay at 0.
        QTest::mouseClick(buttons.at(2), Qt::LeftButton);
        QCOMPARE(screenTriggered.count(), 0);
    }
};

QTEST_MAIN(TestKivoSharingGuidePage)
#include "tst_kivosharingguidepage.moc"
