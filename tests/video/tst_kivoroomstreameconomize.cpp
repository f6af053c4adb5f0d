// The reduced-traffic view on the local room: rows are the listed members whose microphone is
// on in the room's order, interpreter ids never show, the own preview falls back to the
// camera-off source, names are elided with the role suffix kept whole, and the view follows and
// triggers the reduced-traffic action; the shown list repaints its levels on its own.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivotestroom.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivoroomstreameconomizedelegate.h"
#include "video/kivoroomstreameconomizetablemodel.h"
#include "video/kivoroomstreameconomizewidget.h"
#include "video/kivoroomvideoseatcell.h"

#include <QAction>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// Each call makes a new object owned by the returned pointer. A test that compares a cell's source
// by identity must keep the pointer it passed in.
QSharedPointer<KivoVideoSourceModel> source(const QString &id, const QString &name)
{
    return QSharedPointer<KivoVideoSourceModel>(new KivoObrinSourceModel(id, name, nullptr, true, true));
}

// A null source appears as a placeholder, so a stray one makes the comparison fail with a readable
// list instead of crashing.
QStringList idsOf(const videoSourceVector &sources)
{
    QStringList ids;
    for (const auto &each : sources)
        ids.append(each ? each->id() : QStringLiteral("<null>"));
    return ids;
}

// Looks the member up anew on each call, so a change made through setMemberState() is seen at
// once. The callers below allow for a null result for an id the room does not know.
UserModel member(const QString &id)
{
    return KivoTestRoom::engine()->roomManager()->currentRoom()->queryMember(id);
}

// A model judging members by the room, ordered by the given ids.
void judgeByRoom(KivoRoomStreamEconomizeTableModel *model, const QStringList &order)
{
    model->selfUserId = QStringLiteral("me");
    // An id without a member counts as muted and so gets no row, while the host and admin checks
    // answer false for it.
    model->setIsMutedFunc([](QString id) { return !member(id) || member(id)->isMuted(); });
    model->setIsHostFunc([](QString id) { return member(id) && member(id)->role() == KivoUserRoleHost; });
    model->setIsAdminFunc([](QString id) { return member(id) && member(id)->role() == KivoUserRoleAdministrator; });
    // The order is captured by value: the model calls this after judgeByRoom() has returned, when
    // the caller's temporary list is gone.
    model->setArrangeFunc([order](videoSourceVector &sources) {
        videoSourceVector arranged;
        // Walks the wanted order, not the sources, so {q, a, h} with the order {h, a, q} comes out
        // as {h, a, q}. An id missing from the order is dropped, so a test must name each id it
        // expects as a row. The break keeps the first of several sources with the same id.
        for (const QString &id : order) {
            for (const auto &each : qAsConst(sources)) {
                if (each && each->id() == id) {
                    arranged.append(each);
                    break;
                }
            }
        }
        // The list is passed by reference; the model sees the new arrangement through this
        // assignment.
        sources = arranged;
    });
}

// Counts the paint events of the widget it filters.
struct PaintCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event go on to the widget, so counting does not stop it from painting.
        return false;
    }
};

} // namespace

