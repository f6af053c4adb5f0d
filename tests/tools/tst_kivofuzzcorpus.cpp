// The stored fuzz inputs (seeds and inputs kept from earlier findings) run through the fuzz
// targets' own entries (the client's and the server's), as the fuzzer runs them: none may crash
// or break an entry's rule.
#include "tools/fuzz/kivofuzzentries.h"
#include "tools/fuzz/kivofuzzserverentries.h"
#include "tests/support/kivofuzzcorpus.h"

#include <QtTest>

namespace {

QStringList targets()
{
    return KivoFuzzEntries::targets() + KivoFuzzServerEntries::targets();
}

KivoFuzzCorpus::Entry entryOf(const QString &target)
{
    const KivoFuzzCorpus::Entry client = KivoFuzzEntries::entry(target);
    return client ? client : KivoFuzzServerEntries::entry(target);
}

} // namespace

class TestKivoFuzzCorpus : public QObject
{
    Q_OBJECT

private:
    const KivoFuzzCorpus m_corpus{QStringLiteral(RILO_FUZZ_DIR)};

private slots:
    void everyTargetHasSeedsAndDictionary()
    {
        for (const QString &target : targets()) {
            const QString missing = m_corpus.whatIsMissing(target, entryOf(target));
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
        QVERIFY(!entryOf(QStringLiteral("none")));
    }

    void replay_data() { m_corpus.addReplayRows(targets()); }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        bool read = false;
        QCOMPARE(KivoFuzzCorpus::replay(entryOf(target), path, &read), 0);
        QVERIFY(read);
    }
};

QTEST_GUILESS_MAIN(TestKivoFuzzCorpus)
#include "tst_kivofuzzcorpus.moc"
