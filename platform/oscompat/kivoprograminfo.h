#pragma once
// --help and --version of our programs: answered first thing in main, before any application
// object, window, log or file is made. kivoAnswerInfoOption prints the usage (for -h or
// --help) or "<program> <version>" (for --version) to standard output when an argument asks
// for it, and answers true: the program then ends with 0. Otherwise it does nothing.

// The version of this build ("2.9.1").
const char *kivoProgramVersion();
bool kivoAnswerInfoOption(int argc, char **argv, const char *program, const char *usage);
