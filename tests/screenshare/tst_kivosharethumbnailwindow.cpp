/*
 * Checks the picker window by itself, without controller or engine: its layout, names, icons,
 * selection, item changes and the rectangles it reports. Entries in the form of variant maps go
 * in, and the results are read from the child widgets, the signals and the stored item rectangles.
 * Those rectangles are relative to the window and in physical pixels, so they depend on the scale
 * of the fake screen and on the scroll position. The fake screens have to exist before the window
 * is built and outlive it.
 */
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "screenshare/kivosharethumbnailwindow.h"
#include "screenshare/kivothumbnailviewitem.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Builds an entry with the keys the window reads. The icon may be any variant, so a test can also
// pass one that is not an image map.
QVariantMap pickerWindowEntry(int id, const QString &title, bool screen = false, const QVariant &icon = QVariant())
{
    return {{QStringLiteral("thumbnail_id"), id},
            {QStringLiteral("handle"), qulonglong(1000 + id)},
            {QStringLiteral("window_title"), title},
            {QStringLiteral("isScreen"), screen},
            {QStringLiteral("icon_bits"), icon}};
}

// Writes four bytes for each pixel. A negative width or height is kept in the map, while the
// amount of data follows the absolute value: -40 x 30 gives 1200 pixels and 4800 bytes.
QVariantMap pickerWindowBits(int width, int height, QRgb colour)
{
    QByteArray bits;
    for (int i = 0; i < qAbs(width * height); ++i)
        bits.append(reinterpret_cast<const char *>(&colour), 4);
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}, {QStringLiteral("bits"), bits}};
}

KivoThumbnailViewItem *pickerWindowItem(QWidget *window, int id)
{
    return window->findChild<KivoThumbnailViewItem *>(QStringLiteral("thumbnailitem%1").arg(id));
}

// A window with a screen, two windows and the region entry, shown and laid out.
struct PickerWindowFixture
{
    // The ratio sets the scale of the one screen. The window is built in the body, after the
    // screens member is ready.
    explicit PickerWindowFixture(qreal ratio = 1.0)
        : screens({KivoFakeScreens::screen(QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), ratio)})
    {
        window = new KivoShareThumbnailWindow(nullptr, 2);
        window->initThumbnailView({pickerWindowEntry(1, QStringLiteral("Display 1----DP-1"), true),
                                   pickerWindowEntry(11, QStringLiteral("Editor")),
                                   pickerWindowEntry(12, QStringLiteral("Browser")),
                                   pickerWindowEntry(0, QStringLiteral("Region"))});
        window->showAndSelectDefault();
        // Lays the items out at once, so tests can compare positions without running the event
        // loop first.
        window->findChild<QWidget *>(QStringLiteral("thumbnail_container_scrollarea"))->layout()->activate();
    }
    // Deletes the window while the screens still exist, as members are destroyed after this body.
    // If a test has closed the window, the guarded pointer is null and the delete does nothing.
    ~PickerWindowFixture() { delete window; }

    KivoFakeScreens screens;
    QPointer<KivoShareThumbnailWindow> window;
};

} // namespace

