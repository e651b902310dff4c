// The Linux full-screen canvas: the X display named by DISPLAY, its mode switched
// through RandR (randr_mode) under the eye of a guardian process (mode_guardian), a window
// covering the screen (fullscreen_window), and a double-buffered GLX context on it whose
// swaps are paced (swap_pacing). A terminating signal tears the canvases down at the next
// swap (signal_teardown); a lost server ends the program with a clear line (lost_server).
#include "platform/canvas_properties.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/aux_framebuffer.h"
#include "canvas_owner.h"
#include "desktop_window.h"
#include "fullscreen_window.h"
#include "heap_policy.h"
#include "core/exception.h"
#include "front_copy.h"
#include "lost_server.h"
#include "mode_guardian.h"
#include "platform/ending.h"
#include "randr_mode.h"
#include "signal_teardown.h"
#include "swap_pacing.h"
#include "x_error_trap.h"

namespace Oculomata {

struct APICanvasProperties::Impl {
  ::Display* display = nullptr;
  int screen = 0;
  FullscreenWindow screenWindow;
  GLXContext context = nullptr;
  bool modeSwitched = false;
  bool guarded = false;  // a mode guardian was engaged for this canvas
  ScreenMode savedMode;
  int width = 0, height = 0, colorDepth = 0;
  double refreshRate = 60.0;
  SwapPacer pacer;
  AuxFramebuffer aux;
  WindowFrontCopy front;
  bool created = false;
  Impl* olderOpen = nullptr;  // the canvas opened before this one and still open
  pid_t owner = 0;            // the process that opened it (a forked child is not)
};

namespace {
const char* const kApiError = "API Error";

// The most recently opened canvas that is still open; each points at the one opened
// before it. Main thread only.
APICanvasProperties::Impl* newestOpen = nullptr;

// A program that ends with exit() while a canvas is open (a key query may do that)
// would leave the display in the canvas's mode: the X server ends grabs and windows of a
// closed connection but keeps its mode. Put the saved modes back at exit.
// A child forked without exec runs this too: the canvases are its parent's, and it leaves
// them alone.
void restoreModesAtExit() {
  for (APICanvasProperties::Impl* s = newestOpen; s; s = s->olderOpen) {
    if (s->owner != getpid()) continue;
    if (s->display && s->modeSwitched) {
      switchScreenMode(s->display, s->screen, s->savedMode);
      XSync(s->display, False);
      s->modeSwitched = false;
    }
    if (s->guarded) ModeGuardian::disengage();
    s->guarded = false;
  }
}

// In a child forked without exec: its copies of the canvases' connections are closed, so
// that the X server still sees the parent's connections end when the parent ends. Nothing is
// sent on them: the byte stream is the parent's.
void closeConnectionsInChild() {
  for (APICanvasProperties::Impl* s = newestOpen; s; s = s->olderOpen)
    if (s->display) close(ConnectionNumber(s->display));
}

void linkOpen(APICanvasProperties::Impl* s) {
  static const bool registered = std::atexit(restoreModesAtExit) == 0 &&
                                 pthread_atfork(nullptr, nullptr, closeConnectionsInChild) == 0;
  (void)registered;
  CanvasOwner::opened();
  s->olderOpen = newestOpen;
  newestOpen = s;
  SignalTeardown::canvasOpened();
}

// True when s was linked.
bool unlinkOpen(APICanvasProperties::Impl* s) {
  bool found = false;
  for (APICanvasProperties::Impl** p = &newestOpen; *p; p = &(*p)->olderOpen)
    if (*p == s) {
      *p = s->olderOpen;
      found = true;
      break;
    }
  s->olderOpen = nullptr;
  return found;
}

[[noreturn]] void fail(const std::string& message) {
  throw Exception(typeid(APICanvasProperties), kApiError, message);
}

std::string displayName() {
  const char* name = std::getenv("DISPLAY");
  return name && *name ? std::string("\"") + name + "\"" : std::string("(DISPLAY is not set)");
}

// Bits per pixel of the screen's default depth (32 for 24-bit colour).
int bitsPerPixel(::Display* display, int screen) {
  const int depth = DefaultDepth(display, screen);
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bpp = depth;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) bpp = formats[i].bits_per_pixel;
  if (formats) XFree(formats);
  return bpp;
}

// Tears down whatever of the set-up exists, in reverse order; safe on a partial set-up.
void tearDown(APICanvasProperties::Impl& s) {
  if (!s.display) return;
  const bool wasOpen = unlinkOpen(&s);
  if (s.context) {
    if (glXGetCurrentContext() == s.context) {
      s.aux.destroy();
      glXMakeCurrent(s.display, None, nullptr);
      // Another canvas still open gets its context back, so drawing goes on there.
      if (APICanvasProperties::Impl* other = newestOpen) {
        glXMakeCurrent(other->display, other->screenWindow.window, other->context);
        AuxFramebuffer::activate(&other->aux);
      }
    }
    glXDestroyContext(s.display, s.context);
    s.context = nullptr;
  }
  if (AuxFramebuffer::active() == &s.aux) AuxFramebuffer::activate(nullptr);
  s.screenWindow.close(s.display);
  if (s.modeSwitched) switchScreenMode(s.display, s.screen, s.savedMode);
  s.modeSwitched = false;
  XSync(s.display, False);
  // The mode is back: the guardian stands down.
  if (s.guarded) ModeGuardian::disengage();
  s.guarded = false;
  XCloseDisplay(s.display);
  LostServer::unwatch(s.display);
  s.display = nullptr;
  if (wasOpen) SignalTeardown::canvasClosed();  // ends the process when a signal waits
}

// A terminating signal waits: every open canvas, newest first, gives back the mode, then the
// cursor and the grabs, and is released; then the process dies of the signal.
[[noreturn]] void endForSignal() {
  if (SignalTeardown::claimForMainThread()) {
    Ending::runWork("signal");  // the data and the logs first, then the guardian's mode
    while (APICanvasProperties::Impl* s = newestOpen) {
      if (s->modeSwitched) switchScreenMode(s->display, s->screen, s->savedMode);
      s->modeSwitched = false;
      s->screenWindow.giveBack(s->display);
      XSync(s->display, False);
      tearDown(*s);
      s->created = false;
    }
  }
  SignalTeardown::dieOfSignal();
}

// Takes the screen and makes the context; the display is open and in its mode.
void takeScreen(APICanvasProperties::Impl& s) {
  keepFreedMemoryForFrames();
  ::Display* d = s.display;
  s.width = DisplayWidth(d, s.screen);
  s.height = DisplayHeight(d, s.screen);
  s.colorDepth = bitsPerPixel(d, s.screen);

  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, None};
  XVisualInfo* visual = glXChooseVisual(d, s.screen, attributes);
  if (!visual) fail("No double-buffered RGB OpenGL visual on the X display " + displayName() + ".");

