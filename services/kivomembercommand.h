#pragma once
// A custom command another member sends the meeting windows, as they read it: a JSON object
// with "cmd" and a "data" object holding "content".

#include <QString>

class KivoMemberCommand
{
public:
    // True when the text is such a command; *code is then "cmd" as a number (0 when it is none).
    static bool read(const QString &content, uint *code);

    KivoMemberCommand() = delete;
};
