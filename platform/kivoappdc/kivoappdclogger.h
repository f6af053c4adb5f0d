#pragma once
// The library's own log writer: one file per day in the folder the client names, each line
// with its time, thread and level. Safe from any thread. It never goes through the client's
// log helper (the helper hands its lines to this writer).

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>

class KivoAppDCLogger
{
public:
    enum Level { Notice = 0, Warn = 1, Error = 2 };

    static KivoAppDCLogger &instance();

    // Later lines go to that folder; it is created. Empty: lines are dropped.
    void setFolder(const QString &folder);
    QString folder() const;
    // The file of today's lines ("kivoappdc_yyyyMMdd.log").
    QString currentFile() const;
    void write(Level level, const char *line);
    // printf-style line of the library itself.
    void writef(Level level, const char *format, ...) __attribute__((format(printf, 3, 4)));

private:
    // ---- seam of the test face (KivoAppDCTesting) ----
    // The time stamped on lines (an invalid value returns to the real clock).
    void setFixedNow(const QDateTime &now);
    friend class KivoAppDCTesting;

    KivoAppDCLogger() = default;
    mutable QMutex m_mutex;
    QString m_folder;
    QString m_day;
    QFile m_file;
    QDateTime m_fixedNow;
};

#define KIVO_APPDC_LOG(format, ...) \
    KivoAppDCLogger::instance().writef(KivoAppDCLogger::Notice, "[AppDC][%s] " format, __func__, ##__VA_ARGS__)
#define KIVO_APPDC_WARN(format, ...) \
    KivoAppDCLogger::instance().writef(KivoAppDCLogger::Warn, "[WARN][AppDC][%s] " format, __func__, ##__VA_ARGS__)
