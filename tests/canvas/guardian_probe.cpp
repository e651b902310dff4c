// A program for the tests of how a program with an open canvas ends. It starts the framework
// (and so the input listener), opens a canvas as argv[1] asks, writes "open <pid> <w>x<h>" on
// standard output, and then does what argv[2] asks.
//   argv[1]: switch   800x600 at 60 Hz (a mode switch on a server that starts in 1024x768)
//            same     1024x768 at 60 Hz (the mode the server is in: no switch)
//            current  the display's current mode, Canvas(FULLSCREEN)
//   argv[2]: flip     flips for ever and never reads a key
//            stuck    spins for ever: no flip, no key (a zero sleep now and then, so that
//                     ThreadSanitizer, which delivers signals at library calls, gets one)
//            segv     after a line on standard input, writes through a null pointer
//            abort    after a line on standard input, calls abort()
//            exit     after a line on standard input, calls exit(50) with the canvas open
//            close    after a line on standard input, releases the canvas, writes "closed",
//                     and exits 0 when standard input ends
//            escape   flips until Escape is pushed, exits 0
//            quiet    switches the emergency chord off, flips until Q is pushed, exits 0
//            spam     writes lines on standard output for ever (blocked for good, holding
//                     stdout's lock, once a reader stops reading)
//            query    reads the front buffer back for ever (a round trip to the X server)
//            fork     forks a child that calls exit(0), then one that waits until SIGTERM
//                     ends it, and writes how each ended ("child exit: ...", "child term:
//                     ..."); then flips 30 times, writes "flipped", and exits 0 at the end
//                     of standard input
//            restored asks the mode guardian to restore the mode now, switches to 800x600
//                     again through a connection of its own, writes "switched", then spins
//            write    runs without the input listener; after a line on standard input (the server
//                     is gone by then) writes on the canvas's own X connection, as Xlib
//                     would, which raises SIGPIPE; then flips for ever
//   argv[3] gamma: once open, loads a gamma table of its own (red squared, green and blue
//            inverted) and writes "gamma loaded", before doing what argv[2] asks.
//            pipe     with a SIGPIPE handler of its own, installed before the canvas opened
//                     (none when argv[3] is "default"), writes into a pipe whose reader is
//                     gone and writes "handled" when its handler ran; then, as "flip", flips
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/initialize.h"
#include "canvas/canvas.h"
#include "core/color.h"
#include "core/exception.h"
#include "image/image.h"
#include "input/input.h"
#include "mode_guardian.h"
#include "randr_mode.h"

using namespace Oculomata;

