// Opening and closing host tty devices as COM ports, and the per-port
// service thread that stands in for the UART interrupt.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/exit.h"
#include "serial/failure.h"
#include "serial/lock.h"
#include "serial/names.h"
#include "serial/serial.h"

PortRecord Ports[kPortCount + 1];

namespace {

// Open and close of one port never overlap (the exit handler may run on
// the signal thread while the program closes the port itself).
std::mutex g_lifecycle[kPortCount + 1];

bool ValidPort(int port) { return port >= 1 && port <= kPortCount; }

speed_t SpeedCode(int32_t baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B0;  // no usable speed: the port stays closed
  }
}

void RaiseDtrRts(int fd) {
  int bits = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &bits);  // a pseudo-terminal has no modem lines
}

bool Configure(PortRecord& p, int32_t baud, char parity) {
  speed_t speed = SpeedCode(baud);
  if (speed == B0) return false;
  termios t = p.SavedTermios;
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  t.c_cflag |= CREAD | CLOCAL;
  if (parity == 'N')
    t.c_cflag |= CS8;
  else if (parity == 'O')
    t.c_cflag |= CS7 | PARENB | PARODD;
  else
    t.c_cflag |= CS7 | PARENB;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  // Some drivers drop the modem lines when the settings change.
  RaiseDtrRts(p.Fd);
  if (tcsetattr(p.Fd, TCSANOW, &t) != 0) return false;
  RaiseDtrRts(p.Fd);
  // What was received before the port was ours is stale.
  tcflush(p.Fd, TCIFLUSH);
  return true;
}

// The lock file each open port holds; empty without one.
std::string g_lockFile[kPortCount + 1];

std::string GroupOf(gid_t gid) {
  char buf[1024];
  group g{}, *found = nullptr;
  return getgrgid_r(gid, &g, buf, sizeof buf, &found) == 0 && found ? found->gr_name : "";
}

std::string OwnerOf(uid_t uid) {
  char buf[1024];
  passwd pw{}, *found = nullptr;
  return getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found ? found->pw_name : "";
}

PortFault FaultOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return PortFault::Denied;
    case EBUSY:
    case EAGAIN: return PortFault::Busy;
    default: return PortFault::Missing;
  }
}

// Gives up what a failed open took, with the reason; -1 for the caller to return.
int GiveUp(int port, int fd, PortFailure& failure, PortFault fault) {
  failure.Fault = fault;
  if (fault == PortFault::Busy && failure.Holder.Pid == 0) failure.Holder = FindDeviceHolder(failure.Device);
  if (fault == PortFault::Denied) {
    // A group is worth joining only when it may read and write the device.
    struct stat st {};
    if (stat(failure.Device.c_str(), &st) == 0) {
      if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP) && st.st_gid != 0)
        failure.Group = GroupOf(st.st_gid);
      failure.Owner = OwnerOf(st.st_uid);
    }
  }
  if (fd >= 0) close(fd);
  ReleaseLock(g_lockFile[port]);
  g_lockFile[port].clear();
  return -1;
}

// Opens the device with exclusive use; -1 when it cannot be ours, with the
// reason in failure. Its UUCP lock file comes first, as the other programs
// of the line do: a port they hold is not even opened (an open may drop or
// raise the modem lines under them). Where the lock folder cannot be
// written, flock and TIOCEXCL keep other programs out alone.
int OpenDevice(int port, PortFailure& failure) {
  const std::string& path = failure.Device;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return GiveUp(port, -1, failure, FaultOfErrno(errno));
  const std::string lockFile = LockFileOf(kLockFolder, path);
  if (!lockFile.empty()) {
    LockResult taken = TakeLock(lockFile, failure.Holder);
    if (taken == LockResult::Busy) {
      failure.LockFile = lockFile;
      return GiveUp(port, -1, failure, PortFault::Busy);
    }
    if (taken == LockResult::Taken) g_lockFile[port] = lockFile;
  }
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return GiveUp(port, -1, failure, FaultOfErrno(errno));
  if (!isatty(fd)) return GiveUp(port, fd, failure, PortFault::NotSerial);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) return GiveUp(port, fd, failure, PortFault::Busy);
  return fd;
}

