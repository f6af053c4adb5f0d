// The client program: prepares Qt, keeps to one instance, runs the application object and
// restarts itself when the interface language was changed.

#include "app/kivodovanentry.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivostartupprobe.h"

#include <QProcess>

namespace {
// The build name: the executable's base name and the application name.
const char *const kBuildName = "RiloVideoConference";
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();

    const QString buildName = QString::fromLatin1(kBuildName);
    const QString key = QStringLiteral("{C802BC56-0502-43A1-9EEF-F303861B298F%1}").arg(buildName);

    auto *app = new KivoDovanEntry(key, argc, argv);
    QCoreApplication::setApplicationName(buildName);
    KivoStartupProbe::installIfAsked();

    const bool otherInstance = app->isRunning();
    if (!otherInstance)
        app->enableProtocolSocket(true, true);
    else if (app->hasProtocolUrl())
        app->enableProtocolSocket(true, false);

    if (otherInstance) {
        app->sendMessage(QStringLiteral("message from other instance."), 5000);
        if (app->hasProtocolUrl()) {
            app->sendProtocol();
            app->enableProtocolSocket(false, false);
        }
        delete app;
        return 0;
    }

    // --server URL (or --server=URL): the backend server this client uses instead of its local one.
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        QString url;
        if (arguments.at(i) == QLatin1String("--server") && i + 1 < arguments.size())
            url = arguments.at(i + 1);
        else if (arguments.at(i).startsWith(QLatin1String("--server=")))
            url = arguments.at(i).mid(int(qstrlen("--server=")));
        if (!url.isEmpty())
            kivo_appdc_set_server_url(url.toUtf8().constData());
    }

    app->recordScaleFactor();
    app->initialize(true);
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &KivoDovanEntry::uninitialize, Qt::DirectConnection);

    const int result = app->exec();
    if (app->isRestartRequested())
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());

    delete app;
    return result;
}
