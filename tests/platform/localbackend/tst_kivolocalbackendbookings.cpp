// The store's room bookings: seeded on a new file and added to a store of the previous
// version without touching what it holds.
#include "platform/localbackend/kivolocalbackend.h"

#include <QSqlQuery>
#include <QtTest>

class TestKivoLocalBackendBookings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KivoLocalBackend::close(); }

    void newStoreHasBookedRooms()
    {
        QTemporaryDir dir;
        QVERIFY(KivoLocalBackend::open(dir.path()));
        const QList<QVariantMap> booked =
            KivoLocalBackend::rows(QStringLiteral("SELECT room_id, repeat_type, begin_ms FROM meetings WHERE room_id != 0 ORDER BY room_id"));
        QCOMPARE(booked.size(), 2);
        QCOMPARE(booked.at(0).value("room_id").toInt(), 2);
        QCOMPARE(booked.at(0).value("repeat_type").toInt(), 1);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(booked.at(0).value("begin_ms").toLongLong()).time(), QTime(9, 0));
        QCOMPARE(booked.at(1).value("room_id").toInt(), 3);
        // One invited member each, and the demo account in both.
        QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT meeting_id FROM meeting_attendees")).size(), 4);
        QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT meeting_id FROM meeting_attendees WHERE member_id = 10001")).size(), 2);
    }

    void upgradeKeepsExistingMeetings()
    {
        QTemporaryDir dir;
        QVERIFY(KivoLocalBackend::open(dir.path()));
        // Back to the previous version, with a meeting of the user's that took a seeded number.
        QVERIFY(KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_attendees")));
        QVERIFY(KivoLocalBackend::exec(QStringLiteral("DELETE FROM meetings")));
        QVERIFY(KivoLocalBackend::exec(
            QStringLiteral("INSERT INTO meetings (id, number, token_id, title, host_id, begin_ms, created_ms, updated_ms)"
                           " VALUES ('mine', '900000001', '900000001', 'Mine', 10001, 5, 1, 1)")));
        QVERIFY(KivoLocalBackend::exec(QStringLiteral("PRAGMA user_version = 3")));
        KivoLocalBackend::close();

        QVERIFY(KivoLocalBackend::open(dir.path()));
        QCOMPARE(KivoLocalBackend::schemaVersionOf(KivoLocalBackend::database()), KivoLocalBackend::kSchemaVersion);
        QCOMPARE(KivoLocalBackend::row(QStringLiteral("SELECT title FROM meetings WHERE number = '900000001'")).value("title").toString(),
                 QStringLiteral("Mine"));
        QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM meetings")).size(), 2);
        QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT meeting_id FROM meeting_attendees")).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestKivoLocalBackendBookings)
#include "tst_kivolocalbackendbookings.moc"
