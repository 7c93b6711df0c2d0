// The command line: --help and --version answer and end; the program itself
// takes no argument, so anything else is a usage error.
#pragma once
#include <cstdio>

// Answers the command line: the help or the version on out (exit code 0), or
// the usage on err for any other argument (exit code 2). Returns -1 when
// there is no argument and the program is to run.
int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
