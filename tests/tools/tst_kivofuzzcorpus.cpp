// The client's stored fuzz inputs (seeds and inputs kept from earlier findings) run through its
// fuzz targets' own entries, as the fuzzer runs them: none may crash or break an entry's rule.
#include "tools/fuzz/kivofuzzentries.h"
#include "tests/support/kivofuzzcorpus.h"

#include <QtTest>

class TestKivoFuzzCorpus : public QObject
{
    Q_OBJECT

private:
    const KivoFuzzCorpus m_corpus{QStringLiteral(RILO_FUZZ_DIR)};

private slots:
    void everyTargetHasSeedsAndDictionary()
    {
        for (const QString &target : KivoFuzzEntries::targets()) {
            const QString missing = m_corpus.whatIsMissing(target, KivoFuzzEntries::entry(target));
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
        QVERIFY(!KivoFuzzEntries::entry(QStringLiteral("none")));
    }

    void replay_data() { m_corpus.addReplayRows(KivoFuzzEntries::targets()); }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        bool read = false;
        QCOMPARE(KivoFuzzCorpus::replay(KivoFuzzEntries::entry(target), path, &read), 0);
        QVERIFY(read);
    }
};

QTEST_MAIN(TestKivoFuzzCorpus)
#include "tst_kivofuzzcorpus.moc"
