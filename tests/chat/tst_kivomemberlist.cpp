// The participants controller, its panel and roster on the local room (room engine test face;
// the data-collection library's deterministic test face): roster and count, sorting while the
// panel shows, the participant requests' replies, the hover strip, the row painter.
#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivomemberlistcontrollerprivate.h"
#include "chat/kivomemberlistdelegate.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlistwidget.h"
#include "platform/kivoappdc/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivohovertableview.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

static void useMemberListRoomFeatures(bool on)
{
    if (on)
        Q_INIT_RESOURCE(kivoroomfeatures);
    else
        Q_CLEANUP_RESOURCE(kivoroomfeatures);
}

namespace {

const QString kSelfId = QStringLiteral("8");

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::active();
}

KivoRoomControllerManager *manager()
{
    return core()->roomService()->roomControllerManager();
}

KivoRoomManager *roomManager()
{
    return core()->roomService()->roomEngine()->roomManager();
}

QString roomToken()
{
    KivoLocalRoomToken token;
    token.meetingId = QStringLiteral("r1");
    token.number = QStringLiteral("123456789");
    token.title = QStringLiteral("Review");
    token.hostId = 5;
    token.hostName = QStringLiteral("Hanna");
    token.userId = kSelfId;
    token.userName = QStringLiteral("Otto");
    return QString::fromLatin1(token.encode());
}

// Rows that hold a clearly painted pixel of the sound-level colour.
int levelRows(const QImage &image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.blue() > 200 && c.red() < 60) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

} // namespace

