#pragma once
// The library's file dialogs. The embedded default runs the standard modal dialog; the test face
// answers without one.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QString>

class QWidget;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoFileDialog
{
public:
    // A folder chosen by the user (folders only); empty when cancelled.
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
};

KIVO_UTILS_END_NAMESPACE
