// Helper of tst_kivodeployment: reads a deployment value before the application object exists
// and again after it was created.
//   rilo_test_deploymentprobe <key>
// Prints "before=<value>" and "after=<value>", one a line.
#include "platform/oscompat/kivodeployment.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString key = QString::fromLocal8Bit(argv[1]);
    std::printf("before=%s\n", qPrintable(kivoDeploymentText(key)));
    QCoreApplication app(argc, argv);
    std::printf("after=%s\n", qPrintable(kivoDeploymentText(key)));
    return 0;
}
