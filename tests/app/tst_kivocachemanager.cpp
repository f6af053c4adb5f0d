// The key-value cache on the data-collection library's store: memory first or store, removal,
// clearing of folder and values, and the size texts.

#include "app/kivocachekeys.h"
#include "app/kivocachemanager.h"
#include "app/kivocachemanagerprivate.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Drives the one KivoCacheManager instance against the test build of the kivo_appdc store, whose
// journal shows which queries were really sent. A value held in memory is answered inside
// getKeyValue; otherwise, or when the flag is set, a query goes out and the callback runs after
// deliver(). Instance, store and cache folder are shared by all tests, which Qt Test runs in the
// order of declaration. The library must be started and the base path set before the first of
// them, and cacheSizeText relies on the folder having been emptied before it.
class TestKivoCacheManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void initializeLoadsKnownKeys();
    void memoryOrStore();
    void removeThenGetAsksStore();
    void twoQueriesForOneKey();
    void clearEmptiesFolderStoreAndMemory();
    void formatSize_data();
    void formatSize();
    void cacheSizeText();

private:
    // Delivers the store's answers and lets the queued signal reach the GUI thread.

    QTemporaryDir m_dir;
    QString m_cacheFolder;
    // Captures from the construction of the test object on, so the line logged by setBasePath in
    // initTestCase is already caught.
    KivoLogCapture m_log;
};

void TestKivoCacheManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 0x2910009Bu, m_dir.filePath("appdc").toUtf8().constData()));
    KivoAppDCTesting::pump();
    m_cacheFolder = m_dir.filePath("data/cache");
    // Neither "data" nor "cache" exists below the temporary folder yet, so this call has to create
    // the whole path.
    KivoCacheManager::instance()->setBasePath(m_cacheFolder);
    QVERIFY(QDir(m_cacheFolder).exists());
    QVERIFY(m_log.contains("[Cache][KivoCacheManager::setBasePath] create cache folder:" + m_cacheFolder + ", result:true"));
}

void TestKivoCacheManager::cleanupTestCase()
{
    kivo_appdc_uninit();
}

void TestKivoCacheManager::initializeLoadsKnownKeys()
{
    // Written straight to the store before the manager loads, so the "42" expected below can only
    // have come through the query.
    kivo_appdc_cache_set("key_upgrade_popup_local_version", "42");
    KivoAppDCTesting::clearJournal();
    QVERIFY(KivoCacheManager::instance()->initialize());
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_cache_query");
    QStringList keys;
    for (const KivoAppDCCall &call : calls)
        keys << call.args.value(0).toString();
    // The order is checked as well as the set: a key added to the initial load has to be added
    // here in its place.
    QCOMPARE(keys, QStringList({"key_stream_economize_room_id", "key_canvas_tool_hand_close_time",
                                "key_canvas_tool_unit_time", "key_upgrade_popup_local_version"}));
    deliver();

    // The loaded value now answers from memory, inside the call.
    QString value;
    // Tells a callback that ran from one that did not; there is no deliver() between the call and
    // the check, so only an answer from memory can set it.
    bool answered = false;
    KivoCacheManager::instance()->getKeyValue(kKivoCacheKeyUpgradePopupLocalVersion, [&](QString v) {
        answered = true;
        value = v;
    });
    QVERIFY(answered);
    QCOMPARE(value, QString("42"));
}

void TestKivoCacheManager::memoryOrStore()
{
    KivoCacheManager *cache = KivoCacheManager::instance();
    cache->addKeyValue("k1", "memory");
    QVERIFY(m_log.contains("[Cache][KivoCacheManager::addKeyValue] key:k1, value:memory"));

    // The store changes behind the cache's back: memory still answers at once ...
    kivo_appdc_cache_set("k1", "store");
    QStringList answers;
    cache->getKeyValue("k1", [&](QString v) { answers << v; });
    QCOMPARE(answers, QStringList({"memory"}));
    QVERIFY(m_log.contains("[Cache][KivoCacheManager::getKeyValue] memory has k1' value memory, use it"));

    // ... while the flag asks the store, answers later and updates memory.
    KivoAppDCTesting::clearJournal();
    cache->getKeyValue("k1", [&](QString v) { answers << v; }, true);
    // Still one answer: the flag skipped memory, and the store's reply waits for deliver().
    QCOMPARE(answers.size(), 1);
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_cache_query").size(), 1);
    deliver();
    QCOMPARE(answers, QStringList({"memory", "store"}));
    QVERIFY(m_log.contains("[Cache][KivoCacheManagerPrivate::onQueryEvent] k1's value replace from memory to store"));
    cache->getKeyValue("k1", [&](QString v) { answers << v; });
    QCOMPARE(answers.last(), QString("store"));
}

