#pragma once
// The fuzz entry of the JSON reader (target "json"): the reader against Qt's own parser, which
// is the reference here (the only code besides the reader that hands outside text to it).
//
// For any text: a text the reader takes Qt's parser reads without error and with every member
// the text holds (none lost to a repeated key); a text the reader refuses as malformed Qt's
// parser refuses too, with the same error at the same offset; a repeated key is reported at the
// opening quote of a key that repeats another of its object: with that key renamed, the text
// has no repeated key there any more (and reads as Qt reads it when it has none elsewhere). Qt's
// parser is never given a text that repeats a key: it would lose memory, which the leak checker
// reports.

#include <cstddef>
#include <cstdint>

class KivoFuzzJson
{
public:
    static int check(const uint8_t *data, size_t size);

    KivoFuzzJson() = delete;
};
