// The camera, video quality, audio and recording pages of the settings window: values applied
// without echo, user choices reported as signals, device list models bound both ways, level
// meters, test buttons and the recording folder's write check.

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "settings/ikivosettingsmeetinghooks.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivoelidedcombobox.h"
#include "settings/kivosettingsaudiopage.h"
#include "settings/kivosettingscamerapage.h"
#include "settings/kivosettingsrecordpage.h"
#include "settings/kivosettingsvideoqualitypage.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourceplayer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include <unistd.h>

namespace {

// The page gets a null parent, so the returned unique_ptr is its only owner until a test puts it
// into a layout. Widgets are created by setupUi() and given their texts by retranslate(), in that
// order, and a test can only look up children by object name after both calls.
template <typename Page>
std::unique_ptr<Page> makePage()
{
    auto page = std::make_unique<Page>(nullptr);
    page->setupUi();
    page->retranslate();
    return page;
}

} // namespace

// Takes the file URLs the desktop services are asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, so a test can check both how many folders were opened and which
    // one came first.
    QList<QUrl> urls;

public slots:
    // Has to be a slot taking a QUrl: QDesktopServices::setUrlHandler() is given the method by its
    // name and calls it through the meta-object.
    void open(const QUrl &url) { urls.append(url); }
};

// Qt Test runs the private slots in the order they are declared. initTestCase() runs once, init()
// before each test function and again before each data row, and a slot ending in _data fills the
// table for the function of the same name. Each test builds its own page, so no widget state
// passes from one test to the next.
class TestKivoSettingsDevicePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cameraMirrorAndFill();
    void cameraPreviewWithoutTheMeetingLayer();
    void cameraListModelBinding();
    void deviceNamesFitTheirFields_data();
    void deviceNamesFitTheirFields();
    void cameraOffOnJoinFollowsTheAction();
    void qualitySetters();
    void audioVolumesAndLevels_data();
    void audioVolumesAndLevels();
    void audioGainControlAndTests();
    void recordFolderChoice();
    void recordSetters();
};

// Runs once ahead of the other slots, because the tests compare page texts with the kText_ values.
void TestKivoSettingsDevicePages::initTestCase()
{
    initUiTexts();
}

// KivoUtilsTesting is used through static calls and so outlives the single test. Resetting it here
// gives each function and data row the same start, whatever the one before it queued.
void TestKivoSettingsDevicePages::init()
{
    KivoUtilsTesting::reset();
}

