// Starts the application object the way the program does and prints its "scale_factor".
#include "program/kivodovanentry.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoDovanEntry app(QStringLiteral("{rilo-scale-factor-probe}"), argc, argv);
    app.recordScaleFactor();
    std::printf("%s\n", app.property("scale_factor").toString().toUtf8().constData());
    return 0;
}
