// The precompiled header of the tests' unity batches (cmake/RiloPch.cmake): the libraries' one
// and Qt Test.
#include "rilo-pch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
