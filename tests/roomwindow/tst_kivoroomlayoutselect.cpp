// The layout selection: mode tiles and their looks, the rows, the pop-up page with its sync row
// and blocking overlay, the button's looks and the sync row's hover tip.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivomousearea.h"
#include "platform/kivoutils/kivoswitchbutton.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "roomwindow/kivoroomlayoutautosyncpage.h"
#include "roomwindow/kivoroomlayoutmodeitem.h"
#include "roomwindow/kivoroomlayoutselectbutton.h"
#include "roomwindow/kivoroomlayoutselectpage.h"
#include "roomwindow/kivoroommodepage.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Collects from both rows, the one not on display included, in row and then tile order. More than
// one entry would mean that an earlier check was not cleared.
QVector<int> checkedModes(KivoRoomLayoutSelectPage &page)
{
    QVector<int> modes;
    for (int row : { 0, 1 }) {
        for (KivoRoomLayoutModeItem *item : page.modePage(row)->items()) {
            if (item->isChecked())
                modes.append(int(item->mode()));
        }
    }
    return modes;
}

// sendEvent delivers at once, so the caller can check the new state on its next line, and no real
// pointer has to move.
void send(QWidget *target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

// Sends both halves of a click, so it works whether the target acts on the press or on the
// release. The target must be large enough to contain the point (5, 5).
void press(QWidget *target)
{
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// The empty name matches any object name. Looking only at direct children keeps the area of a
// nested widget, such as a tile inside a page, from being returned for its container.
KivoMouseArea *areaOf(QWidget *widget)
{
    return widget->findChild<KivoMouseArea *>(QString(), Qt::FindDirectChildrenOnly);
}

// Records the shows and hides of a widget in their order.
class ShowHideRecorder : public QObject
{
public:
    // The recorder sees the target's events before the target does. Qt drops the filter by itself
    // when the recorder is destroyed.
    explicit ShowHideRecorder(QWidget *target) { target->installEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            events.append(QStringLiteral("show"));
        else if (event->type() == QEvent::Hide)
            events.append(QStringLiteral("hide"));
        // Passing every event on lets the target show and hide as usual; returning true would
        // swallow the event.
        return false;
    }
};

} // namespace

// Works upwards from single tiles through the rows and the page to the button that opens it. Each
// test builds its own widgets, so the tests share nothing but the time scale and the texts set in
// initTestCase.
class TestKivoRoomLayoutSelect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest runs this function first, so the time scale and the texts are in place before any
        // widget is built.
        kivoSetTimeScale(0.05);
        initUiTexts();
    }

    // Walks one tile through the states: 3 is unchecked, 4 unchecked and hovered, 2 checked and
    // hovered, 1 checked, and 0 disabled. The speech tile goes 3, 4, 2, 1 by entering, pressing
    // and leaving.
    void tileStatesFollowCheckHoverAndEnabled()
    {
        QWidget host;
        KivoRoomModePage row(&host);
        row.addModeItem(QStringLiteral("Gallery"), RoomService::LayoutModeGallery);
        row.addModeItem(QStringLiteral("Speech"), RoomService::LayoutModeSpeaker);
        KivoRoomLayoutModeItem *gallery = row.items().at(0);
        KivoRoomLayoutModeItem *speech = row.items().at(1);
        QCOMPARE(gallery->size(), QSize(68, 68));
        QCOMPARE(gallery->findChild<QLabel *>(QStringLiteral("layout_mode_item_icon_gallery"))->size(), QSize(24, 24));
        QCOMPARE(gallery->itemState(), 3);

        QSignalSpy changed(&row, &KivoRoomModePage::layoutModeChanged);
        // The tile is driven through its mouse area child, which receives the hover and press
        // events, rather than by events sent to the tile itself.
        KivoMouseArea *area = areaOf(speech);
        QVERIFY(area);
        send(area, QEvent::Enter);
        QCOMPARE(speech->itemState(), 4);
        press(area);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().value<RoomService::LayoutMode>(), RoomService::LayoutModeSpeaker);
        QCOMPARE(speech->itemState(), 2);
        // The checked tile ignores further presses.
        press(area);
        QCOMPARE(changed.count(), 1);
        send(area, QEvent::Leave);
        QCOMPARE(speech->itemState(), 1);
        // Every direct child except the mouse area carries the tile's state in its item_state
        // property, so a part added to the tile has to be kept up to date as well.
        for (QWidget *part : speech->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<KivoMouseArea *>(part))
                QCOMPARE(part->property("item_state").toInt(), 1);
        }

        // Pressing the other tile unchecks the first.
        press(areaOf(gallery));
        QVERIFY(gallery->isChecked());
        QVERIFY(!speech->isChecked());
        // One press gives one signal: unchecking the speech tile adds none of its own.
        QCOMPARE(changed.count(), 2);

        // The gallery tile is still checked here, so this shows that disabled wins over checked.
        // Setting the check once more does not bring it out of state 0.
        gallery->setEnabled(false);
        QCOMPARE(gallery->itemState(), 0);
        gallery->setChecked(true);
        QCOMPARE(gallery->itemState(), 0);
    }

    void layoutModeChecksWithoutEmitting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<int>>("checked");
        QTest::newRow("gallery") << 1 << QVector<int>{ 1 };
        QTest::newRow("embedded video") << 4 << QVector<int>{ 4 };
        QTest::newRow("none") << 0 << QVector<int>{};
        // No tile stands for mode 6 or mode 0. Such a mode must clear the earlier check instead of
        // leaving the old tile marked.
        QTest::newRow("own screen sharing") << 6 << QVector<int>{};
    }

    void layoutModeChecksWithoutEmitting()
    {
        QFETCH(int, mode);
        QFETCH(QVector<int>, checked);
        KivoRoomLayoutSelectPage page;
        // Starts from a mode that none of the rows uses, so every row makes a real change and has
        // an old check to clear. The spy is made only afterwards and watches the second call
        // alone.
        page.setLayoutMode(RoomService::LayoutModeDataOnly);
        QSignalSpy changed(&page, &KivoRoomLayoutSelectPage::layoutModeChanged);
        page.setLayoutMode(RoomService::LayoutMode(mode));
        // The page still displays row 0 here, yet embedded video is checked in row 1: the check
        // does not depend on which row is shown.
        QCOMPARE(checkedModes(page), checked);
        QVERIFY(changed.isEmpty());
    }

    // On a single screen the row appears when the user can sync or the room is syncing, the enable
    // title needs canSync, and the overlay needs a syncing room and a user who cannot sync. With
    // several screens canSync has no effect, so a host gets the same result as an attendee.
    void syncRowAndOverlay_data()
    {
        QTest::addColumn<bool>("multiScreen");
        QTest::addColumn<bool>("canSync");
        QTest::addColumn<bool>("remoteSyncing");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("overlay");
        const QString enable = QStringLiteral("sync_layout_enable_title");
        const QString synced = QStringLiteral("sync_layout_has_been_sync");
        QTest::newRow("attendee, room not syncing") << false << false << false << 0 << synced << false;
        QTest::newRow("attendee, room syncing") << false << false << true << 49 << synced << true;
        QTest::newRow("host, room not syncing") << false << true << false << 49 << enable << false;
        QTest::newRow("host, room syncing") << false << true << true << 49 << enable << false;
        QTest::newRow("multi-screen host, not syncing") << true << true << false << 0 << synced << false;
        QTest::newRow("multi-screen attendee, not syncing") << true << false << false << 0 << synced << false;
        QTest::newRow("multi-screen host, syncing") << true << true << true << 49 << synced << true;
        QTest::newRow("multi-screen attendee, syncing") << true << false << true << 49 << synced << true;
    }

    void syncRowAndOverlay()
    {
        QFETCH(bool, multiScreen);
        QFETCH(bool, canSync);
        QFETCH(bool, remoteSyncing);
        QFETCH(int, rowHeight);
        QFETCH(QString, title);
        QFETCH(bool, overlay);
        KivoRoomLayoutSelectPage page;
        page.setIsMultiScreen(multiScreen);
        page.setCanSyncLayout(canSync);
        page.setRemoteSyncing(remoteSyncing);
        // The overlay can only report itself visible inside a shown page, so without this call the
        // overlay rows would fail.
        page.show();
        KivoRoomLayoutAutoSyncPage *row = page.autoSyncPage();
        QCOMPARE(row->height(), rowHeight);
        QCOMPARE(row->syncTitle(), title);
        // The switch follows the room's state even where the row has no height.
        QCOMPARE(row->isChecked(), remoteSyncing);
        QCOMPARE(page.overlay()->isVisible(), overlay);
        if (overlay) {
            QCOMPARE(page.overlay()->geometry(), page.rect());
            // The overlay takes the presses meant for the tiles.
            QCOMPARE(page.childAt(QPoint(40, 40)), page.overlay());
        }
    }

    void sharingRowsAndWidth()
    {
        KivoRoomLayoutSelectPage page;
        QCOMPARE(page.objectName(), QStringLiteral("layout_select_page"));
        QVERIFY(page.windowFlags() & Qt::Popup);
        QCOMPARE(page.width(), 172);
        QCOMPARE(page.currentRow(), 0);
        QCOMPARE(page.modePage(0)->items().size(), 2);
        page.setSharingLayouts(true);
        // The third tile adds 76 px: the 68 px of the tile itself and 8 px more.
        QCOMPARE(page.width(), 248);
        QCOMPARE(page.currentRow(), 1);
        QCOMPARE(page.modePage(1)->items().size(), 3);
        // The overlay has to follow the page's new width, or the added part would stay open to
        // presses while it blocks.
        QCOMPARE(page.overlay()->size(), page.size());
        QVERIFY(!page.mask().isEmpty());
        page.setSharingLayouts(false);
        QCOMPARE(page.width(), 172);
        QCOMPARE(page.currentRow(), 0);
    }

    void tilesShowTheirModeIcon_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("icon");
        // Each row names a tile by its mode page and its position there, so changing the order in
        // which the page adds its tiles breaks these indexes.
        QTest::newRow("gallery") << 0 << 0 << "layout_mode_item_icon_gallery";
        QTest::newRow("speech") << 0 << 1 << "layout_mode_item_icon_speech";
        QTest::newRow("side by side") << 1 << 0 << "layout_mode_item_icon_side_by_side";
        QTest::newRow("embedded video") << 1 << 1 << "layout_mode_item_icon_embed_video";
        QTest::newRow("data only") << 1 << 2 << "layout_mode_item_icon_data_only";
    }

    void tilesShowTheirModeIcon()
    {
        QFETCH(int, row);
        QFETCH(int, index);
        QFETCH(QString, icon);
        KivoRoomLayoutSelectPage page;
        // Makes the page display the row that holds the tile before its icon is grabbed.
        page.setSharingLayouts(row == 1);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *label = page.modePage(row)->items().at(index)->findChild<QLabel *>(icon);
        QVERIFY(label);
        // The theme draws a picture into the icon's place: more than the plain background shows.
        const QImage picture = label->grab().toImage();
        // The corner pixel serves as the background colour, so an icon picture must leave the top
        // left corner free.
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                drawn += picture.pixel(x, y) != background ? 1 : 0;
        }
        // A few stray pixels are not enough to pass. On failure the message gives the number of
        // pixels that differed.
        QVERIFY2(drawn >= 20, qPrintable(QString::number(drawn)));
    }

    void titlesFitTheirPlaces()
    {
        KivoRoomLayoutSelectPage page;
        page.setCanSyncLayout(true);
        page.show();
        // The longest tile titles of the Chinese interface fit a tile.
        for (int row = 0; row < 2; ++row) {
            for (KivoRoomLayoutModeItem *tile : page.modePage(row)->items()) {
                auto *title = tile->findChild<QLabel *>("layout_mode_item_title_label");
                QVERIFY(title);
                // Both texts are measured in every tile, whatever title the tile has itself, so
                // each label must have room for the longest one.
                for (const QString &text : {QStringLiteral("演讲者视图"), QStringLiteral("仅共享内容")})
                    QVERIFY2(title->fontMetrics().horizontalAdvance(text) <= title->width(), qPrintable(text));
            }
        }
        // The button's title fits between its icon and its arrow.
        KivoRoomLayoutSelectButton button(nullptr);
        auto *caption = button.findChild<QLabel *>("top_toolbar_layout_select_button_title");
        QVERIFY(caption);
        // The subtracted 30 px are the space not open to the title. At the default width of 90
        // this leaves 60 px for it.
        QVERIFY(caption->fontMetrics().horizontalAdvance(QStringLiteral("演讲者视图")) <= button.width() - 12 - 6 - 12);
        // A longer title (other languages) widens the button and is shown whole; a short one
        // leaves it 90 px wide.
        button.setText(QStringLiteral("Side by side with a long name"));
        QCOMPARE(caption->text(), QStringLiteral("Side by side with a long name"));
        // The same margins apply to the widened button, so it must grow by as much as the text
        // needs beyond the 60 px.
        QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= button.width() - 12 - 6 - 12);
        QVERIFY(button.width() > 90);
        QVERIFY(caption->toolTip().isEmpty());
        QCOMPARE(button.text(), QStringLiteral("Side by side with a long name"));
        button.setText(QStringLiteral("宫格视图"));
        QCOMPARE(caption->text(), QStringLiteral("宫格视图"));
        // The width goes back down with a shorter title; 90 is the lower limit and not just the
        // starting value.
        QCOMPARE(button.width(), 90);
        QVERIFY(caption->toolTip().isEmpty());
        // The switch row and its separator span the page, also after a change of width.
        for (bool sharing : {false, true}) {
            page.setSharingLayouts(sharing);
            auto *sync = page.findChild<KivoRoomLayoutAutoSyncPage *>();
            QVERIFY(sync);
            // The new width may reach the row only through the event loop, hence the retry. Once
            // the row has it, its children are compared directly.
            QTRY_COMPARE(sync->width(), page.width());
            // findChild compares object names exactly, so this spelling has to match the one set
            // in the row.
            QCOMPARE(sync->findChild<QWidget *>("suto_sync_page_separator")->width(), page.width());
            QCOMPARE(sync->findChild<QLabel *>("auto_sync_page_title")->parentWidget()->width(), page.width());
        }
    }

    void pickingAModeClosesThePage()
    {
        KivoRoomLayoutSelectPage page;
        page.setSharingLayouts(true);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy changed(&page, &KivoRoomLayoutSelectPage::layoutModeChanged);
        // Tile 2 of the sharing row is data only, the mode expected in the signal below.
        press(areaOf(page.modePage(1)->items().at(2)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<RoomService::LayoutMode>(), RoomService::LayoutModeDataOnly);
        QVERIFY(!page.isVisible());
    }

    void switchForwardsEveryChange()
    {
        KivoRoomLayoutSelectPage page;
        QSignalSpy sync(&page, &KivoRoomLayoutSelectPage::syncToRemote);
        KivoSwitchButton *button = page.autoSyncPage()->findChild<KivoSwitchButton *>();
        QVERIFY(button);
        // The switch starts off, so one click turns it on and the page passes on true.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(sync.count(), 1);
        QCOMPARE(sync.last().first().toBool(), true);
        // Setting the state the switch already has moves nothing.
        page.autoSyncPage()->setChecked(true);
        // The count stays at one, so code that repeats the current state through setChecked does
        // not send another sync request.
        QCOMPARE(sync.count(), 1);
    }

    void hoverTipFollowsHoverInOrder()
    {
        QWidget host;
        host.resize(300, 60);
        KivoRoomLayoutAutoSyncPage row(&host);
        host.show();
        QVERIFY(!row.hoverTip());
        // Only the tip button is served.
        row.onHoverDetected(true);
        // A direct call does not come from the tip button's signal, so no tip is created.
        QVERIFY(!row.hoverTip());

        auto *tipButton = row.findChild<KivoToolButton *>(QStringLiteral("tip_btn"));
        QVERIFY(tipButton);
        emit tipButton->hoverDetected(true);
        QWidget *tip = row.hoverTip();
        QVERIFY(tip);
        QCOMPARE(tip->objectName(), QStringLiteral("hover_tip"));
        QCOMPARE(tip->width(), 275);
        // The tip exists as soon as the hover is reported but becomes visible only later, which
        // leaves time to attach the recorder before its first show.
        QVERIFY(!tip->isVisible());
        // A hover that ends at once still shows the tip first, then hides it.
        ShowHideRecorder recorder(tip);
        emit tipButton->hoverDetected(false);
        // The end of the hover neither deletes nor replaces the tip, so the recorder is still
        // watching the right widget.
        QCOMPARE(row.hoverTip(), tip);
        // Comparing the whole list checks the order and also that nothing is repeated. The 5000 ms
        // are only an upper limit; the wait ends as soon as the list matches.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList({ "show", "hide" }), 5000);
        // The tip starts 145 px to the left of the mapped button position, and 30 px below the
        // button's height.
        QCOMPARE(tip->pos(), row.mapToGlobal(tipButton->pos()) + QPoint(-145, tipButton->height() + 30));
    }

    void buttonFollowsThePopup()
    {
        QWidget host;
        KivoRoomLayoutSelectButton button(&host);
        QCOMPARE(button.size(), QSize(90, 20));
        auto *right = button.findChild<KivoToolButton *>(QStringLiteral("layout_select_button_right"));
        auto *left = button.findChild<KivoToolButton *>(QStringLiteral("layout_select_button_left"));
        auto *title = button.findChild<QLabel *>(QStringLiteral("top_toolbar_layout_select_button_title"));
        QVERIFY(right && left && title);
        QCOMPARE(right->iconName(), QStringLiteral("synclayout_toolbar_down_arrow"));

        // The slot is called directly, so the button's looks are tested without opening a page.
        button.onPageVisibleChanged(true);
        QCOMPARE(right->iconName(), QStringLiteral("synclayout_toolbar_up_arrow"));
        QVERIFY(right->isChecked());
        QVERIFY(left->isChecked());
        // The title's button_state is 2 while the page is open, 1 under the pointer and 0
        // otherwise.
        QCOMPARE(title->property("button_state").toInt(), 2);
        button.onPageVisibleChanged(false);
        QCOMPARE(right->iconName(), QStringLiteral("synclayout_toolbar_down_arrow"));
        QVERIFY(!left->isChecked());
        QCOMPARE(title->property("button_state").toInt(), 0);

        KivoMouseArea *area = areaOf(&button);
        QVERIFY(area);
        // The area covers the whole button, so hovering or pressing over the icon, the title or
        // the arrow has the same effect.
        QCOMPARE(area->geometry(), button.rect());
        send(area, QEvent::Enter);
        QCOMPARE(title->property("button_state").toInt(), 1);
        send(area, QEvent::Leave);
        QCOMPARE(title->property("button_state").toInt(), 0);
        QSignalSpy clicked(&button, &KivoRoomLayoutSelectButton::clicked);
        press(area);
        // A press and its release together count as one click, so the popup is asked for only
        // once.
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(TestKivoRoomLayoutSelect)
#include "tst_kivoroomlayoutselect.moc"
