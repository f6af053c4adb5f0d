#include "platform/kivoutils/kivofiledialog.h"

#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QTreeView>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {

// Runs a dialog that opens existing files. Qt's own dialog (used where the desktop offers none)
// keeps its file-type list as narrow as the name field, which cuts a long filter such as the
// media files' list of extensions; the list is widened to its text, and the dialog with it.
QStringList chooseFiles(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        QFileDialog::FileMode mode)
{
    // A starting folder that does not exist (a user without a desktop folder) opens its nearest
    // existing parent; Qt would otherwise put the missing folder's name into the file-name box.
    QString start = dir;
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).absolutePath();
        start = up == QFileInfo(start).absoluteFilePath() ? QString() : up;
    }
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // the list's least width is its text's (up to most of the screen): the dialog grows to it
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() * 3 / 4 : types->sizeHint().width();
        types->setMinimumWidth(qMin(types->sizeHint().width(), room));
    }
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

} // namespace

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
    return chooseFiles(parent, caption, dir, filter, QFileDialog::ExistingFile).value(0);
}

QStringList KivoFileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    QStringList chosen;
    if (KivoUtilsInterceptor::current()->answerFilesDialog(parent, caption, dir, filter, false, &chosen))
        return chosen;
    return chooseFiles(parent, caption, dir, filter, QFileDialog::ExistingFiles);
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
