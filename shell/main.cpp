/*
 * Runs the program only if the command line needed no answer.
 */
#include <cstdio>

#include "shell/arguments.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  const int answered = AnswerCommandLine(argc, argv, stdout, stderr);
  return answered >= 0 ? answered : RunProgram();
}
