#pragma once
// Modules: shared objects of this program loaded only when first needed (the web engine, the
// media backend, the PDF reader), so that the program starts without them and what they link.

#include <QString>
#include <QtGlobal>

// The entry function `entry` of the module `fileName`, which sits beside the program's own
// libraries; the module stays loaded. Null when the module or its entry is missing, with the
// loader's message in *error.
QFunctionPointer kivoModuleEntry(const QString &fileName, const char *entry, QString *error);

// The same for the shared object at `path`; a bare file name (a system library such as
// "libxcb.so.1") is looked for where the system looks for libraries.
QFunctionPointer kivoLibraryEntry(const QString &path, const char *entry, QString *error);

// The path of a file (a module or a helper program) beside the program's own libraries; empty
// when that folder is unknown.
QString kivoModuleFile(const QString &fileName);
