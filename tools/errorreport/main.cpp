// KivoErrorReport: packs the crash dump and the logs into the report package, tells the user
// where it is (a short dialog that closes itself) and exits. 0: package written; 1: not written.
#include "kivoerrorreportpackage.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoprograminfo.h"
#include "platform/oscompat/kivotimescale.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace {
// Eight seconds, before kivoScaledMs() is applied.
constexpr int kDialogMs = 8000;
}

// Packing comes before any dialog, so the report is on disk even if the user closes the box at
// once or none is shown.
int main(int argc, char *argv[])
{
    // Answered before QApplication is made, so that help and version work without a display.
    if (kivoAnswerInfoOption(argc, argv, "KivoErrorReport",
                             "Usage: KivoErrorReport (started by RiloVideoConference after a crash)\n"
                             "Packs the crash dump and the logs of the Rilo client into an error report\n"
                             "and says where it is; started by the client, not by hand.\n"
                             "  -h, --help     show this help\n"
                             "  --version      show the version\n"))
        return 0;
    QApplication app(argc, argv);
    // The reporter has no log folder of its own: its lines go to standard error.
    kivoSetLogToStderr(true);
    // The first argument is the program's own name and is dropped.
    KivoErrorReportPackage package(app.arguments().mid(1));
    const bool written = package.pack();
    // Tested apart from the result: pack() also leaves a text when it succeeded but had to skip
    // some files.
    if (!package.errorText().isEmpty())
        KIVO_LOG_WARN("ErrorReport", "[WARN][%s][%s] %s", package.errorText().toUtf8().constData());

    if (package.option(QStringLiteral("show")) == QLatin1String("1")) {
        // Only the value "0" picks Chinese; any other value, or no language option, gives English.
        const bool chinese = package.option(QStringLiteral("language")) == QLatin1String("0");
        const QString where = QDir::toNativeSeparators(package.zipPath());
        QString text;
        if (chinese) {
            text = written ? QString::fromUtf8("程序意外退出。错误报告已保存到：\n%1").arg(where)
                           : QString::fromUtf8("程序意外退出。错误报告未能保存。");
        } else {
            text = written ? QStringLiteral("The program stopped unexpectedly. The error report was saved to:\n%1")
                                 .arg(where)
                           : QStringLiteral("The program stopped unexpectedly. The error report could not be saved.");
        }
        QString title = package.option(QStringLiteral("title"));
        if (title.isEmpty())
            title = QStringLiteral("Error report");
        QMessageBox box(written ? QMessageBox::Information : QMessageBox::Warning, title, text, QMessageBox::Ok);
        // Set before exec(), which blocks until the box closes. The box is the timer's context, so
        // the callback cannot run on a box that is gone. done() ends exec() just as the button
        // would.
        QTimer::singleShot(kivoScaledMs(kDialogMs), &box, [&box]() { box.done(QMessageBox::Ok); });
        box.exec();
    }
    // The exit code follows the package alone; skipped files do not turn it into 1.
    return written ? 0 : 1;
}
