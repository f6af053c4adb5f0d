/*
 * Answers lookups from the "deployment" group of an INI file, held in one process-wide map. A
 * lookup takes the mutex, loads the file if that has not happened yet and returns a copy of the
 * value. kivoReloadDeployment() only empties the map; the next lookup does the reading.
 */
#include "platform/oscompat/kivodeployment.h"

#include "platform/oscompat/kivoprogramfiles.h"

#include <QMutex>
#include <QSettings>
#include <QVariantMap>

namespace {

struct DeploymentState
{
    QMutex mutex;
    bool loaded = false;
    QVariantMap values;
};

DeploymentState &deployment()
{
    static DeploymentState s;
    return s;
}

// The caller must hold s.mutex, because loaded and values are changed here without locking.
void loadLocked(DeploymentState &s)
{
    if (s.loaded)
        return;
    s.values.clear();
    const QString path = kivoDeploymentFile();
    // Without a file to read nothing is kept: the next use tries again.
    if (path.isEmpty())
        return;
    // Set before reading, so a path whose file does not exist leaves an empty map until
    // kivoReloadDeployment().
    s.loaded = true;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("deployment"));
    const QStringList keys = file.allKeys();
    for (const QString &key : keys)
        s.values.insert(key, file.value(key));
}

} // namespace

QString kivoDeploymentFile()
{
    const QByteArray overridden = qgetenv("RILO_DEPLOYMENT_FILE");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    return kivoProgramDataFile(QStringLiteral("rilo-deployment.ini"));
}

QVariant kivoDeploymentValue(const QString &key, const QVariant &fallback)
{
    DeploymentState &s = deployment();
    QMutexLocker lock(&s.mutex);
    loadLocked(s);
    return s.values.value(key, fallback);
}

QString kivoDeploymentText(const QString &key)
{
    return kivoDeploymentValue(key).toString();
}

bool kivoDeploymentHas(const QString &key)
{
    DeploymentState &s = deployment();
    QMutexLocker lock(&s.mutex);
    loadLocked(s);
    return s.values.contains(key);
}

void kivoReloadDeployment()
{
    DeploymentState &s = deployment();
    QMutexLocker lock(&s.mutex);
    s.loaded = false;
    s.values.clear();
}
