// The command line: --help and --version answer and end; --com1 to --com4
// name the serial device of a port; anything else is a usage error.
#pragma once
#include <cstdio>

// Answers the command line: the help or the version on out (exit code 0), or
// the usage on err for any other argument (exit code 2). Returns -1 when
// the program is to run (no argument but --comN DEVICE or --comN=DEVICE,
// whose devices are then named: serial/names.h).
int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
