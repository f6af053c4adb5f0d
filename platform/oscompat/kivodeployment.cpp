#include "platform/oscompat/kivodeployment.h"

#include <QCoreApplication>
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

void loadLocked(DeploymentState &s)
{
    if (s.loaded)
        return;
    s.loaded = true;
    s.values.clear();
    QSettings file(kivoDeploymentFile(), QSettings::IniFormat);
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
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return folder + QStringLiteral("/rilo-deployment.ini");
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
