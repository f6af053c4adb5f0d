/*
 * Finds the stored inputs of a target by folder layout, turns them into test rows and feeds one
 * file to an entry. The "path" column that addReplayRows() fills has the form replay() takes.
 */
#include "tests/support/kivofuzzcorpus.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

KivoFuzzCorpus::KivoFuzzCorpus(const QString &fuzzFolder)
    : m_folder(fuzzFolder)
{
}

QStringList KivoFuzzCorpus::inputsOf(const QString &target) const
{
    return QDir(m_folder.filePath(QStringLiteral("corpus/") + target)).entryList(QDir::Files, QDir::Name);
}

QString KivoFuzzCorpus::whatIsMissing(const QString &target, Entry entry) const
{
    if (!entry)
        return target + QStringLiteral(": no entry");
    // A missing corpus folder lists as empty too, so it ends here as well.
    if (inputsOf(target).isEmpty())
        return target + QStringLiteral(": no stored input");
    if (!QFileInfo(m_folder.filePath(QStringLiteral("dict/%1.dict").arg(target))).isFile())
        return target + QStringLiteral(": no dictionary");
    return QString();
}

void KivoFuzzCorpus::addReplayRows(const QStringList &targets) const
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const QString &target : targets) {
        const QDir dir(m_folder.filePath(QStringLiteral("corpus/") + target));
        // Rows are named "target/file", which keeps equal file names of two targets apart.
        for (const QString &name : inputsOf(target))
            QTest::newRow(qPrintable(target + QLatin1Char('/') + name)) << target << dir.filePath(name);
    }
}

int KivoFuzzCorpus::replay(Entry entry, const QString &path, bool *read)
{
    QFile file(path);
    *read = file.open(QIODevice::ReadOnly);
    // A null entry also gives -1, but then *read still says whether the file opened.
    if (!*read || !entry)
        return -1;
    const QByteArray input = file.readAll();
    return entry(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}
