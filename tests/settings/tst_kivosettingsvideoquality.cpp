// The settings model's video quality: the "video_quality" configuration (lists, levels,
// defaults), single values and the level they derive, quality levels, the defaults restored on
// the first show, the camera sharpness and the local preview's parameters.

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivologcapture.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

// Text that does not parse gives an empty map without any error, so a typing mistake in a test's
// JSON behaves like "{}".
QVariantMap config(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// Three levels over the default lists: 320x180/409600/10, 640x360/614400/15, 1280x720/1228800/25.
const QByteArray kLevels = R"({
    "resolution_list": [{"width": 640, "height": 360}, {"width": 320, "height": 180}, {"width": 1280, "height": 720},
                        {"width": 100, "height": 100}],
    "bitrate_list": [614400, 409600, 1228800, 1536000],
    "framerate_list": [10, 15, 25, 31],
    "level_list": [{"resolution": {"width": 1280, "height": 720}, "bitrate": 1228800, "framerate": 25},
                   {"resolution": {"width": 320, "height": 180}, "bitrate": 409600, "framerate": 10},
                   {"resolution": {"width": 640, "height": 360}, "bitrate": 614400, "framerate": 15}],
    "default": {"resolution": {"width": 640, "height": 360}, "bitrate": 614400, "framerate": 15}
})";

} // namespace

// Qt Test calls initTestCase() once and init() before each test, including each data row. The
// model() helper is private but not a slot, so it is not run as a test.
class TestKivoSettingsVideoQuality : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void lists_data();
    void lists();
    void levelTiers_data();
    void levelTiers();
    void singleValuesDeriveTheLevel();
    void withoutLevelsEverythingIsLevelThree();
    void levelsSetTheirValues();
    void defaultsRestored();
    void sharpness();
    void previewParameters();

private:
    // The name "quality" is the one whose settings init() clears. With another name, values saved
    // by an earlier test could come back.
    std::unique_ptr<KivoSettingsModel> model(const QByteArray &json)
    {
        return std::make_unique<KivoSettingsModel>(QStringLiteral("quality"), config(json));
    }
};

void TestKivoSettingsVideoQuality::initTestCase()
{
    // The level names compared in levelsSetTheirValues() are among these shared texts, so they are
    // filled before any test runs.
    initUiTexts();
}

void TestKivoSettingsVideoQuality::init()
{
    // Setters write through to the store, as the bitrate check in singleValuesDeriveTheLevel()
    // shows. Clearing it keeps those values out of the next test and the next run.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "quality", "quality").clear();
}

void TestKivoSettingsVideoQuality::lists_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVector<uint>>("bitrates");
    QTest::addColumn<QVector<uint>>("framerates");
    QTest::addColumn<int>("resolutions");

    // This list takes over when a configured list has no valid entry. It contains 3072000,
    // although a configured entry of that value is dropped.
    const QVector<uint> defaultBitrates{409600, 614400, 1228800, 1536000, 3072000};
    // A missing key and a list without valid entries differ: the first leaves the list empty, the
    // second brings in the default list.
    QTest::newRow("absent keys leave empty lists") << QByteArray("{}") << QVector<uint>() << QVector<uint>() << 0;
    // 9 and 31 lie just outside the frame rates from 10 to 30, and a width of 1921 is one pixel
    // too wide.
    QTest::newRow("only entry out of range: default list")
        << QByteArray(R"({"bitrate_list": [3072000], "framerate_list": [9, 31], "resolution_list": [{"width": 1921, "height": 1080}]})")
        << defaultBitrates << QVector<uint>{10, 15, 20, 25, 30} << 5;
    // 3071999 is the highest bitrate kept and 102400 is still accepted. There is no resolution
    // key, so that list stays empty.
    QTest::newRow("range bounds kept, sorted")
        << QByteArray(R"({"bitrate_list": [3071999, 102400], "framerate_list": [30, 10]})")
        << QVector<uint>{102400, 3071999} << QVector<uint>{10, 30} << 0;
    // The frame rate 31 and the size 100x100 are dropped, which leaves three of four entries in
    // each of those lists; the bitrates all stay and come out sorted.
    QTest::newRow("invalid entries dropped") << kLevels << QVector<uint>{409600, 614400, 1228800, 1536000}
                                              << QVector<uint>{10, 15, 25} << 3;
}

