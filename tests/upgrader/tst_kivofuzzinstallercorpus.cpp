// The installer's stored fuzz inputs run through its fuzz target's own entry, as the fuzzer runs
// them: none may crash or break the entry's rules.
#include "tools/fuzz/kivofuzzinstallerentries.h"
#include "tests/support/kivofuzzcorpus.h"

#include <QtTest>

class TestKivoFuzzInstallerCorpus : public QObject
{
    Q_OBJECT

private:
    const KivoFuzzCorpus m_corpus{QStringLiteral(RILO_FUZZ_DIR)};

private slots:
    void everyTargetHasSeedsAndDictionary()
    {
        for (const QString &target : KivoFuzzInstallerEntries::targets()) {
            const QString missing = m_corpus.whatIsMissing(target, KivoFuzzInstallerEntries::entry(target));
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
        QVERIFY(!KivoFuzzInstallerEntries::entry(QStringLiteral("none")));
    }

    void replay_data() { m_corpus.addReplayRows(KivoFuzzInstallerEntries::targets()); }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        bool read = false;
        QCOMPARE(KivoFuzzCorpus::replay(KivoFuzzInstallerEntries::entry(target), path, &read), 0);
        QVERIFY(read);
    }
};

QTEST_GUILESS_MAIN(TestKivoFuzzInstallerCorpus)
#include "tst_kivofuzzinstallercorpus.moc"
