// The baseline of the start-up benchmark: a Qt widgets program that shows one empty window; with
// RILO_EMPTY_TEXT set, the window shows one line of text (in Latin and Chinese letters, as the
// client's default interface language needs) in the application's font.

#include "platform/oscompat/kivostartupprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KivoStartupProbe::installIfAsked();
    QWidget window;
    window.resize(640, 480);
    if (qEnvironmentVariableIsSet("RILO_EMPTY_TEXT")) {
        auto *label = new QLabel(QString::fromUtf8("Rilo \xe4\xbc\x9a\xe8\xae\xae"), &window);
        label->move(20, 20);
    }
    window.show();
    return app.exec();
}