// Follows the two check boxes in both directions. Setters called from the model side change the
// box or the player without a signal, while a click changes the picture and reports it once.
void TestKivoSettingsDevicePages::cameraMirrorAndFill()
{
    auto page = makePage<KivoSettingsCameraPage>();
    auto source = QSharedPointer<KivoObrinSourceModel>::create("self_preview", "self_preview", nullptr, false, true);
    // The meeting layer's player, loaded with all layers.
    auto *player = qobject_cast<KivoVideoSourcePlayer *>(page->previewPlayer());
    // A failed QVERIFY returns from the function, so the player pointer is not dereferenced below
    // when the cast gives null.
    QVERIFY(player);
    page->attachPreviewSource(source);
    // QCOMPARE needs the same type on both sides, so the derived shared pointer is cast to the
    // base type that source() returns.
    QCOMPARE(player->source(), source.staticCast<KivoVideoSourceModel>());
    QSignalSpy flip(page.get(), &KivoSettingsCameraPage::flipEnabledChanged);
    QSignalSpy fill(page.get(), &KivoSettingsCameraPage::fillModeChanged);

    // From the model: the box follows, the preview is not mirrored, nothing is reported.
    page->enableFlip(true);
    auto *mirror = page->findChild<QCheckBox *>("camera_flip");
    QVERIFY(mirror->isChecked());
    // enableFlip() moves the box only; the source attached earlier stays as it was until the user
    // clicks or a source is attached anew.
    QVERIFY(!source->isMirrored());
    QCOMPARE(flip.size(), 0);
    // A click mirrors the preview and reports it.
    mirror->click();
    // The box starts out checked, so the first click unchecks it and this one checks it again: two
    // reports, the last one true, and a mirrored source.
    mirror->click();
    QCOMPARE(flip.size(), 2);
    QCOMPARE(flip.last().at(0).toBool(), true);
    QVERIFY(source->isMirrored());
    // A newly attached source takes the box's state.
    auto other = QSharedPointer<KivoObrinSourceModel>::create("b", "b", nullptr, false, true);
    page->attachPreviewSource(other);
    QVERIFY(other->isMirrored());
    // A null source has to be accepted as a way to detach. The fill mode checks that follow run
    // without any source, so the display mode must not depend on one.
    page->attachPreviewSource(nullptr);

    page->enableVideoFillMode(true);
    // Display mode 2 goes with the fill box checked and 1 with it unchecked; the setter reaches
    // the player at once, though it sends no fillModeChanged.
    QCOMPARE(player->displayMode(), 2);
    page->enableVideoFillMode(false);
    QCOMPARE(player->displayMode(), 1);
    QCOMPARE(fill.size(), 0);
    // The last setter call left the box unchecked, so one click checks it, takes the player from
    // mode 1 back to 2 and gives the first report.
    page->findChild<QCheckBox *>("camera_fill_mode")->click();
    QCOMPARE(player->displayMode(), 2);
    QCOMPARE(fill.size(), 1);
    QCOMPARE(page->title(), kText_video_settings);
}

// Without the meeting layer the preview is no blank box: it shows the picture the player shows
// without a camera, on the player's ground; the choices still work and report.
void TestKivoSettingsDevicePages::cameraPreviewWithoutTheMeetingLayer()
{
    // The registered hooks are global to the process, so the pointer is kept to be put back after
    // the page has been built without them.
    IKivoSettingsMeetingHooks *const loaded = IKivoSettingsMeetingHooks::registered();
    QVERIFY(loaded);
    IKivoSettingsMeetingHooks::setRegistered(nullptr);
    auto page = makePage<KivoSettingsCameraPage>();
    // Restored right after the page is built and before the next check, since a failing check
    // returns early and would leave the later tests without the hooks. The page chose its preview
    // widget while the hooks were null and keeps it from here on.
    IKivoSettingsMeetingHooks::setRegistered(loaded);
    auto *frame = qobject_cast<QLabel *>(page->previewPlayer());
    QVERIFY(frame);
    QCOMPARE(frame->objectName(), QStringLiteral("camera_preview_player"));
    QCOMPARE(frame->size(), QSize(248, 168));
    const QPixmap picture = KivoThemer::instance()->truncateIcon(kKivoIconCameraDisabledSettings);
    QVERIFY(!picture.isNull());
    // Qt::ReturnByValue selects the overload that returns the pixmap itself instead of a pointer
    // to it. Both pictures are compared as images, pixel by pixel.
    QCOMPARE(frame->pixmap(Qt::ReturnByValue).toImage(), picture.toImage());
    page->show();
    const QImage shown = frame->grab().toImage();
    // Pixel (2, 2) lies near the corner of the 248 x 168 frame, where the ground shows and not the
    // picture.
    QCOMPARE(shown.pixelColor(2, 2), QColor(QStringLiteral("#0c0b0f")));

    auto source = QSharedPointer<KivoObrinSourceModel>::create("self_preview", "self_preview", nullptr, false, true);
    page->attachPreviewSource(source);
    QSignalSpy fill(page.get(), &KivoSettingsCameraPage::fillModeChanged);
    page->findChild<QCheckBox *>("camera_fill_mode")->click();
    QCOMPARE(fill.size(), 1);
    // The mirror state is set on the source model itself, so it can be checked here although no
    // player is there to show it.
    page->findChild<QCheckBox *>("camera_flip")->click();
    QVERIFY(source->isMirrored());
}