void TestKivoSettingsVideoQuality::lists()
{
    QFETCH(QByteArray, json);
    QFETCH(QVector<uint>, bitrates);
    QFETCH(QVector<uint>, framerates);
    QFETCH(int, resolutions);
    auto settings = model(json);
    QCOMPARE(settings->bitrateList(), bitrates);
    QCOMPARE(settings->framerateList(), framerates);
    QCOMPARE(settings->resolutionList().size(), resolutions);
    const QVector<QSize> sizes = settings->resolutionList();
    // Resolutions are ordered by area, smallest first, and positions elsewhere in these tests
    // refer to this order and not to that of the configuration.
    for (int i = 1; i < sizes.size(); ++i)
        QVERIFY(sizes.at(i - 1).width() * sizes.at(i - 1).height() <= sizes.at(i).width() * sizes.at(i).height());
    // Nothing is current until the defaults are restored.
    QCOMPARE(settings->currentResolution(), QSize(0, 0));
    QCOMPARE(settings->currentBitrate(), 0u);
    // -1 means that no level has been worked out yet. It differs from 3, which stands for values
    // that match no level.
    QCOMPARE(settings->currentVideoQualityLevel(), -1);
}

void TestKivoSettingsVideoQuality::levelTiers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("tiers");
    // Tiers are handed out from the top: a single level gets 2, two levels get 1 and 2. With five
    // levels, the first, middle and last get 0, 1 and 2, and those between get -1.
    QTest::newRow("one") << 1 << QVector<int>{2};
    QTest::newRow("two") << 2 << QVector<int>{1, 2};
    QTest::newRow("three") << 3 << QVector<int>{0, 1, 2};
    QTest::newRow("five") << 5 << QVector<int>{0, -1, 1, -1, 2};
}

void TestKivoSettingsVideoQuality::levelTiers()
{
    QFETCH(int, count);
    QFETCH(QVector<int>, tiers);
    QVariantList levels;
    // The levels are built from the largest down, 300, 200, 100 for a count of three, so the
    // expected ascending order can only come from the model's own sorting.
    for (int i = count; i > 0; --i) {
        levels << QVariantMap{{"resolution", QVariantMap{{"width", 100 * i}, {"height", 100 * i}}},
                              {"bitrate", 1000 * i}};
    }
    KivoSettingsModel settings("quality", QVariantMap{{"level_list", levels}});
    QVector<int> found;
    QVector<QSize> sizes;
    for (const KivoSettingsModelPrivate::QualityLevelEntry &entry : settings.privateModel()->levelList) {
        found << entry.tier;
        sizes << entry.resolution;
    }
    QCOMPARE(found, tiers);
    // Sorted by area; taken without any check.
    QCOMPARE(sizes.first(), QSize(100, 100));
}

void TestKivoSettingsVideoQuality::singleValuesDeriveTheLevel()
{
    auto settings = model(kLevels);
    KivoSettingsModelPrivate *d = settings->privateModel();
    // The signals ending in _toui go to the page and the plain ones to the other listeners. Both
    // kinds are watched, because a value coming from the page must reach the listeners without
    // being sent back.
    QSignalSpy levelToUi(d, &KivoSettingsModelPrivate::currentVideoQualityLevelChanged_toui);
    QSignalSpy level(settings.get(), &KivoSettingsModel::currentVideoQualityLevelChanged);
    QSignalSpy bitrateToUi(d, &KivoSettingsModelPrivate::currentBitrateChanged_toui);
    QSignalSpy bitrate(settings.get(), &KivoSettingsModel::currentBitrateChanged);

    // 640x360 / 15 with a bitrate between the list entries: accepted at position -1, level 3.
    d->setResolution_fromui(1);
    d->setFramerate_fromui(15);
    d->setBitrate_fromui(700000);
    QCOMPARE(bitrate.size(), 1);
    QCOMPARE(bitrateToUi.size(), 0); // no echo to the page that asked
    // Starting at 0 proves that the call writes the position. 700000 lies inside the range from
    // 409600 to 1536000 but is not an entry, hence -1.
    int position = 0;
    QCOMPARE(settings->currentBitrate(&position), 700000u);
    QCOMPARE(position, -1);
    QCOMPARE(settings->currentVideoQualityLevel(), 3);
    // Three values were set, but the level is announced once: the resolution alone already matches
    // no level and gives 3, and the other two leave it there. The second argument is the position
    // in the level list, -1 for none.
    QCOMPARE(levelToUi.size(), 1);
    QCOMPARE(levelToUi.last().at(0).toInt(), 3);
    QCOMPARE(levelToUi.last().at(1).toInt(), -1);

    // The bitrate of the middle level: that level, announced once, also to the page.
    KivoLogCapture log;
    d->setBitrate_fromui(614400);
    QCOMPARE(settings->currentVideoQualityLevel(), 1);
    // The two announcements are the 3 from before and the 1 from now.
    QCOMPARE(level.size(), 2);
    QCOMPARE(level.last().at(0).toInt(), 1);
    QCOMPARE(levelToUi.last().at(1).toInt(), 1);
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::resetQualityLevel] new publish quality level: 1, old level: 3"));
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::setBitrate] publish bitrate: 614400"));
    // The value is written to the store as part of setting it, with no separate save.
    QCOMPARE(d->store.value(kKivoSettingsVideoQuality, kKivoSettingsBitrate).toUInt(), 614400u);

    // Refused: the same value, outside the list's range, a position outside the list.
    QVERIFY(!d->setBitrate(614400));
    // The list's lowest and highest entries bound what is accepted: 409599 is one below 409600 and
    // 1536002 minus one is one above 1536000. Likewise 26 exceeds the highest frame rate 25, and
    // position 3 is past the three resolutions.
    QVERIFY(!d->setBitrate(409599));
    QVERIFY(!d->setBitrate(1536001));
    QVERIFY(!d->setFramerate(26));
    QVERIFY(!d->setResolutionIndex(3));
    QVERIFY(!d->setResolutionIndex(-1));
    // Refused values announce nothing, so the count is unchanged.
    QCOMPARE(level.size(), 2);
}