namespace {
// Global, so a canvas still open at exit() is reachable (no leak is reported).
Canvas* canvas = nullptr;

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Keeps the loaded GL drivers loaded to the end: ThreadSanitizer ends a program whose driver,
// named in its suppressions, is unloaded when the canvas closes its connection.
void holdDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

void waitForLine() {
  char c = 0;
  while (read(0, &c, 1) == 1 && c != '\n') {
  }
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Waits for the child, at most about 20 s; then kills it and says so.
std::string ending(pid_t child) {
  int status = 0;
  for (int i = 0; i < 2000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return describe(status);
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return "still running";
}

// Forks, with the canvas open, one child that calls exit(0) and one that waits for signals;
// says how each ended.
void forkChildren() {
  pid_t child = fork();
  if (child == 0) std::exit(0);
  say("child exit: " + ending(child));
  int ready[2];
  if (pipe(ready) != 0) return;
  child = fork();
  if (child == 0) {
    close(ready[0]);
    ssize_t n = write(ready[1], "r", 1);
    (void)n;
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  ssize_t n = read(ready[0], &c, 1);
  (void)n;
  close(ready[0]);
  kill(child, SIGTERM);
  say("child term: " + ending(child));
}

volatile sig_atomic_t pipeHandled = 0;
void onPipe(int) { pipeHandled = 1; }

// Writes into a pipe whose reader is gone.
void writeToClosedPipe() {
  int fds[2];
  if (pipe(fds) != 0) return;
  close(fds[0]);
  ssize_t n = write(fds[1], "x", 1);
  (void)n;
  close(fds[1]);
}

void flipUntil(Canvas& canvas, Keyboard::KeyCode key) {
  for (;;) {
    canvas.clear(Color::gray, Canvas::BACK);
    canvas.flip(1);
    if (key != Keyboard::UNBOUND && Input::get(key, Keyboard::PUSHED)) return;
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Oculomata::initialize();
  const char* what = argv[2];
  if (is(what, "quiet")) Input::setEmergencyChord(false);
  if (is(what, "write")) Input::stopListener();  // the main thread alone meets the loss
  if (is(what, "pipe") && !(argc > 3 && is(argv[3], "default"))) signal(SIGPIPE, onPipe);

  try {
    if (is(argv[1], "switch"))
      canvas = new Canvas(800, 600, 32, 60.0, Canvas::FULLSCREEN);
    else if (is(argv[1], "same"))
      canvas = new Canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    else
      canvas = new Canvas(Canvas::FULLSCREEN);
  } catch (const Exception& e) {
    std::printf("%s\n", Exception(e).to_s().c_str());
    return 1;
  }
  holdDrivers();
  std::printf("open %d %dx%d\n", static_cast<int>(getpid()), canvas->getWidth(), canvas->getHeight());
  std::fflush(stdout);
  if (argc > 3 && is(argv[3], "gamma")) {
    std::vector<double> r(256), inverted(256);
    for (int i = 0; i < 256; ++i) {
      r[i] = (i / 255.0) * (i / 255.0);
      inverted[i] = 1 - i / 255.0;
    }
    canvas->loadGammaTable(r, inverted, inverted);
    say("gamma loaded");
  }

  if (is(what, "flip")) flipUntil(*canvas, Keyboard::UNBOUND);
  if (is(what, "stuck")) {
    volatile unsigned long spins = 0;
    for (;;) {
      for (int i = 0; i < 1000000; ++i) spins = spins + 1;
      timespec zero{0, 0};
      nanosleep(&zero, nullptr);
    }
  }
  if (is(what, "segv")) {
    waitForLine();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (is(what, "abort")) {
    waitForLine();
    std::abort();
  }
  if (is(what, "exit")) {
    waitForLine();
    std::exit(50);
  }
  if (is(what, "close")) {
    waitForLine();
    delete canvas;
    std::printf("closed\n");
    std::fflush(stdout);
    waitForLine();
    return 0;
  }
  if (is(what, "spam")) {
    for (unsigned long i = 0;; ++i) std::printf("line %lu of output nobody reads any more\n", i);
  }
  if (is(what, "query")) {
    glReadBuffer(GL_FRONT);
    Image image;
    Rectangle area(16, 16);
    for (;;) canvas->to(image, area);
  }
  if (is(what, "fork")) {
    forkChildren();
    for (int i = 0; i < 30; ++i) {
      canvas->clear(Color::gray, Canvas::BACK);
      canvas->flip(1);
    }
    say("flipped");
    waitForLine();
    return 0;
  }
  if (is(what, "restored")) {
    ModeGuardian::restoreNow();
    ::Display* d = XOpenDisplay(nullptr);
    ScreenMode small;
    if (!d || !findScreenMode(d, DefaultScreen(d), 800, 600, 60.0, small) ||
        !switchScreenMode(d, DefaultScreen(d), small))
      return 3;
    XCloseDisplay(d);
    say("switched");
    volatile unsigned long spins = 0;
    for (;;) spins = spins + 1;
  }
  if (is(what, "write")) {
    waitForLine();
    const char request[4] = {127, 0, 1, 0};  // NoOperation
    ssize_t n = write(ConnectionNumber(glXGetCurrentDisplay()), request, sizeof request);
    (void)n;
    flipUntil(*canvas, Keyboard::UNBOUND);
  }
  if (is(what, "pipe")) {
    writeToClosedPipe();
    if (pipeHandled) say("handled");
    flipUntil(*canvas, Keyboard::UNBOUND);
  }
  if (is(what, "escape")) flipUntil(*canvas, Keyboard::ESCAPE);
  if (is(what, "quiet")) flipUntil(*canvas, Keyboard::Q);
  delete canvas;
  return 0;
}