// Covers the two-way link between the combo and the device list model: the user's choice leaves
// through selectedIndexChanged_fromUI, and the model's choice arrives through updateIndex_toUI.
// Binding another model has to cut both directions of the old link.
void TestKivoSettingsDevicePages::cameraListModelBinding()
{
    auto page = makePage<KivoSettingsCameraPage>();
    // Both models are declared after the page and so are destroyed before it, which means the page
    // has to cope with its bound model going away first.
    KivoDeviceStringListModel first(QStringList{"a", "b", "c"});
    KivoDeviceStringListModel second(QStringList{"x", "y"});
    auto *combo = page->findChild<QComboBox *>("camera_combo");
    page->setCameraListModel(&first);
    // Setting the same model twice must not connect it twice. A doubled connection would show
    // below as two reports for one choice.
    page->setCameraListModel(&first);
    QSignalSpy chosen(&first, &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
    combo->setCurrentIndex(2);
    QCOMPARE(chosen.size(), 1);
    // The model's index reaches the combo without being sent back.
    emit first.updateIndex_toUI(1);
    QCOMPARE(combo->currentIndex(), 1);
    // An index of -1 is ignored: the combo stays at 1 instead of losing its selection.
    emit first.updateIndex_toUI(-1);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(chosen.size(), 1);

    page->setCameraListModel(&second);
    QSignalSpy chosenSecond(&second, &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
    emit first.updateIndex_toUI(0);
    QCOMPARE(combo->currentIndex(), 0); // the new model's first row, not the old model's index
    // The change from row 0 to row 1 may reach only the model now bound, so the first model's
    // count stays at 1 while the second goes from 0 to 1.
    combo->setCurrentIndex(1);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosenSecond.size(), 1);
}

// The rows hold the combos' object names. The test uses the name to decide which page to build and
// which list to bind, then to find the combo in the window.
void TestKivoSettingsDevicePages::deviceNamesFitTheirFields_data()
{
    QTest::addColumn<QString>("comboName");
    QTest::newRow("camera") << QStringLiteral("camera_combo");
    QTest::newRow("microphone") << QStringLiteral("microphone_combo");
    QTest::newRow("speaker") << QStringLiteral("speaker_combo");
}

// The machine names its devices, at any length: the field keeps its 248 x 30 and shows what
// fits of a long name, the whole name in its tool tip; the open list is no wider than the field.
void TestKivoSettingsDevicePages::deviceNamesFitTheirFields()
{
    QFETCH(QString, comboName);
    const QString shortName = QStringLiteral("USB Camera");
    const QString longName =
        QStringLiteral("Monitor of Built-in Audio Analog Stereo (HD Pro Webcam C920 USB 2.0 High Definition)");
    // Declared ahead of the window and the pages, so the model outlives the widgets that show it.
    KivoDeviceStringListModel devices(QStringList{shortName, longName});
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Adding a page to the layout makes the window its parent, while the unique_ptr still owns it.
    // Being declared after the window, the pointers are destroyed first and take the page out of
    // the window's children; in the reverse order it would be deleted twice.
    std::unique_ptr<KivoSettingsCameraPage> camera;
    std::unique_ptr<KivoSettingsAudioPage> audio;
    if (comboName == QLatin1String("camera_combo")) {
        camera = makePage<KivoSettingsCameraPage>();
        camera->setCameraListModel(&devices);
        layout->addWidget(camera.get());
    } else {
        audio = makePage<KivoSettingsAudioPage>();
        if (comboName == QLatin1String("microphone_combo"))
            audio->setMicrophoneListModel(&devices);
        else
            audio->setSpeakerListModel(&devices);
        layout->addWidget(audio.get());
    }
    window.resize(700, 600);
    window.show();
    // Sizes and text room are only meaningful once the layout has been applied, so the test waits
    // until the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *combo = qobject_cast<KivoElidedComboBox *>(window.findChild<QComboBox *>(comboName));
    QVERIFY(combo);
    QCOMPARE(combo->size(), QSize(248, 30));

    emit devices.updateIndex_toUI(0);
    // grab() paints the combo at once, without waiting for the event loop, so shownText() is read
    // after a paint with the new index.
    combo->grab();
    QCOMPARE(combo->shownText(), shortName);
    QVERIFY(combo->toolTip().isEmpty());

    emit devices.updateIndex_toUI(1);
    combo->grab();
    // Only the painted text is shortened. currentText() still gives the whole device name, so code
    // that reads the combo does not see the cut one.
    QCOMPARE(combo->currentText(), longName);
    QVERIFY(combo->shownText() != longName);
    QVERIFY(combo->shownText().startsWith(QStringLiteral("Monitor of")));
    // The shortened text is measured with the combo's own font against textRoom(), the width left
    // for text, and not against the full 248 pixels of the field.
    QVERIFY(combo->fontMetrics().horizontalAdvance(combo->shownText()) <= combo->textRoom());
    QCOMPARE(combo->toolTip(), longName);

    combo->showPopup();
    QWidget *popup = combo->view()->window();
    // The view's window() is the popup's top-level widget. It may appear with a delay, so
    // visibility is polled before its width is read.
    QTRY_VERIFY(popup->isVisible());
    QVERIFY2(popup->width() <= combo->width(),
             qPrintable(QStringLiteral("list %1 wide, field %2").arg(popup->width()).arg(combo->width())));
    combo->hidePopup();
}

// The box and the action are kept in step both ways: the box takes the action's state when
// attached, a click on the box changes the action, and a change of the action changes the box.
void TestKivoSettingsDevicePages::cameraOffOnJoinFollowsTheAction()
{
    auto page = makePage<KivoSettingsCameraPage>();
    QAction action;
    action.setCheckable(true);
    action.setChecked(true);
    page->attachDisableCameraEnterRoomAction(&action);
    auto *box = page->findChild<QCheckBox *>("camera_off_on_join");
    QVERIFY(box->isChecked());
    box->click();
    QVERIFY(!action.isChecked());
    action.setChecked(true);
    QVERIFY(box->isChecked());
}

// For each control the setters must update slider, label or combo silently, and only a change made
// on the control itself may be reported.
void TestKivoSettingsDevicePages::qualitySetters()
{
    auto page = makePage<KivoSettingsVideoQualityPage>();
    QStringListModel levels(QStringList{"sd", "hd", "uhd"});
    QSignalSpy level(page.get(), &KivoSettingsVideoQualityPage::qualityLevelChangedRequested);
    page->setQualityLevelModel(&levels);
    auto *combo = page->findChild<QComboBox *>("quality_level_combo");
    QCOMPARE(combo->count(), 3);
    // Filling the combo may itself select a row and report it, so the count reached so far is the
    // base line. The repeated 2 and the invalid -1 below must add nothing to it.
    const int settled = level.size();
    page->setCurrentQualityLevel(2);
    page->setCurrentQualityLevel(2);
    page->setCurrentQualityLevel(-1);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(level.size(), settled);
    combo->setCurrentIndex(1);
    QCOMPARE(level.last().at(0).toInt(), 1);

    page->setResolutionRange(0, 4, 1);
    // The ranges have to come before the values: a QSlider bounds its value to its range, 0 to 99
    // by default, so 614400 would not be kept without this.
    page->setBitrateRange(409600, 3072000, 1024);
    page->setFramerateRange(0, 4, 1);
    // The three spies are created after the ranges are set, so a signal caused by a range change
    // is not counted.
    QSignalSpy resolution(page.get(), &KivoSettingsVideoQualityPage::resolutionChangedRequested);
    QSignalSpy bitrate(page.get(), &KivoSettingsVideoQualityPage::bitrateChangedRequested);
    QSignalSpy framerate(page.get(), &KivoSettingsVideoQualityPage::framerateChangedRequested);
    page->setCurrentResolution(QSize(1280, 720), 2);
    // The label shows the rate divided by 1024: 614400 / 1024 = 600, hence "600k", while the
    // slider keeps the undivided 614400.
    page->setCurrentBitrate(614400, 614400);
    page->setCurrentFramerate(1, 15);
    QCOMPARE(page->findChild<QLabel *>("resolution_value")->text(), QStringLiteral("1280*720"));
    QCOMPARE(page->findChild<QSlider *>("resolution_slider")->value(), 2);
    QCOMPARE(page->findChild<QLabel *>("bitrate_value")->text(), QStringLiteral("600k"));
    QCOMPARE(page->findChild<QSlider *>("bitrate_slider")->value(), 614400);
    QCOMPARE(page->findChild<QLabel *>("framerate_value")->text(), QStringLiteral("15"));
    // Counts cannot be negative, so a sum of 0 proves that none of the three setters reported.
    QCOMPARE(resolution.size() + bitrate.size() + framerate.size(), 0);
    // The user's slider moves are reported in the slider's units.
    page->findChild<QSlider *>("framerate_slider")->setValue(3);
    QCOMPARE(framerate.last().at(0).toInt(), 3);
}

// The expected segments agree with level * 16 / 100 rounded to the nearest whole number. Level 3
// gives 0.48 and so 0 segments, level 4 gives 0.64 and so 1, level 50 gives exactly 8 and level
// 100 fills all 16.
void TestKivoSettingsDevicePages::audioVolumesAndLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("segments");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("4") << 4 << 1;
    QTest::newRow("50") << 50 << 8;
    QTest::newRow("100") << 100 << 16;
}

