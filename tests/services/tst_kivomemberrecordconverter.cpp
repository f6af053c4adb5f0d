/*
 * Checks how member records, plain C structs with fixed char fields and integer flags, are turned
 * into variant maps and grouped lists. Both map conversions are compared key by key, then handed
 * to the account and attendee records that read them, so the key names are held on both sides. The
 * grouping test runs a table of record arrays and compares the names in each of the four lists
 * that come back. Records start zeroed, so a test fills in just the fields it is about.
 */
#include "services/kivoaccountmodel.h"
#include "services/kivoconferenceattendee.h"
#include "services/kivomemberrecordconverter.h"

#include <QtTest>

#include <cstring>

// grouping_data() has a column of QVector<KivoMemberRecord>. Qt provides the metatype of the
// vector by itself once its element type is declared.
Q_DECLARE_METATYPE(KivoMemberRecord)

namespace {

// Taking the array by reference keeps its size N, which a char pointer would lose, so one helper
// fits text fields of different lengths. Text longer than N - 1 bytes is cut.
template <size_t N>
void put(char (&field)[N], const char *text)
{
    std::memset(field, 0, N);
    // strncpy adds no NUL when the text fills the whole count. Stopping at N - 1 leaves the last
    // zero byte from the memset as the terminator.
    std::strncpy(field, text, N - 1);
}

KivoMemberRecord member(uint32_t id, const char *name, bool isUser, int32_t selection)
{
    KivoMemberRecord r;
    // Without this, the fields a test does not set would hold indeterminate values, and text read
    // from them could be anything.
    std::memset(&r, 0, sizeof r);
    r.id = id;
    put(r.name, name);
    r.is_user = isUser ? 1 : 0;
    r.selected_status = selection;
    return r;
}

// Reads the attendee key, so the grouped entries must have the shape of attendeeMemberMap(). An
// entry without that key gives an empty string instead of being skipped, which shows up as a
// mismatch.
QStringList names(const QVariant &list)
{
    QStringList out;
    for (const QVariant &m : list.toList())
        out << m.toMap().value(QStringLiteral("attendee_name")).toString();
    return out;
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name.
class TestKivoMemberRecordConverter : public QObject
{
    Q_OBJECT

private slots:
    void accountMap()
    {
        // The id lies above 2147483647, the largest 32-bit int, and so covers the upper half of
        // the unsigned range. The name is two characters of three UTF-8 bytes each.
        KivoMemberRecord r = member(4000000000u, "\xe5\xbc\xa0\xe4\xb8\x89", true, 1);
        put(r.wechat_name, "wx");
        r.department_id = 7;
        put(r.department, "Sales");
        r.company_id = 9;
        put(r.company_name, "Co");
        put(r.country_code, "+86");
        put(r.cellphone, "139");
        put(r.email, "a@x");
        put(r.short_name, "Z");
        // A flag of 2 must still read as true, unlike selected_status, where 1 is the one value
        // that counts.
        r.is_admin = 2;
        r.can_modify = 1;
        r.bind_status = -3;
        r.version = 4;
        r.service_mode = 2;
        r.unread = 99;
        const QVariantMap map = KivoMemberRecordConverter::memberRecordToMap(&r);
        // The 18 entries are the keys checked below. The unread value set above is not among them,
        // so the size also shows that it is left out.
        QCOMPARE(map.size(), 18);
        QCOMPARE(map.value("id").toUInt(), 4000000000u);
        QCOMPARE(map.value("name").toString(), QString::fromUtf8("\xe5\xbc\xa0\xe4\xb8\x89"));
        QCOMPARE(map.value("wechat_name").toString(), QStringLiteral("wx"));
        // The record stores this flag as an integer. toBool() alone would also accept an integer
        // 1, so the type is checked separately.
        QCOMPARE(map.value("is_user").type(), QVariant::Bool);
        QVERIFY(map.value("is_user").toBool());
        QCOMPARE(map.value("department_id").toUInt(), 7u);
        QCOMPARE(map.value("department").toString(), QStringLiteral("Sales"));
        QCOMPARE(map.value("company_id").toUInt(), 9u);
        QCOMPARE(map.value("company_name").toString(), QStringLiteral("Co"));
        QCOMPARE(map.value("country_code").toString(), QStringLiteral("+86"));
        QCOMPARE(map.value("cellphone").toString(), QStringLiteral("139"));
        QCOMPARE(map.value("email").toString(), QStringLiteral("a@x"));
        QCOMPARE(map.value("short_name").toString(), QStringLiteral("Z"));
        QVERIFY(map.value("is_admin").toBool());
        QVERIFY(map.value("can_modify").toBool());
        QCOMPARE(map.value("selected_status"), QVariant(true));
        QCOMPARE(map.value("bind_status").toInt(), -3);
        QCOMPARE(map.value("version").toInt(), 4);
        QCOMPARE(map.value("service_mode").toInt(), 2);

        // The map is what the account record reads.
        AccountService::KivoAccountModel account;
        account.fromMemberMap(map);
        QCOMPARE(account.m_id, 4000000000u);
        QCOMPARE(account.m_lastCompanyName, QStringLiteral("Co"));
        QCOMPARE(account.m_version, 4);
        QVERIFY(account.m_selected);
    }

    // Only 1 means selected. The rows 2 and -1 are there because a plain test for nonzero would
    // wrongly accept them.
    void selectionState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("selected");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void selectionState()
    {
        QFETCH(int, state);
        QFETCH(bool, selected);
        const KivoMemberRecord r = member(1, "m", true, state);
        // Both conversions get the same record, so the account map and the attendee map cannot
        // come to differ on what selected means.
        QCOMPARE(KivoMemberRecordConverter::memberRecordToMap(&r).value("selected_status"), QVariant(selected));
        QCOMPARE(KivoMemberRecordConverter::attendeeMemberMap(r).value("is_selected"), QVariant(selected));
    }

    void nullRecordGivesEmptyMap()
    {
        QVERIFY(KivoMemberRecordConverter::memberRecordToMap(nullptr).isEmpty());
    }

    // A text that fills its field without a NUL stops at the field's end.
    void unterminatedText()
    {
        KivoMemberRecord r = member(1, "", true, 0);
        // All 128 bytes of the name are x, with no NUL. If a text field lies behind it, reading
        // too far would append "next" to the result.
        std::memset(r.name, 'x', sizeof r.name);
        put(r.wechat_name, "next");
        QCOMPARE(KivoMemberRecordConverter::memberRecordToMap(&r).value("name").toString(), QString(128, 'x'));
    }

    void attendeeMap()
    {
        KivoMemberRecord r = member(42, "Cai", true, 1);
        put(r.country_code, "+86");
        put(r.cellphone, "139");
        put(r.email, "c@x");
        put(r.short_name, "C");
        const QVariantMap map = KivoMemberRecordConverter::attendeeMemberMap(r);
        // QVariantMap keeps its keys sorted, so this list is alphabetical and complete. A key
        // added to the conversion has to be added here in its sorted place.
        QCOMPARE(map.keys(), QStringList({"attendee_cellphone", "attendee_country_code", "attendee_email",
                                          "attendee_id", "attendee_name", "is_selected", "is_user", "short_name"}));
        QCOMPARE(map.value("attendee_id"), QVariant(42u));
        QCOMPARE(map.value("attendee_country_code").toString(), QStringLiteral("+86"));

        ConferenceService::KivoConferenceAttendee attendee;
        attendee.fromMemberMap(map);
        QCOMPARE(attendee.id, 42);
        QCOMPARE(attendee.displayName, QStringLiteral("Cai"));
        QCOMPARE(attendee.shortName, QStringLiteral("C"));
        QVERIFY(attendee.selected && attendee.isUser);
    }

    // The expected lists stand in a fixed order: selected departments, unselected departments,
    // selected people, unselected people. In the second row p1 is a user with state 1 and lands in
    // list 2, d-off goes to list 1 and d-on to list 0.
    void grouping_data()
    {
        QTest::addColumn<QVector<KivoMemberRecord>>("records");
        QTest::addColumn<QList<QStringList>>("groups");
        QTest::newRow("none") << QVector<KivoMemberRecord>() << QList<QStringList>{{}, {}, {}, {}};
        QTest::newRow("person, unselected dept, selected dept")
            << QVector<KivoMemberRecord>{member(1, "p1", true, 1), member(2, "d-off", false, 0),
                                         member(3, "d-on", false, 1)}
            << QList<QStringList>{{"d-on"}, {"d-off"}, {"p1"}, {}};
        QTest::newRow("department with state 2 is unselected")
            << QVector<KivoMemberRecord>{member(2, "d2", false, 2)} << QList<QStringList>{{}, {"d2"}, {}, {}};
        // Selected and unselected people alternate here: b and d go to list 2, a and c to list 3,
        // each in array order. The departments e and f fill list 0 and leave list 1 empty.
        QTest::newRow("array order within groups")
            << QVector<KivoMemberRecord>{member(1, "a", true, 0), member(2, "b", true, 1), member(3, "c", true, 0),
                                         member(4, "d", true, 1), member(5, "e", false, 1),
                                         member(6, "f", false, 1)}
            << QList<QStringList>{{"e", "f"}, {}, {"b", "d"}, {"a", "c"}};
    }
    void grouping()
    {
        QFETCH(QVector<KivoMemberRecord>, records);
        QFETCH(QList<QStringList>, groups);
        QVariant result;
        KivoMemberRecordConverter::groupMemberRecords(records.constData(), records.size(), result);
        const QVariantList lists = result.toList();
        // Four lists are expected even for no records. A failed check returns from the test, so
        // the loop below does not index past the end.
        QCOMPARE(lists.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(names(lists.at(i)), groups.at(i));
    }
};

// A QCoreApplication is enough for these tests. The moc include that follows is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestKivoMemberRecordConverter)
#include "tst_kivomemberrecordconverter.moc"
