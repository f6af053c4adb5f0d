// The meeting window's central tool bar on its own: the menu widgets built for the tool
// configuration, the sharing-list menu following the open modules and the permission, the
// room's more menu with the audio-only and lock buttons, the member mark, and the device
// panels' bindings to a device list model.
#include "app/kivouitexts.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "roomwindow/kivoroomwindow.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "settings/kivodevicestringlistmodel.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "tests/support/kivotestscenes.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

namespace {

// Open sharing modules: as many rows as the test sets.
class Modules : public KivoCurrentSharingModuleListModel
{
public:
    // Setting this sends no signal, so the window learns of a new count only when the test calls
    // refresh() afterwards.
    int rows = 0;
    // A flat list has no rows below a valid index, so only the root reports the count.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows; }
};

// The member tool's mark alone, painted on a transparent picture in the button's normal mode.
QImage paintedMemberMark(KivoRoomWindow &window, int count)
{
    // The count is set before the painter function is fetched and run, so the picture shows it. It
    // stays set on the window afterwards, which is what lets memberMark read memberCount() back.
    window.setMemberCount(count);
    // The picture is larger than the 24 px icon size handed to the painter function, so that a
    // mark reaching beyond the icon is still captured.
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this fill, neither comparing two pictures nor
    // testing a pixel's alpha would mean anything.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The painter function is called directly, with no paint event and no visible window. The
    // tools must be attached beforehand, as the button is used without a null check.
    window.centralToolButton("member")->painterFunc()(&painter, QSize(24, 24), QIcon::Normal);
    return image;
}

// How far the tool's icon lies to the right of x 12, where the marks' places assume it.
QPoint markShift(KivoToolButton *button)
{
    // A missing button and an empty icon rectangle both give a zero shift, which leaves the
    // caller's point where it was. An icon starting at x 20 gives a shift of 8.
    const QRect icon = button ? button->iconRect() : QRect();
    return icon.isEmpty() ? QPoint() : QPoint(icon.left() - 12, 0);
}

// Collects the object names of the widgets embedded in a menu, in the order of its entries.
// Ordinary entries and separators are passed over, so an empty list means no embedded widget, not
// necessarily an empty menu. The menu must not be null.
QStringList widgetNamesOf(QMenu *menu)
{
    QStringList names;
    for (QAction *action : menu->actions()) {
        if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
            names << widgetAction->defaultWidget()->objectName();
    }
    return names;
}

} // namespace

// Each test builds its own window and attaches a freshly loaded "room_central_tool" list, so no
// widget state passes from one test to the next. What they do share is the process: the texts, the
// deployment, the analytics and the configuration search path. The tool list is declared after the
// window and is therefore destroyed before it.
class TestKivoRoomWindowToolbar : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment and the analytics file. It lives as long as the test object, so the
    // paths stay valid through all the tests.
    QTemporaryDir m_dir;

