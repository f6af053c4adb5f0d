/*
 * Holds the kit's single state object and mirrors its staged records in the staging file, one
 * compact JSON object a line. Only reset locks the mutex itself; the file functions leave that to
 * the caller, and as the mutex is not recursive they must not be given a lock of their own.
 */
#include "platform/analytics/sensorsanalyticsstate.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivopaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSaveFile>

SensorsAnalyticsState &SensorsAnalyticsState::instance()
{
    static SensorsAnalyticsState state;
    return state;
}

void SensorsAnalyticsState::reset()
{
    QMutexLocker lock(&mutex);
    initialised = false;
    stagingFile.clear();
    serverUrl.clear();
    distinctId.clear();
    loginId.clear();
    isLoginId = false;
    maxRecords = 1000;
    staged.clear();
}

void SensorsAnalyticsState::appendToFile(const QJsonObject &record)
{
    QFile file(stagingFile);
    if (!kivoMakePrivateFile(stagingFile) || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    file.write("\n");
}

void SensorsAnalyticsState::rewriteFile()
{
    // QSaveFile keeps the mode of the file it replaces: owner-only.
    QSaveFile file(stagingFile);
    if (!kivoMakePrivateFile(stagingFile) || !file.open(QIODevice::WriteOnly))
        return;
    for (const QJsonObject &record : qAsConst(staged)) {
        file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
        file.write("\n");
    }
    // QSaveFile writes to a temporary file until this call, so a failed write leaves the previous
    // records in place.
    file.commit();
}

void SensorsAnalyticsState::loadFile()
{
    staged.clear();
    QFile file(stagingFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // A line that does not hold a JSON object, such as one cut short, is skipped without
        // losing the others.
        const QJsonDocument doc = KivoJsonReader::read(line);
        if (doc.isObject())
            staged.append(doc.object());
    }
}