  s.screenWindow.open(d, s.screen, *visual, s.width, s.height,
                      chooseCanvasWindowKind(readDesktopFacts(d, s.screen)));
  const Window window = s.screenWindow.window;

  bool current = false;
  {
    // GLX reports some failures as X errors; the default handler would end the program.
    XErrorTrap trap(d);
    s.context = glXCreateContext(d, visual, nullptr, True);
    current = s.context && glXMakeCurrent(d, window, s.context) && !trap.failed();
  }
  XFree(visual);
  if (!s.context) fail("Failed to create an OpenGL context on the X display " + displayName() + ".");
  if (!current) fail("Failed to make the OpenGL context current on the X display " + displayName() + ".");
  s.aux.create(s.width, s.height);
  s.front.attach(s.aux, d, window);
  AuxFramebuffer::activate(&s.aux);
  s.pacer.start(d, s.screen, window, s.refreshRate);
  linkOpen(&s);
}

// A canvas a forked child inherited: forgotten without a word to the X server (its
// connection is the parent's and already closed here).
void forget(APICanvasProperties::Impl& s) {
  unlinkOpen(&s);
  if (AuxFramebuffer::active() == &s.aux) AuxFramebuffer::activate(nullptr);
  s.context = nullptr;
  s.display = nullptr;
  s.modeSwitched = s.guarded = false;
}

