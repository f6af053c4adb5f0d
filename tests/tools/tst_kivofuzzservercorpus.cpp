// rilo-server's stored fuzz inputs (seeds and inputs kept from earlier findings) run through its
// fuzz targets' own entries, as the fuzzer runs them: none may crash or break an entry's rule.
// (The server's targets run in a process of their own: their backend library is a server's.)
#include "tools/fuzz/kivofuzzserverentries.h"
#include "tests/support/kivofuzzcorpus.h"

#include <QtTest>

class TestKivoFuzzServerCorpus : public QObject
{
    Q_OBJECT

private:
    const KivoFuzzCorpus m_corpus{QStringLiteral(RILO_FUZZ_DIR)};

private slots:
    void everyTargetHasSeedsAndDictionary()
    {
        for (const QString &target : KivoFuzzServerEntries::targets()) {
            const QString missing = m_corpus.whatIsMissing(target, KivoFuzzServerEntries::entry(target));
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
        QVERIFY(!KivoFuzzServerEntries::entry(QStringLiteral("none")));
    }

    void replay_data() { m_corpus.addReplayRows(KivoFuzzServerEntries::targets()); }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        bool read = false;
        QCOMPARE(KivoFuzzCorpus::replay(KivoFuzzServerEntries::entry(target), path, &read), 0);
        QVERIFY(read);
    }
};

QTEST_MAIN(TestKivoFuzzServerCorpus)
#include "tst_kivofuzzservercorpus.moc"
