// The Linux marker devices: a serial port through termios, a parallel port through ppdev.
#include "platform/marker_devices.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "ppdev_calls.h"

namespace Oculomata {

namespace {
// Sends single marker bytes to a serial or a parallel port and turns each failure into a reason
// for the caller. Both classes follow one path: open first closes what was held, prepares a local
// descriptor and stores it in fd_ only once all steps succeeded, so a negative fd_ means closed
// and write refuses. The serial side bounds its wait for buffer space with poll; the parallel side
// goes through a replaceable table of system calls. Two small helpers give the executable's path
// and stream time in seconds.
std::string systemReason(int error) { return std::strerror(error); }

// The termios speed for baud, or B0 when the system has none.
speed_t speedFor(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    // B0 means hang up in termios, so it can stand for "no such rate"; open must reject it before
    // setting any speed. A baud of 0 or 12345 ends here.
    default: return B0;
  }
}

// The C library's open and ioctl are variadic; these fixed signatures let them be stored as plain
// function pointers.
int systemOpen(const char* path, int flags) { return ::open(path, flags); }
int systemIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
int systemClose(int fd) { return ::close(fd); }
}  // namespace

bool APISerialPort::open(const std::string& path, int baud, std::string& reason) {
  close();
  const speed_t speed = speedFor(baud);
  if (speed == B0) {
    reason = "the baud rate " + std::to_string(baud) + " is not one the system's serial ports offer";
    return false;
  }
  // Not the controlling terminal; non-blocking, so neither the opening nor a write waits on
  // the modem lines or a full buffer past the caller's bound.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open it: " + systemReason(errno);
    return false;
  }
  termios t;
  if (tcgetattr(fd, &t) != 0) {
    // The reason is built before the descriptor is closed, since close may overwrite errno.
    reason = errno == ENOTTY ? std::string("it is not a serial port") : "cannot read its settings: " + systemReason(errno);
    ::close(fd);
    return false;
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;          // no modem control
  // Without HUPCL, closing the port does not drop the modem lines; the frame is 8 data bits, no
  // parity, one stop bit.
  t.c_cflag &= ~(CRTSCTS | HUPCL | CSTOPB | PARENB);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);  // no software flow control
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetospeed(&t, speed) != 0 || cfsetispeed(&t, speed) != 0 || tcsetattr(fd, TCSANOW, &t) != 0) {
    reason = "the port refuses the baud rate " + std::to_string(baud) + ": " + systemReason(errno);
    ::close(fd);
    return false;
  }
  // tcsetattr succeeds when any one setting took: read back what the device keeps.
  termios kept;
  if (tcgetattr(fd, &kept) != 0 || cfgetospeed(&kept) != speed) {
    reason = "the port refuses the baud rate " + std::to_string(baud);
    ::close(fd);
    return false;
  }
  // Drops bytes queued in either direction before this opening, so that no stale data goes out
  // ahead of the first marker.
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  return true;
}

// Tries the write first and polls only when the buffer is full, so the usual marker costs one
// system call. A negative timeoutMs makes poll wait without limit.
bool APISerialPort::write(unsigned char byte, int timeoutMs, std::string& reason) {
  if (fd_ < 0) {
    reason = "the port is closed";
    return false;
  }
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      reason = "cannot write to it: " + systemReason(errno);
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready == 0) {
      reason = "its buffer stayed full for " + std::to_string(timeoutMs) + " ms";
      return false;
    }
    if (ready < 0 && errno != EINTR) {
      reason = "cannot wait for it: " + systemReason(errno);
      return false;
    }
    // After an interrupted poll revents is still 0, so the loop goes round and tries the write
    // again.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      reason = "the device went away";
      return false;
    }
  }
}

void APISerialPort::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

PpdevCalls systemPpdevCalls() { return PpdevCalls{systemOpen, systemIoctl, systemClose}; }

// Returns a reference to the one shared table, so a change made through it affects every later
// open, write and close of a parallel port.
PpdevCalls& ppdevCalls() {
  static PpdevCalls calls = systemPpdevCalls();
  return calls;
}

bool APIParallelPort::open(const std::string& path, std::string& reason) {
  close();
  PpdevCalls& sys = ppdevCalls();
  const int fd = sys.open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open it: " + systemReason(errno);
    return false;
  }
  // ppdev accepts data writes only from a descriptor that has claimed the port.
  if (sys.ioctl(fd, PPCLAIM, nullptr) != 0) {
    reason = errno == ENOTTY || errno == EINVAL ? std::string("it is not a parallel port (ppdev)")
                                                : "cannot claim it: " + systemReason(errno);
    sys.close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool APIParallelPort::write(unsigned char byte, std::string& reason) {
  if (fd_ < 0) {
    reason = "the port is closed";
    return false;
  }
  unsigned char data = byte;
  if (ppdevCalls().ioctl(fd_, PPWDATA, &data) != 0) {
    reason = "cannot set its data lines: " + systemReason(errno);
    return false;
  }
  return true;
}

void APIParallelPort::close() {
  if (fd_ < 0) return;
  PpdevCalls& sys = ppdevCalls();
  // The release needs the descriptor still open, so it comes before the close.
  sys.ioctl(fd_, PPRELEASE, nullptr);
  sys.close(fd_);
  fd_ = -1;
}

std::string executablePath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminator and cuts silently; a result that fills all 4096 bytes may be cut,
  // so it counts as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

// Ticks are nanoseconds here: 1500000000 gives 1.5.
double streamClockSeconds(Clock t) { return static_cast<double>(t.ticks) / 1e9; }

}  // namespace Oculomata
