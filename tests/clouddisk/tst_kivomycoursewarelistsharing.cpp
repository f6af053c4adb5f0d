// A documents-window page shares documents into a meeting on the room engine's test face: the
// room is asked once to enter the sharing state, waiting documents open in order, the open limit
// and the permissions are checked, failing opens are tried three times, documents already shared
// are brought to the front, and the courseware factory's deletion and unload notices are followed.

#include "app/kivouitexts.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

KivoCoursewareFactory *shareFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->coursewareFactory() : nullptr;
}

QString shareJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Another member publishes the document with that id as a courseware.
void shareOpenedByOther(const QString &id)
{
    const QVariantMap content{
        {"file_metadata", QVariantMap{{"file_id", id}, {"docs_file_id", "k-" + id}, {"page_count", 3}}}};
    const QVariantMap sharing{{"creator_id", "u2"},
                              {"creator_name", "U2"},
                              {"creator_role", 2},
                              {"default_style", QVariantMap{{"scroll_mode", 1}, {"payload", "PDF"}}}};
    KivoRoomEngineTesting::instance()->injectModuleAdded(
        {{kKivoSharingModuleType, 1002u},
         {kKivoSharingModuleSubType, 10u},
         {kKivoSharingModuleTitle, id},
         {kKivoSharingModuleContent, shareJson(content)},
         {kKivoSharingModuleExtraInfo, shareJson({{"sharing_params", sharing}})},
         {kKivoSharingModuleReserved, 0u},
         {kKivoSharingModuleVisible, true},
         {kKivoSharingModulePosition, QPoint(0, 0)},
         {kKivoSharingModuleSize, QSize(640, 360)}},
        QStringLiteral("u2"));
}

DocumentModel shareDocument(const QString &id, int type = KivoDocumentModelQt::TypePdf)
{
    DocumentModel document(new KivoDocumentModelQt);
    document->setId(id);
    document->setTitle(id + QStringLiteral(".file"));
    document->setType(type);
    document->setReady(true);
    return document;
}

QStringList shareSwitchedIds(const QSignalSpy &spy)
{
    QStringList ids;
    for (const QList<QVariant> &arguments : spy)
        ids << arguments.first().value<CoursewareModel>()->fileId();
    return ids;
}

} // namespace