void TestKivoSettingsDevicePages::audioVolumesAndLevels()
{
    QFETCH(int, level);
    QFETCH(int, segments);
    auto page = makePage<KivoSettingsAudioPage>();
    page->setMicrophoneVolumeRange(0, 100, 1);
    page->setSpeakerVolumeRange(0, 100, 1);
    QSignalSpy microphone(page.get(), &KivoSettingsAudioPage::microphoneVolumeChangedRequested);
    auto *slider = page->findChild<QSlider *>("microphone_volume_slider");
    auto *value = page->findChild<QLabel *>("microphone_volume_value");
    // Both ends of the range are valid values: 0 must be shown as a number like any other, and 100
    // must not be cut off.
    for (int volume : {0, 100}) {
        page->setMicrophoneDeviceVolume(volume);
        QCOMPARE(slider->value(), volume);
        QCOMPARE(value->text(), QString::number(volume));
    }
    // 101 is just above the range and -1 just below it. The microphone slider stays at 100, and
    // neither this nor the valid values before it cause a report.
    page->setMicrophoneDeviceVolume(101);
    page->setSpeakerDeviceVolume(-1);
    QCOMPARE(slider->value(), 100);
    QCOMPARE(microphone.size(), 0);
    // Moving the slider directly stands for the user's hand: the new value is reported and the
    // label follows, unlike with the setter above.
    slider->setValue(40);
    QCOMPARE(microphone.last().at(0).toInt(), 40);
    QCOMPARE(value->text(), QStringLiteral("40"));

    page->setMicrophoneCaptureVolumeWave(level);
    page->setSpeakerCaptureVolumeWave(level);
    int foreground = 0;
    for (QProgressBar *bar : page->findChildren<QProgressBar *>()) {
        // The level is shown by the bars that carry a "foreground" property; the other progress
        // bars on the page are skipped.
        if (bar->property("foreground").toBool()) {
            QCOMPARE(bar->maximum(), 16);
            QCOMPARE(bar->value(), segments);
            ++foreground;
        }
    }
    // One bar for the microphone and one for the speaker. Without this count the loop could find
    // no matching bar and still pass.
    QCOMPARE(foreground, 2);
}

