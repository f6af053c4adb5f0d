// Helper of tst_kivoprogramfiles: where the program's own files are found, before and after the
// application object exists.
//   rilo_test_programfilesprobe <data file name> <helper program name>
// Prints "data=<path>" and "helper=<path>" twice (before, then after), one a line.
#include "platform/oscompat/kivoprogramfiles.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
void print(const QString &data, const QString &helper)
{
    std::printf("data=%s\nhelper=%s\n", qPrintable(kivoProgramDataFile(data)), qPrintable(kivoHelperProgram(helper)));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QString helper = QString::fromLocal8Bit(argv[2]);
    print(data, helper);
    QCoreApplication app(argc, argv);
    print(data, helper);
    return 0;
}
