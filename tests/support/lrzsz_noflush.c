/* Preloaded into the lrzsz test peers (rx, rb, sx, sb) on pseudo-terminals.
 *
 * When lrzsz ends it drains and then flushes both queues of its tty. On a
 * serial port the drain waits until the last byte has left, so nothing is
 * lost; on a pseudo-terminal the drain returns at once and the output flush
 * throws away what the other end has not read yet, typically the final ACK.
 * This keeps the input half of every flush and drops the output half, which
 * is what a real line does in effect.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <termios.h>

int tcflush(int fd, int queue) {
  typedef int (*flush_fn)(int, int);
  static flush_fn next;
  if (!next) next = (flush_fn)dlsym(RTLD_NEXT, "tcflush");
  if (queue == TCOFLUSH) return 0;
  return next(fd, queue == TCIOFLUSH ? TCIFLUSH : queue);
}