void ReleaseDevice(PortRecord& p) {
  ioctl(p.Fd, TIOCNXCL);
  flock(p.Fd, LOCK_UN);
  close(p.Fd);
  p.Fd = -1;
  if (p.WakeFd >= 0) close(p.WakeFd);
  p.WakeFd = -1;
  // The lock goes with the device, on every way out (the exit hook closes
  // every open port, after a signal too).
  ptrdiff_t port = &p - Ports;
  if (port >= 1 && port <= kPortCount) {
    ReleaseLock(g_lockFile[port]);
    g_lockFile[port].clear();
  }
}

// Line errors as the host counts them, relative to the counts at open.
struct LineErrors {
  bool Supported = false;
  serial_icounter_struct Base{};
};
LineErrors g_errors[kPortCount + 1];

LineErrors* ErrorsOf(const PortRecord& p) {
  ptrdiff_t i = &p - Ports;
  return i >= 1 && i <= kPortCount ? &g_errors[i] : nullptr;
}

void StartCountingLineErrors(PortRecord& p) {
  LineErrors* e = ErrorsOf(p);
  if (e) e->Supported = ioctl(p.Fd, TIOCGICOUNT, &e->Base) == 0;
}

void CountLineErrors(PortRecord& p) {
  LineErrors* e = ErrorsOf(p);
  if (!e || !e->Supported) return;
  serial_icounter_struct now{};
  if (ioctl(p.Fd, TIOCGICOUNT, &now) != 0) return;
  p.OverrunCount = static_cast<uint16_t>(now.overrun + now.buf_overrun - e->Base.overrun - e->Base.buf_overrun);
  p.ParityCount = static_cast<uint16_t>(now.parity - e->Base.parity);
  p.FramingCount = static_cast<uint16_t>(now.frame - e->Base.frame);
  p.BreakCount = static_cast<uint16_t>(now.brk - e->Base.brk);
}

void MarkDead(PortRecord& p) {
  std::lock_guard lock(p.Lock);
  p.LineDead = true;
}

// One read of at most limit bytes into the receive ring, Lock held: the
// program may read the device too, and the order of bytes must not depend
// on who read them. A full ring drops and counts.
void ReadLocked(PortRecord& p, size_t limit) {
  uint8_t buf[4096];
  ssize_t n = read(p.Fd, buf, std::min(limit, sizeof buf));
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    p.LineDead = true;
    return;
  }
  if (n < 0) return;
  ring::PutRxSome(p, buf, static_cast<size_t>(n));
  p.LastReceiveAt = std::chrono::steady_clock::now();
  CountLineErrors(p);
}

void ReceiveFromDevice(PortRecord& p) {
  {
    std::unique_lock lock(p.Lock);
    if (p.LineDead) return;
    if (p.RxWaiting) {
      // The program waits on the device itself and woke with us: the bytes
      // are its to take. Looking again before it did would find them still
      // there, so wait for it (it is awake and quick about it).
      p.ServiceDeferred = true;
      p.RxTaken.wait_for(lock, std::chrono::milliseconds(10), [&] { return !p.RxWaiting || p.StopService; });
      p.ServiceDeferred = false;
      return;
    }
    ReadLocked(p, 4096);
  }
  p.RxReady.notify_all();
}

void SendToDevice(PortRecord& p) {
  uint8_t buf[4096];
  size_t n = 0;
  {
    std::lock_guard lock(p.Lock);
    // Bytes between head and tail stay put while we write them.
    size_t piece = std::min<size_t>(p.TxCount, static_cast<size_t>(p.TxSize) + 1 - p.TxHead);
    std::copy_n(&p.TxBuffer[p.TxHead - 1], piece, buf);
    n = piece;
  }
  if (n == 0) return;
  ssize_t w = write(p.Fd, buf, n);
  if (w < 0) {
    if (errno != EAGAIN && errno != EINTR) MarkDead(p);
    return;
  }
  {
    std::lock_guard lock(p.Lock);
    size_t head = p.TxHead + static_cast<size_t>(w);
    p.TxHead = static_cast<uint16_t>(head > p.TxSize ? head - p.TxSize : head);
    p.TxCount = static_cast<uint16_t>(p.TxCount - w);
  }
  p.TxRoom.notify_all();
}

