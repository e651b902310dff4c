// The display-mode guardian (see mode_guardian.h): the program's side, which starts it and
// talks to it, and the guardian's side, which runs in the started copy before main.
//
// One byte per message on the socket pair. Program to guardian: 'S' stand down, 'X' put the
// mode back now, 'G' the program is about to load gamma tables (put the ones found at the
// guardian's start back too). Guardian to program: 'R' ready, 'D' the mode is back. The end of the stream
// (the program's end closed, in every process that held it) means the program is gone.
#include "mode_guardian.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "crtc_gamma.h"
#include "platform/ending.h"

extern char** environ;

namespace Oculomata {

namespace {

const char* const kMarker = "--oculomata-mode-guardian";
constexpr int kGuardianFd = 3;  // the guardian's end of the pair, in the guardian
// Exec, dynamic loading and an X connection take a few milliseconds; the bound is generous
// for a machine under load (or a sanitizer build, which loads slowly).
constexpr int kReadyTimeoutMs = 10000;
constexpr int kRestoreTimeoutMs = 5000;
// A guardian that cannot reach a server that still accepts its connection gives up.
constexpr unsigned kRestoreAlarmSeconds = 10;

bool tell(int fd, char message) {
  for (;;) {
    ssize_t n = send(fd, &message, 1, MSG_NOSIGNAL);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Reads until the byte expected arrives; false on the end of the stream, an error or timeout.
bool awaitByte(int fd, char expected, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char c = 0;
    ssize_t n = recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == expected) return true;
  }
}

// ---- The program's side. Everything below is guarded by lock. ----

std::mutex lock;
int channel = -1;      // the program's end of the pair; -1 when no guardian is engaged
int engagements = 0;   // switched canvases still open

// A child forked without exec (a test's death test, a program's own worker) must not hold the
// program's end: the guardian would wait for the child's end too. It starts with none.
void lockForFork() { lock.lock(); }
void unlockAfterFork() { lock.unlock(); }
void forgetInChild() {
  if (channel >= 0) close(channel);
  channel = -1;
  engagements = 0;
  lock.unlock();
}

void reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

pid_t spawnGuardian(int theirs, const char* displayName, int screen, const ScreenMode& mode) {
  std::string args[] = {"oculomata-guardian",        kMarker,
                        std::to_string(getpid()),    displayName,
                        std::to_string(screen),      std::to_string(mode.sizeIndex),
                        std::to_string(mode.rotation), std::to_string(mode.rate)};
  char* argv[sizeof args / sizeof args[0] + 1];
  for (size_t i = 0; i < sizeof args / sizeof args[0]; ++i) argv[i] = args[i].data();
  argv[sizeof args / sizeof args[0]] = nullptr;

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, theirs, kGuardianFd);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&files, kGuardianFd + 1);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A session of its own: a Ctrl-C, a hang-up or a kill of the program's process group does
  // not reach the guardian.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : -1;
}

// ---- The guardian's side: runs single-threaded in the started copy, before main. ----

int leaveQuietly(::Display*) { _exit(0); }  // the server is gone: nothing left to restore
int ignoreError(::Display*, XErrorEvent*) { return 0; }

void closeOtherDescriptors() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, kGuardianFd + 1, ~0u, 0) == 0) return;
#endif
  long last = sysconf(_SC_OPEN_MAX);
  if (last < 0 || last > 65536) last = 65536;
  for (int fd = kGuardianFd + 1; fd < last; ++fd) close(fd);
}

long argument(char** argv, int i) { return std::strtol(argv[i], nullptr, 10); }

// The gamma tables found when the guardian started, and whether the program said it loads
// its own. The guardian is single-threaded.
std::vector<CrtcGamma> originalGamma;
bool gammaLoaded = false;

// A guardian engaged for gamma tables alone has no mode to put back (size index -1).
void restore(::Display* d, int screen, const ScreenMode& original) {
  alarm(kRestoreAlarmSeconds);
  if (original.sizeIndex >= 0) switchScreenMode(d, screen, original);
  if (gammaLoaded) restoreScreenGamma(d, originalGamma);
  XSync(d, False);
  alarm(0);
}

