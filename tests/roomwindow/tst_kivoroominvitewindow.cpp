// The invitation window: the shown facts (grouped number, elided name, subject and link), the
// invitation text and what the two copy buttons hand out, content updates, and the start time
// with its time-zone suffix as the meeting window controller fills it.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroominvitewindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {
// Builds the map that setContent takes. A null password leaves the key out, while an empty but
// non-null one is inserted; the window treats the two differently, so callers must choose between
// QString() and "".
QVariantMap content(const QString &number, const QString &password, const QString &subject)
{
    QVariantMap map{{"self_name", "Me"},
                    {"conference_id", number},
                    {"conference_subject", subject},
                    {"host_name", "Hanna"},
                    {"invite_url", "https://meet.rilo.invalid/j/1"},
                    {"start_time", "2026-12-15 10:00 (GMT+08:00)"}};
    if (!password.isNull())
        map.insert("password", password);
    return map;
}

// The marker text makes a missing label show up as a failed comparison instead of a null access.
QString labelText(KivoRoomInviteWindow &window, const char *name)
{
    auto *label = window.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// The value labels in form order: number, subject, start time, host.
QStringList values(KivoRoomInviteWindow &window)
{
    QStringList texts;
    auto *form = window.findChild<QWidget *>(QStringLiteral("content_container"))->findChild<QFormLayout *>();
    for (int row = 0; form && row < form->rowCount(); ++row) {
        QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        // Fields that are not labels are skipped, so an index into the result counts labels, not
        // form rows. Without a form the result is empty.
        if (auto *label = field ? qobject_cast<QLabel *>(field->widget()) : nullptr)
            texts.append(label->text());
    }
    return texts;
}

// Rebuilds the whole invitation for an exact comparison, so tabs, line breaks and the order of the
// lines all count. The number stays ungrouped, two tabs follow the number and host captions, and
// the password line appears only for a non-empty password.
QString expectedText(const QString &number, const QString &password, const QString &subject)
{
    QString text = QString(kText_conference_invite_placeholder_p).replace("%1", "Me") + "\n\n" + kText_conference_id + "\t\t" + number +
                   "\n" + kText_conference_title + "\t" + subject + "\n";
    if (!password.isEmpty())
        text += kText_conference_pwd + "\t" + password + "\n";
    return text + kText_conference_start_time + "\t2026-12-15 10:00 (GMT+08:00)\n" +
           kText_conference_detail_host_description_p + "\t\tHanna\n" + kText_conference_link +
           "\thttps://meet.rilo.invalid/j/1\n";
}
} // namespace

