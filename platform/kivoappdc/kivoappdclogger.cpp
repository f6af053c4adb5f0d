/*
 * Formats log lines and appends them to a daily file in a folder set at run time. A line is
 * escaped and assembled outside the mutex, which is then taken for the folder check, the switch of
 * file and the write, so threads hold each other up only briefly. The file is opened by the first
 * line that needs it and reopened whenever a line's own day differs from the open one. Until a
 * folder is set, lines are dropped.
 */
#include "platform/kivoappdc/kivoappdclogger.h"

#include "platform/oscompat/kivolog.h"

#include "platform/oscompat/kivopaths.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int kMaxLine = 8196;

const char *levelName(KivoAppDCLogger::Level level)
{
    switch (level) {
    case KivoAppDCLogger::Warn:
        return "WARN";
    case KivoAppDCLogger::Error:
        return "ERROR";
    default:
        return "NOTICE";
    }
}
} // namespace

KivoAppDCLogger &KivoAppDCLogger::instance()
{
    // Never destroyed: lines may still come from other threads while the program ends.
    static KivoAppDCLogger *logger = new KivoAppDCLogger;
    return *logger;
}

void KivoAppDCLogger::setFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    // With the file closed and the day forgotten, the next line opens its file in the new folder.
    if (m_file.isOpen())
        m_file.close();
    m_day.clear();
    m_folder = folder;
    if (m_folder.isEmpty())
        return;
    kivoMakePrivateFolder(m_folder);
    // Logs an earlier version left readable by others become owner-only again.
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("kivoappdc_*.log")}, QDir::Files))
        kivoRepairPrivateFile(QDir(m_folder).filePath(name));
}

QString KivoAppDCLogger::folder() const
{
    QMutexLocker lock(&m_mutex);
    return m_folder;
}

QString KivoAppDCLogger::currentFile() const
{
    QMutexLocker lock(&m_mutex);
    if (m_folder.isEmpty())
        return QString();
    const QDate day = m_fixedNow.isValid() ? m_fixedNow.date() : QDate::currentDate();
    return QDir(m_folder).filePath(QStringLiteral("kivoappdc_%1.log").arg(day.toString(QStringLiteral("yyyyMMdd"))));
}

void KivoAppDCLogger::write(Level level, const char *line)
{
    if (!line)
        return;
    QDateTime now;
    {
        QMutexLocker lock(&m_mutex);
        now = m_fixedNow.isValid() ? m_fixedNow : QDateTime::currentDateTime();
    }
    const long tid = static_cast<long>(::syscall(SYS_gettid));
    // One line each, whoever wrote it: control characters escaped (kivoLogEscaped).
    const std::string escaped = kivoLogEscaped(line, kMaxLine);

    // "yyyy-MM-dd HH:mm:ss.zzz", written from the fields (QDateTime::toString reads its format
    // anew for every line).
    const QDate date = now.date();
    const QTime time = now.time();
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second(), time.msec());
    QByteArray text(stamp);
    text += " [" + QByteArray::number(static_cast<qlonglong>(tid)) + "] [" + levelName(level) + "] ";
    text.append(escaped.data(), static_cast<int>(escaped.size()));
    text += '\n';

    QMutexLocker lock(&m_mutex);
    if (m_folder.isEmpty())
        return;
    // Cut from the stamp rather than read from the clock again, so a line written across midnight
    // goes to the file of its own date: a stamp starting "2031-04-09" gives "20310409".
    const QString day = QString::fromLatin1(stamp, 4) + QLatin1String(stamp + 5, 2) + QLatin1String(stamp + 8, 2);
    if (day != m_day || !m_file.isOpen()) {
        if (m_file.isOpen())
            m_file.close();
        kivoMakePrivateFolder(m_folder);
        m_file.setFileName(QDir(m_folder).filePath(QStringLiteral("kivoappdc_%1.log").arg(day)));
        // Owner-only from creation; an older file gets its mode repaired.
        if (!kivoMakePrivateFile(m_file.fileName()) || !m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // Set only after a successful open; a failed one drops this line, and the next line tries
        // again.
        m_day = day;
    }
    m_file.write(text);
    // Hands the line to the system at once, so it isn't lost in QFile's buffer if the program
    // crashes.
    m_file.flush();
}

void KivoAppDCLogger::writef(Level level, const char *format, ...)
{
    // One byte more than kMaxLine for the terminator; vsnprintf cuts longer text at 8196 bytes
    // instead of overrunning the buffer.
    char buffer[kMaxLine + 1];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    write(level, buffer);
}

void KivoAppDCLogger::setFixedNow(const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    m_fixedNow = now;
}
