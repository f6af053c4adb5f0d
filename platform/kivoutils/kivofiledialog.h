#pragma once
// The library's file dialogs. The embedded default runs the standard modal dialog; the test face
// answers without one.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QString>
#include <QStringList>

class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoFileDialog
{
public:
    // A folder chosen by the user (folders only); empty when cancelled.
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
    // One existing file chosen by the user under a name filter; empty when cancelled. The test
    // face answers it as a dialog of several files (the first path of the answer).
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter);
    // Existing files chosen by the user under a name filter; empty when cancelled.
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter);
    // One or more folders chosen together (folders only, extended selection in the dialog's
    // lists); empty when cancelled.
    static QStringList getExistingDirectories(QWidget *parent, const QString &caption, const QString &dir);
};

KIVO_UTILS_END_NAMESPACE
