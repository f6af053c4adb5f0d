// The skin's table against its files: every icon and picture name of the table and of the icon
// tables resolves to an SVG of the skin that exists, parses and draws something in every icon
// mode at 1x and 2x; tinted icons take the themer's colour of the mode; state names show their
// state; an unknown name is logged once and drawn as the neutral icon.
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "tests/support/kivologcapture.h"

#include <QFile>
#include <QSvgRenderer>
#include <QtTest>

namespace {

const QIcon::Mode kModes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled};

// Share of the image's pixels that are not fully transparent.
double inkedShare(const QImage &img)
{
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
    return double(inked) / double(qMax(1, img.width() * img.height()));
}

// Colour of the most opaque pixel (the icon's own colour where it is drawn solid).
QColor solidColour(const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > qAlpha(best))
                best = img.pixel(x, y);
    return QColor(qRed(best), qGreen(best), qBlue(best));
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
}

} // namespace

class TestKivoSkin : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KivoUtilsTesting::reset();
    }

    void everyNameResolvesToAnSvgThatDraws_data()
    {
        QTest::addColumn<QString>("name");
        QStringList names = KivoSkin::iconNames();
        for (const QString &table : KivoSkin::iconTables())
            names << KivoSkin::iconTableNames(table);
        names.removeDuplicates();
        for (const QString &name : qAsConst(names)) {
            if (name.startsWith(QLatin1String("emoji_")))
                continue;
            QTest::newRow(qPrintable(name)) << name;
        }
    }

    void everyNameResolvesToAnSvgThatDraws()
    {
        QFETCH(QString, name);
        QVERIFY(KivoSkin::contains(name));
        const QString file = KivoSkin::iconFile(name);
        QVERIFY2(!file.isEmpty(), "no file in the table");
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QSvgRenderer renderer(file);
        QVERIFY2(renderer.isValid(), qPrintable(file));
        QVERIFY(!renderer.viewBoxF().isEmpty());

        const QSize size = KivoSkin::iconSize(name);
        QVERIFY(size.isValid() && !size.isEmpty());
        KivoThemer *themer = KivoThemer::instance();
        for (const qreal dpr : {1.0, 2.0}) {
            QList<QImage> drawn;
            for (const QIcon::Mode mode : kModes) {
                const QPixmap pm = KivoSkin::paint(name, mode, size, dpr, themer->iconColor(mode));
                QCOMPARE(pm.size(), size * dpr);
                QCOMPARE(pm.devicePixelRatio(), dpr);
                const QImage img = pm.toImage();
                const double share = inkedShare(img);
                QVERIFY2(share > 0.0, qPrintable(QStringLiteral("blank at %1x in mode %2").arg(dpr).arg(int(mode))));
                if (!KivoSkin::isPicture(name))
                    QVERIFY2(share < 0.95, "an icon, not a filled tile");
                // a device switch that is off shows its state's colour, not its mode's
                const QColor expected = KivoSkin::switchLook(name, mode).role == KivoSkin::ColourRole::Off
                    ? KivoSkin::offColour()
                    : themer->iconColor(mode);
                if (KivoSkin::isTinted(name))
                    QVERIFY2(near(solidColour(img), expected),
                             qPrintable(QStringLiteral("mode %1 drawn in %2").arg(int(mode)).arg(solidColour(img).name())));
                drawn << img;
            }
            // a disabled button looks disabled (unless the name itself is the disabled state)
            if (!name.endsWith(QLatin1String("_disabled")))
                QVERIFY(drawn.first() != drawn.last());
        }
    }

    void picturesAreTheSkinsOwn()
    {
        // every picture is an illustration of the skin, none is an icon of the set
        int pictures = 0;
        for (const QString &name : KivoSkin::iconNames()) {
            if (!KivoSkin::isPicture(name))
                continue;
            QVERIFY2(KivoSkin::iconFile(name).startsWith(QLatin1String(":/kivoutils/skin/pictures/")), qPrintable(name));
            // the SVG's own proportions are the table's, so it is not stretched
            QSvgRenderer renderer(KivoSkin::iconFile(name));
            const QSizeF box = renderer.viewBoxF().size();
            const QSize size = KivoSkin::iconSize(name);
            QVERIFY2(qAbs(box.width() / box.height() - qreal(size.width()) / size.height()) < 0.01, qPrintable(name));
            ++pictures;
        }
        QVERIFY(pictures >= 30);
    }

    void stateNamesShowTheirState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("member muted") << "memberlist_mic_off" << "outline/microphone-off.svg";
        QTest::newRow("member speaking") << "memberlist_mic_on" << "outline/microphone.svg";
        QTest::newRow("member camera off") << "memberlist_camera_off" << "outline/video-off.svg";
        QTest::newRow("member camera on") << "memberlist_camera_on" << "outline/video.svg";
        QTest::newRow("tool muted") << "microphone_device_off" << "outline/microphone-off.svg";
        QTest::newRow("tool camera off") << "camera_device_off" << "outline/video-off.svg";
        QTest::newRow("seat muted") << "seat_mic_off" << "outline/microphone-off.svg";
        QTest::newRow("seat camera off") << "seat_camera_off" << "outline/video-off.svg";
        QTest::newRow("video muted") << "pure_video_mic_off" << "outline/microphone-off.svg";
        QTest::newRow("video camera off") << "pure_video_camera_off" << "outline/video-off.svg";
        QTest::newRow("speaker muted") << "memberlist_set_speaker_mute" << "outline/volume-off.svg";
        QTest::newRow("password hidden") << "pwd_hidden" << "outline/eye-off.svg";
        QTest::newRow("password shown") << "pwd_show" << "outline/eye.svg";
        QTest::newRow("checked") << "checkbox_checked" << "filled/square-check.svg";
        QTest::newRow("unchecked") << "checkbox_unchecked" << "outline/square.svg";
    }

    void stateNamesShowTheirState()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QVERIFY2(KivoSkin::iconFile(name).endsWith(QLatin1Char('/') + icon), qPrintable(KivoSkin::iconFile(name)));
    }

    void pairsOfStatesDiffer()
    {
        // every "_off" name has an icon of its own, not the one of its "_on" partner or its base
        int pairs = 0;
        for (const QString &name : KivoSkin::iconNames()) {
            if (!name.endsWith(QLatin1String("_off")))
                continue;
            const QString base = name.chopped(4);
            for (const QString &partner : {base + QStringLiteral("_on"), base}) {
                if (!KivoSkin::contains(partner))
                    continue;
                QVERIFY2(KivoSkin::iconFile(partner) != KivoSkin::iconFile(name), qPrintable(name));
                ++pairs;
            }
        }
        QVERIFY(pairs >= 8);
    }

    void emojiAreColourPictures_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : KivoSkin::iconTableNames(QStringLiteral("emoji")))
            QTest::newRow(qPrintable(name)) << name;
    }

    void emojiAreColourPictures()
    {
        // drawn by the colour emoji font: in colour, filling much of the square, and each its own
        QFETCH(QString, name);
        QVERIFY(KivoSkin::contains(name));
        const QImage img = KivoSkin::paint(name, QIcon::Normal, 2.0).toImage();
        QCOMPARE(img.size(), QSize(48, 48));
        QVERIFY(inkedShare(img) > 0.15);
        int coloured = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = QColor::fromRgba(img.pixel(x, y));
                coloured += c.alpha() > 128 && c.hsvSaturation() > 60 ? 1 : 0;
            }
        QVERIFY2(coloured > 48 * 48 / 25, "not a colour picture");
        for (const QString &other : KivoSkin::iconTableNames(QStringLiteral("emoji")))
            if (other != name)
                QVERIFY2(KivoSkin::paint(other, QIcon::Normal, 2.0).toImage() != img, qPrintable(other));
        QVERIFY(!KivoSkin::fallbackNames().contains(name));
    }

    void unknownNameIsLoggedOnceAndDrawnNeutral()
    {
        KivoLogCapture log;
        const QString name = QStringLiteral("no_such_skin_name");
        QVERIFY(!KivoSkin::contains(name));
        QVERIFY(!KivoSkin::fallbackNames().contains(name));
        const QImage first = KivoSkin::paint(name, QIcon::Normal).toImage();
        const QImage again = KivoSkin::paint(name, QIcon::Normal).toImage();
        QCOMPARE(first.size(), QSize(16, 16));
        QVERIFY(inkedShare(first) > 0.0);
        QCOMPARE(first, again);
        QCOMPARE(KivoSkin::fallbackNames().count(name), 1);
        QCOMPARE(log.matching(name).size(), 1);
        // the neutral icon itself, in the colour of the mode: no initials, no name
        QSvgRenderer neutral(KivoSkin::neutralIconFile());
        QVERIFY(neutral.isValid());
        QVERIFY(near(solidColour(first), KivoSkin::modeColor(QIcon::Normal)));
        // names of the table are never recorded
        for (const QString &known : KivoSkin::iconNames())
            KivoSkin::paint(known, QIcon::Normal);
        QCOMPARE(KivoSkin::fallbackNames(), QStringList{name});
    }

    // Microphone, camera and speaker, in the tool bar, the seats, the name plates and the list:
    // kind x state x enabled gives the icon and the role of its colour. A switch is checked while
    // muted (microphone, speaker) or on (camera); a disabled switch is drawn by the name of its state.
    void deviceSwitchesFollowOneRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("role");
        const int on = int(KivoSkin::ColourRole::On);
        const int off = int(KivoSkin::ColourRole::Off);
        const int disabled = int(KivoSkin::ColourRole::Disabled);
        const QString mic = QStringLiteral("outline/microphone.svg");
        const QString micOff = QStringLiteral("outline/microphone-off.svg");
        const QString camera = QStringLiteral("outline/video.svg");
        const QString cameraOff = QStringLiteral("outline/video-off.svg");
        const QString speaker = QStringLiteral("outline/volume.svg");
        const QString speakerOff = QStringLiteral("outline/volume-off.svg");
        struct Row
        {
            const char *tag;
            const char *name;
            bool checked;
            bool enabled;
            QString icon;
            int role;
        };
        const Row rows[] = {
            {"tool bar microphone on", "microphone_device", false, true, mic, on},
            {"tool bar microphone muted", "microphone_device", true, true, micOff, off},
            {"tool bar microphone on, disabled", "microphone_device", false, false, mic, disabled},
            {"tool bar microphone muted, disabled", "microphone_device", true, false, micOff, disabled},
            {"tool bar camera on", "camera_device", true, true, camera, on},
            {"tool bar camera off", "camera_device", false, true, cameraOff, off},
            {"tool bar camera off, disabled", "camera_device", false, false, cameraOff, disabled},
            {"tool bar speaker on", "speaker_device", false, true, speaker, on},
            {"tool bar speaker muted", "speaker_device", true, true, speakerOff, off},
            {"seat microphone on", "seat_mic", false, true, mic, on},
            {"seat microphone muted", "seat_mic", true, true, micOff, off},
            {"seat camera on", "seat_camera", true, true, camera, on},
            {"seat camera off", "seat_camera", false, true, cameraOff, off},
            {"name plate microphone muted", "pure_video_mic_name_wave", true, true, micOff, off},
            {"large seat microphone muted", "pure_video_mic", true, true, micOff, off},
            {"large seat camera off", "pure_video_camera", false, true, cameraOff, off},
            {"list microphone on", "memberlist_mic_on", false, true, mic, on},
            {"list microphone off", "memberlist_mic_off", false, true, micOff, off},
            {"list camera on", "memberlist_camera_on", false, true, camera, on},
            {"list camera off", "memberlist_camera_off", false, true, cameraOff, off},
        };
        for (const Row &row : rows)
            QTest::newRow(row.tag) << QString::fromLatin1(row.name) << row.checked << row.enabled << row.icon << row.role;
    }

    void deviceSwitchesFollowOneRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QString, icon);
        QFETCH(int, role);
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : checked ? QIcon::Selected : QIcon::Normal;
        const QString drawn = enabled ? name : KivoSkin::switchIconName(name, checked);
        const KivoSkin::SwitchLook look = KivoSkin::switchLook(drawn, mode);
        QVERIFY2(KivoSkin::iconFile(look.name).endsWith(QLatin1Char('/') + icon), qPrintable(KivoSkin::iconFile(look.name)));
        QCOMPARE(int(look.role), role);

        KivoThemer *themer = KivoThemer::instance();
        // (the seats' buttons lie over the video and are light where the others take the mode's colour)
        const QColor expected = look.role == KivoSkin::ColourRole::Off ? KivoSkin::offColour()
            : look.role == KivoSkin::ColourRole::Disabled              ? themer->iconColor(QIcon::Disabled)
            : KivoSkin::isTinted(look.name)                            ? themer->iconColor(QIcon::Normal)
                                                                       : KivoSkin::onVideoColour();
        const QColor seen = solidColour(themer->truncateIcon(drawn, mode).toImage());
        QVERIFY2(near(seen, expected), qPrintable(seen.name() + QStringLiteral(" instead of ") + expected.name()));
        // Off stays apart from on and from the selection blue the other checked buttons show.
        if (look.role == KivoSkin::ColourRole::Off) {
            QVERIFY(!near(seen, themer->iconColor(QIcon::Normal)));
            QVERIFY(!near(seen, themer->iconColor(QIcon::Selected)));
        }
    }

    void themeColoursTintTheIcons()
    {
        KivoThemer *themer = KivoThemer::instance();
        const QString name = QStringLiteral("general_close");
        const QString before = themer->themeItem(QStringLiteral("$clr_normal")).toString();
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_normal"), QStringLiteral("#aa2200")}});
        QCOMPARE(themer->iconColor(QIcon::Normal), QColor(QStringLiteral("#aa2200")));
        QVERIFY(near(solidColour(themer->truncateIcon(name, QIcon::Normal).toImage()), QColor(QStringLiteral("#aa2200"))));
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_normal"), QStringLiteral("#0022aa")}});
        QVERIFY(near(solidColour(themer->truncateIcon(name, QIcon::Normal).toImage()), QColor(QStringLiteral("#0022aa"))));
        // fixed colours stay, except when disabled
        const QImage bad = themer->truncateIcon(QStringLiteral("signal_bad"), QIcon::Normal).toImage();
        QVERIFY(near(solidColour(bad), QColor(0xE0, 0x4F, 0x5F)));
        QVERIFY(near(solidColour(themer->truncateIcon(QStringLiteral("signal_bad"), QIcon::Disabled).toImage()),
                     themer->iconColor(QIcon::Disabled)));
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_normal"), before}});
    }
};

QTEST_MAIN(TestKivoSkin)
#include "tst_kivoskin.moc"