[[noreturn]] void guardianMain(int argc, char** argv) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) signal(sig, SIG_IGN);
  closeOtherDescriptors();
  if (argc < 8) _exit(2);
  const char* displayName = argv[3];
  const int screen = static_cast<int>(argument(argv, 4));
  ScreenMode original;
  original.sizeIndex = static_cast<int>(argument(argv, 5));
  original.rotation = static_cast<unsigned short>(argument(argv, 6));
  original.rate = static_cast<short>(argument(argv, 7));

  // This copy is the program's child; its own child carries on, so the guardian is nobody's.
  pid_t carryOn = fork();
  if (carryOn != 0) _exit(carryOn < 0 ? 1 : 0);
  prctl(PR_SET_NAME, "oculomata-guard");

  ::Display* d = XOpenDisplay(displayName);
  if (!d) _exit(1);  // the program sees its end close without 'R'
  XSetIOErrorHandler(leaveQuietly);
  XSetErrorHandler(ignoreError);
  ScreenMode now;
  if (screen < 0 || screen >= ScreenCount(d) || !currentScreenMode(d, screen, now)) _exit(1);
  originalGamma = readScreenGamma(d, screen);
  if (!tell(kGuardianFd, 'R')) _exit(0);

  // Every restore puts back the original mode from whatever mode is current then (nothing is
  // switched when it is already there): after a restore on request the program may switch
  // again before it dies, and its death is undone all the same.
  for (;;) {
    pollfd fds[2] = {{kGuardianFd, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) _exit(0);
    if (fds[1].revents & POLLIN) {
      while (XPending(d) > 0) {  // nothing is selected; errors and notifies are dropped
        XEvent ev;
        XNextEvent(d, &ev);
      }
    }
    if (!fds[0].revents) continue;
    char c = 0;
    ssize_t n = recv(kGuardianFd, &c, 1, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n == 1 && c == 'S') _exit(0);
    if (n == 1 && c == 'G') {
      gammaLoaded = true;
      continue;
    }
    if (n == 1 && c == 'X') {
      restore(d, screen, original);
      tell(kGuardianFd, 'D');
      continue;
    }
    if (n == 1) continue;
    // The end of the stream: the program is gone without standing the guardian down.
    restore(d, screen, original);
    _exit(0);
  }
}

// Runs before the program's own static initialisers (priority 101 comes before the default
// ones); in an ordinary start it only looks at argv[1]. glibc hands constructors argc and argv.
#ifdef __GLIBC__
__attribute__((constructor(101))) void runGuardianWhenAsked(int argc, char** argv, char**) {
  if (argc >= 2 && argv && argv[1] && std::strcmp(argv[1], kMarker) == 0) guardianMain(argc, argv);
}
constexpr bool kCanStart = true;
#else
constexpr bool kCanStart = false;  // another C library may call constructors without arguments
#endif

}  // namespace

namespace ModeGuardian {

namespace {
// Starts a guardian that keeps original (size index -1: no mode); lock held, none engaged.
bool startLocked(::Display* display, int screen, const ScreenMode& original) {
  static const bool forkHandled = pthread_atfork(lockForFork, unlockAfterFork, forgetInChild) == 0;
  (void)forkHandled;
  if (!kCanStart) return false;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // Kept off descriptor 3 here: a dup2 onto itself would leave it closed at exec.
  int theirs = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  close(pair[1]);
  if (theirs < 0) {
    close(pair[0]);
    return false;
  }
  const pid_t started = spawnGuardian(theirs, DisplayString(display), screen, original);
  close(theirs);
  const bool ready = started > 0 && awaitByte(pair[0], 'R', kReadyTimeoutMs);
  if (started > 0) {
    int status = 0;
    // Still running without having answered (not a program of ours?): end it.
    if (!ready && waitpid(started, &status, WNOHANG) == 0) kill(started, SIGKILL);
    reap(started);
  }
  if (!ready) {
    tell(pair[0], 'S');  // a guardian that answers late must not restore anything
    close(pair[0]);
    return false;
  }
  channel = pair[0];
  engagements = 1;
  // Every ending puts the mode back through the guardian, after the data are written.
  Ending::atEnding([](const char*) { restoreNow(); }, Ending::DEVICE);
  return true;
}
}  // namespace

bool engage(::Display* display, int screen, const ScreenMode& original) {
  std::lock_guard<std::mutex> hold(lock);
  if (channel >= 0) {
    ++engagements;
    return true;
  }
  return startLocked(display, screen, original);
}

bool engageGamma(::Display* display, int screen) {
  std::lock_guard<std::mutex> hold(lock);
  if (channel >= 0) {
    ++engagements;
  } else {
    ScreenMode none;
    none.sizeIndex = -1;
    if (!startLocked(display, screen, none)) return false;
  }
  return tell(channel, 'G');
}

void disengage() {
  std::lock_guard<std::mutex> hold(lock);
  if (engagements == 0 || --engagements > 0) return;
  tell(channel, 'S');
  close(channel);
  channel = -1;
}

void restoreNow() {
  // The main thread may be starting a guardian; past the bound the guardian still restores
  // when the program ends. (A plain mutex tried in turns: timed locks escape ThreadSanitizer.)
  std::unique_lock<std::mutex> hold(lock, std::defer_lock);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRestoreTimeoutMs);
  while (!hold.try_lock()) {
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (channel < 0) return;
  if (tell(channel, 'X')) awaitByte(channel, 'D', kRestoreTimeoutMs);
}

}  // namespace ModeGuardian
}  // namespace Oculomata
