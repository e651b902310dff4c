// Orderly ends for the terminating signals (see signal_teardown.h and
// platform/signal_endings.h). The handler touches only atomics and pipes; the work runs on
// the main thread at a swap, on the listener thread, or, with no canvas open, on the thread
// that watches for the open data files.
#include "signal_teardown.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/ending.h"
#include "platform/signal_endings.h"

namespace Oculomata {
namespace SignalTeardown {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// How long the listener leaves the main thread to reach its next swap before it ends the
// program itself; many frames at any refresh rate.
constexpr auto kGrace = std::chrono::milliseconds(500);

// Who carries out the end: the main thread, or another (the listener, the files' watcher).
enum Claim { kNobody, kMainThread, kListener };

std::atomic<int> pendingSignal{0};     // the signal waiting for its tear-down; 0 none
std::atomic<int> openCanvases{0};      // written on the main thread, read by the handler
std::atomic<int> claimedBy{kNobody};   // who carries out the end
std::atomic<int> wakeWrite{-1};        // the pipe's write end, for the handler
std::atomic<bool> installed{false};    // the signals are taken over
std::atomic<bool> watched{false};      // data files have been open: their watcher ends the program
std::atomic<int> watcherWrite{-1};     // the watcher's pipe's write end, for the handler

// The pipe that wakes the listener; made on first use by either thread.
struct WakePipe {
  int read = -1, write = -1;
  WakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};
const WakePipe& wakePipe() {
  static const WakePipe pipe;
  return pipe;
}

// Listener only: when the listener takes over if the main thread has not.
bool deadlineSet = false;
std::chrono::steady_clock::time_point deadline;


void onSignal(int sig) {
  const int savedErrno = errno;
  int none = 0;
  // Nothing to tear down or close, or a second signal: the default action at once.
  if ((openCanvases.load() == 0 && !watched.load()) || !pendingSignal.compare_exchange_strong(none, sig))
    dieNow(sig);
  for (const int fd : {wakeWrite.load(), watcherWrite.load()}) {
    if (fd < 0) continue;
    const char byte = 1;
    ssize_t n = write(fd, &byte, 1);
    (void)n;  // a full pipe wakes its reader already
  }
  errno = savedErrno;
}

void takeOver(int sig) {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) != 0) return;
  // Ignored (a background job's SIGINT) or the program's own handler: left as it is.
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;  // the program's own system calls go on undisturbed
  sigaction(sig, &sa, nullptr);
}

// A child forked without exec has none of its parent's canvases to tear down (and no
// listener or watcher to end it): the signals taken over get their default action back, so
// that a SIGTERM ends the child at once, and nothing of the parent's waits.
void forgetInChild() {
  for (int sig : kSignals) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == onSignal) signal(sig, SIG_DFL);
  }
  openCanvases.store(0);
  pendingSignal.store(0);
  claimedBy.store(kNobody);
  installed.store(false);
  watched.store(false);
  deadlineSet = false;
}

// Takes the signals over, once (again in a forked child), from whichever thread comes first.
void takeOverOnce() {
  static const bool forkHandled = pthread_atfork(nullptr, nullptr, forgetInChild) == 0;
  (void)forkHandled;
  if (installed.exchange(true)) return;
  for (int sig : kSignals) takeOver(sig);
}

// Ends the process on a thread other than the main one: the ending's work (the data, then
// the mode back through the guardian); the cursor and the grabs go back with the connection
// when the process dies.
[[noreturn]] void endOnThisThread(int sig) {
  Ending::runWork("signal");
  dieNow(sig);
}

// The watcher of the data files: a signal that comes while no canvas is open ends the
// program here (with a canvas open, the canvas's ending takes it, at a swap, on the
// listener, or when the last canvas closes).
void watchForSignals(int fd) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // the handler runs on the program's threads
  for (;;) {
    // Looked at first too: a signal may have come before the pipe was there to say so.
    const int sig = pendingSignal.load();
    int none = kNobody;
    if (sig != 0 && openCanvases.load() == 0 && claimedBy.compare_exchange_strong(none, kListener))
      endOnThisThread(sig);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
    char drain[16];
    while (read(fd, drain, sizeof drain) > 0) {
    }
  }
}

}  // namespace

void canvasOpened() {
  wakeWrite.store(wakePipe().write);
  takeOverOnce();
  openCanvases.fetch_add(1);
}

void canvasClosed() {
  if (openCanvases.fetch_sub(1) == 1 && pendingSignal.load() != 0 && claimForMainThread()) dieOfSignal();
}

bool requested() { return pendingSignal.load(std::memory_order_relaxed) != 0; }

bool claimForMainThread() {
  int none = kNobody;
  return claimedBy.compare_exchange_strong(none, kMainThread);
}

void dieOfSignal() {
  if (claimedBy.load() == kListener) {
    for (;;) pause();  // the listener is ending the process
  }
  Ending::runWork("signal");  // done already where the canvases were torn down
  const int sig = pendingSignal.load();
  dieNow(sig != 0 ? sig : SIGTERM);
}

void dieNow(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // only if the signal could not end the process
}

int listenerFd() { return wakePipe().read; }

int listenerTimeout(int timeoutMs) {
  if (!deadlineSet) return timeoutMs;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count() + 1;
  const int wait = static_cast<int>(std::max<long long>(0, left));
  return timeoutMs < 0 ? wait : std::min(timeoutMs, wait);
}

void listenerStep() {
  char drain[16];
  while (read(wakePipe().read, drain, sizeof drain) > 0) {
  }
  const int sig = pendingSignal.load();
  if (sig == 0) return;
  if (claimedBy.load() != kNobody) {
    deadlineSet = false;  // the main thread is at it
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!deadlineSet) {
    deadlineSet = true;
    deadline = now + kGrace;
    return;
  }
  if (now < deadline) return;
  int none = kNobody;
  if (!claimedBy.compare_exchange_strong(none, kListener)) {
    deadlineSet = false;
    return;
  }
  // The main thread has not reached a swap: the end is carried out here.
  endOnThisThread(sig);
}

}  // namespace SignalTeardown

namespace SignalEndings {

void install() {
  // Once per process: a thread does not survive a fork, so a child starts its own.
  static std::atomic<long> watcherOf{0};
  const long me = static_cast<long>(getpid());
  if (watcherOf.exchange(me) != me) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    try {
      std::thread(SignalTeardown::watchForSignals, fds[0]).detach();
    } catch (...) {
      close(fds[0]);
      close(fds[1]);
      watcherOf.store(0);
      return;
    }
    // One there already is a parent's, copied into this child: its reader is gone.
    const int old = SignalTeardown::watcherWrite.exchange(fds[1]);
    if (old >= 0) close(old);
  }
  SignalTeardown::takeOverOnce();
  SignalTeardown::watched.store(true);
}

}  // namespace SignalEndings
}  // namespace Oculomata
