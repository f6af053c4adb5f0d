// Attendee chips: the chip itself, the staged fill of a long list, adding, removing, clearing and
// the selected count.

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "scheduling/kivoattendeeslabel.h"
#include "scheduling/kivoconferencewindow.h"

#include <QLabel>
#include <QtTest>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;

namespace {
// Sets only the id, the name and the e-mail address; the other fields keep their defaults.
KivoConferenceAttendee person(int id, const QString &name, const QString &email = QString())
{
    KivoConferenceAttendee a;
    a.id = id;
    a.name = name;
    a.email = email;
    return a;
}

// The host has id 1 and the attendees count up from 100, so the ids never clash by accident: three
// attendees get 100, 101 and 102. The attendee count leaves the host out.
KivoConferenceModel meetingWith(int attendees)
{
    KivoConferenceModel m;
    m.host = person(1, QStringLiteral("Host"));
    for (int i = 0; i < attendees; ++i)
        m.attendees.append(person(100 + i, QStringLiteral("P%1").arg(i)));
    m.attendeeCount = attendees;
    return m;
}

// Counts the chip widgets themselves, among them the host's and those the map no longer refers to,
// so the result can exceed chipMap().size().
int chipCount(const KivoConferenceWindow &form)
{
    return form.chipContainer()->findChildren<KivoAttendeesLabel *>(QString(), Qt::FindDirectChildrenOnly).size();
}
} // namespace

