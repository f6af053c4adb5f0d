#pragma once
// Shared pieces of the service tests: a test deployment settings file, and driving a service
// through the data-collection library's test face in its deterministic mode.

#include "platform/kivoappdc/kivoappdctesting.h"
#include "platform/oscompat/kivodeployment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

// Writes text (an ini file with a "[deployment]" group) to path and makes it the deployment
// settings the program reads from now on. False when the file cannot be written.
inline bool useTestDeployment(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    file.close();
    qputenv("RILO_DEPLOYMENT_FILE", QFile::encodeName(path));
    kivoReloadDeployment();
    return true;
}

// Delivers the library's queued answers and the service events they post.
inline void deliver()
{
    for (int i = 0; i < 3; ++i) {
        KivoAppDCTesting::pump();
        QCoreApplication::processEvents();
    }
}

// Before a test: a fresh test face that answers only when the test pumps it.
inline void startScriptedLibrary()
{
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
}

// After a test, once its service is gone: what is still queued is delivered, then the test
// face forgets its scripts and calls.
inline void finishScriptedLibrary()
{
    deliver();
    KivoAppDCTesting::reset();
}
