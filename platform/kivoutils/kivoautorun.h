#pragma once
// Start at log-on: an XDG autostart entry "<config>/autostart/<name>.desktop" that starts
// this program.

#include <QString>

class KivoAutoRun
{
public:
    explicit KivoAutoRun(const QString &name);
    ~KivoAutoRun();

    bool isAutoRun() const;
    // Writes or removes the entry; false when the file cannot be written or removed.
    bool enableAutoRun(bool enable);
    QString toString() const;
    QString entryPath() const;

private:
    QString m_name;
};
