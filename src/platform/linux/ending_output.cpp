// A line on standard output from an ending (see platform/ending.h): stdio is flushed on a
// helper thread that is given a moment and then left behind (a stuck main thread may hold
// the stream's lock, or be blocked writing into a full pipe while holding it), and the line
// itself goes out with write(2) once the descriptor takes it, within a bound. A reader that
// has gone away (`| head`) costs the line, not the ending: SIGPIPE is blocked meanwhile.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/ending.h"

namespace Oculomata {
namespace Ending {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kFlushBound = std::chrono::milliseconds(1000);
constexpr auto kWriteBound = std::chrono::milliseconds(1000);

// SIGPIPE blocked on this thread (and on threads it starts) for the scope; a SIGPIPE the
// scope's own writes raised is taken back before the mask is restored, one that was pending
// before is left as it was.
class PipeSignalQuiet {
public:
  PipeSignalQuiet() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    sigset_t pending;
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
  }
  ~PipeSignalQuiet() {
    sigset_t pending;
    if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      timespec none{0, 0};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  PipeSignalQuiet(const PipeSignalQuiet&) = delete;
  PipeSignalQuiet& operator=(const PipeSignalQuiet&) = delete;

private:
  sigset_t pipe_, before_;
  bool wasPending_ = false;
};

// Flushes every stdio stream, giving up after the bound.
void flushStdio() {
  struct Flush {
    std::atomic<bool> done{false};
  };
  Flush* flush = new Flush;
  try {
    std::thread([flush] {
      std::fflush(nullptr);
      flush->done.store(true);
    }).detach();
  } catch (...) {
    delete flush;
    return;
  }
  const auto until = SteadyClock::now() + kFlushBound;
  while (!flush->done.load()) {
    // Still stuck: the helper keeps its record; the process ends in a moment.
    if (SteadyClock::now() > until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  delete flush;
}

}  // namespace

void line(const char* text) {
  PipeSignalQuiet quiet;
  flushStdio();
  char end = '\n';
  iovec parts[2] = {{const_cast<char*>(text), std::strlen(text)}, {&end, 1}};
  iovec* part = parts;
  int left = 2;
  const auto until = SteadyClock::now() + kWriteBound;
  while (left > 0) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
    if (wait <= 0) return;
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    const int ready = poll(&p, 1, static_cast<int>(wait));
    if (ready < 0 && errno == EINTR) continue;
    // Not taken in time, or nobody reads any more (a write would raise SIGPIPE).
    if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) || !(p.revents & POLLOUT)) return;
    ssize_t n = writev(STDOUT_FILENO, part, left);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return;
    while (left > 0 && static_cast<size_t>(n) >= part->iov_len) {
      n -= static_cast<ssize_t>(part->iov_len);
      ++part;
      --left;
    }
    if (left > 0) {
      part->iov_base = static_cast<char*>(part->iov_base) + n;
      part->iov_len -= static_cast<size_t>(n);
    }
  }
}

void exitNow(int status) {
  // The system call itself: glibc's _exit is the same call, but a sanitizer's _exit flushes
  // stdio first and would wait for the lock a stuck main thread holds.
  syscall(SYS_exit_group, status);
  _exit(status);  // not reached
}

}  // namespace Ending
}  // namespace Oculomata
