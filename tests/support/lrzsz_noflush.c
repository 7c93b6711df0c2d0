/* Preloaded into the lrzsz peers (rx, rb, sx, sb) of the tests and the
 * benchmarks on pseudo-terminals, so that their flushes do on a
 * pseudo-terminal what they do on a serial line.
 *
 * Output: when lrzsz ends it drains and then flushes both queues of its
 * tty. On a serial port the drain waits until the last byte has left, so
 * nothing is lost; on a pseudo-terminal the drain returns at once and the
 * output flush throws away what the other end has not read yet, typically
 * the final ACK. The output half of every flush is dropped.
 *
 * Input: right after each reply (ACK, NAK, 'C') the receivers flush their
 * input, to drop the rest of a bad packet. On a serial line nothing sent in
 * answer to the reply can have arrived by then: the reply itself takes a
 * byte time to cross. On a pseudo-terminal the answer is there within
 * microseconds, so a peer that answers at once loses its next packet now and
 * then, and the receiver asks again only after its timeout (5 to 14 s). An
 * input flush is therefore kept only when bytes were left waiting after the
 * program's last read (the rest of a bad packet, the garbage it is meant
 * for); what came in after that read is the answer to the reply. (Replies
 * go out through stdio, whose writes cannot be seen from here; the reads
 * can.)
 */
/* The names are those of the C library and its style.
 * NOLINTBEGIN(readability-identifier-naming) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

/* Bytes still waiting after the last read of standard input; at the start,
 * what waits from before the program ran. */
static int left_after_read = 1;

static int ReadyCount(void) {
  int n = 0;
  typedef int (*ioctl_fn)(int, unsigned long, ...);
  static ioctl_fn real_ioctl;
  if (!real_ioctl) real_ioctl = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
  return real_ioctl(0, FIONREAD, &n) == 0 ? n : 1;
}

__attribute__((constructor)) static void AtStart(void) { left_after_read = ReadyCount(); }

ssize_t read(int fd, void* buf, size_t count) {
  typedef ssize_t (*read_fn)(int, void*, size_t);
  static read_fn next;
  if (!next) next = (read_fn)dlsym(RTLD_NEXT, "read");
  ssize_t n = next(fd, buf, count);
  if (fd == 0 && n > 0) left_after_read = ReadyCount();
  return n;
}

/* The queue that is still flushed, or -1 for none. */
static int Kept(int queue) {
  if (queue == TCOFLUSH) return -1;
  if (queue == TCIOFLUSH) queue = TCIFLUSH;
  if (queue == TCIFLUSH && left_after_read == 0) return -1;
  return queue;
}

int tcflush(int fd, int queue) {
  typedef int (*flush_fn)(int, int);
  static flush_fn next;
  if (!next) next = (flush_fn)dlsym(RTLD_NEXT, "tcflush");
  int kept = Kept(queue);
  return kept < 0 ? 0 : next(fd, kept);
}

int ioctl(int fd, unsigned long request, ...) {
  typedef int (*ioctl_fn)(int, unsigned long, ...);
  static ioctl_fn next;
  if (!next) next = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (request == TCFLSH) {
    int kept = Kept((int)(long)arg);
    return kept < 0 ? 0 : next(fd, request, (long)kept);
  }
  return next(fd, request, arg);
}
/* NOLINTEND(readability-identifier-naming) */
