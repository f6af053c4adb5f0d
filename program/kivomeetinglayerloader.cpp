#include "program/kivomeetinglayerloader.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"

#include <QApplication>
#include <QTimer>

namespace {

const char *const kModule = "MeetingLayer";
const char *const kLibraryName = "librilomeeting.so";
const char *const kRegisterFunction = "kivoMeetingLayerRegister";

// The registration function of the meeting library.
using RegisterFunction = bool (*)(const char *logFolder, const char *cacheFolder);

struct LoaderState
{
    QString logFolder;
    QString cacheFolder;
    bool tried = false;
    bool loaded = false;
};

LoaderState &state()
{
    static LoaderState s;
    return s;
}

// Told on the next turn of the event loop (the load may run in the middle of a sign-in or a
// window's construction), on the home window when there is one.
void tellUser()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        KivoIndicatorWrapper::showConfirmMessageBox(misc ? misc->homeWindow() : nullptr, kText_meeting_part_missing,
                                                    QString(), false);
    });
}

} // namespace

void KivoMeetingLayerLoader::setLogFolder(const QString &folder)
{
    state().logFolder = folder;
}

void KivoMeetingLayerLoader::setCacheFolder(const QString &folder)
{
    state().cacheFolder = folder;
}

void KivoMeetingLayerLoader::install()
{
    // Never deleted: the services may ask it while they are taken down at exit.
    static KivoMeetingLayerLoader *const loader = new KivoMeetingLayerLoader;
    IKivoMeetingLayerLoader::setRegistered(loader);
}

bool KivoMeetingLayerLoader::loadMeetingLayer()
{
    return load();
}

QString KivoMeetingLayerLoader::libraryPath()
{
    return kivoModuleFile(QLatin1String(kLibraryName));
}

bool KivoMeetingLayerLoader::load()
{
    LoaderState &s = state();
    if (!s.tried) {
        s.tried = true;
        s.loaded = loadFrom(libraryPath());
    }
    return s.loaded;
}

bool KivoMeetingLayerLoader::loadFrom(const QString &path)
{
    const LoaderState &s = state();
    KIVO_LOG(kModule, "[%s][%s] loading %s", path.toUtf8().constData());
    // The library stays loaded until the program ends.
    QString error;
    bool registered = false;
    if (auto registerLayer = reinterpret_cast<RegisterFunction>(kivoLibraryEntry(path, kRegisterFunction, &error))) {
        registered = registerLayer(s.logFolder.toUtf8().constData(), s.cacheFolder.toUtf8().constData())
            && IKivoMeetingParts::registered();
        if (!registered)
            error = QStringLiteral("its parts are incomplete");
    }
    if (!registered) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the meeting layer could not be loaded from %s: %s",
                       path.toUtf8().constData(), error.toUtf8().constData());
        tellUser();
        return false;
    }
    KIVO_LOG(kModule, "[%s][%s] meeting layer loaded");
    return true;
}
