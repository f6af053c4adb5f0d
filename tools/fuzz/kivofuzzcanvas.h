#pragma once
// The fuzz entry of the drawings other members send (target "canvas"): a canvas item's record
// as it arrives in a room event (a JSON object, or an array of them), read by
// KivoWhiteboardCanvas::graphicFromMap.
//
// Rules: an item made from a record keeps its id and author, is written back (graphicToMap) to
// a record that is read again into the same record, stays within the coordinates a canvas
// takes (its shape's bounds finite and no further out than the largest coordinate and pen),
// and draws.

#include <cstddef>
#include <cstdint>

class KivoFuzzCanvas
{
public:
    static int read(const uint8_t *data, size_t size);

    KivoFuzzCanvas() = delete;
};