// Gain control is reported through the microphone list model and not by a page signal, so the
// spies watch the two models.
void TestKivoSettingsDevicePages::audioGainControlAndTests()
{
    auto page = makePage<KivoSettingsAudioPage>();
    KivoDeviceStringListModel microphones(QStringList{"m1", "m2"});
    KivoDeviceStringListModel speakers(QStringList{"s1", "s2"});
    page->setMicrophoneListModel(&microphones);
    page->setSpeakerListModel(&speakers);
    QSignalSpy agc(&microphones, &KivoDeviceStringListModel::enableMicrophoneAGC_fromui);
    QSignalSpy speakerChosen(&speakers, &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
    auto *slider = page->findChild<QSlider *>("microphone_volume_slider");

    // With gain control on, the volume is not the user's to set, so the slider is disabled; coming
    // from the setter, the change is not sent back to the model.
    page->enableMicrophoneAGC(true);
    QVERIFY(!slider->isEnabled());
    QCOMPARE(agc.size(), 0);
    auto *box = page->findChild<QCheckBox *>("microphone_agc");
    box->click();
    QVERIFY(slider->isEnabled());
    QCOMPARE(agc.size(), 1);
    QCOMPARE(agc.last().at(0).toBool(), false);

    emit speakers.updateIndex_toUI(1);
    QCOMPARE(page->findChild<QComboBox *>("speaker_combo")->currentIndex(), 1);
    QCOMPARE(speakerChosen.size(), 0);

    QAction microphoneTest;
    microphoneTest.setCheckable(true);
    QAction speakerTest;
    speakerTest.setCheckable(true);
    page->attachMicrophoneTestAction(&microphoneTest);
    page->attachSpeakerTestAction(&speakerTest);
    // Both test buttons share one object name, so they are told apart by their place in the list:
    // the microphone's comes first, which the two text checks below confirm.
    QList<KivoToolButton *> buttons = page->findChildren<KivoToolButton *>("testVolume");
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), kText_mictest_start);
    QCOMPARE(buttons.at(1)->text(), kText_speaker_test);
    // A click triggers the action: the text follows.
    buttons.at(0)->click();
    QVERIFY(microphoneTest.isChecked());
    QCOMPARE(buttons.at(0)->text(), kText_test_stop);
    // Checked from outside: the text follows only when asked.
    speakerTest.setChecked(true);
    QCOMPARE(buttons.at(1)->text(), kText_speaker_test);
    // Reads the state of the attached actions again, which is how the speaker button learns that
    // its action was checked elsewhere.
    page->updateTestButtonTexts();
    QCOMPARE(buttons.at(1)->text(), kText_test_stop);
}

