#pragma once
// Small helpers of the request convention (see kivopendingcallback.h).

#include <QString>

// Registers the argument types of the service events (KivoSeq, QVariant) for queued
// connections. Idempotent; private objects call it before connecting their service event.
void kivoRegisterServiceEventTypes();

// Size of the buffer the library's text getters fill.
constexpr int kKivoLibraryTextSize = 1024;

// Hands a zeroed 1024-byte buffer to a library text getter and returns the NUL-terminated
// UTF-8 text it wrote (empty when it wrote nothing or there is no getter).
QString kivoLibraryText(void (*getter)(char *buffer));