// The port's one event loop (the UART's interrupt routine), kept whole past
// the complexity limit so that what it decides under the lock is what it
// then waits on.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void ServiceLoop(PortRecord* pp) {
  PortRecord& p = *pp;
  for (;;) {
    short events = 0;
    int timeout = -1;
    bool dead;
    {
      std::lock_guard lock(p.Lock);
      if (p.StopService) return;
      dead = p.LineDead;
      if (dead && p.TxCount > 0) {
        // Nobody is on the line any more: what was queued goes nowhere.
        p.TxHead = p.TxTail;
        p.TxCount = 0;
        p.TxRoom.notify_all();
      }
      // A program that reads the device itself (a transfer under way) takes
      // the received bytes as they come; reading them here as well would
      // only wake two threads per packet and make them queue for the Lock.
      // While it sleeps on the device, it wakes this thread when it is done.
      auto now = std::chrono::steady_clock::now();
      auto programUntil = p.ProgramReadAt + device::kProgramReadsFor;
      bool programReads = p.ProgramSleeps || now < programUntil;
      events = static_cast<short>((programReads ? 0 : POLLIN) | (p.TxCount > 0 ? POLLOUT : 0));
      if (programReads && !p.ProgramSleeps)
        timeout =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(programUntil - now).count()) + 1;
    }
    pollfd fds[2] = {{p.WakeFd, POLLIN, 0}, {p.Fd, events, 0}};
    // A dead line reports hang-up for ever: watch only the wake-up then.
    if (dead) timeout = 1000;
    int r = poll(fds, dead || events == 0 ? 1 : 2, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      MarkDead(p);
      continue;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t v;
      [[maybe_unused]] ssize_t n = read(p.WakeFd, &v, sizeof v);
    }
    if (dead || events == 0) continue;
    short rev = fds[1].revents;
    if (rev & POLLIN)
      ReceiveFromDevice(p);
    else if (rev & (POLLHUP | POLLERR | POLLNVAL))
      MarkDead(p);
    if (rev & POLLOUT) SendToDevice(p);
  }
}

void StopServiceThread(PortRecord& p) {
  {
    std::lock_guard lock(p.Lock);
    p.StopService = true;
  }
  p.RxTaken.notify_all();
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(p.WakeFd, &one, sizeof one);
  if (p.Service.joinable()) p.Service.join();
}

// Waits until the transmit ring and the device's output queue are empty,
// so that the last acknowledgement of a transfer reaches the line. Bounded:
// a line that takes nothing (no reader on a pseudo-terminal) is given up.
void DrainOutput(PortRecord& p, int32_t baud) {
  using Clock = std::chrono::steady_clock;
  int32_t rate = std::max<int32_t>(baud / 10, 30);  // bytes per second
  Clock::time_point deadline;
  {
    std::unique_lock lock(p.Lock);  // the service thread changes TxCount
    deadline = Clock::now() + std::chrono::milliseconds(1000 + 1000LL * (p.TxCount + 4096) / rate);
    p.TxRoom.wait_until(lock, deadline, [&] { return p.TxCount == 0 || p.LineDead; });
    if (p.LineDead || p.TxCount > 0) return;
  }
  for (;;) {
    int queued = 0;
    if (ioctl(p.Fd, TIOCOUTQ, &queued) != 0) break;
    if (queued <= 0) {
      tcdrain(p.Fd);  // the last character out of the shift register
      return;
    }
    if (Clock::now() >= deadline) return;
    usleep(2000);
  }
}

int32_t g_openBaud[kPortCount + 1];

void ClosePortLocked(int port) {
  PortRecord& p = Ports[port];
  if (!p.IsOpen) return;
  DrainOutput(p, g_openBaud[port]);
  {
    // From here the program no longer reaches the device, whose handles go.
    std::lock_guard lock(p.Lock);
    p.Closing = true;
  }
  StopServiceThread(p);
  tcsetattr(p.Fd, TCSANOW, &p.SavedTermios);  // never flushes: nothing queued is lost
  if (p.HaveModemLines) ioctl(p.Fd, TIOCMSET, &p.SavedModemLines);
  ReleaseDevice(p);
  {
    std::lock_guard lock(p.Lock);
    p.IsOpen = false;
    p.TxBuffer.clear();
    p.TxBuffer.shrink_to_fit();
    p.RxBuffer.clear();
    p.RxBuffer.shrink_to_fit();
    ring::ResetRings(p);
  }
  p.RxReady.notify_all();
  p.TxRoom.notify_all();
}

void CloseAllPorts() {
  for (int n = 1; n <= kPortCount; ++n) ClosePort(static_cast<uint8_t>(n));
}

}  // namespace

