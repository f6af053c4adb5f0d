#pragma once
// glib's quark table kept out of the leak checker's reports in the fuzz programs, so that they
// can take stacks the fast way (frame pointers) and still check every input for leaks.
//
// glib keeps the names of its quarks in one array; when a quark no longer fits (the 2049th, the
// 4097th, ...) it copies the array into one a block of 2048 larger and drops the old one on
// purpose (readers without a lock may still hold it). The suppressions (tests/sanitize/lsan.supp)
// know that drop by the quark functions' names, which only a stack taken the exact way holds:
// glib keeps no frame pointers, and a stack taken the fast way ends at g_malloc. So the fuzz
// programs tell the leak checker which arrays these are: the one that holds the quarks when the
// program starts is marked by the start-up code every program of these builds links
// (tests/sanitize/kivosanitizedprogram.cpp), each later one here as it is allocated (recognised
// by its size, the count of quarks plus a block, at the moment the last block has just been
// filled). Every other allocation is checked as before.

class KivoFuzzGlibQuarks
{
public:
    // Installs the allocation hook that marks the later arrays; at most once. False when the
    // hook cannot be installed.
    static bool keepOutOfLeakReports();

    KivoFuzzGlibQuarks() = delete;
};
