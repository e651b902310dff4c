// The end of the program when its X server is lost (see lost_server.h).
#include "lost_server.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/ending.h"
#include "signal_teardown.h"

namespace Oculomata {
namespace LostServer {

namespace {

// The watched connections and their descriptors (plus one, so that 0, the value before any
// initialiser runs, means none). Slots are written on the main thread and read by the
// handlers on any thread, so each is atomic; canvases open at once are few.
constexpr int kSlots = 16;
std::atomic<::Display*> watched[kSlots];
std::atomic<int> watchedFds[kSlots];
XIOErrorHandler previousHandler = nullptr;  // main thread, set once
bool handlersSet = false;                   // main thread
std::atomic<bool> pipeHandlerOurs{false};   // SIGPIPE goes to onBrokenPipe

bool isWatched(::Display* d) {
  for (auto& slot : watched)
    if (slot.load() == d) return true;
  return false;
}

bool anyWatched() {
  for (auto& slot : watched)
    if (slot.load() != nullptr) return true;
  return false;
}

// One line, then the end. The main thread's handler and the listener may both find the loss:
// the first to come reports, the other waits for the end it brings.
[[noreturn]] void endProgram(::Display* d) {
  static std::atomic<bool> reporting{false};
  if (reporting.exchange(true)) {
    for (;;) pause();
  }
  const char* name = d ? DisplayString(d) : nullptr;
  char line[512];
  std::snprintf(line, sizeof line, "Lost the connection to the X display \"%s\".", name && *name ? name : "?");
  // Not exit(): atexit work and static destructors would call Xlib on the dead connection,
  // with Xlib's lock on it possibly held. The mode guardian puts the mode back if the server
  // is still there and only this connection was lost.
  Ending::end("error", line, 1);
}

int onIOError(::Display* d) {
  if (isWatched(d)) endProgram(d);
  if (previousHandler) return previousHandler(d);
  endProgram(d);  // nobody else's connection either: report it all the same
}

// Async-signal-safe: whether the server has hung up on a watched connection.
bool aWatchedConnectionIsGone() {
  for (auto& slot : watchedFds) {
    const int fd = slot.load() - 1;
    if (fd < 0) continue;
    pollfd p{fd, POLLRDHUP, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP))) return true;
  }
  return false;
}

void onBrokenPipe(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // Raised by a write of this process (the kernel names the process itself as the sender),
  // while the server has gone away: the write fails with EPIPE, and Xlib reports the loss.
  if (info && info->si_code == SI_USER && info->si_pid == getpid() && aWatchedConnectionIsGone()) {
    errno = savedErrno;
    return;
  }
  // Anything else gets the default action: the process dies of the signal.
  SignalTeardown::dieNow(sig);
}

// Takes SIGPIPE over while its disposition is the default.
void takeOverBrokenPipe() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction sa {};
  sa.sa_sigaction = onBrokenPipe;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  if (sigaction(SIGPIPE, &sa, nullptr) == 0) pipeHandlerOurs.store(true);
}

// A child forked without exec watches nothing of its parent's, and gets the default
// SIGPIPE back where the handler was ours.
void forgetInChild() {
  for (auto& slot : watched) slot.store(nullptr);
  for (auto& slot : watchedFds) slot.store(0);
  if (!pipeHandlerOurs.exchange(false)) return;
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if (!(current.sa_flags & SA_SIGINFO) || current.sa_sigaction != onBrokenPipe) return;
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace

void watch(::Display* display) {
  if (!handlersSet) {
    previousHandler = XSetIOErrorHandler(onIOError);
    takeOverBrokenPipe();
    pthread_atfork(nullptr, nullptr, forgetInChild);
    handlersSet = true;
  }
  for (int i = 0; i < kSlots; ++i) {
    ::Display* empty = nullptr;
    if (watched[i].compare_exchange_strong(empty, display)) {
      watchedFds[i].store(ConnectionNumber(display) + 1);
      return;
    }
  }
}

void unwatch(::Display* display) {
  for (int i = 0; i < kSlots; ++i) {
    if (watched[i].load() != display) continue;
    watchedFds[i].store(0);
    ::Display* mine = display;
    if (watched[i].compare_exchange_strong(mine, nullptr)) return;
  }
}

void listenerLost(::Display* display) {
  if (anyWatched()) endProgram(display);
}

}  // namespace LostServer
}  // namespace Oculomata