void TestKivoSettingsVideoQuality::withoutLevelsEverythingIsLevelThree()
{
    // The lists are present but empty, so the default lists apply, while no level list is given.
    auto settings = model(R"({"resolution_list": [], "bitrate_list": [], "framerate_list": []})");
    KivoSettingsModelPrivate *d = settings->privateModel();
    QSignalSpy level(settings.get(), &KivoSettingsModel::currentVideoQualityLevelChanged);
    for (int position = -1; position < 3; ++position)
        d->setQualityLevel_fromui(position);
    // Without levels, no position from -1 to 2 leads anywhere, so nothing is announced.
    QCOMPARE(level.size(), 0);
    // Position 4 is the last of the five default resolutions.
    d->setResolution_fromui(4);
    QCOMPARE(settings->currentVideoQualityLevel(), 3);
    d->setBitrate_fromui(1536000);
    d->setFramerate_fromui(30);
    QCOMPARE(settings->currentVideoQualityLevel(), 3);
    // Only the step from no level to 3 is announced; the later values leave the level at 3.
    QCOMPARE(level.size(), 1);
}

void TestKivoSettingsVideoQuality::levelsSetTheirValues()
{
    auto settings = model(kLevels);
    KivoSettingsModelPrivate *d = settings->privateModel();
    QSignalSpy resolutionToUi(d, &KivoSettingsModelPrivate::currentResolutionChanged_toui);
    QSignalSpy bitrateToUi(d, &KivoSettingsModelPrivate::currentBitrateChanged_toui);
    QSignalSpy framerateToUi(d, &KivoSettingsModelPrivate::currentFramerateChanged_toui);
    QSignalSpy levelToUi(d, &KivoSettingsModelPrivate::currentVideoQualityLevelChanged_toui);
    QSignalSpy level(settings.get(), &KivoSettingsModel::currentVideoQualityLevelChanged);
    QSignalSpy resolution(settings.get(), &KivoSettingsModel::currentResolutionChanged);

    // Position 2 of the level list is the highest level.
    d->setQualityLevel_fromui(2);
    // The 1280x720 level comes first in the configuration but sits at position 2, because the
    // levels are sorted by size.
    QCOMPARE(settings->currentVideoQualityLevel(), 2);
    QCOMPARE(settings->currentResolution(), QSize(1280, 720));
    QCOMPARE(settings->currentBitrate(), 1228800u);
    QCOMPARE(settings->currentFramerate(), 25u);
    // The page hears the values but not the level it asked for.
    QCOMPARE(levelToUi.size(), 0);
    QCOMPARE(resolutionToUi.size(), 1);
    // The second argument is the position in the value's own list. 1280x720, 1228800 and 25 each
    // happen to be the third entry, so all three give 2.
    QCOMPARE(resolutionToUi.last().at(1).toInt(), 2);
    QCOMPARE(bitrateToUi.last().at(1).toInt(), 2);
    QCOMPARE(framerateToUi.last().at(1).toInt(), 2);
    // Choosing a level changes three values but announces one level; the mixed states in between,
    // which match no level, must not show up here.
    QCOMPARE(level.size(), 1);
    QCOMPARE(resolution.size(), 1);

    // The current level again changes nothing.
    d->setQualityLevel_fromui(2);
    QCOMPARE(level.size(), 1);
    // Called directly, the setter reports that a position below zero is refused.
    QVERIFY(!d->setVideoQualityLevel(-1));
    // The level-list model of the page: a row per tier.
    QStringListModel *levels = d->qualityLevelModel();
    QCOMPARE(levels->stringList(), (QStringList{kText_standard_definition, kText_high_definition, kText_ultra_definition}));
}

