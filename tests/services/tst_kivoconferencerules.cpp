/*
 * Checks the rules around a conference: which text a join error gets, how new and updated records
 * are put together, what the create and update bodies contain, and which media mode a user enters
 * with. A marking translator installed before the first test makes translated texts recognisable.
 * The body tests fill a model, build the JSON text and parse it again to look at its keys. The
 * media mode test runs each case twice, once with an account passed in and once through the shared
 * core service, which it starts and stops for every row.
 */
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoconferencerules.h"
#include "services/kivocoreservice.h"

#include "app/kivouitexts.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

using namespace ConferenceService;

namespace {

QJsonObject parseObject(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Translates every key of the context "dovan" to "<key>!".
class MarkingTranslator : public QTranslator
{
public:
    // A `QTranslator` with no file loaded reports itself empty, so this override presents it as
    // one that holds translations.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that there is no translation here, so texts of other contexts
        // pass through unmarked.
        if (qstrcmp(context, "dovan") != 0)
            return QString();
        // The added mark separates a translated text from a bare key: "pwd_error" must come out as
        // "pwd_error!".
        return QString::fromLatin1(sourceText) + QLatin1Char('!');
    }
};

// Sets the id and nothing else, which lets tests stand in a signed-in user without the account
// service.
QSharedPointer<AccountService::KivoAccountModel> account(quint32 id)
{
    auto a = QSharedPointer<AccountService::KivoAccountModel>::create();
    a->m_id = id;
    return a;
}

} // namespace

