// The number of a process that has ended and been reaped: a holder that is
// gone, for the checks that tell a live owner from a stale one.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline long DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}