class TestKivoMyCoursewareListSharing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        Q_INIT_RESOURCE(rilo_locale_dovan);
        QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
        QCoreApplication::installTranslator(&m_translator);
        initUiTexts();
    }

    void init()
    {
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        KivoWhiteboardTesting::reset();
        KivoRoomEngineTesting::instance()->setSelfPermissions(3);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        QVERIFY(shareFactory());
        QSignalSpy done(shareFactory(), &KivoCoursewareFactory::initializeFinished);
        shareFactory()->initializePostEnter();
        QVERIFY(!done.isEmpty() || done.wait(5000));
        shareFactory()->applySync();
        shareOpenedByOther(QStringLiteral("d1"));
        shareOpenedByOther(QStringLiteral("d2"));
        QTRY_COMPARE(shareFactory()->documentCoursewareCount(), 2u);
        KivoUtilsTesting::reset();
    }

    void cleanup()
    {
        KivoTestRoom::leave();
        KivoDocsTesting::reset();
    }

    void queuesUntilTheRoomShares()
    {
        KivoMyCoursewareListController page;
        page.setOrgList(false);
        QVERIFY(page.mainView(true));
        QSignalSpy askSharing(&page, &KivoMyCoursewareListController::requestSetRoomToSharingState);
        QSignalSpy switched(shareFactory(), &KivoCoursewareFactory::coursewareSwitched);
        // Other members' documents are open, but the room has been set back to not sharing.
        kivoCurrentRoom()->setSharingState(false);
        QCOMPARE(kivoCurrentRoom()->sharingState(), 0);

        // Converted but not yet answered by the upload (no id): nothing to open, nothing asked.
        page.tryShareFile(shareDocument(QString()));
        QCOMPARE(askSharing.count(), 0);

        // Two documents while nothing is shared: the room is asked once.
        page.tryShareFile(shareDocument(QStringLiteral("d1")));
        page.tryShareFile(shareDocument(QStringLiteral("d2")));
        QCOMPARE(askSharing.count(), 1);
        const QVariantMap params = askSharing.first().first().toMap();
        QCOMPARE(params, (QVariantMap{{"id", "d1"}, {"source", "my"}}));

        // The room stays unshared: both are dropped and the next document asks again.
        page.onSharingChanged(false);
        page.tryShareFile(shareDocument(QStringLiteral("d2")));
        page.tryShareFile(shareDocument(QStringLiteral("d1")));
        QCOMPARE(askSharing.count(), 2);
        QCOMPARE(askSharing.last().first().toMap().value("id").toString(), QStringLiteral("d2"));
        QVERIFY(switched.isEmpty());

        // The room shares: both open in request order.
        KivoLogCapture log;
        QVERIFY(kivoCurrentRoom()->setSharingState(true));
        page.onSharingChanged(true);
        QTRY_COMPARE(switched.count(), 2);
        QCOMPARE(shareSwitchedIds(switched), (QStringList{"d2", "d1"}));
        QTRY_VERIFY(log.contains(QStringLiteral("share files param cache: clear")));
        QVERIFY(log.contains(QStringLiteral("share files param cache: remove d2.file")));
        QVERIFY(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")).isEmpty());

        // A further document opens at once while the room shares.
        page.tryShareFile(shareDocument(QStringLiteral("d1")));
        QTRY_COMPARE(switched.count(), 3);
        QCOMPARE(askSharing.count(), 2);
    }

    void checksLimitsAndRetries()
    {
        KivoMyCoursewareListController page;
        page.setOrgList(true);
        QVERIFY(page.mainView(true));
        kivoCurrentRoom()->setSharingState(true);
        QVERIFY(kivoCurrentRoom()->sharingState() != 0);
        QSignalSpy switched(shareFactory(), &KivoCoursewareFactory::coursewareSwitched);
        QSignalSpy bringFront(&page, &KivoMyCoursewareListController::requestBringToCurrentSharing);

        // A presentation unknown to the factory is tried three times, then reported with the
        // last code.
        KivoLogCapture log;
        page.tryShareFile(shareDocument(QStringLiteral("gone"), KivoDocumentModelQt::TypePpt));
        const QString failed = QStringLiteral("%1:-1").arg(kText_file_open_failed_p);
        QTRY_COMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")), QStringList{failed});
        QVERIFY(log.contains(QStringLiteral("document id: gone, target page: 1, retry count: 0, error code: 0")));
        QVERIFY(log.contains(QStringLiteral("document id: gone, target page: 1, retry count: 1, error code: -1")));
        QVERIFY(log.contains(QStringLiteral("document id: gone, target page: 1, retry count: 2, error code: -1")));
        QVERIFY(log.contains(QStringLiteral("document id: gone, target page: 1, retry count: 3, error code: -1")));
        QCOMPARE(log.matching(QStringLiteral("open courseware failed")).size(), 3);
        QCOMPARE(KivoUtilsTesting::notices(QStringLiteral("text_hud")).first().type, 1);

        // The page is idle again: a document already shared is brought to the front.
        const DocumentModel shared = shareDocument(QStringLiteral("d1"));
        shared->setSharing(true);
        page.tryShareFile(shared);
        QCOMPARE(bringFront.count(), 1);
        QCOMPARE(bringFront.first().first().toString(), QStringLiteral("d1"));

        // With two documents open and a limit of two, a further one is refused with the limit.
        KivoUtilsTesting::clearNotices();
        KivoRoomEngineTesting::instance()->setRoomConfig(QStringLiteral("max_shared_files_count"), 2);
        log.clear();
        page.tryShareFile(shareDocument(QStringLiteral("d3")));
        QTRY_COMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
                     QStringList{QString(kText_file_opened_count_limit_warning_p).arg(2)});
        QVERIFY(log.contains(QStringLiteral("try open but current size more than the max courseware count: 2, abort")));
        QVERIFY(!log.contains(QStringLiteral("[onOpenCoursewareRequested]")));

        // Without permissions nothing is asked.
        KivoUtilsTesting::clearNotices();
        KivoRoomEngineTesting::instance()->setMemberState(kivoCurrentUser()->id(), {{QStringLiteral("permissions"), 0u}});
        page.tryShareFile(shareDocument(QStringLiteral("d1")));
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
                 QStringList{kText_meetingRoom_no_permission_tips});
        QVERIFY(switched.isEmpty());
    }

    void followsDeletionAndUnload()
    {
        KivoMyCoursewareListController page;
        page.setOrgList(false);
        QWidget *window = page.mainView(true);
        QVERIFY(window);
        QSignalSpy quit(&page, &KivoMyCoursewareListController::requestQuitSharing);

        // Hidden pages ignore the deletion notice.
        emit shareFactory()->fileWasDeleted();
        QVERIFY(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")).isEmpty());

        window->show();
        emit shareFactory()->fileWasDeleted();
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
                 QStringList{kText_file_cell_tips_open_failed_deleted});
        QCOMPARE(KivoUtilsTesting::notices(QStringLiteral("text_hud")).first().type, 0);
        // Documents are still open: sharing goes on.
        QVERIFY(quit.isEmpty());

        KivoDocsTesting::clearJournal();
        emit shareFactory()->coursewareUnload(QString());
        emit shareFactory()->coursewareUnload(QStringLiteral("k-d1"));
        const QList<KivoDocsCall> calls = KivoDocsTesting::callsOf(QStringLiteral("kivo_docs_unload"));
        QCOMPARE(calls.size(), 1);
    }

private:
    QTemporaryDir m_dir;
    QTranslator m_translator;
};

QTEST_MAIN(TestKivoMyCoursewareListSharing)
#include "tst_kivomycoursewarelistsharing.moc"
