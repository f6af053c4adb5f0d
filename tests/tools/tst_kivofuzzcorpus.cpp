// The stored fuzz inputs (seeds and inputs kept from earlier findings) run through the fuzz
// targets' own entries, as the fuzzer runs them: none may crash or break an entry's rule.
#include "tools/fuzz/kivofuzzentries.h"

#include <QtTest>

class TestKivoFuzzCorpus : public QObject
{
    Q_OBJECT

private:
    static QDir fuzzDir() { return QDir(QStringLiteral(RILO_FUZZ_DIR)); }

    static QStringList inputsOf(const QString &target)
    {
        return QDir(fuzzDir().filePath(QStringLiteral("corpus/") + target)).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void everyTargetHasSeedsAndDictionary()
    {
        for (const QString &target : KivoFuzzEntries::targets()) {
            QVERIFY2(KivoFuzzEntries::entry(target), qPrintable(target));
            QVERIFY2(!inputsOf(target).isEmpty(), qPrintable(target));
            QVERIFY2(QFileInfo(fuzzDir().filePath(QStringLiteral("dict/%1.dict").arg(target))).isFile(),
                     qPrintable(target));
        }
        QVERIFY(!KivoFuzzEntries::entry(QStringLiteral("none")));
    }

    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const QString &target : KivoFuzzEntries::targets()) {
            const QDir dir(fuzzDir().filePath(QStringLiteral("corpus/") + target));
            for (const QString &name : inputsOf(target))
                QTest::newRow(qPrintable(target + QLatin1Char('/') + name)) << target << dir.filePath(name);
        }
    }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const KivoFuzzEntries::Entry entry = KivoFuzzEntries::entry(target);
        QVERIFY(entry);
        QCOMPARE(entry(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0);
    }
};

QTEST_GUILESS_MAIN(TestKivoFuzzCorpus)
#include "tst_kivofuzzcorpus.moc"
