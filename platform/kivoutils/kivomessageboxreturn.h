#pragma once
// The answer of a message box: an int-based value where 0 is the accepting answer.

#include "platform/kivoutils/kivoutilsnamespace.h"

KIVO_UTILS_BEGIN_NAMESPACE

enum KivoMessageBoxReturn : int {
    KivoMessageBoxConfirmed = 0,
    KivoMessageBoxCancelled = 1,
    KivoMessageBoxClosed = 2   // closed from code (hideMessageBox, closeAllInstance) or by the window
};

KIVO_UTILS_END_NAMESPACE
