#include "platform/kivoutils/kivofiledialog.h"

#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QFileDialog>

KIVO_UTILS_BEGIN_NAMESPACE

QString KivoFileDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    QString folder;
    if (KivoUtilsInterceptor::current()->answerFolderDialog(parent, caption, dir, &folder))
        return folder;
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

KIVO_UTILS_END_NAMESPACE
