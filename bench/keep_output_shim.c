/* Preloaded into the lrzsz peers of the transfer benchmark.
 *
 * On its way out lrzsz drains its tty and then discards both queues. A real
 * serial port's drain waits for the last character to leave, so nothing is
 * lost there; a pseudo-terminal's drain returns at once, and discarding the
 * output queue then throws away the last acknowledgement before the other
 * end has read it, leaving our side waiting for it. Discarding input stays
 * as it is; only the output half is dropped. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <termios.h>

int tcflush(int fd, int queue_selector) {
  static int (*next)(int, int);
  if (!next) *(void**)&next = dlsym(RTLD_NEXT, "tcflush");
  if (queue_selector == TCOFLUSH) return 0;
  if (queue_selector == TCIOFLUSH) queue_selector = TCIFLUSH;
  return next ? next(fd, queue_selector) : 0;
}