class TestKivoMemberList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    KivoMemberListController *m_list = nullptr;

    bool enterWithList()
    {
        QSignalSpy ended(manager(), &KivoRoomControllerManager::endPrepareRoom);
        if (!core()->roomService()->loginHandler()->login(roomToken()) || !ended.wait(30000))
            return false;
        m_list = manager()->controller<KivoMemberListController>(true);
        return m_list && m_list->mainView(true) && widget();
    }

    KivoMemberListWidget *widget() const
    {
        return m_list->privatePart()->memberListWidget.data();
    }

    KivoMemberListModel *model() const
    {
        return m_list->privatePart()->memberListModel.data();
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
    }

    void init()
    {
        useMemberListRoomFeatures(false);
        KivoRoomEngineTesting::instance();
        core()->appMiscService()->protocolParser()->setAttendType(8);
        core()->initRoomService();
        QSignalSpy canLogin(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
    }

    void cleanup()
    {
        m_list = nullptr;
        core()->uninitRoomService();
        core()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
        useMemberListRoomFeatures(true);
    }

    // The roster follows the room: names logged 50 to a line, skipped members left out, the
    // count is the engine's count less the skipped ones.
    void rosterAndCount()
    {
        QVERIFY(enterWithList());
        QAbstractItemModelTester tester(model());
        for (int i = 0; i < 119; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        face()->addMember(QStringLiteral("i-rp-1"), QStringLiteral("Recorder"), KivoUserRoleAttendee,
                          {{"skip", true}});
        KivoLogCapture log;
        m_list->onMemberListUpdated();
        const QStringList lines = log.matching("[MemberList][KivoMemberListController::onMemberListUpdated] all member name: ");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].count("; "), 50);
        QCOMPARE(lines[1].count("; "), 50);
        QCOMPARE(lines[2].count("; "), 20);
        QVERIFY(log.contains("[MemberList][KivoMemberListController::onMemberListUpdated] Recorder is skip"));
        QCOMPARE(model()->rowCount(), 120);
        const auto room = roomManager()->currentRoom();
        const int count = int(room->memberCount()) - int(room->skipMemberListCount());
        QCOMPARE(widget()->memberCountLabel()->text(), kText_conference_attendees_count_p.arg(count));

        // A member leaving updates the roster through the room's notice.
        face()->removeMember(QStringLiteral("m3"));
        QTRY_COMPARE(model()->rowCount(), 119);
    }

    // A thousand members entering one by one while the panel shows: one roster rebuild for the
    // burst, not one per notice.
    void thousandMembers()
    {
        QVERIFY(enterWithList());
        m_list->mainView(false)->show();
        KivoLogCapture log;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        QTRY_COMPARE(model()->rowCount(), 1001);
        qInfo("1000 members entered and listed in %lld ms", timer.elapsed());
        QCOMPARE(log.matching("[MemberList][KivoMemberListController::onMemberListUpdated] member list count:").size(), 1);
    }

    // Showing the panel suspends the engine's sorting and refreshes the lock action; hiding
    // resumes it.
    void sortingWhileShown()
    {
        face()->setSelfRole(KivoUserRoleHost);
        face()->setRoomSwitch(QStringLiteral("locked"), true);
        QVERIFY(enterWithList());
        face()->clearJournal();
        m_list->mainView(false)->show();
        QCOMPARE(face()->callCount("KivoRoomModelQt::suspendSortMember"), 1);
        QVERIFY(m_list->lockAction()->isChecked());
        QCOMPARE(m_list->lockAction()->text(), kText_unlock_conference);
        m_list->mainView(false)->hide();
        QCOMPARE(face()->callCount("KivoRoomModelQt::resumeSortMember"), 1);
    }

    // Replies of the participant requests reach the room manager on the GUI thread, whatever
    // thread the library calls back on; none arrive once the controller is gone.
    void repliesOnTheGuiThread()
    {
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        QThread *seenOn = nullptr;
        connect(face(), &KivoRoomEngineTesting::callRecorded, this,
                [&seenOn](const QString &operation) {
                    if (operation == QLatin1String("KivoRoomManager::onKickoutCallback"))
                        seenOn = QThread::currentThread();
                },
                Qt::DirectConnection);
        int completed = -1;
        QVERIFY(roomManager()->kickoutMember({"7"}, [&completed](int code, QString, QVariant) { completed = code; }));
        const KivoAppDCCall sent = KivoAppDCTesting::callsOf("kivo_appdc_room_kickout").last();
        QCOMPARE(sent.args.value(1).toString(), QStringLiteral("{\"user_id_list\":[\"7\"]}"));
        std::thread library([] { KivoAppDCTesting::pump(); });
        library.join();
        QTRY_COMPARE(completed, 0);
        QCOMPARE(seenOn, QThread::currentThread());
        QVERIFY(!roomManager()->currentRoom()->queryMember("7"));

        const int before = face()->callCount("KivoRoomManager::onKickoutCallback");
        manager()->removeController(m_list);
        delete m_list;
        m_list = nullptr;
        KivoAppDCTesting::inject(KivoAppDCReply::RoomKickout, KivoAppDCAnswer(), 77);
        std::thread late([] { KivoAppDCTesting::pump(); });
        late.join();
        QCoreApplication::processEvents();
        QCOMPARE(face()->callCount("KivoRoomManager::onKickoutCallback"), before);
    }

    // The hover strip covers the hovered row of another member, also after scrolling; the own
    // row shows none.
    void hoverStrip()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        for (int i = 0; i < 20; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list->mainView(false)));
        KivoHoverTableView *table = widget()->tableView();
        KivoMemberListHoverView *strip = widget()->hoverView();
        int ownRow = -1;
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->memberAt(model()->index(row, 0))->isCurrentUser())
                ownRow = row;
        }
        QVERIFY(ownRow >= 0);
        widget()->onHoverItemChanged(ownRow, 0);
        QVERIFY(!strip->isVisible());

        const int other = ownRow == 0 ? 1 : 0;
        const QPoint origin = widget()->mapToGlobal(table->pos());
        widget()->onHoverItemChanged(other, 0);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->pos(), origin + QPoint(0, 40 * other));
        QCOMPARE(strip->index().row(), other);

        widget()->scrollBar()->setValue(60);
        widget()->onHoverItemChanged(5, 0);
        QCOMPARE(strip->pos(), origin + QPoint(0, 40 * 5 - widget()->scrollBar()->value()));
        QVERIFY(strip->permissionButton()->isVisibleTo(strip));
        QVERIFY(strip->microphoneButton()->isVisibleTo(strip));
    }

    // What each role sees of the panel, and the room switch that hides the mass microphone
    // buttons even from the host.
    void roleControls_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("allMicSwitch");
        QTest::addColumn<bool>("managerControls");
        QTest::addColumn<bool>("bottomBar");
        QTest::newRow("host") << int(KivoUserRoleHost) << true << true << true;
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << true << true << true;
        QTest::newRow("attendee") << int(KivoUserRoleAttendee) << true << false << false;
        QTest::newRow("host, no mass microphone switch") << int(KivoUserRoleHost) << false << true << false;
    }

    void roleControls()
    {
        QFETCH(int, role);
        QFETCH(bool, allMicSwitch);
        QFETCH(bool, managerControls);
        QFETCH(bool, bottomBar);
        face()->setSelfRole(role);
        face()->setRoomConfig(QStringLiteral("enable_all_turn_on_off_mic"), allMicSwitch ? 1 : 0);
        QVERIFY(enterWithList());
        QWidget *panel = widget();
        QCOMPARE(widget()->lockButton()->isVisibleTo(panel), managerControls);
        QCOMPARE(widget()->openAllMicrophoneButton()->parentWidget()->isVisibleTo(panel), bottomBar);
        auto *title = m_list->mainView(false)->findChild<QLabel *>(QStringLiteral("title_label"));
        QVERIFY(title);
        QCOMPARE(title->text(), managerControls ? kText_manage_attendee : kText_attendee);

        // The hover strip's buttons for an attendee's row.
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"), KivoUserRoleAttendee, {{"permissions", 0u}});
        m_list->onMemberListUpdated();
        int row = 0;
        while (model()->memberAt(model()->index(row, 0))->id() != QLatin1String("7"))
            ++row;
        KivoMemberListHoverView *strip = widget()->hoverView();
        widget()->refreshHoverView(model()->index(row, 0));
        QCOMPARE(strip->permissionButton()->isVisibleTo(strip), managerControls);
        QCOMPARE(strip->microphoneButton()->isVisibleTo(strip), managerControls);
        QVERIFY(strip->moreButton()->isVisibleTo(strip));
        QCOMPARE(strip->permissionButton()->text(), kText_member_list_set_member_permission_p);
        const int nameWidth = strip->nameField()->width();
        face()->setMemberState(QStringLiteral("7"), {{"wait_state", 1u}});
        widget()->refreshHoverView(model()->index(row, 0));
        QVERIFY(!strip->permissionButton()->isVisibleTo(strip));
        QVERIFY(!strip->microphoneButton()->isVisibleTo(strip));
        QCOMPARE(strip->nameField()->width() > nameWidth, managerControls);
    }

    // The more button opens the pop-up above itself with the room's switches (without switching
    // them) and closes it again.
    void morePopup()
    {
        face()->setSelfRole(KivoUserRoleHost);
        face()->setRoomSwitch(QStringLiteral("allow_control_chat"), false);
        face()->setRoomSwitch(QStringLiteral("allow_control_camera"), true);
        QVERIFY(enterWithList());
        m_list->mainView(false)->show();
        face()->clearJournal();
        KivoToolButton *more = widget()->moreButton();
        more->click();
        QVERIFY(widget()->allowCameraCheckBox()->isChecked());
        QVERIFY(!widget()->allowChatCheckBox()->isChecked());
        QWidget *shown = widget()->allowChatCheckBox()->window();
        QVERIFY(shown->isVisible());
        const QPoint corner = widget()->mapToGlobal(more->pos() + more->parentWidget()->pos());
        QCOMPARE(shown->pos(), corner - QPoint(168, 146));
        QCOMPARE(face()->callCount("KivoRoomModelQt::allowControlChat"), 0);
        more->click();
        QVERIFY(!shown->isVisible());
    }

    // A wheel turn over the strip scrolls one row; with more than 8 rows the strip hides first.
    // A roster update hides a strip whose member left.
    void wheelAndLeaving()
    {
        face()->setSelfRole(KivoUserRoleHost);
        QVERIFY(enterWithList());
        for (int i = 0; i < 20; ++i)
            face()->addMember(QString("m%1").arg(i), QString("Member %1").arg(i));
        m_list->onMemberListUpdated();
        m_list->mainView(false)->show();
        KivoMemberListHoverView *strip = widget()->hoverView();
        widget()->onHoverItemChanged(1, 0);
        QVERIFY(strip->isVisible());
        const int before = widget()->scrollBar()->value();
        QWheelEvent down(QPointF(5, 5), strip->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(strip, &down);
        QVERIFY(!strip->isVisible());
        QCOMPARE(widget()->scrollBar()->value(), before + 40);

        // Another member leaves: the strip stays over its row, refreshed for who is there now.
        widget()->onHoverItemChanged(3, 0);
        QVERIFY(strip->isVisible());
        face()->removeMember(model()->memberAt(model()->index(5, 0))->id());
        m_list->onMemberListUpdated();
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->memberData().value("id").toString(), model()->memberAt(model()->index(3, 0))->id());

        // The member under the strip was the last row and leaves: the strip hides.
        const int last = model()->rowCount() - 1;
        if (model()->memberAt(model()->index(last, 0))->isCurrentUser())
            QSKIP("the own row sorts last");
        widget()->onHoverItemChanged(last, 0);
        QVERIFY(strip->isVisible());
        face()->removeMember(model()->memberAt(model()->index(last, 0))->id());
        m_list->onMemberListUpdated();
        QVERIFY(!strip->isVisible());
    }

    // Sound level 2 or below draws nothing, 9 or more the whole 7-pixel capsule, between them a
    // part of it; the capsule stands on the bottom of the microphone's bar area.
    void soundLevelBar()
    {
        QMap<int, int> heights;
        for (int level : {1, 2, 5, 9, 20}) {
            QImage image(20, 20, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                KivoMemberListDelegate::drawSoundLevel(&painter, 2, level - 2, 8, 6, 3, 7);
            }
            heights.insert(level, levelRows(image));
        }
        QCOMPARE(heights.value(1), 0);
        QCOMPARE(heights.value(2), 0);
        QVERIFY2(heights.value(9) >= 7 && heights.value(9) <= 8, qPrintable(QString::number(heights.value(9))));
        QCOMPARE(heights.value(20), heights.value(9));
        QVERIFY(heights.value(5) > 0 && heights.value(5) < heights.value(9));
    }

    // Display texts: suffixes by role, the own attendee row, another attendee's bare name.
    void displayTexts()
    {
        QVERIFY(enterWithList());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        face()->addMember(QStringLiteral("5"), QStringLiteral("Hanna"), KivoUserRoleHost);
        m_list->onMemberListUpdated();
        QMap<QString, QString> texts;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            texts.insert(model()->memberAt(index)->id(), index.data().toString());
        }
        QCOMPARE(texts.value(kSelfId), QStringLiteral("Otto ") + kText_name_suffix_self);
        QCOMPARE(texts.value("7"), QStringLiteral("Jon "));
        QCOMPARE(texts.value("5"), QStringLiteral("Hanna ") + kText_name_suffix_host);
        const QVariantMap data = model()->index(0, 0).data(KivoMemberListModel::MemberDataRole).toMap();
        QCOMPARE(data.keys(), (QStringList{"camera", "id", "isSelf", "isWaiting", "microphone", "name", "permission",
                                           "role", "speakerMute"}));
    }
};

QTEST_MAIN(TestKivoMemberList)
#include "tst_kivomemberlist.moc"
