#pragma once
// The error reporter's work: reads its command line ("--name=value" options) and packs the
// files named by "--uploadpath=" (folders and files joined by "|") into the zip at "--zippath=".

#include <QMap>
#include <QString>
#include <QStringList>

class KivoErrorReportPackage
{
public:
    explicit KivoErrorReportPackage(const QStringList &arguments);

    // Value of "--name=" ("" when given without a value, empty when absent).
    QString option(const QString &name) const;
    bool hasOption(const QString &name) const;
    // The folders and files of "--uploadpath=", in order, empty parts left out.
    QStringList uploadPaths() const;
    QString zipPath() const;

    // Writes the zip: each folder's files below the folder's name, each file by its name.
    // Missing parts are skipped and named in errorText(). False when no zip could be written.
    bool pack();
    QString errorText() const;
    // Number of files packed by the last pack().
    int packedCount() const;

private:
    QMap<QString, QString> m_options;
    QString m_error;
    int m_packed = 0;
};