private slots:
    // QtTest calls this once before the tests, and a failed check here keeps them from running at
    // all.
    void initTestCase()
    {
        initUiTexts();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    // Works through one window in sequence: the embedded menus, the click masks, the more menu
    // with and without the lock button, then a configuration of its own. The window's tools are
    // replaced twice on the way, so the order of the parts matters, and pointers into the menus
    // must be fetched again after each attaching.
    void menusOfTheToolConfiguration()
    {
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        QVERIFY(tools.isLoaded());
        window.attachCentralToolElements(&tools);
        KivoToolBar *bar = window.centralToolbar();

        // The panels exist as soon as the tools are set: the bindings find them at once.
        QCOMPARE(widgetNamesOf(bar->toolMenu("microphone_device")),
                 (QStringList{"container_device_console", "container_device_more"}));
        // Both device menus hold containers with the same two object names. Searching the whole
        // window by such a name would be ambiguous, so the check goes through each tool's own
        // menu.
        QCOMPARE(widgetNamesOf(bar->toolMenu("speaker_device")),
                 (QStringList{"container_device_console", "container_device_more"}));
        QCOMPARE(widgetNamesOf(bar->toolMenu("room_more")), QStringList{"room_more_menu_container"});
        QCOMPARE(widgetNamesOf(bar->toolMenu("room_share__sharings")), QStringList{"container_sharings_list"});
        QVERIFY(window.microphoneSwitchButton());
        QCOMPARE(window.microphoneSwitchButton()->objectName(), QString("menu_btn_mic_switch"));
        // The sharing list is an entry of the share menu, below a separator.
        QMenu *share = bar->toolMenu("room_share");
        // The last entry must open the very menu registered under "room_share__sharings", so this
        // compares the pointers and not just the contents.
        QCOMPARE(share->actions().constLast()->menu(), bar->toolMenu("room_share__sharings"));
        QVERIFY(share->actions().at(share->actions().size() - 2)->isSeparator());
        // The camera and microphone tools carry a mask that takes their clicks.
        for (const char *tool : {"camera_device", "microphone_device"})
            QVERIFY(window.centralToolButton(tool)->findChild<QPushButton *>("mask_button"));
        // ... but the microphone's menu arrow, which opens its menu.
        window.resize(900, 600);
        // The sizes and the arrow's rectangle used below depend on the layout, so the window is
        // shown and waited for first.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KivoToolButton *microphone = window.centralToolButton("microphone_device");
        auto *mask = microphone->findChild<QPushButton *>("mask_button");
        // The mask covers the tool from edge to edge, so the arrow's rectangle, given in the
        // button's coordinates, can also aim a click at the mask.
        QCOMPARE(mask->size(), microphone->size());
        QSignalSpy maskClicks(mask, &QPushButton::clicked);
        // The click goes to the mask, not to the button beneath it. The mask has to let the
        // arrow's area through to the menu without reporting a click of its own.
        QTest::mouseClick(mask, Qt::LeftButton, Qt::NoModifier, microphone->menuArrowRect().center());
        QTRY_VERIFY(bar->isMenuVisible("microphone_device"));
        QVERIFY(maskClicks.isEmpty());
        // The menu is put away so that the second click starts from the same state as the first.
        bar->hideMenu(QString());
        // A point in the corner lies off the arrow, so here the mask keeps the click. The spy was
        // still empty, which makes this the first one it counts.
        QTest::mouseClick(mask, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(maskClicks.size(), 1);

        // Lock button only when the checker agrees while the menu is built.
        auto *more = window.findChild<QWidget *>("room_more_menu_container");
        // No checker has been set yet, and the lock button is there. It accounts for 40 px of the
        // height: 102 with it, 62 without it further down.
        QCOMPARE(more->size(), QSize(190, 102));
        QVERIFY(window.findChild<KivoToolButton *>("menu_btn_lock_room"));
        // The buttons' texts start where the menu's own entries' texts do (items padded 20 px).
        more->layout()->activate();
        // Both buttons get the same text, so a difference in where the texts start can only come
        // from the buttons' own layout.
        for (const char *name : {"menu_btn_stream_economize", "menu_btn_lock_room"}) {
            auto *button = window.findChild<KivoToolButton *>(name);
            button->setText(QStringLiteral("Audio only: Off"));
            // The text's rectangle is in the button's coordinates. Mapping it to the container
            // adds the button's own offset, and the sum has to be 20.
            QCOMPARE(button->mapTo(more, button->textRect().topLeft()).x(), 20);
        }
        // Setting the checker does not touch the menu already built; the tools have to be attached
        // again before its answer shows.
        window.setLockRoomChecker([]() { return false; });
        KivoToolElementList again("room_central_tool");
        window.attachCentralToolElements(&again);
        // Attaching built a new container, so the pointer from before must not be used any more.
        more = window.findChild<QWidget *>("room_more_menu_container");
        QCOMPARE(more->size(), QSize(190, 62));
        QVERIFY(!window.findChild<KivoToolButton *>("menu_btn_lock_room"));
        // The event loop has not run since the tools were attached, so the old container has to
        // leave the window at once and not on some later turn.
        QCOMPARE(window.findChildren<QWidget *>("room_more_menu_container").size(), 1);

        // A menu type on a tool the window has no widget for stays without one.
        QTemporaryDir configs;
        QFile file(configs.filePath("room_test_more.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both pairings are mismatched: "member" asks for the type that "room_more" normally has,
        // and "room_more" asks for the type of the device panels.
        file.write(R"({"elements": [{"name": "member", "menu": "more"}, {"name": "room_more", "menu": "console"}]})");
        // Closing writes the buffered text out before the list reads the file. The list is named
        // after the file without its extension.
        file.close();
        // The search path is static and outlasts this test. The file's distinct name keeps it from
        // standing in for "room_central_tool" in the tests that follow.
        KivoToolElementList::addConfigurationSearchPath(configs.path());
        KivoToolElementList odd("room_test_more");
        window.attachCentralToolElements(&odd);
        // The menus themselves must still exist, since widgetNamesOf uses the pointer directly;
        // only the embedded widgets are absent.
        QVERIFY(widgetNamesOf(bar->toolMenu("member")).isEmpty());
        QVERIFY(widgetNamesOf(bar->toolMenu("room_more")).isEmpty());
    }

    // Page 0 with a height of 48 belongs to an empty list, page 1 to a filled one. A filled list
    // is 36 px per row plus 12, up to 300. The entry is visible only with at least one module and
    // a permission value other than zero.
    void sharingListFollowsTheModules_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 3u << false << 0 << 48;
        QTest::newRow("two") << 2 << 3u << true << 1 << 2 * 36 + 12;
        // Eight rows come to 8 * 36 + 12 = 300, exactly the limit, while nine would need 336 and
        // are cut to 300.
        QTest::newRow("eight") << 8 << 1u << true << 1 << 300;
        QTest::newRow("nine, capped") << 9 << 3u << true << 1 << 300;
        // Page and height follow the modules even while the missing permission hides the entry.
        QTest::newRow("modules without permission") << 3 << 0u << false << 1 << 3 * 36 + 12;
    }

    // The permission is set first, then a model with one row is attached, then the row count
    // changes. This covers both the state taken over on attaching and the one after a refresh.
    void sharingListFollowsTheModules()
    {
        QFETCH(int, rows);
        QFETCH(uint, permissions);
        QFETCH(bool, visible);
        QFETCH(int, page);
        QFETCH(int, height);
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        window.onSelfPermissionsChanged(nullptr, permissions);
        Modules modules;
        // With one row present from the start, the first check depends on the permission alone.
        modules.rows = 1;
        window.attachCurrentSharingListForCentralToolbar(&modules);
        QVERIFY(tools.isToolElementVisible("room_share__sharings") == (permissions != 0));

        modules.rows = rows;
        modules.refresh();
        QCOMPARE(tools.isToolElementVisible("room_share__sharings"), visible);
        QCOMPARE(tools.isToolElementVisible("share_separator"), visible);
        auto *container = window.findChild<QWidget *>("container_sharings_list");
        QCOMPARE(qobject_cast<QStackedLayout *>(container->layout())->currentIndex(), page);
        QCOMPARE(container->height(), height);
        // The container and the menu around it get the same upper limit, so neither can grow past
        // the list.
        QCOMPARE(container->maximumHeight(), height);
        QCOMPARE(window.centralToolbar()->toolMenu("room_share__sharings")->maximumHeight(), height);
        if (rows == 0)
            QCOMPARE(container->size(), QSize(220, 48));
    }

    // Switches the button from both sides, first through the action and then by clicks, and checks
    // that the text follows either way while analytics records only the click that turns it on.
    void audioOnlyButton()
    {
        // Events recorded by earlier tests would spoil the check below that nothing has been
        // tracked.
        SensorsAnalyticsTesting::reset();
        KivoCoreService::instance()->initAnalytics();
        KivoCoreService::instance()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
        KivoRoomWindow window(nullptr);
        KivoRecordingRoomScene scene;
        QStringList notices;
        // The scene writes its notices into this local list, so they can be compared as plain
        // strings.
        scene.journal = &notices;
        QVERIFY(window.attachRoomScene(&scene));
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        // The action has no parent, which leaves the shared pointer as its only owner. A QObject
        // parent would delete it a second time.
        auto action = QSharedPointer<QAction>::create(nullptr);
        action->setCheckable(true);
        window.attachStreamEconomizeAction(action);
        auto *button = window.findChild<KivoToolButton *>("menu_btn_stream_economize");
        QCOMPARE(button->defaultAction(), action.data());
        const QString off = QStringLiteral("%1: %2").arg(kText_audio_only, kText_off);
        const QString on = QStringLiteral("%1: %2").arg(kText_audio_only, kText_on);
        QCOMPARE(button->text(), off);

        // Turned on elsewhere: text, state and notice follow; no analytics for it.
        action->trigger();
        QCOMPARE(button->text(), on);
        QCOMPARE(button->property("is_checked"), QVariant(true));
        // Comparing the whole list also proves that the notice came exactly once.
        QCOMPARE(notices, QStringList{"hud " + kText_audio_only_turn_on_tips});
        QVERIFY(SensorsAnalyticsTesting::tracked().isEmpty());

        // Clicked off, then on: only turning it on is tracked.
        button->click();
        QCOMPARE(button->text(), off);
        QCOMPARE(button->property("is_checked"), QVariant(false));
        button->click();
        // The record may arrive later, hence the waiting. A total of one also shows that the click
        // turning it off added nothing.
        QTRY_COMPARE(SensorsAnalyticsTesting::tracked().size(), 1);
        const SensorsAnalyticsTesting::Record event = SensorsAnalyticsTesting::tracked().constFirst();
        QCOMPARE(event.event, QString("Meetingroom_Audi_Only"));
        QCOMPARE(event.properties.value("audio_only_source").toString(), QString("audio_only_button_click"));
        // The scene is declared after the window and dies before it, so it is detached while both
        // still exist.
        QVERIFY(window.attachRoomScene(nullptr));
    }

    // Unlike the audio-only action, this one is passed as a plain pointer to a local object, so it
    // remains the test's own.
    void lockButtonFollowsItsAction()
    {
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        QAction lock("Lock");
        lock.setCheckable(true);
        window.attachLockRoomAction(&lock);
        auto *button = window.findChild<KivoToolButton *>("menu_btn_lock_room");
        QCOMPARE(button->text(), QString("Lock"));
        QCOMPARE(button->property("is_checked"), QVariant(false));
        // Text and check state change in separate steps, and the button has to take over both.
        lock.setText("Unlock");
        lock.setChecked(true);
        QCOMPARE(button->text(), QString("Unlock"));
        QCOMPARE(button->property("is_checked"), QVariant(true));
    }

    // Compares whole pictures instead of reading a text: equal pictures mean equal marks, and
    // single pixels tell how far to the left a mark reaches.
    void memberMark()
    {
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);

        // No member counts as one.
        const QImage none = paintedMemberMark(window, 0);
        QCOMPARE(window.memberCount(), 1);
        QCOMPARE(none, paintedMemberMark(window, 1));
        // From 1000 on every count reads "999+" in the widest mark, which starts at x 18 where
        // the tool's icon starts at x 12.
        const QImage thousand = paintedMemberMark(window, 1000);
        QCOMPARE(thousand, paintedMemberMark(window, 123456));
        // The change falls exactly between 999 and 1000.
        QVERIFY(thousand != paintedMemberMark(window, 999));
        // x 19 is one pixel inside the widest mark, and the narrower ones start further right. If
        // the icon starts at x 20, the shift of 8 moves the probe to x 27.
        const QPoint at = QPoint(19, 24) + markShift(window.centralToolButton("member"));
        QVERIFY(qAlpha(thousand.pixel(at)) > 0);
        QCOMPARE(qAlpha(paintedMemberMark(window, 9).pixel(at)), 0);
        QCOMPARE(qAlpha(paintedMemberMark(window, 999).pixel(at)), 0);
    }

    // The member count and the recording mark sit on their tool's icon also where a long name
    // ("stop recording" in English) widens the tool and the icon moves to its middle.
    void marksFollowTheirIcon_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("recording");
        QTest::newRow("member") << QString("member") << false;
        // The record tool is tested in both states, since its mark is painted with and without a
        // running recording.
        QTest::newRow("record") << QString("record") << false;
        QTest::newRow("stop recording") << QString("record") << true;
    }

    // Paints the mark at two button widths, finds the rectangle around its visible pixels and
    // compares that rectangle relative to the icon.
    void marksFollowTheirIcon()
    {
        QFETCH(QString, tool);
        QFETCH(bool, recording);
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        window.setMemberCount(4);
        window.setRecording(recording);
        KivoToolButton *button = window.centralToolButton(tool);
        QVERIFY(button);
        QRect first;
        for (int width : {48, 120}) {
            button->setFixedSize(width, 52);
            // Read after the resize, because the icon moves with the button's width.
            const QRect icon = button->iconRect();
            QVERIFY(!icon.isEmpty());
            // With the picture as large as the button, pixel positions are button coordinates and
            // can be compared with the icon's rectangle.
            QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The block ends the painter before the pixels are read.
                QPainter painter(&image);
                button->painterFunc()(&painter, icon.size(), QIcon::Normal);
            }
            // Starts as a null rectangle. Uniting it with the first visible pixel gives that
            // pixel, and each further one widens it to the bounding box.
            QRect painted;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        painted |= QRect(x, y, 1, 1);
            QVERIFY(!painted.isEmpty());
            // Its middle lies on the icon, and it keeps its place on the icon.
            QVERIFY2(icon.contains(painted.center()), qPrintable(QString("mark %1,%2 %3x%4, icon %5,%6 %7x%8")
                                                                 .arg(painted.x()).arg(painted.y())
                                                                 .arg(painted.width()).arg(painted.height())
                                                                 .arg(icon.x()).arg(icon.y())
                                                                 .arg(icon.width()).arg(icon.height())));
            // Makes the position relative to the icon. A mark at x 30 on an icon at x 12 and one
            // at x 66 on an icon at x 48 both become 18.
            painted.translate(-icon.topLeft());
            if (first.isNull())
                first = painted;
            QCOMPARE(painted, first);
        }
    }

    // Emits the model's signals by hand to play the device side, and sets the widgets to play the
    // user. Spies on both ends show that neither direction echoes into the other.
    void devicePanelsFollowTheirModel()
    {
        KivoRoomWindow window(nullptr);
        KivoDeviceStringListModel microphones(QStringList{"Mic A", "Mic B", "Mic C"});
        // Before the panels exist the bindings change nothing.
        window.attachMicrophoneListModel(&microphones);
        window.setMicrophoneDeviceVolume(30);
        QVERIFY(!window.microphoneSwitchButton());

        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        window.attachMicrophoneListModel(&microphones);
        // Attached a second time on purpose: if the connections doubled, the counts of one below
        // would be two.
        window.attachMicrophoneListModel(&microphones);
        auto *combo = window.findChild<QComboBox *>("menu_combo_mic_list");
        auto *slider = window.findChild<QSlider *>("menu_mic_volumn_slider");
        auto *display = window.findChild<QLabel *>("label_mic_slider_display");
        auto *agc = window.findChild<QCheckBox *>("menu_combox_mic_agc");
        QCOMPARE(combo->model(), &microphones);

        // The model selects without echo; the user's choice goes to the model once.
        QSignalSpy chosen(&microphones, &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
        emit microphones.updateIndex_toUI(1);
        QCOMPARE(combo->currentIndex(), 1);
        // An index of -1 is ignored, so the earlier choice stays selected.
        emit microphones.updateIndex_toUI(-1);
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(chosen.isEmpty());
        // Even a change made by code counts as the user's choice here, which is why updates coming
        // from the model have to be kept from reporting back.
        combo->setCurrentIndex(2);
        QCOMPARE(chosen.size(), 1);

        // Volumes outside 0..100 leave slider and number alone.
        QSignalSpy requested(&window, &KivoRoomWindow::microphoneVolumeChangedRequested);
        // Only 40 is in range and is taken; 101 and -1 must both leave that 40 standing.
        for (int volume : {40, 101, -1}) {
            emit microphones.currentMicrophoneVolumeChanged_toui(volume);
            QCOMPARE(slider->value(), 40);
            QCOMPARE(display->text(), QString("40"));
        }
        QVERIFY(requested.isEmpty());
        slider->setValue(55);
        QCOMPARE(requested.size(), 1);

        // Automatic volume: the slider is off while it is on.
        QSignalSpy agcRequests(&microphones, &KivoDeviceStringListModel::enableMicrophoneAGC_fromui);
        emit microphones.microphoneAGCEnableStateChanged_toui(true);
        QVERIFY(agc->isChecked());
        QVERIFY(!slider->isEnabled());
        // The click unchecks the box. The single request with false also shows that the state set
        // by the model was not sent back to it.
        agc->click();
        QVERIFY(slider->isEnabled());
        QCOMPARE(agcRequests.size(), 1);
        QCOMPARE(agcRequests.first().first().toBool(), false);
    }

    // The text says what a click would do next, so a checked mute action reads "turn on" and an
    // unchecked one "turn off".
    void switchButtonsNameTheNextState()
    {
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        auto mute = QSharedPointer<QAction>::create(nullptr);
        mute->setCheckable(true);
        auto speaker = QSharedPointer<QAction>::create(nullptr);
        speaker->setCheckable(true);
        window.attachMicrophoneSwitchAction(mute);
        window.attachSpeakerSwitchAction(speaker);
        auto *micSwitch = window.microphoneSwitchButton();
        auto *speakerSwitch = window.findChild<KivoToolButton *>("menu_btn_speaker_switch");
        QCOMPARE(micSwitch->text(), kText_turn_off_mic_p);
        QCOMPARE(speakerSwitch->text(), kText_close_speaker);
        // One action is set and the other triggered, and both ways have to reach the button.
        mute->setChecked(true);
        speaker->trigger();
        QCOMPARE(micSwitch->text(), kText_turn_on_mic_p);
        QCOMPARE(speakerSwitch->text(), kText_open_speaker);
        // The text follows the argument here, although the mute action is still checked.
        window.updateMicButtonText(nullptr, false);
        QCOMPARE(micSwitch->text(), kText_turn_off_mic_p);
    }

    // Takes the microphone tool's position and the record tool's width before and after the longer
    // text is set, and expects both unchanged.
    void recordToolKeepsTheBarInPlace()
    {
        // "Record" turning into "Stop recording" moves none of the tools.
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSharedPointer<QAction> record = tools.action("record");
        QVERIFY(record);
        KivoToolButton *microphone = window.centralToolButton("microphone_device");
        KivoToolButton *recordTool = window.centralToolButton("record");
        QVERIFY(microphone && recordTool);
        record->setText(kText_toolbar_record);
        QCoreApplication::sendPostedEvents();
        // The width is taken as the reference only once the layout has settled.
        QTRY_VERIFY(recordTool->width() >= recordTool->sizeHint().width());
        const QPoint before = microphone->mapTo(&window, QPoint());
        const int width = recordTool->width();
        record->setText(kText_toolbar_stop_record);
        // Any relayout the new text asks for is carried out here. Without it, the comparison would
        // look at the old geometry and pass regardless.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(recordTool->width(), width);
        QCOMPARE(microphone->mapTo(&window, QPoint()), before);
        // An unchanged width is not enough: it must also hold the longer text, so the room has to
        // be reserved beforehand.
        QVERIFY(recordTool->width() >= recordTool->sizeHint().width());
    }

    void microphoneSwitchLockedWithoutMicrophone()
    {
        // Without a microphone the menu's switch offers nothing, whatever its action does, and
        // says why; with one again it follows its action.
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        auto mute = QSharedPointer<QAction>::create(nullptr);
        mute->setCheckable(true);
        window.attachMicrophoneSwitchAction(mute);
        auto *micSwitch = window.microphoneSwitchButton();
        QVERIFY(micSwitch->isEnabled());
        window.setMicrophoneMissing(true);
        QVERIFY(!micSwitch->isEnabled());
        QCOMPARE(micSwitch->toolTip(), kText_device_microphone_empty_tip);
        // While the switch is locked its text still follows the action's check state; only the
        // enabled state does not.
        mute->setChecked(true);
        mute->setEnabled(true);
        QVERIFY(!micSwitch->isEnabled());
        QCOMPARE(micSwitch->text(), kText_turn_on_mic_p);
        window.setMicrophoneMissing(false);
        QVERIFY(micSwitch->isEnabled());
        QVERIFY(micSwitch->toolTip().isEmpty());
        // The device choice says there is none rather than staying blank.
        auto *combo = window.findChild<QComboBox *>("menu_combo_mic_list");
        QVERIFY(combo);
        // QComboBox shows this text only while no entry is selected, so it can stay set when a
        // microphone is present.
        QCOMPARE(combo->placeholderText(), kText_device_microphone_empty_tip);
    }
};

// Creates the application object that widgets need before it runs the tests. The moc file is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKivoRoomWindowToolbar)
#include "tst_kivoroomwindowtoolbar.moc"