void TestKivoSettingsVideoQuality::defaultsRestored()
{
    // The default resolution is not listed: it stays, bitrate and frame rate are set.
    auto settings = model(R"({"resolution_list": [{"width": 320, "height": 180}], "bitrate_list": [409600, 614400],
                              "framerate_list": [10, 15],
                              "default": {"resolution": {"width": 640, "height": 360}, "bitrate": 614400, "framerate": 10}})");
    KivoSettingsModelPrivate *d = settings->privateModel();
    QSignalSpy bitrateToUi(d, &KivoSettingsModelPrivate::currentBitrateChanged_toui);
    // -10 is not a position in the level list but the request to restore the defaults; -1, by
    // contrast, is refused as a level.
    d->setQualityLevel_fromui(-10);
    // 640x360 is missing from the list, so the resolution stays at its initial 0x0. That does not
    // hold back the other two values, which are both listed.
    QCOMPARE(settings->currentResolution(), QSize(0, 0));
    QCOMPARE(settings->currentBitrate(), 614400u);
    QCOMPARE(settings->currentFramerate(), 10u);
    // The page hears the restored bitrate even though the request came from it, because it asked
    // for the defaults without knowing their values.
    QCOMPARE(bitrateToUi.size(), 1);

    // A listed default resolution is made current; invalid defaults keep 640x360/614400/15.
    auto second = model(R"({"resolution_list": [{"width": 640, "height": 360}], "bitrate_list": [409600, 614400],
                            "framerate_list": [10, 15], "default": {"bitrate": 3072000, "framerate": 40}})");
    // The bitrate 3072000 and the frame rate 40 are out of range and the resolution is absent, so
    // all three fall back to the built-in defaults.
    second->privateModel()->setQualityLevel_fromui(-10);
    QCOMPARE(second->currentResolution(), QSize(640, 360));
    QCOMPARE(second->currentBitrate(), 614400u);
    QCOMPARE(second->currentFramerate(), 15u);
}

void TestKivoSettingsVideoQuality::sharpness()
{
    auto settings = model(R"({"sharpness_list": [{"desc": "HD", "width": 1280, "height": 720},
                                                 {"desc": "SD", "width": 640, "height": 360},
                                                 {"desc": "bad", "width": 10, "height": 10}]})");
    // The entries are sorted from small to large, each label joins the description with the name
    // of its resolution, and the 10x10 entry is dropped.
    QCOMPARE(settings->sharpnessListModel()->stringList(), (QStringList{"SD(360P)", "HD(720P)"}));
    auto fallback = model(R"({"sharpness_list": [{"desc": "bad"}]})");
    // When no configured entry is valid, three built-in ones take their place.
    QCOMPARE(fallback->sharpnessListModel()->rowCount(), 3);

    QSignalSpy toUi(settings->cameraListModel(), &KivoDeviceStringListModel::cameraSharpnessChanged_toui);
    QSignalSpy changed(settings.get(), &KivoSettingsModel::currentCameraSharpnessChanged);
    // The same value is set twice, first as from the page and then directly. Together the two
    // calls may give only one signal of each kind.
    settings->setCurrentCameraSharpness_fromui(1);
    settings->setCameraSharpness(1);
    QCOMPARE(toUi.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toInt(), 1);
    QCOMPARE(settings->privateModel()->store.value(kKivoSettingsCamera, kKivoSettingsSharpness).toInt(), 1);
}

void TestKivoSettingsVideoQuality::previewParameters()
{
    auto settings = model("{}");
    // Without a room the camera resolution is the table's second entry.
    QCOMPARE(settings->currentCameraResolution(), QSize(1920, 1080));
    KivoLogCapture log;
    // The log capture is already running at this point, so the missing line shows that the call
    // did nothing.
    settings->privateModel()->updatePreviewPlayParams(); // no stream manager: nothing
    QVERIFY(!log.contains("apply preference camera resolution"));
    // Creating the manager also applies the parameters to the local preview stream, so no further
    // update call is needed before they are read.
    settings->privateModel()->initVirtualStreamManager();
    const QVariantMap params = settings->streamManager()->localPreviewStream()->streamParams();
    QCOMPARE(params.value(kKivoStreamCaptureResolution).toSize(), QSize(1920, 1080));
    QCOMPARE(params.value(kKivoStreamEncodeResolution).toSize(), QSize(1920, 1080));
    QCOMPARE(params.value(kKivoStreamFramerate).toInt(), 15);
    // The bitrate is worked out from the resolution, and the test uses the same function for its
    // expected value instead of a fixed number.
    QCOMPARE(params.value(kKivoStreamBitrate).toUInt(), KivoStreamManager::calcMatchedBitrate(QSize(1920, 1080)));
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::updatePreviewPlayParams] apply preference camera "
                         "resolution params to self: (1920 * 1080) bitrate: "));
    // Ends what initVirtualStreamManager() began, after the last use of the manager. The
    // parameters were copied into a local map, so nothing here still refers to its stream.
    settings->privateModel()->unitVirtualStreamManager();
}

QTEST_MAIN(TestKivoSettingsVideoQuality)
#include "tst_kivosettingsvideoquality.moc"