class TestKivoShareThumbnailWindow : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheWindow()
    {
        PickerWindowFixture f;
        QCOMPARE(f.window->size(), QSize(720, 504));
        QVERIFY(f.window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(f.window->windowModality(), Qt::ApplicationModal);
        QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("title_label"))->text(), kText_screen_share);
        QCOMPARE(f.window->findChild<KivoToolButton *>(QStringLiteral("share_button"))->text(),
                 kText_screen_sharing_tool_begin);
        QCOMPARE(f.window->findChild<QScrollArea *>(QStringLiteral("thumbnail_scrollarea"))->size(), QSize(720, 401));
        // The map is sorted by id, so this shows which items have a rectangle and says nothing
        // about their order on screen.
        QCOMPARE(f.window->itemRects().keys(), (QList<int>{0, 1, 11, 12}));
        // Items run left to right with the margins and spacings, three to a row.
        QCOMPARE(pickerWindowItem(f.window, 1)->pos(), QPoint(32, 18));
        // The left margin of 32, an item width of 200 and a spacing of 28 put the second item at x
        // = 260.
        QCOMPARE(pickerWindowItem(f.window, 11)->pos(), QPoint(32 + 200 + 28, 18));
        // The fourth item starts the second row: the top margin 18, an item height of 155 and a
        // spacing of 18 give y = 191.
        QCOMPARE(pickerWindowItem(f.window, 0)->pos(), QPoint(32, 18 + 155 + 18));

        QVERIFY(!f.window->isShareSystemSoundChecked());
        f.window->setShareSystemSoundChecked(true);
        QVERIFY(f.window->isShareSystemSoundChecked());
        QVERIFY(f.window->findChild<QCheckBox *>()->isChecked());
    }

    void namesAndIcons()
    {
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080))});
        const QString longName = QStringLiteral("A very long window title that cannot fit under its thumbnail item");
        KivoShareThumbnailWindow window;
        // The entries cover one case each: a screen title with two separators, a long title with
        // an icon, a window title with a separator, and two icon values that are plain numbers
        // instead of maps.
        window.initThumbnailView({pickerWindowEntry(1, QStringLiteral("Screen 1----X----HDMI-1"), true),
                                  pickerWindowEntry(20, longName, false, pickerWindowBits(-40, 30, 0xff336699)),
                                  pickerWindowEntry(21, QStringLiteral("Short----name")),
                                  pickerWindowEntry(0, QStringLiteral("Region"), false, 0),
                                  pickerWindowEntry(22, QStringLiteral("Bad icon"), false, pickerWindowBits(8, 8, 0).value(QStringLiteral("width")))});

        // For a screen the last "----" and what follows are cut off, so an earlier separator stays
        // in the name. A window title is shown whole, as the next check has it.
        QCOMPARE(pickerWindowItem(&window, 1)->nameLabel()->text(), QStringLiteral("Screen 1----X"));
        QCOMPARE(pickerWindowItem(&window, 21)->nameLabel()->text(), QStringLiteral("Short----name"));
        KivoThumbnailViewItem *longItem = pickerWindowItem(&window, 20);
        const QString shown = longItem->nameLabel()->text();
        // 0x2026 is the ellipsis character, the sign that the name was shortened. The full name
        // stays available in the tooltips.
        QVERIFY(shown.contains(QChar(0x2026)));
        // beside its icon and the spacing the row (200) leaves it 174
        QVERIFY(QFontMetrics(longItem->nameLabel()->font()).horizontalAdvance(shown) <= 174);
        QCOMPARE(longItem->nameLabel()->toolTip(), longName);
        QCOMPARE(longItem->button()->toolTip(), longName);

        // A name of 190 px: whole without an icon (such as the region entry), shortened beside one.
        const QFontMetrics metrics(pickerWindowItem(&window, 0)->nameLabel()->font());
        QString wide = QStringLiteral("Share a part of the screen");
        // Text widths depend on the font, so the name is grown to at least 190 pixels and trimmed
        // to 194 at most, rather than written out.
        while (metrics.horizontalAdvance(wide) < 190)
            wide += QLatin1Char('n');
        while (metrics.horizontalAdvance(wide) > 194)
            wide.chop(1);
        // Trimming must not go too far: the name has to be wider than the 174 pixels left beside
        // an icon, or the two items below would not differ.
        QVERIFY(metrics.horizontalAdvance(wide) > 174);
        const KivoThumbnailViewItem plain(5, wide, QPixmap(), nullptr);
        QCOMPARE(plain.nameLabel()->text(), wide);
        QPixmap someIcon(20, 20);
        someIcon.fill(Qt::red);
        const KivoThumbnailViewItem withIcon(6, wide, someIcon, nullptr);
        QVERIFY(withIcon.nameLabel()->text().contains(QChar(0x2026)));

        // Finds the icon label by its size of 20 x 20 and returns null if there is none. The
        // callers use the result directly, so the label must exist even in items that hide it.
        const auto iconOf = [&window](int id) {
            const QList<QLabel *> labels = pickerWindowItem(&window, id)->findChildren<QLabel *>();
            for (QLabel *label : labels) {
                if (label->size() == QSize(20, 20))
                    return label;
            }
            return static_cast<QLabel *>(nullptr);
        };
        QVERIFY(!iconOf(20)->isHidden());
        const QImage icon = iconOf(20)->pixmap(Qt::ReturnByValue).toImage();
        // The 40 x 30 icon is halved to fit the 20 pixel label and keeps its proportions, which
        // gives 20 x 15. The negative width does not change that.
        QCOMPARE(icon.size(), QSize(20, 15));
        QCOMPARE(icon.pixel(10, 7), 0xff336699u);
        // Entry 0 has the number 0 as its icon, entry 22 a bare width and entry 1 an invalid
        // variant. None is an image map, so the label is hidden.
        QVERIFY(iconOf(0)->isHidden());
        QVERIFY(iconOf(22)->isHidden());
        QVERIFY(iconOf(1)->isHidden());
    }

    void rectanglesFollowTheScale()
    {
        PickerWindowFixture f(1.5);
        KivoThumbnailViewItem *screenItem = pickerWindowItem(f.window, 1);
        // The picture starts 20 to the right of the item and 55 below its position in the list.
        // With the item at (32, 18), 52 * 1.5 = 78 and 73 * 1.5 = 109.5, cut to 109; the size 176
        // x 99 becomes 264 x 148.
        QCOMPARE(f.window->thumbnailRect(screenItem, 0), QRectF(78, 109, 264, 148));
        // Scrolled by 100 the top is (73 - 100) * 1.5 = -40.5. The fraction is cut towards zero,
        // so the result is -40, not -41.
        QCOMPARE(f.window->thumbnailRect(screenItem, 100), QRectF(78, -40, 264, 148));
        // Here the position keeps its fraction, 43 * 1.5 = 64.5, while the height 401 * 1.5 =
        // 601.5 is cut to 601.
        QCOMPARE(f.window->visibleListRect(), QRectF(12, 64.5, 1080, 601));
        // A rectangle of four times -1 stands for "no such item". An unknown id gives the same
        // answer below and adds nothing to the stored rectangles.
        QCOMPARE(f.window->thumbnailRect(nullptr, 0), QRectF(-1, -1, -1, -1));

        QCOMPARE(f.window->itemRects().value(1), QRectF(78, 109, 264, 148));
        QCOMPARE(f.window->updateItemRect(99, 0), QRectF(-1, -1, -1, -1));
        QVERIFY(!f.window->itemRects().contains(99));

        // Scrolling stores the new rectangles before it is announced.
        QSignalSpy scrolled(f.window.data(), &KivoShareThumbnailWindow::scrollBarValueChanged);
        // Four more items make eight, which fill three rows and give the list something to scroll.
        for (int id = 30; id < 34; ++id)
            f.window->appendThumbnailItem(pickerWindowEntry(id, QStringLiteral("More")));
        QScrollBar *bar = f.window->findChild<QScrollArea *>()->verticalScrollBar();
        // The scroll range grows when the layout is next processed, so setting the value 20 has to
        // wait for it.
        QTRY_VERIFY(bar->maximum() >= 20);
        QRectF atScroll;
        KivoShareThumbnailWindow *window = f.window;
        // Reads the stored rectangle inside the slot, at the moment of the signal. A check after
        // setValue() could not tell whether the rectangle was stored before or after it.
        connect(window, &KivoShareThumbnailWindow::scrollBarValueChanged, this,
                [window, &atScroll]() { atScroll = window->itemRects().value(1); });
        bar->setValue(20);
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.at(0).at(0).toInt(), 20);
        // (18 - 20 + 55) * 1.5 is 79.5, cut to 79; the other three values do not depend on
        // scrolling.
        QCOMPARE(atScroll, QRectF(78, int((18 - 20 + 55) * 1.5), 264, 148));
    }

    void windowMovesToAnotherScale()
    {
        PickerWindowFixture f;
        f.screens.addScreen(KivoFakeScreens::screen(QStringLiteral("HDMI-1"), QRect(1920, 0, 1920, 1080), 2.0));
        // At a ratio of 1 the picture of the second item starts at 260 + 20 = 280 and 18 + 55 =
        // 73.
        QCOMPARE(f.window->itemRects().value(11), QRectF(280, 73, 176, 99));

        QSignalSpy moved(f.window.data(), &KivoShareThumbnailWindow::windowMoved);
        QRectF atMove;
        KivoShareThumbnailWindow *window = f.window;
        // As in the scrolling test, the slot records what is already stored when the signal
        // arrives.
        connect(window, &KivoShareThumbnailWindow::windowMoved, this,
                [window, &atMove]() { atMove = window->itemRects().value(11); });
        // x = 2100 lies on the second screen, which starts at 1920 and has a ratio of 2.
        f.window->move(2100, 100);
        QTRY_COMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), 0);
        // Each value is twice the one checked before the move: 280 to 560, 73 to 146, 176 to 352
        // and 99 to 198.
        QCOMPARE(atMove, QRectF(560, 146, 352, 198));
        QCOMPARE(f.window->visibleListRect(), QRectF(16, 86, 1440, 802));
    }

    void selection()
    {
        PickerWindowFixture f;
        KivoThumbnailViewItem *screenItem = pickerWindowItem(f.window, 1);
        KivoThumbnailViewItem *editor = pickerWindowItem(f.window, 11);
        QSignalSpy share(f.window.data(), &KivoShareThumbnailWindow::shareScreenBtnClick);
        KivoToolButton *shareButton = f.window->findChild<KivoToolButton *>(QStringLiteral("share_button"));

        QVERIFY(screenItem->button()->isChecked());
        shareButton->click();
        // takeFirst() also empties the spy, so each later check reads the signal of its own click.
        QCOMPARE(share.takeFirst().at(0).toInt(), 1);

        KivoLogCapture log;
        editor->button()->click();
        QVERIFY(editor->button()->isChecked());
        QVERIFY(!screenItem->button()->isChecked());
        QVERIFY(log.contains(QStringLiteral("[Share_thumbnail][KivoShareThumbnailWindow::initThumbnailView] itemBtnClick, select id: 11")));
        shareButton->click();
        QCOMPARE(share.takeFirst().at(0).toInt(), 11);

        // A second click turns the button off; the item stays selected.
        editor->button()->click();
        QVERIFY(!editor->button()->isChecked());
        shareButton->click();
        QCOMPARE(share.takeFirst().at(0).toInt(), 11);

        f.window->selectItem(12);
        QVERIFY(pickerWindowItem(f.window, 12)->button()->isChecked());
        shareButton->click();
        QCOMPARE(share.takeFirst().at(0).toInt(), 12);
        // An id without an item leaves the selection alone, so the next click still shares 12.
        f.window->selectItem(77);
        shareButton->click();
        QCOMPARE(share.takeFirst().at(0).toInt(), 12);

        // Double clicks share at once.
        QSignalSpy doubleClicked(f.window.data(), &KivoShareThumbnailWindow::itemDbClicked);
        QTest::mouseDClick(editor->button(), Qt::LeftButton);
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(doubleClicked.at(0).at(0).toInt(), 11);
    }

    void defaultSelectionOnShow()
    {
        PickerWindowFixture f;
        f.window->hide();
        // The selection of 12 is made while the window is hidden, to show that the next showing
        // does not keep it but returns to the screen.
        f.window->selectItem(12);
        f.window->showAndSelectDefault();
        QVERIFY(pickerWindowItem(f.window, 1)->button()->isChecked());
        QVERIFY(!pickerWindowItem(f.window, 12)->button()->isChecked());

        // A screen added later whose name holds "1" becomes the default; other screens do not.
        f.window->appendThumbnailItem(pickerWindowEntry(3, QStringLiteral("Display 2----HDMI-2"), true));
        f.window->appendThumbnailItem(pickerWindowEntry(4, QStringLiteral("Display 1----HDMI-1"), true));
        f.window->appendThumbnailItem(pickerWindowEntry(13, QStringLiteral("Window 1")));
        f.window->hide();
        f.window->showAndSelectDefault();
        QSignalSpy share(f.window.data(), &KivoShareThumbnailWindow::shareScreenBtnClick);
        // Items 1 and 4 are both screens with "1" in their names, and the one added later wins.
        // Item 3 has no "1", and item 13 is a window.
        f.window->findChild<KivoToolButton *>(QStringLiteral("share_button"))->click();
        QCOMPARE(share.takeFirst().at(0).toInt(), 4);
        QVERIFY(!pickerWindowItem(f.window, 1)->button()->isChecked());
    }

    void appendsAndReplacesItems()
    {
        PickerWindowFixture f;
        // The call returns the rectangle of the new item and stores the same value, so a caller
        // can use it at once.
        const QRectF rect = f.window->appendThumbnailItem(pickerWindowEntry(15, QStringLiteral("Mail")));
        KivoThumbnailViewItem *mail = pickerWindowItem(f.window, 15);
        QVERIFY(mail && mail->isVisible());
        // As the fifth item it takes the second place of the second row: 32 + 228 = 260 and 18 +
        // 173 = 191.
        QCOMPARE(mail->pos(), QPoint(32 + 228, 18 + 173));
        QCOMPARE(rect, QRectF(32 + 228 + 20, 18 + 173 + 55, 176, 99));
        QCOMPARE(f.window->itemRects().value(15), rect);

        // The same id again replaces the item; selecting it keeps its button checked.
        mail->button()->click();
        f.window->appendThumbnailItem(pickerWindowEntry(15, QStringLiteral("Mail (2)")));
        // The four items of the fixture and one "Mail" make five; the replaced item is no longer a
        // child of the window.
        QCOMPARE(f.window->findChildren<KivoThumbnailViewItem *>().size(), 5);
        KivoThumbnailViewItem *again = pickerWindowItem(f.window, 15);
        QCOMPARE(again->nameLabel()->text(), QStringLiteral("Mail (2)"));
        again->button()->click();
        // The second click leaves this button checked, unlike the one on the original item in
        // selection(). Choosing another item still clears it.
        again->button()->click();
        QVERIFY(again->button()->isChecked());
        pickerWindowItem(f.window, 11)->button()->click();
        QVERIFY(!again->button()->isChecked());
    }

    void removesItems()
    {
        PickerWindowFixture f;
        QSignalSpy share(f.window.data(), &KivoShareThumbnailWindow::shareScreenBtnClick);
        KivoToolButton *shareButton = f.window->findChild<KivoToolButton *>(QStringLiteral("share_button"));

        // Another item: the selection stays, the items behind move up.
        const QRectF regionBefore = f.window->itemRects().value(0);
        // The title is empty because the id alone decides which item goes.
        f.window->removeThumbnailItem(pickerWindowEntry(11, QString()));
        QVERIFY(!pickerWindowItem(f.window, 11));
        QVERIFY(!f.window->itemRects().contains(11));
        // With item 11 gone, 12 moves to the second place, 32 + 228 + 20 = 280, and the region
        // entry comes up from the second row to the third place of the first.
        QCOMPARE(f.window->itemRects().value(12), QRectF(32 + 228 + 20, 18 + 55, 176, 99));
        QCOMPARE(f.window->itemRects().value(0), QRectF(32 + 2 * 228 + 20, 18 + 55, 176, 99));
        QVERIFY(regionBefore != f.window->itemRects().value(0));
        shareButton->click();
        QCOMPARE(share.takeFirst().at(0).toInt(), 1);

        // The selected item: nothing is selected any more.
        f.window->removeThumbnailItem(pickerWindowEntry(1, QString(), true));
        shareButton->click();
        // -1 means that no item is selected. The window still emits the signal, so the receiver
        // has to deal with that id.
        QCOMPARE(share.takeFirst().at(0).toInt(), -1);
        // Losing the selected item must not block a later choice.
        pickerWindowItem(f.window, 12)->button()->click();
        QVERIFY(pickerWindowItem(f.window, 12)->button()->isChecked());

        // Unknown ids change nothing.
        const QMap<int, QRectF> rects = f.window->itemRects();
        f.window->removeThumbnailItem(pickerWindowEntry(99, QString()));
        f.window->updateThumbnailTitle(99, QStringLiteral("x"));
        f.window->updateThumbnailImage(99, QPixmap(4, 4));
        f.window->setItemIcon(99, QStringLiteral("screen_share_region"));
        QCOMPARE(f.window->itemRects(), rects);
    }

    void changesItems()
    {
        PickerWindowFixture f;
        KivoThumbnailViewItem *editor = pickerWindowItem(f.window, 11);
        KivoLogCapture log;
        QPixmap picture(30, 20);
        picture.fill(Qt::red);
        f.window->updateThumbnailImage(11, picture);
        QVERIFY(log.contains(QStringLiteral("[Share_thumbnail][KivoShareThumbnailWindow::updateThumbnailImage] entry")));
        // A picture smaller than its label keeps its size of 30 x 20 and is centred, not
        // stretched.
        QCOMPARE(editor->pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
        QCOMPARE(editor->pictureLabel()->alignment(), Qt::AlignCenter);

        f.window->updateThumbnailTitle(11, QStringLiteral("A new title that is much longer than one hundred seventy pixels"));
        // A title changed later is set as it is. The shortening seen in namesAndIcons() belongs to
        // the creation of an item, and the tooltip keeps the first name.
        QCOMPARE(editor->nameLabel()->text(), QStringLiteral("A new title that is much longer than one hundred seventy pixels"));
        QCOMPARE(editor->nameLabel()->toolTip(), QStringLiteral("Editor"));

        f.window->setItemIcon(0, QStringLiteral("screen_share_region"));
        QVERIFY(!pickerWindowItem(f.window, 0)->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    }

    void itemEventsStayWithTheWindow()
    {
        PickerWindowFixture f;
        KivoThumbnailViewItem *editor = pickerWindowItem(f.window, 11);
        QSignalSpy rectChanged(f.window.data(), &KivoShareThumbnailWindow::itemRectChanged);
        const QRectF stored = f.window->itemRects().value(11);
        // Moves the item behind the layout's back. The signal carries the new rectangle, 40 + 20 =
        // 60 and 300 + 55 = 355, but the stored one stays until the window itself updates it.
        editor->move(40, 300);
        QTRY_COMPARE(rectChanged.count(), 1);
        QCOMPARE(rectChanged.at(0).at(0).toInt(), 11);
        QCOMPARE(rectChanged.at(0).at(1).toRectF(), QRectF(60, 355, 176, 99));
        QCOMPARE(f.window->itemRects().value(11), stored);

        // Whatever is sent to the item itself ends in the window's filter; its button still works.
        QEvent own(QEvent::User);
        // sendEvent() returns true because the filter takes the event. The button is a widget of
        // its own, so clicks on it are not caught this way.
        QVERIFY(QCoreApplication::sendEvent(editor, &own));
        QTest::mouseClick(editor->button(), Qt::LeftButton);
        QVERIFY(editor->button()->isChecked());
    }

    void closeButtonCancels()
    {
        PickerWindowFixture f;
        QSignalSpy cancelled(f.window.data(), &KivoShareThumbnailWindow::cancelRequest);
        f.window->findChild<KivoToolButton *>(QStringLiteral("close_button"))->click();
        QCOMPARE(cancelled.count(), 1);
        // Closing also destroys the window, a little later through the event loop, so the fixture
        // has nothing left to delete.
        QTRY_VERIFY(!f.window);
    }
};

QTEST_MAIN(TestKivoShareThumbnailWindow)
#include "tst_kivosharethumbnailwindow.moc"