// QtTest calls `initTestCase()` once before the other slots, so the translator is in place for all
// of them.
class TestKivoConferenceRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // `QCoreApplication` stores just the pointer, and a translator removes itself when
        // destroyed. A plain local would be gone before the first test ran.
        static MarkingTranslator translator;
        // Installed before `initUiTexts()`, so that a text looked up during that call is already
        // marked.
        QCoreApplication::installTranslator(&translator);
        initUiTexts();
    }

    void joinErrorMessage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("2") << 2 << "join_conference_unauthorized_alert_msg";
        // Several codes can share one text: 20001, 20007 and -10002 all lead to the same key.
        QTest::newRow("20001") << 20001 << "conference_not_existed";
        QTest::newRow("20007") << 20007 << "conference_not_existed";
        QTest::newRow("-10002") << -10002 << "conference_not_existed";
        QTest::newRow("20002") << 20002 << "conference_ended_already";
        QTest::newRow("20006") << 20006 << "conference_ended_already";
        QTest::newRow("-10006") << -10006 << "conference_ended_already";
        QTest::newRow("20003") << 20003 << "pwd_error";
        QTest::newRow("20008") << 20008 << "conference_not_started";
        QTest::newRow("-10004") << -10004 << "conference_not_started";
        QTest::newRow("20015") << 20015 << "conference_room_is_occupied";
        QTest::newRow("100005") << 100005 << "conference_id_error";
        QTest::newRow("-10005") << -10005 << "room_is_cancel";
        QTest::newRow("-10007") << -10007 << "bind_company_first";
        QTest::newRow("-10008") << -10008 << "conference_join_failed_other_company";
        QTest::newRow("-101") << -101 << "network_failure";
        QTest::newRow("-102") << -102 << "network_failure";
        // Codes without a text of their own, 0 and -1 among them, give an empty string and not a
        // general message.
        QTest::newRow("20004") << 20004 << "";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void joinErrorMessage()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        // An empty key must stay empty; adding the mark would expect "!" where no text is due.
        const QString expected = key.isEmpty() ? QString() : key + QLatin1Char('!');
        QCOMPARE(KivoConferenceRules::joinErrorMessage(code), expected);
    }

    void buildNewRecord()
    {
        KivoConferenceAttendee a;
        a.id = 3;
        KivoConferenceRoom room;
        room.realId = 9;
        KivoConferenceSettings settings;
        settings.enableWait = true;
        const QDateTime begin(QDate(2027, 3, 1), QTime(9, 30));
        const KivoConferenceModel m = KivoConferenceRules::buildConferenceModel(
            QStringLiteral("Plan\r\nreview\nnow"), begin, 75, QStringLiteral("pw"),
            KivoConferenceRules::makeWeeklyRecurrence(), {a}, settings, room, account(77));
        // Each carriage return and each line feed becomes one space, so "\r\n" leaves two spaces
        // and a lone "\n" leaves one.
        QCOMPARE(m.subject, QStringLiteral("Plan  review now"));
        QCOMPARE(m.beginTime, begin);
        QCOMPARE(m.durationMinutes(), 75);
        QCOMPARE(m.password, QStringLiteral("pw"));
        QVERIFY(m.recurrence.enabled);
        QCOMPARE(m.attendees.size(), 1);
        QVERIFY(m.settings.enableWait);
        QCOMPARE(m.room.realId, 9);
        // The host's id is taken from the account given as the last argument.
        QCOMPARE(m.host.id, 77);
        QVERIFY(m.host.name.isEmpty());
        // A new record has no id yet, and its status and update flag stay at the model's defaults.
        QVERIFY(m.id.isEmpty());
        QCOMPARE(m.status, 1);
        QCOMPARE(m.updateFlag, 1);

        // Nobody signed in: the host carries no id.
        QCOMPARE(KivoConferenceRules::buildConferenceModel({}, {}, 0, {}, {}, {}, {}, {}, {}).host.id, 0);
    }

    void buildUpdatedRecord()
    {
        KivoConferenceAttendee host;
        host.id = 5;
        host.name = QStringLiteral("Ann");
        // Here the host is handed over as a record and not derived from an account, and the id,
        // instance id and flag come from the caller.
        const KivoConferenceModel m = KivoConferenceRules::buildUpdatedConferenceModel(
            QStringLiteral("c1"), QStringLiteral("Plan\r\nreview"), QDateTime(), 30, QString(), {}, host, {}, {}, {},
            QStringLiteral("i1"), 3);
        QCOMPARE(m.id, QStringLiteral("c1"));
        // The line breaks survive in this builder, unlike in `buildConferenceModel()`, which turns
        // them into spaces.
        QCOMPARE(m.subject, QStringLiteral("Plan\r\nreview"));
        QCOMPARE(m.host.name, QStringLiteral("Ann"));
        QCOMPARE(m.instanceId, QStringLiteral("i1"));
        QCOMPARE(m.updateFlag, 3);
        QCOMPARE(m.durationMinutes(), 30);
    }

    void weeklyRecurrence()
    {
        const KivoConferenceRecurrence rule = KivoConferenceRules::makeWeeklyRecurrence();
        QVERIFY(rule.enabled);
        QCOMPARE(rule.freq, 1);
        // The rule has neither an interval nor an end date; being enabled with frequency 1 is all
        // that makes it weekly.
        QCOMPARE(rule.interval, 0);
        QVERIFY(rule.until.isNull());
    }

    // Which body writes the room, and the update's occurrence keys.
    void bodyRoomAndOccurrence_data()
    {
        QTest::addColumn<int>("realId");
        QTest::addColumn<int>("roomId");
        QTest::addColumn<QString>("instanceId");
        QTest::addColumn<bool>("createHasRoom");
        QTest::addColumn<bool>("updateHasRoom");
        // The create body decides by `realId` and the update body by `id`, so a room with just one
        // of them appears in just one body.
        QTest::newRow("real id only") << 5 << 0 << "" << true << false;
        QTest::newRow("id only") << 0 << 3 << "" << false << true;
        QTest::newRow("both") << 5 << 3 << "i1" << true << true;
        QTest::newRow("neither") << 0 << 0 << "i1" << false << false;
    }
    void bodyRoomAndOccurrence()
    {
        QFETCH(int, realId);
        QFETCH(int, roomId);
        QFETCH(QString, instanceId);
        QFETCH(bool, createHasRoom);
        QFETCH(bool, updateHasRoom);
        KivoConferenceModel m;
        m.id = QStringLiteral("c1");
        m.instanceId = instanceId;
        // The flag is set in every row, so where the update lacks it, the empty instance id is the
        // cause.
        m.updateFlag = 4;
        m.room.realId = realId;
        m.room.id = roomId;
        const QJsonObject create = parseObject(KivoConferenceRules::createConferenceJson(m));
        const QJsonObject update = parseObject(KivoConferenceRules::updateConferenceJson(m));
        QCOMPARE(create.contains("room"), createHasRoom);
        QCOMPARE(update.contains("room"), updateHasRoom);
        // A create body never carries the id, even though the model has one here.
        QVERIFY(!create.contains("id"));
        QVERIFY(!create.contains("instance_id") && !create.contains("flag"));
        QCOMPARE(update.value("id").toString(), QStringLiteral("c1"));
        // The instance id and the flag go together: both are written for a single occurrence, and
        // neither is when the instance id is empty.
        QCOMPARE(update.contains("instance_id"), !instanceId.isEmpty());
        QCOMPARE(update.contains("flag"), !instanceId.isEmpty());
        if (!instanceId.isEmpty()) {
            QCOMPARE(update.value("instance_id").toString(), instanceId);
            QCOMPARE(update.value("flag").toInt(), 4);
        }
    }

    void createBody()
    {
        KivoConferenceModel m;
        // The quotes must be escaped in the text and come back unchanged after parsing.
        m.subject = QStringLiteral("S \"q\"");
        m.beginTime = QDateTime::fromMSecsSinceEpoch(1790000000000);
        m.createTime = QDateTime::fromMSecsSinceEpoch(1780000000000);
        m.setDurationMinutes(90);
        m.password = QStringLiteral("1234");
        // Status, creation time, room capacity and the waiting-room setting get values so that the
        // checks below would notice if they leaked into the body.
        m.status = 7;
        m.host.id = 1;
        m.host.email = QStringLiteral("h@x");
        KivoConferenceAttendee a;
        a.id = 2;
        KivoConferenceAttendee b;
        b.id = 3;
        m.attendees = {a, b};
        m.room.realId = 5;
        m.room.capacity = 40;
        m.settings.enableWaitSetting = true;

        const QString text = KivoConferenceRules::createConferenceJson(m);
        // The text must be compact JSON, with no line breaks and no space after a colon.
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QVERIFY(!text.contains(QStringLiteral(": ")));
        const QJsonObject body = parseObject(text);
        // `keys()` returns sorted names, so the expected list is alphabetical whatever the writing
        // order. `recurrence` is absent because the rule is not enabled.
        QCOMPARE(body.keys(), QStringList({"attendees", "begin_timestamp", "duration", "host", "password", "room",
                                           "settings", "subject"}));
        QCOMPARE(body.value("subject").toString(), m.subject);
        // JSON numbers are doubles, which hold this value exactly as it is below 2^53. `toInt()`
        // would return 0, as the number does not fit an int.
        QCOMPARE(qint64(body.value("begin_timestamp").toDouble()), qint64(1790000000000));
        QCOMPARE(body.value("duration").toInt(), 90);
        QCOMPARE(body.value("password").toString(), QStringLiteral("1234"));
        QCOMPARE(body.value("host").toObject(), QJsonObject({{"id", 1}, {"email", "h@x"}}));
        const QJsonArray attendees = body.value("attendees").toArray();
        QCOMPARE(attendees.size(), 2);
        QCOMPARE(attendees.at(0).toObject().value("id").toInt(), 2);
        QCOMPARE(attendees.at(1).toObject().value("id").toInt(), 3);
        QVERIFY(!body.value("room").toObject().contains("capacity"));
        QVERIFY(!body.value("settings").toObject().contains("enable_wait_setting"));
        // Searching the raw text also covers nested objects, which the key list above does not
        // reach.
        QVERIFY(!text.contains(QStringLiteral("enable_wait_setting")));
        QVERIFY(!text.contains(QStringLiteral("capacity")));
        QVERIFY(!text.contains(QStringLiteral("status")));
        QVERIFY(!text.contains(QStringLiteral("create")));
    }

    void enterMediaMode_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("hostId");
        QTest::addColumn<bool>("hostCamera");
        QTest::addColumn<bool>("hostMic");
        QTest::addColumn<bool>("attendeeCamera");
        QTest::addColumn<bool>("attendeeMic");
        QTest::addColumn<int>("mode");
        // The modes are 1 for neither device, 2 for microphone only, 4 for camera only and 8 for
        // both. They are not bits to combine, since both devices give 8 and not 6.
        QTest::newRow("defaults, signed out") << false << 10 << true << true << true << true << 8;
        // A host id of 0 must not match a missing account. If it did, the host switches would
        // apply and give 8 instead of 1.
        QTest::newRow("signed out follows attendees") << false << 0 << true << true << false << false << 1;
        QTest::newRow("host: cam off mic off") << true << 10 << false << false << true << true << 1;
        QTest::newRow("host: cam off mic on") << true << 10 << false << true << true << true << 2;
        QTest::newRow("host: cam on mic off") << true << 10 << true << false << false << false << 4;
        QTest::newRow("host: cam on mic on") << true << 10 << true << true << false << false << 8;
        // The user has id 10 and the host 11, so the attendee switches count: microphone only
        // gives 2, while the host switches would give 8.
        QTest::newRow("other host: attendees") << true << 11 << true << true << false << true << 2;
        QTest::newRow("other host: cam only") << true << 11 << false << false << true << false << 4;
    }
    void enterMediaMode()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, hostId);
        QFETCH(bool, hostCamera);
        QFETCH(bool, hostMic);
        QFETCH(bool, attendeeCamera);
        QFETCH(bool, attendeeMic);
        QFETCH(int, mode);
        KivoConferenceSettings settings;
        settings.hostCamera = hostCamera;
        settings.hostMicrophone = hostMic;
        settings.attendeeCamera = attendeeCamera;
        settings.attendeeMicrophone = attendeeMic;
        // The account id is fixed at 10, so the `hostId` column alone decides whether a signed-in
        // user is the host.
        QCOMPARE(settings.enterMediaMode(hostId, signedIn ? account(10) : QSharedPointer<AccountService::KivoAccountModel>()), mode);

        // The one-argument form asks the account service who is signed in.
        KivoCoreService *core = KivoCoreService::instance();
        core->initAccountService();
        if (signedIn) {
            QVariantMap json;
            json.insert(QStringLiteral("id"), 10);
            json.insert(QStringLiteral("name"), QStringLiteral("Host"));
            // Fills the service through its private child object, with the same id 10 as above, so
            // both forms must agree on the mode. Signed-out rows skip this and leave the service
            // without an account.
            core->accountService()->findChild<KivoAccountServicePrivate *>()->parseAccount(json);
        }
        QCOMPARE(settings.enterMediaMode(hostId), mode);
        // Balances the `initAccountService()` call above, because the next row starts the service
        // again and must not depend on this row's account.
        core->uninitAccountService();
    }
};

// The core service and translator tests need an application object but no windows, so a
// `QCoreApplication` is enough.
QTEST_GUILESS_MAIN(TestKivoConferenceRules)
#include "tst_kivoconferencerules.moc"
