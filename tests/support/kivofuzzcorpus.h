#pragma once
// The stored fuzz inputs of a fuzz folder (tools/fuzz): corpus/<target>/ holds a target's seeds
// and kept findings, dict/<target>.dict its dictionary. For the tests that replay them through
// the targets' own entries.

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class KivoFuzzCorpus
{
public:
    using Entry = int (*)(const uint8_t *data, size_t size);

    explicit KivoFuzzCorpus(const QString &fuzzFolder);

    // The names of a target's stored inputs.
    QStringList inputsOf(const QString &target) const;
    // Why a target cannot be fuzzed as stored (no entry, no input, no dictionary); empty when it can.
    QString whatIsMissing(const QString &target, Entry entry) const;
    // One Qt Test row ("target", "path" columns, which this adds) for every stored input.
    void addReplayRows(const QStringList &targets) const;
    // Runs the entry on the file's bytes; the entry's answer (a broken rule aborts instead).
    static int replay(Entry entry, const QString &path, bool *read);

private:
    QDir m_folder;
};
