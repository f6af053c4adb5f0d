// The meeting layer's loader: the library beside the program's libraries registers itself through
// its exported function; a file that is no such library is refused and the user told; the
// services ask the loader only while the meeting layer's parts are missing.

#include "program/kivomeetinglayerloader.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/ikivomeetingparts.h"
#include "tests/support/kivoscriptedmeetinglayerloader.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestKivoMeetingLayerLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void libraryBesideRegistersItself();
    void otherFilesAreRefused_data();
    void otherFilesAreRefused();
    void servicesLoadOnFirstUse();
};

void TestKivoMeetingLayerLoader::init()
{
    KivoUtilsTesting::reset();
    KivoUtilsTesting::setScriptedMessageBoxes(true);
}

void TestKivoMeetingLayerLoader::cleanup()
{
    KivoUtilsTesting::reset();
}

void TestKivoMeetingLayerLoader::libraryBesideRegistersItself()
{
    const QString path = KivoMeetingLayerLoader::libraryPath();
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY(QFile::exists(QFileInfo(path).absolutePath() + QStringLiteral("/libriloapp.so")));
    QVERIFY(KivoMeetingLayerLoader::loadFrom(path));
    QVERIFY(IKivoMeetingParts::registered());
    QVERIFY(KivoMeetingLayerLoader::load());
}

void TestKivoMeetingLayerLoader::otherFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << "missing";
    QTest::newRow("not a library") << "text";
    QTest::newRow("a library without the registration") << "constants";
}

void TestKivoMeetingLayerLoader::otherFilesAreRefused()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("librilomeeting.so"));
    if (file == QLatin1String("text")) {
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
    } else if (file == QLatin1String("constants")) {
        path = QFileInfo(KivoMeetingLayerLoader::libraryPath()).absolutePath() + QStringLiteral("/libriloconstants.so");
    }
    // The user is told once, on the next turn of the event loop.
    KivoUtilsTesting::enqueueMessageBoxAnswer(0);
    QVERIFY(!KivoMeetingLayerLoader::loadFrom(path));
    QCOMPARE(KivoUtilsTesting::pendingMessageBoxAnswers(), 1);
    QTRY_COMPARE(KivoUtilsTesting::pendingMessageBoxAnswers(), 0);
}

void TestKivoMeetingLayerLoader::servicesLoadOnFirstUse()
{
    IKivoMeetingParts *const parts = IKivoMeetingParts::registered();
    QVERIFY(parts);
    const auto restore = qScopeGuard([parts] { IKivoMeetingParts::setRegistered(parts); });
    {
        KivoScriptedMeetingLayerLoader loader([] { return true; });
        // With the meeting layer's parts there, nothing is loaded.
        QCOMPARE(IKivoMeetingParts::loaded(), parts);
        QCOMPARE(loader.loads(), 0);
        // Without them, the loader is asked; its answer stands when the parts are still missing.
        IKivoMeetingParts::setRegistered(nullptr);
        QVERIFY(!IKivoMeetingParts::loaded());
        QCOMPARE(loader.loads(), 1);
        // A load that registers them gives them.
        KivoScriptedMeetingLayerLoader registering([parts] {
            IKivoMeetingParts::setRegistered(parts);
            return true;
        });
        QCOMPARE(IKivoMeetingParts::loaded(), parts);
        QCOMPARE(registering.loads(), 1);
        // A load that fails gives nothing, even when the parts came meanwhile.
        IKivoMeetingParts::setRegistered(nullptr);
        KivoScriptedMeetingLayerLoader failing([parts] {
            IKivoMeetingParts::setRegistered(parts);
            return false;
        });
        QVERIFY(!IKivoMeetingParts::loaded());
        QCOMPARE(failing.loads(), 1);
        IKivoMeetingParts::setRegistered(nullptr);
    }
    // Without a loader, the parts stay out.
    const auto restoreLoader = qScopeGuard([loader = IKivoMeetingLayerLoader::registered()] {
        IKivoMeetingLayerLoader::setRegistered(loader);
    });
    IKivoMeetingLayerLoader::setRegistered(nullptr);
    QVERIFY(!IKivoMeetingParts::loaded());
}

QTEST_MAIN(TestKivoMeetingLayerLoader)
#include "tst_kivomeetinglayerloader.moc"
