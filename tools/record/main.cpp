// KivoRecord: records the window or screen the client names, with the audio the client sends,
// into the file it names. See kivorecordsession.h for the command line and the protocol.
#include "tools/record/kivorecordsession.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoprograminfo.h"

#include <QGuiApplication>
#include <QTimer>

#include <csignal>

int main(int argc, char *argv[])
{
    if (kivoAnswerInfoOption(argc, argv, "KivoRecord",
                             "Usage: KivoRecord (started by RiloVideoConference)\n"
                             "Records the window or screen the Rilo client names, with the audio it sends,\n"
                             "into the file it names; started by the client, not by hand.\n"
                             "  -h, --help     show this help\n"
                             "  --version      show the version\n"))
        return 0;
    // A client that goes away must not take the recorder down with a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
    QGuiApplication app(argc, argv);
    // The recorder has no log folder of its own: its lines go to standard error.
    kivoSetLogToStderr(true);
    KivoRecordSession session;
    if (!session.parseArguments(app.arguments().mid(1))) {
        KIVO_LOG_ERROR("Record", "[ERROR][%s][%s] bad command line");
        return KivoRecordSession::ExitBadArguments;
    }
    QTimer::singleShot(0, &session, &KivoRecordSession::start);
    return app.exec();
}
