#pragma once
// The fuzz entry of the document worker's reading (target "docworker"): an uploaded file as the
// worker program reads it (KivoDocsWorkerReader). The first byte picks the call, the rest is the
// file:
//   0  the page sizes of a PDF (at most (first byte / 4) % 4 pages listed)
//   1  a small area of a PDF's first or second page drawn
//   2  the sheet names of a workbook (xlsx or ods)
//   3  a picture's size, then its tiles cut at that size
//
// Rules: every reply is of the form the document library reads (an object with "locked" and,
// unlocked, a count of pages not below zero and, when listed, exactly that many sizes, each two
// finite numbers not below zero or [-1,-1] for a page that cannot be read; pixels of exactly
// the area asked; an array of names; a size above zero); a picture of the size told is cut
// into tiles of areas inside it without a fault (it may still turn out no picture of that
// size), and each tile reads back as a PNG of its area's size. A picture over 4 million pixels
// is not cut (the worker's memory limit stops its decoding where it runs).

#include <cstddef>
#include <cstdint>

class KivoFuzzDocWorker
{
public:
    static int read(const uint8_t *data, size_t size);

    KivoFuzzDocWorker() = delete;
};
