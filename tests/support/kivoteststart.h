#pragma once
// Start-up pieces the tests share: a deployment file of their own, and the embedded library
// started afresh and deterministic on a folder of its own.

#include <QByteArray>
#include <QString>

class KivoTestStart
{
public:
    // Writes `text` to "<folder>/deployment.ini", names it in RILO_DEPLOYMENT_FILE and reloads
    // the deployment settings. False when the file cannot be written.
    static bool useDeployment(const QString &folder, const QByteArray &text);
    // Back to the deployment settings beside the program.
    static void dropDeployment();

    // Resets the library's test state, starts it deterministic as "RiloVideoConference" of that
    // version on the folder and lets the start-up answer through. False when the start is refused.
    static bool startLibrary(const QString &folder, quint32 version);

    KivoTestStart() = delete;
};
