/*
 * Checks the account record as a plain value: its defaults, the texts derived from it and the
 * three ways data enters it. A member map resets absent keys to defaults, account JSON changes
 * just the keys it carries, and updateFrom() copies another record while keeping some fields of
 * the target. Each test builds its own records and compares fields directly, with no service or
 * event loop involved. The tests share the deployment settings that initTestCase() installs first,
 * because a fresh record takes its application id from them.
 */
#include "services/kivoaccountmodel.h"

#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>

using AccountService::KivoAccountModel;

namespace {

// Text that does not parse as a JSON object gives an empty map, not an error, so a typo in a
// literal shows up as failed field comparisons in the test.
QVariantMap parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

// Nine UTF-8 bytes give three UTF-16 units, one per ideograph, so left(1), left(2) and right(2) in
// the rows below cut at whole characters.
const QString kCjk3 = QString::fromUtf8("\xe5\xbc\xa0\xe5\xb0\x8f\xe6\x98\x8e"); // three ideographs

} // namespace

// QtTest runs the private slots in declaration order, initTestCase() once before the rest. A slot
// ending in _data supplies the rows for the slot named without that ending.
class TestKivoAccountModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to come before the first record is built. defaults() and fromMemberMap() both expect
        // the 4321 written here, so the three places change together.
        QVERIFY(KivoTestStart::useDeployment(qEnvironmentVariable("RILO_TEST_TMP", QDir::tempPath()),
                                             "[deployment]\ndefault_app_id=4321\n"));
    }

    void defaults()
    {
        const KivoAccountModel a;
        QCOMPARE(a.m_appId, 4321);
        QCOMPARE(a.m_id, 0u);
        QVERIFY(a.m_registerTime.isNull());
        // An invalid duration means none is known. It stays distinct from midnight, which is what
        // an app_duration of 0 gives in appDuration().
        QVERIFY(!a.m_appDuration.isValid());
        QVERIFY(a.m_name.isEmpty());
    }

    // The expected text is the first two characters of the name, or the last two when the name is
    // all CJK. Shorter names come back whole, and a short name, when there is one, replaces the
    // result.
    void avatarText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("avatar");
        const QString cjk1 = kCjk3.left(1);
        QTest::newRow("three CJK: last two") << kCjk3 << "" << kCjk3.right(2);
        QTest::newRow("two CJK: both") << kCjk3.left(2) << "" << kCjk3.left(2);
        QTest::newRow("Latin") << "Alice" << "" << "Al";
        QTest::newRow("one letter") << "A" << "" << "A";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("CJK then Latin") << (cjk1 + "ab") << "" << (cjk1 + "a");
        QTest::newRow("Latin then CJK") << ("a" + kCjk3.left(2)) << "" << ("a" + cjk1);
        QTest::newRow("short name wins") << "Alice" << "Bo" << "Bo";
        // Three different characters show which end was taken: the first two are U+9FA6 U+4E00,
        // while the last two would be U+4E00 and "x".
        QTest::newRow("U+9FA6 is outside") << (QString(QChar(0x9FA6)) + QChar(0x4E00) + "x") << ""
                                           << (QString(QChar(0x9FA6)) + QChar(0x4E00));
    }
    void avatarText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QFETCH(QString, avatar);
        KivoAccountModel a;
        a.m_name = name;
        a.m_shortName = shortName;
        QCOMPARE(a.avatarText(), avatar);
    }

    // The version is matched as a whole value, not as bit flags: 3 contains the bit of 2 and still
    // gives "basic", and 16 does not continue the step from 4 to 8.
    void editionName_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("2") << 2 << "pro";
        QTest::newRow("4") << 4 << "enterprise";
        QTest::newRow("8") << 8 << "enterprise";
        QTest::newRow("0") << 0 << "basic";
        QTest::newRow("1") << 1 << "basic";
        QTest::newRow("3") << 3 << "basic";
        QTest::newRow("16") << 16 << "basic";
    }
    void editionName()
    {
        QFETCH(int, version);
        QFETCH(QString, name);
        KivoAccountModel a;
        a.m_version = version;
        QCOMPARE(a.editionName(), name);
    }

    void fromMemberMap()
    {
        KivoAccountModel a;
        // The id is above 2147483647, so a conversion through a signed 32-bit int would not
        // survive the comparison below. The register time is handed over as a QDateTime here,
        // whereas the account JSON carries a timestamp.
        a.fromMemberMap(QVariantMap{{"id", 4000000001u},
                                    {"is_admin", true},
                                    {"can_modify", true},
                                    {"activated", true},
                                    {"register_time", QDateTime(QDate(2026, 1, 2), QTime(3, 4))},
                                    {"name", "Ann"},
                                    {"short_name", "A"},
                                    {"wechat_name", "wx"},
                                    {"department_id", 7u},
                                    {"department", "Sales"},
                                    {"cellphone", "139"},
                                    {"country_code", "+86"},
                                    {"email", "a@x"},
                                    {"avatar", "av"},
                                    {"is_user", true},
                                    {"selected_status", true},
                                    {"company_id", 9u},
                                    {"company_name", "Co"},
                                    {"bind_status", 2},
                                    {"version", 4},
                                    {"service_mode", 2}});
        QCOMPARE(a.m_id, 4000000001u);
        QVERIFY(a.m_isAdmin && a.isAdmin() && a.m_canModify && a.m_activated);
        QCOMPARE(a.m_registerTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
        QCOMPARE(a.m_name, QStringLiteral("Ann"));
        // One "name" key fills both m_name and m_memberName. "department" and "company_name"
        // likewise fill two fields each, and the checks below cover both halves of every pair.
        QCOMPARE(a.m_memberName, QStringLiteral("Ann"));
        QCOMPARE(a.m_shortName, QStringLiteral("A"));
        QCOMPARE(a.m_wxName, QStringLiteral("wx"));
        QCOMPARE(a.m_departmentId, 7u);
        QCOMPARE(a.m_department, QStringLiteral("Sales"));
        QCOMPARE(a.m_departmentName, QStringLiteral("Sales"));
        // Applied to the signed-in record, the refresh keeps its department.
        KivoAccountModel signedIn;
        // updateFrom() copies m_departmentName, so a member map that filled just m_department
        // would blank this name when the refreshed record is applied.
        signedIn.m_departmentName = QStringLiteral("Sales");
        signedIn.updateFrom(a);
        QCOMPARE(signedIn.m_departmentName, QStringLiteral("Sales"));
        QCOMPARE(a.m_cellphone, QStringLiteral("139"));
        QCOMPARE(a.m_countryCode, QStringLiteral("+86"));
        QCOMPARE(a.m_email, QStringLiteral("a@x"));
        QCOMPARE(a.m_avatar, QStringLiteral("av"));
        QVERIFY(a.m_isUser && a.m_selected);
        QCOMPARE(a.m_companyId, 9u);
        QCOMPARE(a.m_companyName, QStringLiteral("Co"));
        QCOMPARE(a.m_lastCompanyName, QStringLiteral("Co"));
        QCOMPARE(a.m_bindStatus, 2);
        QCOMPARE(a.m_version, 4);
        QCOMPARE(a.m_serviceMode, 2);
        QVERIFY(a.isServiceModeTwo());

        // Missing keys read as defaults; the last company name survives.
        a.fromMemberMap(QVariantMap{{"name", "Bob"}});
        // This second call works on the already filled record, so a false or zero here proves that
        // the call reset the field and not merely that it was never set.
        QVERIFY(!a.m_isAdmin);
        QCOMPARE(a.m_id, 0u);
        QVERIFY(a.m_companyName.isEmpty());
        QCOMPARE(a.m_lastCompanyName, QStringLiteral("Co"));
        QVERIFY(!a.m_registerTime.isValid());
        QVERIFY(!a.isServiceModeTwo());
        QCOMPARE(a.m_appId, 4321); // not a member-map field
    }

    // The account JSON overwrites only what it carries, so the record accumulates.
    void fromAccountJsonAccumulates()
    {
        KivoAccountModel a;
        // The keys differ from those of the member map: "department_name" fills both department
        // fields, "status" becomes m_bindStatus, and the nested "service" object supplies the mode
        // and, as "edition", m_version.
        a.fromAccountJson(parse(R"({"id":12,"is_admin":true,"name":"Ann","short_name":"A","wx_name":"w",
            "cellphone":"139","email":"a@x","department_name":"Sales","register_timestamp":0,
            "country_code":"+86","appid":77,"app_biz_type":1,"app_type":2,"app_status":3,"business_type":4,
            "company_id":9,"company_name":"Co","department_id":5,"status":2,"app_timestamp":1790000000000,
            "app_duration":90,"activated":true,"service":{"mode":2,"edition":8},
            "user_account":{"conference_time":600},"wx_unionid":"u1"})"));
        QCOMPARE(a.m_id, 12u);
        QVERIFY(a.m_isAdmin && a.m_activated);
        QCOMPARE(a.m_department, QStringLiteral("Sales"));
        QCOMPARE(a.m_departmentName, QStringLiteral("Sales"));
        // A timestamp of 0 is a real moment, the start of 1970 in UTC, and is not read as a
        // missing time. Comparing in UTC keeps the result independent of the machine's time zone.
        QCOMPARE(a.m_registerTime.toUTC(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(a.m_appId, 77);
        QCOMPARE(a.m_appBizType, 1);
        QCOMPARE(a.m_appType, 2);
        QCOMPARE(a.m_appStatus, 3);
        QCOMPARE(a.m_businessType, 4);
        QCOMPARE(a.m_companyId, 9u);
        QCOMPARE(a.m_departmentId, 5u);
        QCOMPARE(a.m_bindStatus, 2);
        // The timestamp is in milliseconds and too large for 32 bits, so it must come through a
        // 64-bit or floating-point conversion unchanged.
        QCOMPARE(a.m_appTime.toMSecsSinceEpoch(), qint64(1790000000000));
        QCOMPARE(a.m_appDuration, QTime(1, 30));
        QCOMPARE(a.m_serviceMode, 2);
        QCOMPARE(a.m_version, 8);
        QCOMPARE(a.m_conferenceTime, 600);
        QCOMPARE(a.m_wxUnionId, QStringLiteral("u1"));
        QVERIFY(a.m_lastCompanyName.isEmpty()); // the account JSON never touches it

        // Accumulation reaches into nested objects: "service" without "mode" changes the edition
        // from 8 to 2 and leaves the mode at 2, and an empty "user_account" leaves the conference
        // time at 600.
        a.fromAccountJson(parse(R"({"name":"Ann B","service":{"edition":2},"user_account":{}})"));
        QVERIFY(a.m_isAdmin);
        QCOMPARE(a.m_name, QStringLiteral("Ann B"));
        QCOMPARE(a.m_version, 2);
        QCOMPARE(a.m_serviceMode, 2);
        QCOMPARE(a.m_conferenceTime, 600);
        QCOMPARE(a.m_companyName, QStringLiteral("Co"));
    }

    // Minutes become a time of day, which ends before 24:00. 1439 is 23 * 60 + 59 and still fits;
    // 1440 would be 24:00, so from there on the duration is invalid rather than wrapped round to
    // 0:00.
    void appDuration_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QTime>("time");
        QTest::newRow("90") << 90 << QTime(1, 30);
        QTest::newRow("0") << 0 << QTime(0, 0);
        QTest::newRow("1439") << 1439 << QTime(23, 59);
        QTest::newRow("1440") << 1440 << QTime();
        QTest::newRow("5000") << 5000 << QTime();
    }
    void appDuration()
    {
        QFETCH(int, minutes);
        QFETCH(QTime, time);
        KivoAccountModel a;
        a.fromAccountJson(QVariantMap{{"app_duration", minutes}});
        QCOMPARE(a.m_appDuration.isValid(), time.isValid());
        if (time.isValid())
            QCOMPARE(a.m_appDuration, time);
    }

    void updateFrom()
    {
        // The fields set here are those updateFrom() must leave alone, except the last company
        // name, which follows the incoming company. Each holds a value that the other record lacks
        // or contradicts, so an unwanted copy would show.
        KivoAccountModel target;
        target.m_wxUnionId = QStringLiteral("keep-union");
        target.m_passwordSet = true;
        target.m_conferenceTime = 55;
        target.m_selected = true;
        target.m_isUser = true;
        target.m_memberName = QStringLiteral("keep-member");
        target.m_lastCompanyName = QStringLiteral("Old Co");

        KivoAccountModel fresh;
        fresh.m_id = 3;
        fresh.m_isAdmin = true;
        fresh.m_name = QStringLiteral("N");
        fresh.m_avatar = QStringLiteral("av");
        fresh.m_appId = 99;
        fresh.m_appDuration = QTime(0, 45);
        fresh.m_companyName = QStringLiteral("New Co");
        fresh.m_departmentName = QStringLiteral("D");
        fresh.m_bindStatus = 2;
        fresh.m_serviceMode = 2;
        fresh.m_version = 4;
        fresh.m_wxUnionId = QStringLiteral("other");
        fresh.m_conferenceTime = 1;
        target.updateFrom(fresh);

        QCOMPARE(target.m_id, 3u);
        QVERIFY(target.m_isAdmin);
        QCOMPARE(target.m_name, QStringLiteral("N"));
        QCOMPARE(target.m_avatar, QStringLiteral("av"));
        QCOMPARE(target.m_appId, 99);
        QCOMPARE(target.m_appDuration, QTime(0, 45));
        QCOMPARE(target.m_companyName, QStringLiteral("New Co"));
        // Copying a non-empty company name also replaces the remembered one, "Old Co". The second
        // call below clears the current name and still finds "New Co" remembered.
        QCOMPARE(target.m_lastCompanyName, QStringLiteral("New Co"));
        QCOMPARE(target.m_departmentName, QStringLiteral("D"));
        QCOMPARE(target.m_bindStatus, 2);
        QCOMPARE(target.m_version, 4);
        QCOMPARE(target.m_wxUnionId, QStringLiteral("keep-union"));
        QVERIFY(target.m_passwordSet);
        QCOMPARE(target.m_conferenceTime, 55);
        QVERIFY(target.m_selected && target.m_isUser);
        QCOMPARE(target.m_memberName, QStringLiteral("keep-member"));

        // An empty company name leaves the last one.
        fresh.m_companyName.clear();
        target.updateFrom(fresh);
        QVERIFY(target.m_companyName.isEmpty());
        QCOMPARE(target.m_lastCompanyName, QStringLiteral("New Co"));
    }

    void toStringFormat()
    {
        KivoAccountModel a;
        a.m_id = 4000000000u;
        // The "%3" must come out literally. Were the text built by chained QString::arg() calls, a
        // later argument would replace a marker that arrived inside the name.
        a.m_name = QStringLiteral("Ann %3");
        a.m_department = QStringLiteral("D");
        a.m_cellphone = QStringLiteral("139");
        a.m_email = QStringLiteral("a@x");
        a.m_avatar = QStringLiteral("av");
        a.m_registerTime = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
        a.m_isAdmin = true;
        a.m_activated = true;
        a.m_version = 4;
        a.m_serviceMode = 2;
        // The comparison is exact, so separators, the order of fields and flags printed as 0 or 1
        // are all part of the format. The date uses QDateTime's default text on both sides.
        QCOMPARE(a.toString(),
                 QStringLiteral("id:4000000000, name:Ann %3, department:D, cellphone:139, email:a@x, avatar:av"
                                "register time:")
                     + a.m_registerTime.toString()
                     + QStringLiteral(", is admin:1, can modify:0, activated:1, m_version:4, m_serviceMode:2"));
    }

    void copiesAndMetaType()
    {
        KivoAccountModel a;
        a.m_name = QStringLiteral("Ann");
        a.m_passwordSet = true;
        KivoAccountModel b(a);
        QCOMPARE(b.m_name, a.m_name);
        QVERIFY(b.m_passwordSet);
        KivoAccountModel c;
        // The moved-from record is not read again; the checks go on with its new holder.
        c = std::move(b);
        QCOMPARE(c.m_name, QStringLiteral("Ann"));
        // Storing the vector in a QVariant needs the record to be usable as a meta type. value()
        // returns an empty vector on a type mismatch, so a size of 2 shows that the round trip
        // worked.
        const QVariant v = QVariant::fromValue(QVector<KivoAccountModel>{a, c});
        QCOMPARE(v.value<QVector<KivoAccountModel>>().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestKivoAccountModel)
#include "tst_kivoaccountmodel.moc"