// The answers for the folder dialog are queued before each click, because the click asks for the
// folder and goes on with the answer at once. A folder is taken over only if a new file can be
// created in it.
void TestKivoSettingsDevicePages::recordFolderChoice()
{
    auto page = makePage<KivoSettingsRecordPage>();
    QSignalSpy saved(page.get(), &KivoSettingsRecordPage::savedPathChanged);
    QSignalSpy tips(page.get(), &KivoSettingsPage::tipRequest);
    auto *change = page->findChild<KivoToolButton *>("btn_record_save_path_change");
    auto *path = page->findChild<QLineEdit *>("record_save_path");

    // Cancelled: nothing.
    KivoUtilsTesting::enqueueFolderDialogAnswer(QString());
    change->click();
    QCOMPARE(saved.size() + tips.size(), 0);

    QTemporaryDir writable;
    QFile existing(writable.filePath("kivotest.ini"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // Four bytes, checked again after the folder was chosen: a write check that reopened this file
    // for writing would have changed its size.
    existing.write("kept");
    existing.close();
    KivoUtilsTesting::enqueueFolderDialogAnswer(writable.path());
    change->click();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.last().at(0).toString(), writable.path());
    QCOMPARE(path->text(), writable.path());
    // The probe left nothing behind and did not touch a file of its own name.
    QCOMPARE(QDir(writable.path()).entryList(QDir::Files), QStringList{"kivotest.ini"});
    QCOMPARE(existing.size(), 4);

    // Folders that take no new file: one that vanished, and (unless root, who writes anywhere) a
    // read-only one.
    QTemporaryDir readOnly;
    QVERIFY(QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The path "gone" is never created, so it stands for a folder that vanished between being
    // chosen and being checked.
    QStringList unwritable{writable.filePath("gone")};
    if (geteuid() != 0)
        unwritable << readOnly.path();
    for (const QString &folder : unwritable) {
        // The tips are cleared for each folder so that each must give exactly one. The saved count
        // is left alone: it stays at 1 from the accepted folder, and the field keeps that folder's
        // path.
        tips.clear();
        KivoUtilsTesting::enqueueFolderDialogAnswer(folder);
        change->click();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.last().at(0).toString(), kText_record_path_not_allow);
        QCOMPARE(tips.last().at(1).toInt(), 3);
        QCOMPARE(path->text(), writable.path());
    }
    // The owner's write permission is given back before QTemporaryDir removes the folder at the
    // end of the function.
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestKivoSettingsDevicePages::recordSetters()
{
    auto page = makePage<KivoSettingsRecordPage>();
    QStringListModel areas(QStringList{"desktop", "window"});
    QStringListModel formats(QStringList{"mp4", "flv"});
    page->setAreaModel(&areas);
    page->setFormatModel(&formats);
    QSignalSpy area(page.get(), &KivoSettingsRecordPage::areaIndexChanged);
    QSignalSpy format(page.get(), &KivoSettingsRecordPage::formatIndexChanged);
    QSignalSpy openFolder(page.get(), &KivoSettingsRecordPage::openFolderEnableChanged);
    auto *areaCombo = page->findChild<QComboBox *>("record_area_combo");
    areaCombo->setCurrentIndex(1);
    // Moving the combo directly counts as a user's choice and is reported, so the spy is emptied
    // before the silent setters are checked.
    area.clear();
    page->setAreaIndex(-1);
    QCOMPARE(areaCombo->currentIndex(), 1);
    page->setFormatIndex(1);
    QCOMPARE(page->findChild<QComboBox *>("record_format_combo")->currentIndex(), 1);
    page->setOpenFolderEnabled(true);
    QVERIFY(page->findChild<QCheckBox *>("record_open_folder")->isChecked());
    QCOMPARE(area.size() + format.size() + openFolder.size(), 0);

    auto *path = page->findChild<QLineEdit *>("record_save_path");
    page->setSavedPath("/a/very/long/path/to/recordings");
    // QLineEdit puts the cursor at the end of a newly set text, which would scroll a long path to
    // its tail. At position 0 the beginning of the path is visible.
    QCOMPARE(path->cursorPosition(), 0);
    path->setCursorPosition(5);
    // Setting the path already shown leaves the field alone, so the cursor the user placed at 5
    // does not jump back to 0.
    page->setSavedPath("/a/very/long/path/to/recordings");
    QCOMPARE(path->cursorPosition(), 5);

    // Opening the folder hands a file URL to the desktop services; an empty path opens nothing.
    QTemporaryDir folder(QDir::tempPath() + "/rec#%XXXXXX");
    UrlRecorder handler;
    // Takes over the "file" scheme for the whole process, so no file manager starts during the
    // test. It has to be unset again before the handler goes out of scope.
    QDesktopServices::setUrlHandler("file", &handler, "open");
    page->setSavedPath(folder.path());
    page->findChild<KivoToolButton *>("btn_record_save_path_open")->click();
    page->setSavedPath(QString());
    page->findChild<KivoToolButton *>("btn_record_save_path_open")->click();
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(handler.urls.size(), 1);
    QCOMPARE(handler.urls.first(), QUrl::fromLocalFile(folder.path()));
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT classes are defined in a .cpp and not in a header.
QTEST_MAIN(TestKivoSettingsDevicePages)
#include "tst_kivosettingsdevicepages.moc"
