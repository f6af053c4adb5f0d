// The sharing-module window factory on the room engine's test face: the module list received
// after entering waits for applySync, room notifications mirror modules into windows, own
// creations and destructions carry their sequence numbers, cancelled creations are undone and
// forced destructions are retried until the room confirms them.

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/oscompat/kivotimescale.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

KivoSharingModuleManager *modules()
{
    return KivoTestRoom::engine()->sharingModuleManager();
}

QVariantMap module(uint type, uint subType, const QString &title)
{
    return {{kKivoSharingModuleType, type},
            {kKivoSharingModuleSubType, subType},
            {kKivoSharingModuleTitle, title},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModulePosition, QPoint(10, 20)},
            {kKivoSharingModuleSize, QSize(320, 180)}};
}

QStringList idsOf(const QList<WindowModel> &windows)
{
    QStringList ids;
    for (const WindowModel &window : windows)
        ids.append(window->id());
    return ids;
}

} // namespace

class TestKivoSharingModuleWindowFactory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KivoSharingModuleWindowFactory> m_windows;

    // Enters the room and initialises a video-sharing factory whose user data is the title.
    bool enterAndInitialize()
    {
        if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost))
            return false;
        m_windows.reset(new KivoSharingModuleWindowFactory(kKivoSharingModuleTypeVideo, true, nullptr));
        m_windows->registerUserDataFunc(
            [](uint, const QVariantMap &params) { return params.value(kKivoSharingModuleTitle).toString(); });
        QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
        m_windows->initializePostEnter();
        return m_windows->isInitialized() && done.wait(5000) && done.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
    }

    void cleanup()
    {
        if (m_windows)
            m_windows->uninitialize();
        m_windows.reset();
        KivoTestRoom::leave();
    }

    void receivedListWaitsForApplySync()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        const quint64 early = face()->injectModuleAdded(module(1001, 1, QStringLiteral("a")), QStringLiteral("a"));
        face()->injectModuleAdded(module(1002, 10, QStringLiteral("doc")), QStringLiteral("a"));
        m_windows.reset(new KivoSharingModuleWindowFactory(kKivoSharingModuleTypeVideo, true, nullptr));
        m_windows->registerUserDataFunc(
            [](uint, const QVariantMap &params) { return params.value(kKivoSharingModuleTitle).toString(); });
        QSignalSpy added(m_windows.get(), &KivoSharingModuleWindowFactory::windowAdded);
        QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
        m_windows->initializePostEnter();
        QVERIFY(done.wait(5000));

        // While the list waits, notifications change the list only.
        const quint64 late = face()->injectModuleAdded(module(1001, 2, QStringLiteral("b")), QStringLiteral("b"));
        const quint64 gone = face()->injectModuleAdded(module(1001, 2, QStringLiteral("c")), QStringLiteral("c"));
        QVERIFY(face()->injectModuleRemoved(gone));
        QVERIFY(face()->injectModuleChanged(late, kKivoSharingModuleTitle, QStringLiteral("b2")));
        QVERIFY(m_windows->windowModels().isEmpty());
        QVERIFY(added.isEmpty());

        m_windows->applySync();
        QCOMPARE(idsOf(m_windows->windowModels()), QStringList({QString::number(early), QString::number(late)}));
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.first().first().toUInt(), 0u);
        const WindowModel window = m_windows->queryWindowModel(QString::number(early));
        QCOMPARE(window->subType(), QStringLiteral("1"));
        QCOMPARE(window->userData().toString(), QStringLiteral("a"));
        QCOMPARE(window->pos(), QPoint(10, 20));
        QCOMPARE(m_windows->queryWindowOfUser(QStringLiteral("a"), 1), window);
        QVERIFY(!m_windows->queryWindowOfUser(QStringLiteral("a"), 2));
        QCOMPARE(m_windows->querySharingModuleOfUser(QStringLiteral("a"), 1)->id(), early);

        // Applied: the room's changes now reach the windows at once; a second applySync does nothing.
        m_windows->applySync();
        QCOMPARE(added.count(), 2);
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);
        QVERIFY(face()->injectModuleRemoved(early));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(0).toUInt(), 0u);
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("a"));
        face()->injectModuleAdded(module(1002, 10, QStringLiteral("doc2")), QStringLiteral("a"));
        QCOMPARE(m_windows->windowModels().size(), 1);
    }

    void ownCreationsAndCancellations()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        QSignalSpy added(m_windows.get(), &KivoSharingModuleWindowFactory::windowAdded);
        QSignalSpy updated(m_windows.get(), &KivoSharingModuleWindowFactory::windowUpdated);
        QList<QVariantList> callbacks;
        const auto callback = [&callbacks](uint seq, int error, quint64 id, SharingModuleModel module,
                                           WindowModel window) {
            callbacks.append({seq, error, id, !module.isNull(), window ? window->id() : QString()});
        };

        QVariantMap params = module(1, 1, QStringLiteral("me"));
        params.remove(kKivoSharingModuleType);
        const uint seq = m_windows->createSharingModule(QStringLiteral("me"), params, 1, 1, callback);
        QCOMPARE(params.value(kKivoSharingModuleType).toUInt(), kKivoSharingModuleTypeVideo);
        QVariantMap second = module(1001, 2, QStringLiteral("me"));
        const uint cancelled = m_windows->createSharingModule(QStringLiteral("me"), second, 1, 0, callback);
        KivoLogCapture log;
        m_windows->cancelCreateRequest(0);
        m_windows->cancelCreateRequest(cancelled);
        m_windows->cancelCreateRequest(cancelled);
        QVERIFY(log.contains(QStringLiteral("### already cancel, abort")));

        QTRY_COMPARE(callbacks.size(), 1);
        const quint64 id = callbacks.first().at(2).toULongLong();
        QCOMPARE(callbacks.first(), QVariantList({seq, 0, id, true, QString::number(id)}));
        QCOMPARE(added.first().first().toUInt(), seq);
        QCOMPARE(added.first().at(1).value<WindowModel>()->id(), QString::number(id));
        // The room's own notice of the new module follows the reply: an update.
        QTRY_COMPARE(updated.count(), 1);
        // The cancelled module was made by the room and is destroyed again, without a window.
        QTRY_VERIFY(log.contains(QStringLiteral("[createSharingModule] cancel this request, try destroy this module")));
        QTRY_COMPARE(modules()->enumModuleList(kKivoSharingModuleTypeVideo).size(), 1);
        QCOMPARE(idsOf(m_windows->windowModels()), QStringList({QString::number(id)}));
        QCOMPARE(callbacks.size(), 1);
    }

    void destructions()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const quint64 first = face()->injectModuleAdded(module(1001, 1, QStringLiteral("a")), QStringLiteral("a"));
        const quint64 second = face()->injectModuleAdded(module(1001, 2, QStringLiteral("b")), QStringLiteral("b"));
        QCOMPARE(m_windows->windowModels().size(), 2);
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);

        // A normal destruction: its sequence number and the window's user data.
        int calledBack = 0;
        const uint seq = m_windows->destroySharingModule(
            first, false, [&calledBack](uint, int error, quint64, SharingModuleModel, WindowModel window) {
                calledBack += (error == 0 && window) ? 1 : 100;
            });
        QVERIFY(seq != 0);
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(0).toUInt(), seq);
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("a"));
        QCOMPARE(calledBack, 1);

        // A forced destruction the room keeps refusing is sent again until it succeeds.
        face()->replyError(QStringLiteral("KivoSharingModuleManager::destroy"), 5);
        QVERIFY(m_windows->forceDestroySharingModule(second));
        QVERIFY(!m_windows->forceDestroySharingModule(second));
        QTRY_VERIFY(face()->callCount(QStringLiteral("KivoSharingModuleManager::destroy")) >= 3);
        QVERIFY(m_windows->queryWindowModel(QString::number(second)));
        face()->clearScript(QStringLiteral("KivoSharingModuleManager::destroy"));
        QTRY_VERIFY(!m_windows->queryWindowModel(QString::number(second)));
        QVERIFY(!modules()->queryModule(second));
        QCOMPARE(removed.count(), 2);

        // "Already gone" removes the window and calls back, but announces nothing.
        const quint64 third = face()->injectModuleAdded(module(1001, 1, QStringLiteral("c")), QStringLiteral("c"));
        face()->replyError(QStringLiteral("KivoSharingModuleManager::destroy"), kKivoErrorModuleGone);
        calledBack = 0;
        m_windows->destroySharingModule(third, false,
                                        [&calledBack](uint, int error, quint64, SharingModuleModel, WindowModel) {
                                            calledBack = error;
                                        });
        QTRY_COMPARE(calledBack, kKivoErrorModuleGone);
        QVERIFY(!m_windows->queryWindowModel(QString::number(third)));
        QCOMPARE(removed.count(), 2);

        // Leaving removes every window without announcing it.
        face()->clearScript(QStringLiteral("KivoSharingModuleManager::destroy"));
        face()->injectModuleAdded(module(1001, 1, QStringLiteral("d")), QStringLiteral("d"));
        m_windows->uninitialize();
        QVERIFY(m_windows->windowModels().isEmpty());
        QCOMPARE(removed.count(), 2);
        QVERIFY(!m_windows->isInitialized());
    }
};

QTEST_MAIN(TestKivoSharingModuleWindowFactory)
#include "tst_kivosharingmodulewindowfactory.moc"
