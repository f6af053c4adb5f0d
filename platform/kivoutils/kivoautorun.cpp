#include "platform/kivoutils/kivoautorun.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprogramfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

#include <unistd.h>

namespace {

QString safeFileName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            out.append(c);
        else
            out.append(QLatin1Char('_'));
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("application") : out;
}

// Quotes a path for the Exec key of a desktop entry.
QString execQuoted(const QString &path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

KivoAutoRun::KivoAutoRun(const QString &name, const QString &program)
    : m_name(name)
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : program)
{
}

KivoAutoRun::~KivoAutoRun() = default;

QString KivoAutoRun::entryPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + safeFileName(m_name) + QStringLiteral(".desktop");
}

bool KivoAutoRun::isAutoRun() const
{
    QFile f(entryPath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray t = line.trimmed();
        if (t == "Hidden=true" || t == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool KivoAutoRun::enableAutoRun(bool enable)
{
    const QString path = entryPath();
    if (!enable) {
        if (!QFile::exists(path))
            return true;
        const bool ok = QFile::remove(path);
        if (!ok)
            KIVO_LOG_WARN("KivoAutoRun", "[WARN][%s][%s] cannot remove %s", qUtf8Printable(path));
        return ok;
    }
    if (kivoInBuildFolder(m_program)) {
        KIVO_LOG_WARN("KivoAutoRun", "[WARN][%s][%s] no log-on entry for %s: it is in a build folder",
                      qUtf8Printable(m_program));
        return false;
    }
    // Written whole under a name of its own, owner-only from its creation, and renamed over the
    // entry: whoever reads the entry (the session at log-on) sees the old one or the new one,
    // never a part. A missing folder is made owner-only, an existing one is shared with other
    // programs' entries and left as it is.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        kivoMakePrivateFolder(folder);
    QString name = m_name;
    name.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(name, execQuoted(m_program));
    const QString temporary = path + QStringLiteral(".new");
    QFile f(temporary);
    bool ok = kivoMakePrivateFile(temporary) && f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        const QByteArray bytes = text.toUtf8();
        ok = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
        f.close();
    }
    if (!ok || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        KIVO_LOG_WARN("KivoAutoRun", "[WARN][%s][%s] cannot write %s", qUtf8Printable(path));
        return false;
    }
    return true;
}

QString KivoAutoRun::toString() const
{
    return QStringLiteral("name:%1, entry:%2, enabled:%3")
        .arg(m_name, entryPath(), isAutoRun() ? QStringLiteral("true") : QStringLiteral("false"));
}