void TestKivoCacheManager::removeThenGetAsksStore()
{
    KivoCacheManager *cache = KivoCacheManager::instance();
    cache->addKeyValue("k2", "v");
    cache->removeKeyValue("k2");
    KivoAppDCTesting::clearJournal();
    // The start value differs from an empty answer, so the checks can tell "not called yet" from
    // "called with nothing".
    QString value = "unset";
    cache->getKeyValue("k2", [&](QString v) { value = v; });
    QCOMPARE(value, QString("unset"));
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_cache_query").size(), 1);
    deliver();
    QCOMPARE(value, QString());
}

void TestKivoCacheManager::twoQueriesForOneKey()
{
    KivoCacheManager *cache = KivoCacheManager::instance();
    kivo_appdc_cache_set("k3", "x");
    KivoAppDCTesting::clearJournal();
    QStringList answers;
    // Both queries are open before the first answer arrives, so each callback has to be matched to
    // its own query; matching by key alone could not tell them apart.
    cache->getKeyValue("k3", [&](QString v) { answers << "first:" + v; }, true);
    cache->getKeyValue("k3", [&](QString v) { answers << "second:" + v; }, true);
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_cache_query");
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.at(0).seq != calls.at(1).seq);
    deliver();
    QCOMPARE(answers, QStringList({"first:x", "second:x"}));

    // A store error still completes the waiting callback, without touching memory.
    KivoAppDCAnswer failed;
    // The scripted answer names k3 with an empty value and an error. If it were stored like a
    // normal answer, the last check would find "" instead of "x".
    failed.error = KIVO_APPDC_ERR_STORE;
    failed.text = "k3";
    failed.text2 = "";
    KivoAppDCTesting::scriptNext(KivoAppDCReply::LocalData, KivoAppDCScript::with(failed));
    bool called = false;
    // Memory holds "x" by now, so without the flag this would be answered at once and the scripted
    // error would not be used.
    cache->getKeyValue("k3", [&](QString) { called = true; }, true);
    deliver();
    QVERIFY(called);
    answers.clear();
    cache->getKeyValue("k3", [&](QString v) { answers << v; });
    QCOMPARE(answers, QStringList({"x"}));
}

void TestKivoCacheManager::clearEmptiesFolderStoreAndMemory()
{
    KivoCacheManager *cache = KivoCacheManager::instance();
    cache->addKeyValue(kKivoCacheKeyUpgradePopupLocalVersion, "7");
    // A file two levels down makes sure that clearing goes into subfolders.
    QDir(m_cacheFolder).mkpath("doc/sub");
    QFile file(m_cacheFolder + "/doc/sub/a.bin");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'a'));
    file.close();

    // The spy has to exist before clear() is called. wait() returns true only for a signal that
    // arrives while it waits, so the test also requires clear() to finish after it has returned.
    QSignalSpy finished(cache, &KivoCacheManager::clearFinished);
    cache->clear();
    QVERIFY(finished.wait(30000));
    QVERIFY(QDir(m_cacheFolder).exists());
    QVERIFY(QDir(m_cacheFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // The cleared value is not answered from memory any more: the store says empty.
    KivoAppDCTesting::clearJournal();
    QString value = "unset";
    cache->getKeyValue(kKivoCacheKeyUpgradePopupLocalVersion, [&](QString v) { value = v; });
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_cache_query").size(), 1);
    deliver();
    QCOMPARE(value, QString());
}

void TestKivoCacheManager::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0.00 KB";
    // KB is the smallest unit: 512 / 1024 gives 0.50, and bytes are not shown as such.
    QTest::newRow("512") << qint64(512) << "0.50 KB";
    QTest::newRow("1 MB") << qint64(1048576) << "1.00 MB";
    // The unit is chosen before rounding: 1073741823 / 1048576 is just under 1024, so it stays in
    // MB and rounds up to 1024.00.
    QTest::newRow("just below 1 GB") << qint64(1073741823) << "1024.00 MB";
    // Starting with qint64(5) keeps the whole product in 64 bits; plain int factors would
    // overflow.
    QTest::newRow("5 TB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << "5.00 TB";
    // The largest value is 2^63 - 1; divided by 2^60 it is just under 8 and rounds to 8.00.
    QTest::newRow("max") << std::numeric_limits<qint64>::max() << "8.00 EB";
}

void TestKivoCacheManager::formatSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(KivoCacheManagerPrivate::formatSize(bytes, 2), text);
}

void TestKivoCacheManager::cacheSizeText()
{
    QFile file(m_cacheFolder + "/half.bin");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(512, 'a'));
    file.close();
    // The text covers the whole folder, so leftovers would show: with the 100 bytes of the
    // clearing test still there, 612 / 1024 would give 0.60 KB.
    QCOMPARE(KivoCacheManager::instance()->cacheSizeText(), QString("0.50 KB"));
}

QTEST_MAIN(TestKivoCacheManager)
#include "tst_kivocachemanager.moc"
