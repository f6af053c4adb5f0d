/*
 * Decides from the name alone whether a file is accepted: the content is not read, and
 * "Report.PPTX" passes because the suffix is lowered before the lookup.
 */
#include "app/kivodocumentsuffixes.h"

#include <QFileInfo>

const QStringList kKivoDocumentSuffixes = {
    QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("xls"), QStringLiteral("xlsx"),
    QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("pdf"), QStringLiteral("jpg"),
    QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("txt"),
};

bool kivoIsSupportedDocumentFile(const QString &filePath)
{
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    return !suffix.isEmpty() && kKivoDocumentSuffixes.contains(suffix);
}
