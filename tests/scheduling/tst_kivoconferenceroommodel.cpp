// The free-room list: item texts, the record role, and rooms read back by row.

#include "app/kivouitexts.h"
#include "scheduling/kivoconferenceroomdelegate.h"
#include "scheduling/kivoconferenceroommodel.h"
#include "tests/support/kivomodelprobe.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QtTest>

using ConferenceService::KivoConferenceRoom;

namespace {
// Keeps realId 1000 above id, so room 1 has realId 1001 and a test that mixes up the two ids
// fails.
KivoConferenceRoom room(int id, const QString &name, int capacity)
{
    KivoConferenceRoom r;
    r.id = id;
    r.realId = id + 1000;
    r.name = name;
    r.capacity = capacity;
    return r;
}
} // namespace

// Each slot builds its own model, so no rooms carry over and the slots can run in any order.
class TestConferenceRoomModel : public QObject
{
    Q_OBJECT
private slots:
    void itemTexts()
    {
        KivoConferenceRoomModel model(nullptr);
        // Attached before setRooms, so the probe is already there when the rows arrive.
        KivoModelProbe tester(&model);
        const QString longName(80, QLatin1Char('M'));
        // One room per text case: seats given, zero seats (the name stands alone, without
        // brackets), and a name too wide for the item.
        model.setRooms({room(1, "Name", 12), room(2, "Bare", 0), room(3, longName, 4)});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(),
                 QStringLiteral("Name(12%1)").arg(kText_room_people_p));
        QCOMPARE(model.index(1, 0).data(Qt::UserRole).toString(), QStringLiteral("Bare"));
        const QString cut = model.index(2, 0).data(Qt::UserRole).toString();
        QFont font;
        font.setPixelSize(14);
        // Only the start is compared, because the seat suffix follows the shortened name. The 14
        // pixel font and 150 pixel width here have to match what the model measures with.
        QVERIFY(cut.startsWith(QFontMetrics(font).elidedText(longName, Qt::ElideRight, 150)));
        QVERIFY(cut.contains(QChar(0x2026)));
        QVERIFY(!model.index(0, 0).data(Qt::DisplayRole).isValid());

        const QVariantMap record = model.index(0, 0).data(Qt::UserRole + 1).toMap();
        QCOMPARE(record.value("roomId").toInt(), 1);
        QCOMPARE(record.value("roomRealId").toInt(), 1001);
        QCOMPARE(record.value("roomName").toString(), QStringLiteral("Name"));
        QCOMPARE(record.value("roomCapacity").toInt(), 12);
    }

    void roomsByRow()
    {
        KivoConferenceRoomModel model(nullptr);
        model.setRooms({room(1, "A", 2), room(2, "B", 3)});
        QCOMPARE(model.rooms().size(), 2);
        QCOMPARE(model.roomAt(1).name, QStringLiteral("B"));
        // Rows -1, 2 (one past the last of two rooms) and 99 must yield an empty room.
        for (int row : {-1, 2, 99}) {
            const KivoConferenceRoom none = model.roomAt(row);
            QCOMPARE(none.id, 0);
            QCOMPARE(none.capacity, 0);
            QVERIFY(none.name.isEmpty());
            QVERIFY(!none.occupied);
        }
    }

    void hoverFillFollowsFlag()
    {
        KivoConferenceRoomModel model(nullptr);
        model.setRooms({room(1, "A", 2)});
        KivoConferenceRoomDelegate delegate(nullptr);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 34);
        // Hover and selection stay set for both paints, so only the delegate's flag can change the
        // fill.
        option.state = QStyle::State_MouseOver | QStyle::State_Selected | QStyle::State_Enabled;
        // Captures by reference, so the second call sees the changed flag. The black start colour
        // matches neither expected fill, so a paint that leaves this pixel untouched fails.
        auto pixelAfterPaint = [&] {
            QImage image(200, 34, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
            painter.end();
            return QColor(image.pixel(190, 2));
        };
        QCOMPARE(pixelAfterPaint(), QColor("#F0F0F0"));
        delegate.setHoverHighlight(false);
        QCOMPARE(pixelAfterPaint(), QColor("#FFFFFF"));
    }
};

// Creates the GUI application object that font metrics need before any slot runs.
QTEST_MAIN(TestConferenceRoomModel)
#include "tst_kivoconferenceroommodel.moc"
