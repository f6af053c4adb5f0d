#pragma once
// Start at log-on: an XDG autostart entry "<config>/autostart/<name>.desktop" that starts
// a program (default: this one). A program in a build folder gets none: the entry would
// outlive the build (enableAutoRun(true) refuses it and says so in the log).

#include <QString>

class KivoAutoRun
{
public:
    explicit KivoAutoRun(const QString &name, const QString &program = QString());
    ~KivoAutoRun();

    bool isAutoRun() const;
    // Writes or removes the entry; false when the file cannot be written or removed.
    bool enableAutoRun(bool enable);
    QString toString() const;
    QString entryPath() const;

private:
    QString m_name;
    QString m_program;
};
