// The baseline of the start-up benchmark: a Qt widgets program that shows one empty window.

#include "platform/oscompat/kivostartupprobe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KivoStartupProbe::installIfAsked();
    QWidget window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}