class TestKivoRoomStreamEconomize : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: the tests share this room. They rely on h and a having their microphones on and q
    // being muted, so a test that changes this must put it back.
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        // Done before any test builds its expected role suffixes from the kText_ constants.
        initUiTexts();
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleAttendee));
        auto *face = KivoRoomEngineTesting::instance();
        face->addMember(QStringLiteral("h"), QStringLiteral("Host"), KivoUserRoleHost, {{"muted", false}});
        face->addMember(QStringLiteral("a"), QStringLiteral("Admin"), KivoUserRoleAdministrator, {{"muted", false}});
        face->addMember(QStringLiteral("q"), QStringLiteral("Quiet"), KivoUserRoleAttendee, {{"muted", true}});
    }

    void cleanupTestCase()
    {
        KivoTestRoom::leave();
    }

    void rowsFollowTheMicrophones()
    {
        KivoRoomStreamEconomizeTableModel model(nullptr);
        // Attached before the first update, so it is in place for the row changes that follow.
        KivoModelProbe tester(&model);
        // The judging functions have to be in place before updateSources(), which already builds
        // the rows with them.
        judgeByRoom(&model, {"h", "a", "q"});
        KivoRoomStreamEconomizeWidget widget(nullptr);
        widget.setModel(&model);
        const auto self = source(QStringLiteral("me"), QStringLiteral("Me"));
        const auto host = source(QStringLiteral("h"), QStringLiteral("Host"));
        const auto admin = source(QStringLiteral("a"), QStringLiteral("Admin"));
        const auto quiet = source(QStringLiteral("q"), QStringLiteral("Quiet"));
        const auto interpreter = source(QStringLiteral("i-rp-1"), QStringLiteral("Interpreter"));

        // Out of order in, room order out; the own source and interpreters are never rows.
        widget.updateSources({quiet, admin, interpreter, self, host}, {admin, interpreter, self, host}, false);
        // Of the five sources, q is muted, me is the own user and the interpreter's id is no
        // member of the room, which leaves h and a.
        QCOMPARE(idsOf(model.visibleSources()), QStringList({"h", "a"}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(),
                 QStringLiteral("Host(%1)").arg(kText_conference_detail_host_description_p));
        QCOMPARE(model.data(model.index(1, 0), KivoRoomStreamEconomizeTableModel::RoleSuffixRole).toString(),
                 QStringLiteral("(%1)").arg(kText_admin));
        // Two rows mean that index(2, 0) is invalid; data() must answer with an empty variant
        // rather than reach past the list.
        QVERIFY(!model.data(model.index(2, 0), Qt::ToolTipRole).isValid());
        // The own source goes to the preview cell instead of the table, and it must be the very
        // object passed in.
        QCOMPARE(widget.findChild<KivoRoomVideoSeatCell *>(QStringLiteral("self_video_player"))->source(), self);
        QCOMPARE(widget.findChild<QTableView *>(QStringLiteral("table_user_list"))->rowHeight(0), 46);

        // A microphone switched on adds the row at its place; the flag itself is not trusted.
        QVERIFY(KivoRoomEngineTesting::instance()->setMemberState(QStringLiteral("q"), {{"muted", false}}));
        model.onUserMuteStateChanged(member(QStringLiteral("q")), true);
        // q was in the first list given to updateSources() but not in the second, so here the rows
        // are drawn from the first.
        QCOMPARE(idsOf(model.visibleSources()), QStringList({"h", "a", "q"}));
        QVERIFY(KivoRoomEngineTesting::instance()->setMemberState(QStringLiteral("a"), {{"muted", true}}));
        // A notification about video is enough to rebuild the rows: a is now muted in the room and
        // its row goes, although no mute notification was sent.
        model.onUserVideoStateChanged(member(QStringLiteral("a")), false);
        QCOMPARE(idsOf(model.visibleSources()), QStringList({"h", "q"}));
        // The own user's changes do not rebuild the rows.
        QSignalSpy changed(&model, &KivoRoomStreamEconomizeTableModel::sourceChanged);
        model.onUserAVStateChanged(KivoTestRoom::engine()->roomManager()->currentUser());
        model.onUserAVStateChanged(UserModel());
        QCOMPARE(changed.count(), 0);
        // Puts the shared room back to the state of initTestCase(); the tests after this one
        // expect a with the microphone on and q muted.
        QVERIFY(KivoRoomEngineTesting::instance()->setMemberState(QStringLiteral("a"), {{"muted", false}}));
        QVERIFY(KivoRoomEngineTesting::instance()->setMemberState(QStringLiteral("q"), {{"muted", true}}));
    }

    void ownPreviewFallsBackToTheCameraOffSource()
    {
        KivoRoomStreamEconomizeTableModel model(nullptr);
        judgeByRoom(&model, {"h"});
        const auto preview = source(QStringLiteral("me"), QStringLiteral("Me"));
        preview->setBackgroundIcon(QStringLiteral("camera_disabled"));
        // Given to the model before the update, as the fallback for a source list without the own
        // user.
        model.setSelfSource(preview);
        KivoRoomStreamEconomizeWidget widget(nullptr);
        widget.setModel(&model);
        // The own id is missing from the list, so the cell has to take the preview source. With an
        // empty second list and true as the third argument, the host gets no row either, although
        // the microphone is on.
        widget.updateSources({source(QStringLiteral("h"), QStringLiteral("Host"))}, {}, true);
        auto *cell = widget.findChild<KivoRoomVideoSeatCell *>(QStringLiteral("self_video_player"));
        QCOMPARE(cell->source(), preview);
        // The cell holds the same object, so the icon set on it above is still there.
        QCOMPARE(cell->source()->backgroundIcon(), QStringLiteral("camera_disabled"));
        QCOMPARE(model.rowCount(), 0);
    }

    void longNamesKeepTheirRole()
    {
        KivoRoomStreamEconomizeTableModel model(nullptr);
        // a before h puts the long name in row 0 and the short one in row 1.
        judgeByRoom(&model, {"a", "h"});
        KivoRoomStreamEconomizeWidget widget(nullptr);
        widget.setModel(&model);
        const QString longName = QStringLiteral("Maximiliane Konstantinopoulou-Wittgenstein");
        const videoSourceVector sources{source(QStringLiteral("a"), longName), source(QStringLiteral("h"), QStringLiteral("Al"))};
        widget.updateSources(sources, sources, false);
        // A delegate of its own, as rowText() can be asked for the text without painting the
        // table.
        KivoRoomStreamEconomizeDelegate delegate(nullptr);
        delegate.setModel(&model);
        QFont font;
        // Measures the result with 16 pixel letters. If the delegate changes its font size, this
        // has to follow, or the width check below means nothing.
        font.setPixelSize(16);
        const QFontMetrics metrics(font);
        const QString adminSuffix = QStringLiteral("(%1)").arg(kText_admin);
        const QString shown = delegate.rowText(model.index(0, 0));
        QVERIFY2(shown.endsWith(adminSuffix), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Maxi")));
        // Shorter than the full name plus suffix, so the name really was cut; the checks before it
        // show that its start and the whole suffix survived.
        QVERIFY(shown.size() < longName.size() + adminSuffix.size());
        // Two pixels of tolerance for rounding in the text measurement.
        QVERIFY(metrics.horizontalAdvance(shown) <= KivoRoomStreamEconomizeDelegate::kTextWidth + 2);
        // A suffix is never cut, whatever is left of the name.
        QVERIFY(delegate.rowText(model.index(1, 0))
                    .endsWith(QStringLiteral("(%1)").arg(kText_conference_detail_host_description_p)));
    }

    // The levels move ten times a second: the shown list repaints without any change of its rows.
    void shownListRepaintsItsLevels()
    {
        KivoRoomStreamEconomizeTableModel model(nullptr);
        judgeByRoom(&model, {"h", "a", "q"});
        KivoRoomStreamEconomizeWidget widget(nullptr);
        widget.setModel(&model);
        const auto host = source(QStringLiteral("h"), QStringLiteral("Host"));
        widget.updateSources({host}, {host}, false);
        QCOMPARE(model.rowCount(), 1);
        // A table view paints its rows on its viewport, so the filter has to sit there; on the
        // view itself it would miss those paint events.
        QWidget *list = widget.findChild<QTableView *>(QStringLiteral("table_user_list"))->viewport();
        PaintCounter paints;
        list->installEventFilter(&paints);
        widget.resize(1280, 720);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Taken after the window is exposed, so the paint events counted up to then do not pass
        // for level updates.
        const int shown = paints.count;
        // Keeps the event loop running while it waits, so timers can fire. Three more paint events
        // are asked for, as a single one could be a late part of showing the window.
        QTRY_VERIFY(paints.count >= shown + 3);
    }

    void followsAndTriggersTheAction()
    {
        KivoRoomStreamEconomizeWidget widget(nullptr);
        QSharedPointer<QAction> action(new QAction());
        // A checkable action flips its state on trigger(); without this, triggered() would always
        // carry false and the mode could not be switched on.
        action->setCheckable(true);
        int othersSaw = 0;
        // Stands for another listener on the same action, to show that the widget's own changes
        // reach listeners other than itself.
        QObject::connect(action.data(), &QAction::triggered, [&othersSaw](bool) { ++othersSaw; });
        QSignalSpy eco(&widget, &KivoRoomStreamEconomizeWidget::showEcoMode);
        widget.setStreamEconomizeAction(action);
        // Setting the same action twice must not connect it twice: one trigger below has to give
        // one showEcoMode signal, not two.
        widget.setStreamEconomizeAction(action);
        action->trigger();
        QCOMPARE(eco.count(), 1);
        QVERIFY(eco.first().first().toBool());
        QCOMPARE(othersSaw, 1);

        // Back to video unchecks the action through its owners.
        widget.onBackToVideoClicked();
        QVERIFY(!action->isChecked());
        QCOMPARE(eco.count(), 2);
        QVERIFY(!eco.last().first().toBool());
        // The second listener was called as well, so the widget went through trigger(). A plain
        // setChecked(false) would emit toggled() but not triggered(), and others would miss the
        // change.
        QCOMPARE(othersSaw, 2);
    }
};

// The tests show real widgets, so the application object this creates must exist before the first
// of them runs.
QTEST_MAIN(TestKivoRoomStreamEconomize)
#include "tst_kivoroomstreameconomize.moc"
