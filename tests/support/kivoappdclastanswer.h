#pragma once
// Callbacks of the embedded library's tests that keep the last answer in a struct of the test's
// own, given as the user data. The struct has the fields `seq`, `error` and `calls` (and `text`
// for text answers); each answer overwrites them and counts one call.

#include "platform/kivoappdc/kivoappdc.h"

#include <QByteArray>

template <class Last>
void kivoKeepTextAnswer(KivoSeq seq, int error, const char *text, void *userData)
{
    auto *last = static_cast<Last *>(userData);
    last->seq = seq;
    last->error = error;
    last->text = text ? QByteArray(text) : QByteArray();
    ++last->calls;
}

template <class Last>
void kivoKeepStatusAnswer(KivoSeq seq, int error, void *userData)
{
    auto *last = static_cast<Last *>(userData);
    last->seq = seq;
    last->error = error;
    ++last->calls;
}
