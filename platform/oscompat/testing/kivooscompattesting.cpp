/*
 * Stands in for the desktop: one interceptor object records the calls and gives them a scripted
 * answer. The recording, reading and scripting methods share that object through face(), which
 * installs it when first called, so a test calls reset() before the code it watches; a desktop
 * call made earlier is not recorded. The time scale is separate and installs nothing.
 */
#include "platform/oscompat/testing/kivooscompattesting.h"

#include "platform/oscompat/kivodesktopinterceptor.h"
#include "platform/oscompat/kivotimescale.h"

namespace {
class KivoDesktopFace : public KivoDesktopInterceptor
{
public:
    bool showFileInFolder(const QString &path) override
    {
        shown.append(path);
        return succeeds;
    }

    bool openFolder(const QString &dir) override
    {
        opened.append(dir);
        return succeeds;
    }

    QStringList shown;
    QStringList opened;
    bool succeeds = true;
};

// Installed on first use, for the rest of the process.
KivoDesktopFace &face()
{
    // The lambda runs once, when the static is initialised, so install() is called a single time.
    static KivoDesktopFace *instance = [] {
        auto *created = new KivoDesktopFace;
        KivoDesktopInterceptor::install(created);
        return created;
    }();
    return *instance;
}
} // namespace

void KivoOsCompatTesting::reset()
{
    face().shown.clear();
    face().opened.clear();
    face().succeeds = true;
}

QStringList KivoOsCompatTesting::shownFiles()
{
    return face().shown;
}

QStringList KivoOsCompatTesting::openedFolders()
{
    return face().opened;
}

void KivoOsCompatTesting::setDesktopAnswer(bool succeeds)
{
    face().succeeds = succeeds;
}

bool KivoOsCompatTesting::applyTimeScaleFromEnvironment()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("RILO_TIME_SCALE").toDouble(&ok);
    // Written as a negation so that NaN is turned away too.
    if (!ok || !(scale > 0.0))
        return false;
    kivoSetTimeScale(scale);
    return true;
}
