#include "platform/kivoutils/kivofiledialog.h"

#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QFileDialog>
#include <QListView>
#include <QTreeView>

KIVO_UTILS_BEGIN_NAMESPACE

QString KivoFileDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    QString folder;
    if (KivoUtilsInterceptor::current()->answerFolderDialog(parent, caption, dir, &folder))
        return folder;
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QString KivoFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    QStringList chosen;
    if (KivoUtilsInterceptor::current()->answerFilesDialog(parent, caption, dir, filter, false, &chosen))
        return chosen.value(0);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList KivoFileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    QStringList chosen;
    if (KivoUtilsInterceptor::current()->answerFilesDialog(parent, caption, dir, filter, false, &chosen))
        return chosen;
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QStringList KivoFileDialog::getExistingDirectories(QWidget *parent, const QString &caption, const QString &dir)
{
    QStringList chosen;
    if (KivoUtilsInterceptor::current()->answerFilesDialog(parent, caption, dir, QString(), true, &chosen))
        return chosen;
    QFileDialog dialog(parent, caption, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Several folders at once: the standard dialog's own lists take an extended selection.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (auto *list = dialog.findChild<QListView *>(QStringLiteral("listView")))
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (auto *tree = dialog.findChild<QTreeView *>())
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

KIVO_UTILS_END_NAMESPACE