void InitSerialPorts() {
  static bool hookInstalled = false;
  if (!hookInstalled) {
    base::RegisterExitHook(CloseAllPorts);
    hookInstalled = true;
  }
  for (int n = 1; n <= kPortCount; ++n) {
    PortRecord& p = Ports[n];
    if (p.IsOpen) continue;
    std::lock_guard lock(p.Lock);
    p.TxSize = p.RxSize = 2048;
    p.Device = PortDevice(n);
    p.IsAbsent = access(p.Device.c_str(), F_OK) != 0;
  }
}

void OpenPort(uint8_t port, int32_t baud, char parity, uint16_t txSize, uint16_t rxSize) {
  if (!ValidPort(port)) return;
  std::lock_guard life(g_lifecycle[port]);
  PortRecord& p = Ports[port];
  if (p.IsOpen) return;  // the first open's speed and format stay
  p.Device = PortDevice(port);
  PortFailure failure;
  failure.Device = p.Device;
  p.Fd = OpenDevice(port, failure);
  p.IsAbsent = p.Fd < 0;
  if (p.Fd < 0) {
    RecordPortFailure(port, failure);
    return;
  }
  p.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const bool haveSettings = p.WakeFd >= 0 && tcgetattr(p.Fd, &p.SavedTermios) == 0;
  bool ok = haveSettings;
  p.HaveModemLines = false;
  if (ok) {
    p.HaveModemLines = ioctl(p.Fd, TIOCMGET, &p.SavedModemLines) == 0;
    ok = Configure(p, baud, parity);
  }
  if (!ok) {
    if (haveSettings) tcsetattr(p.Fd, TCSANOW, &p.SavedTermios);
    if (p.HaveModemLines) ioctl(p.Fd, TIOCMSET, &p.SavedModemLines);
    ReleaseDevice(p);
    failure.Fault = haveSettings ? PortFault::Refused : PortFault::NotSerial;
    failure.Baud = baud;
    RecordPortFailure(port, failure);
    return;
  }
  RecordPortFailure(port, failure);
  {
    std::lock_guard lock(p.Lock);
    p.OverflowCount = p.OverrunCount = p.BreakCount = p.FramingCount = p.ParityCount = 0;
    if (txSize > 1024) p.TxSize = std::min<uint16_t>(txSize, 32767);
    if (rxSize > 1024) p.RxSize = std::min<uint16_t>(rxSize, 32767);
    p.TxBuffer.assign(p.TxSize, 0);
    p.RxBuffer.assign(p.RxSize, 0);
    ring::ResetRings(p);
    p.LineDead = false;
    p.StopService = false;
    p.Closing = false;
    p.RxWaiting = false;
    p.ProgramReadAt = {};
    StartCountingLineErrors(p);
    p.IsOpen = true;
  }
  g_openBaud[port] = baud;
  p.Service = std::thread(ServiceLoop, &p);
}

void ClosePort(uint8_t port) {
  if (!ValidPort(port)) return;
  std::lock_guard life(g_lifecycle[port]);
  ClosePortLocked(port);
}

void DrainPort(uint8_t port) {
  if (!ValidPort(port)) return;
  std::lock_guard life(g_lifecycle[port]);
  if (Ports[port].IsOpen) DrainOutput(Ports[port], g_openBaud[port]);
}

namespace device {

bool Usable(const PortRecord& p) { return p.IsOpen && !p.LineDead && !p.Closing && p.Fd >= 0; }

void ReadInto(PortRecord& p) {
  // The wait that led here marked the program as the device's reader.
  if (!Usable(p) || p.RxCount >= p.RxSize) return;
  // Only what fits: the rest waits in the device for the next look.
  ReadLocked(p, static_cast<size_t>(p.RxSize) - p.RxCount);
}

void DiscardInput(PortRecord& p) {
  if (Usable(p)) tcflush(p.Fd, TCIFLUSH);
}

size_t WriteThrough(PortRecord& p, const uint8_t* data, size_t count) {
  // Bytes queued before these (or being written by the service thread,
  // which counts them until the device took them) go first.
  if (count == 0 || p.TxCount > 0 || !Usable(p)) return 0;
  ssize_t w = write(p.Fd, data, count);
  // A failing device is left to the service thread, which the queued bytes wake.
  return w > 0 ? static_cast<size_t>(w) : 0;
}

}  // namespace device

bool PortIsOpen(uint8_t port) {
  if (!ValidPort(port)) return false;
  std::lock_guard lock(Ports[port].Lock);
  return Ports[port].IsOpen;
}