// The first two tests fill the window directly through setContent. The last one enters a test room
// and lets the controller fill it, which is why the engine types, the deployment and the service
// are set up once before them.
class TestKivoRoomInviteWindow : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the deployment directory stays in place for the whole
    // run and is removed at its end.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        initUiTexts();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    // QtTest calls this before each data row too, so the count of two notices in copiedInvitation
    // starts afresh for every row.
    void init() { KivoUtilsTesting::reset(); }

    void copiedInvitation_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shownNumber");
        // Ten characters are grouped 3-3-4 and nine 3-3-3; the row with eight shows that a shorter
        // number is left ungrouped.
        QTest::newRow("ten characters, no password") << "ABCDEFGHIJ" << QString() << "Review" << "ABC-DEF-GHIJ";
        QTest::newRow("nine characters, password") << "123456789" << "0815" << "Review" << "123-456-789";
        QTest::newRow("short number, empty password") << "12345678" << "" << "Review" << "12345678";
        // The repeated subject has 19 * 12 = 228 characters, which also takes it over the limit of
        // 100 that selects the elision check in the test.
        QTest::newRow("subject wider than the label")
            << "123456789" << "0815" << QString("Quarterly planning ").repeated(12) << "123-456-789";
    }

    void copiedInvitation()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, subject);
        QFETCH(QString, shownNumber);
        KivoRoomInviteWindow window(nullptr, 0x25);
        window.setContent(content(number, password, subject));
        QCOMPARE(window.size(), QSize(480, 334));
        QCOMPARE(labelText(window, "content_title"), QString(kText_conference_invite_placeholder_p).replace("%1", "Me"));
        const QStringList shown = values(window);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(0), shownNumber);
        // U+2026 is the ellipsis. Only its presence is checked, because the place of the cut
        // depends on the font.
        if (subject.size() > 100)
            QVERIFY(shown.at(1).contains(QChar(0x2026)));
        else
            QCOMPARE(shown.at(1), subject);
        // The password is never shown.
        for (QLabel *label : window.findChildren<QLabel *>()) {
            // Any string contains the empty string, so the check would fail on every label without
            // a real password to look for.
            if (!password.isEmpty())
                QVERIFY(!label->text().contains(password));
        }

        // Both buttons report through this one signal, so the records follow the click order: the
        // full text first, then the bare link.
        QSignalSpy handedOut(&window, &KivoRoomInviteWindow::inviteMemberRequested);
        window.findChild<KivoToolButton *>("copy_text_button")->click();
        window.findChild<KivoToolButton *>("copy_link_button")->click();
        QCOMPARE(handedOut.size(), 2);
        // The text carries the full facts, whatever the labels show.
        QCOMPARE(handedOut.at(0).at(0).toString(), expectedText(number, password, subject));
        QCOMPARE(handedOut.at(1).at(0).toString(), QString("https://meet.rilo.invalid/j/1"));
        // Each of the two clicks also raises its own notice.
        const QList<KivoNoticeRecord> notices = KivoUtilsTesting::notices("text_hud");
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.first().text, kText_copy_succeeded);
        QCOMPARE(notices.first().offset, QPoint(0, 35));
    }

    void contentUpdates()
    {
        KivoRoomInviteWindow window(nullptr, 0x25);
        window.setContent(content("123456789", "0815", "Review"));
        // An empty map leaves everything as it was.
        window.setContent(QVariantMap());
        QCOMPARE(values(window).first(), QString("123-456-789"));
        // Without a password key the earlier password stays.
        window.setContent(content("987654321", QString(), "Plan"));
        // The second map had no password key, so 0815 is still here while the number has already
        // changed.
        QVERIFY(window.inviteText().contains(kText_conference_pwd + "\t0815\n"));
        QVERIFY(window.inviteText().contains("\t\t987654321\n"));
        // A link wider than its label is shortened on screen, kept whole in the tool tip.
        QVariantMap longLink = content("987654321", "", "Plan");
        // 200 extra characters make the link wider than its label.
        const QString link = "https://meet.rilo.invalid/j/" + QString("x").repeated(200);
        longLink.insert("invite_url", link);
        window.setContent(longLink);
        auto *linkLabel = window.findChild<QLabel *>("url_textedit");
        QCOMPARE(linkLabel->toolTip(), link);
        QVERIFY(linkLabel->text() != link);
        // This map did carry the password key, with an empty value. That clears the stored
        // password, unlike a missing key.
        QVERIFY(!window.inviteText().contains(kText_conference_pwd));
        QVERIFY(window.inviteText().endsWith("\t" + link + "\n"));
        // The close button only hides the window.
        window.show();
        window.findChild<KivoToolButton *>("close_button")->click();
        QVERIFY(window.isHidden());
    }

    void startTimeCarriesTheZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("startTime");
        // 2026-12-15 02:00 UTC.
        QTest::newRow("UTC+8") << QByteArray("XST-8") << "2026-12-15 10:00 (GMT+08:00)";
        // A POSIX zone string counts hours west of UTC, so its sign is the reverse of the shown
        // suffix: YST5 is GMT-05:00. 02:00 UTC less five hours is 21:00 on the day before, so the
        // date changes too.
        QTest::newRow("UTC-5") << QByteArray("YST5") << "2026-12-14 21:00 (GMT-05:00)";
        // 02:00 plus 5:30 is 07:30; this row covers an offset that is not a whole number of hours.
        QTest::newRow("UTC+5:30") << QByteArray("ZST-5:30") << "2026-12-15 07:30 (GMT+05:30)";
    }

    void startTimeCarriesTheZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, startTime);
        // The zone belongs to the whole process, so the old value is kept and put back at the end
        // of the test.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // time conversions.
        tzset();
        // The start is given in milliseconds since the epoch: 1797300000000 is 2026-12-15 02:00
        // UTC, the moment that each row converts. The facts are set before the room is entered.
        KivoRoomEngineTesting::instance()->setRoomFacts(
            {{"number", "1234567890"}, {"password", "0815"}, {"title", "Review"}, {"begin_ms", 1797300000000LL}});
        QVERIFY(KivoTestRoom::enter("me", "Me", 1));
        auto *controller = KivoCoreService::instance()->roomService()->roomControllerManager()
                               ->controller<KivoRoomWindowController>(QStringLiteral("0"), true);
        controller->mainView(true);
        controller->showInviteWindow(true, nullptr);
        KivoRoomInviteWindow *invite = controller->inviteWindow();
        QVERIFY(invite && invite->isVisible());
        // The map that the controller passed on, so the start time can be compared with its zone
        // suffix before any label elides it.
        const QVariantMap facts = invite->content();
        QCOMPARE(facts.value("start_time").toString(), startTime);
        QCOMPARE(facts.value("conference_id").toString(), QString("1234567890"));
        QCOMPARE(facts.value("self_name").toString(), QString("Me"));
        QVERIFY(invite->inviteText().contains("\t\t1234567890\n"));
        QVERIFY(invite->inviteText().contains(kText_conference_pwd + "\t0815\n"));
        // Hiding does not delete the window; the same pointer is read again on the next line.
        controller->showInviteWindow(false, nullptr);
        QVERIFY(invite->isHidden());
        KivoTestRoom::leave();
        qputenv("TZ", oldZone);
        tzset();
    }
};

QTEST_MAIN(TestKivoRoomInviteWindow)
#include "tst_kivoroominvitewindow.moc"