::Display* openDisplay() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) fail("Cannot open the X display " + displayName() + ".");
  LostServer::watch(d);
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(d, &errorBase, &eventBase)) {
    XCloseDisplay(d);
    LostServer::unwatch(d);
    fail("The X display " + displayName() + " has no GLX extension.");
  }
  return d;
}
}  // namespace

APICanvasProperties::APICanvasProperties() : impl_(new Impl) {}

APICanvasProperties::~APICanvasProperties() {
  destroyCanvasInstance();
  delete impl_;
}

void APICanvasProperties::generateCanvasInstance(int width, int height, int depth, double refresh) {
  if (impl_->created) return;
  Impl& s = *impl_;
  s.display = openDisplay();
  s.owner = getpid();
  s.screen = DefaultScreen(s.display);
  try {
    // Everything is checked before the display is touched.
    ScreenMode target;
    const int bpp = bitsPerPixel(s.display, s.screen);
    const bool depthOk = depth == bpp || depth == DefaultDepth(s.display, s.screen);
    if (!depthOk || !findScreenMode(s.display, s.screen, width, height, refresh, target))
      fail("Specified display mode was not available.");
    if (!currentScreenMode(s.display, s.screen, s.savedMode))
      fail("Specified display mode was not available.");
    // XWayland keeps its root window at the output's size whatever mode it reports, and
    // the compositor sizes a full-screen window to the output: only the current size is
    // a mode a canvas can have there.
    if ((target.width != s.savedMode.width || target.height != s.savedMode.height) &&
        readDesktopFacts(s.display, s.screen).xwayland)
      fail("Specified display mode was not available.");
    s.refreshRate = reportedRate(target);
    const bool switching = target.sizeIndex != s.savedMode.sizeIndex || target.rate != s.savedMode.rate;
    // From before the switch until the canvas closes, a guardian keeps the original mode for
    // the case that the program dies without closing it. Without one the switch goes ahead.
    if (switching) s.guarded = ModeGuardian::engage(s.display, s.screen, s.savedMode);
    if (!switchScreenMode(s.display, s.screen, target)) fail("Failed to switch the display mode.");
    s.modeSwitched = switching;
    takeScreen(s);
  } catch (...) {
    tearDown(s);
    throw;
  }
  s.created = true;
}

void APICanvasProperties::generateCanvasInstance() {
  if (impl_->created) return;
  Impl& s = *impl_;
  s.display = openDisplay();
  s.owner = getpid();
  s.screen = DefaultScreen(s.display);
  try {
    ScreenMode current;
    s.refreshRate = currentScreenMode(s.display, s.screen, current) ? reportedRate(current) : 60.0;
    takeScreen(s);
  } catch (...) {
    tearDown(s);
    throw;
  }
  s.created = true;
}

void APICanvasProperties::flip() {
  if (SignalTeardown::requested()) endForSignal();
  if (!impl_->created) return;
  impl_->pacer.swap();
  impl_->aux.swapped();
}

void APICanvasProperties::destroyCanvasInstance() {
  if (!impl_->created) return;
  if (impl_->owner == getpid())
    tearDown(*impl_);
  else
    forget(*impl_);
  impl_->created = false;
}

bool APICanvasProperties::isCreated() const { return impl_->created; }
int APICanvasProperties::getWidth() const { return impl_->width; }
int APICanvasProperties::getHeight() const { return impl_->height; }
int APICanvasProperties::getColorDepth() const { return impl_->colorDepth; }
double APICanvasProperties::getRefreshRate() const { return impl_->refreshRate; }
bool APICanvasProperties::usesVirtualRetrace() const { return impl_->pacer.virtualRetrace(); }
double APICanvasProperties::lastWaitAsleep() const { return impl_->pacer.lastSleep() / 1e6; }
double APICanvasProperties::lastWaitSpinning() const { return impl_->pacer.lastSpin() / 1e6; }
Clock APICanvasProperties::lastSwapTime() const { return Clock(impl_->pacer.lastTick()); }

}  // namespace Oculomata