// The form is checked through two views, the map from key to chip and the widgets in the
// container. They differ by the host's chip, which is not in the map.
class TestAttendeeChips : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initUiTexts(); }

    void chipWidget()
    {
        KivoAttendeesLabel chip(0, QString(), QStringLiteral("a@example.com"), true);
        QSignalSpy closed(&chip, &KivoAttendeesLabel::labelClose);
        QCOMPARE(chip.objectName(), QStringLiteral("home_conference_attendeeslabel"));
        QCOMPARE(chip.nameLabel()->text(), QStringLiteral("a@example.com"));
        // Set after construction, so the signal must carry the chip's current id and not the 0 it
        // was built with.
        chip.setId(7);
        chip.closeButton()->click();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0).at(0).toInt(), 7);
        QCOMPARE(closed.at(0).at(2).toString(), QStringLiteral("a@example.com"));

        const QString longName(200, QLatin1Char('W'));
        KivoAttendeesLabel fixed(3, longName, QString(), false);
        QVERIFY(fixed.closeButton()->isHidden());
        // U+2026 is the ellipsis, the sign that the name was shortened to fit the 236 px checked
        // next.
        QVERIFY(fixed.nameLabel()->text().endsWith(QChar(0x2026)));
        QVERIFY(fixed.nameLabel()->fontMetrics().horizontalAdvance(fixed.nameLabel()->text()) <= 236);
    }

    // A chip is a rounded tag: its name lies on a ground of its own, which leaves the corners
    // free, and the close mark lies inside it.
    void chipLooksLikeATag()
    {
        KivoAttendeesLabel chip(5, QStringLiteral("Alice Chen"), QString(), true);
        chip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chip));
        const QImage picture = chip.grab().toImage();
        const QColor corner = picture.pixelColor(0, 0);
        // Three pixels in at half height is clear of the rounded corners, so this samples the
        // tag's ground.
        const QColor ground = picture.pixelColor(3, picture.height() / 2);
        QVERIFY2(ground != corner, qPrintable(ground.name()));
        const QRect close(chip.closeButton()->mapTo(&chip, QPoint()), chip.closeButton()->size());
        QVERIFY(QRect(QPoint(), chip.size()).adjusted(1, 1, -1, -1).contains(close));
    }

    // A non-zero id is the key itself; with id 0 the key comes from the e-mail address. For "a" it
    // is 0x1BF3D6D4, or 468965076, so such keys are not necessarily negative.
    void chipKeys()
    {
        QCOMPARE(KivoAttendeesLabel::chipKey(42, QStringLiteral("x@y")), 42);
        // FNV-1a of "a" is 0xE40C292C; the key is its two's-complement negation.
        QCOMPARE(KivoAttendeesLabel::chipKey(0, QStringLiteral("a")), int(0u - 0xE40C292Cu));
        QCOMPARE(KivoAttendeesLabel::chipKey(0, QStringLiteral("a")),
                 KivoAttendeesLabel::chipKey(0, QStringLiteral("a")));
        QVERIFY(KivoAttendeesLabel::chipKey(0, QStringLiteral("a"))
                != KivoAttendeesLabel::chipKey(0, QStringLiteral("b")));
    }

    // The list is filled 50 entries at a time. The first 50 include the host and give 49 chips,
    // the next 50 make 99, and the last 20 make 119. With the host the selected count is 120.
    void stagedFillOfALongList()
    {
        KivoConferenceModel meeting = meetingWith(120);
        meeting.attendees[5] = person(1, QStringLiteral("Host")); // the host gets no second chip
        KivoConferenceWindow form(0, {}, meeting);
        QCOMPARE(form.selectedCountLabel()->text(), kText_conference_alreadyselect_p.arg(QStringLiteral("120")));
        // Read before the event loop runs, so the first batch is already there when the
        // constructor returns.
        QCOMPARE(form.chipMap().size(), 49);
        QCOMPARE(chipCount(form), 50); // with the host's chip
        QTRY_COMPARE(form.chipMap().size(), 99);
        QTRY_COMPARE(form.chipMap().size(), 119);
        QCOMPARE(form.selectedAttendeeCount(), 120);
    }

    void addRemoveAndClear()
    {
        KivoConferenceWindow form(0, {}, meetingWith(0));
        QSignalSpy count(&form, &KivoConferenceWindow::selectNumChanged);
        // For a repeated id the first entry wins and the second adds no chip.
        form.addAttendeeChips({{5, "Five", ""}, {5, "Again", ""}});
        QCOMPARE(form.chipMap().size(), 1);
        QCOMPARE(form.chipMap().value(5)->nameLabel()->text(), QStringLiteral("Five"));

        // For a repeated e-mail address without an id, the map takes the newer chip.
        form.addAttendeeChips({{0, "", "m@example.com"}, {0, "Newer", "m@example.com"}});
        QCOMPARE(chipCount(form), 4); // host, Five and both e-mail chips
        const int key = KivoAttendeesLabel::chipKey(0, QStringLiteral("m@example.com"));
        QCOMPARE(form.chipMap().value(key)->nameLabel()->text(), QStringLiteral("Newer"));

        // Removing a key without a chip leaves the map and the count as they are.
        form.removeAttendeeChips({{77, "Nobody", ""}});
        QCOMPARE(form.chipMap().size(), 2);
        QVERIFY(!form.chipMap().contains(77));
        form.addAttendeeChips({{77, "Late", ""}});
        QCOMPARE(form.chipMap().size(), 3);

        form.removeAttendeeChips({{5, "Five", ""}});
        QCOMPARE(form.chipMap().size(), 2);
        form.updateSelectedCount();
        // The spy has listened since the form was built, so adding and removing chips alone sent
        // no signal.
        QCOMPARE(count.count(), 1);
        // Two chips in the map and the host make three.
        QCOMPARE(form.selectedCountLabel()->text(), kText_conference_alreadyselect_p.arg(QStringLiteral("3")));

        form.clearAttendeeChips();
        QCOMPARE(form.selectedAttendeeCount(), 1);
        // The host's chip stays, and so does the older e-mail chip the map no longer holds.
        QTRY_COMPARE(chipCount(form), 2);
    }

    // Clicking a chip's close button must come out as the form's own signal, with the name as its
    // second argument.
    void chipCloseIsForwarded()
    {
        KivoConferenceWindow form(0, {}, meetingWith(0));
        QSignalSpy removed(&form, &KivoConferenceWindow::removeLable);
        form.addAttendeeChips({{9, "Nine", "n@example.com"}});
        form.chipMap().value(9)->closeButton()->click();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("Nine"));
    }
};

QTEST_MAIN(TestAttendeeChips)
#include "tst_kivoattendeechips.moc"
