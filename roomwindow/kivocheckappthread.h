#pragma once
// Ends a recorder left over from an earlier run before a new recording starts: this user's
// processes of the installed recorder program, nobody else's.

#include "platform/oscompat/kivothread.h"

#include <QString>

class KivoCheckAppThread : public KivoThread
{
    Q_OBJECT

public:
    explicit KivoCheckAppThread(QObject *parent = nullptr);
    ~KivoCheckAppThread() override;

    // The installed recorder; set before start().
    void setProgram(const QString &program);

signals:
    // True when a left-over recorder was found and ended.
    void checkFinish(bool isLastProcess);

protected:
    void run() override;

private:
    QString m_program;
};
