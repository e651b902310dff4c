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
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/aux_framebuffer.h"
#include "canvas_owner.h"
#include "crtc_gamma.h"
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
  bool tenBit = false;        // a depth-30 visual is asked for
  int bitsPerChannel = 8;
  std::vector<CrtcGamma> savedGamma;  // the screen's gamma tables, read when first asked for
  bool gammaRead = false;             // savedGamma holds what the screen had
  bool gammaLoaded = false;           // the canvas loaded a table of its own
  bool gammaGuarded = false;          // the guardian was told to put the tables back
};

namespace {
const char* const kApiError = "API Error";

// The tables to put back on an ending, for the canvases that loaded their own: the display's
// name, the screen and the saved tables. Endings run on any thread, so they open a
// connection of their own. Guarded by gammaLock.
struct GammaToRestore {
  std::string display;
  int screen = 0;
  std::vector<CrtcGamma> saved;
  const void* owner = nullptr;
};
std::mutex gammaLock;
std::vector<GammaToRestore> gammaToRestore;

void forgetGammaToRestore(const void* owner) {
  std::lock_guard<std::mutex> hold(gammaLock);
  for (auto it = gammaToRestore.begin(); it != gammaToRestore.end();)
    it = it->owner == owner ? gammaToRestore.erase(it) : it + 1;
}

// Ending work: where no guardian took the tables over, they are put back here.
void restoreGammaAtEnding(const char*) {
  std::unique_lock<std::mutex> hold(gammaLock, std::try_to_lock);
  if (!hold.owns_lock()) return;
  for (const GammaToRestore& g : gammaToRestore) {
    ::Display* d = XOpenDisplay(g.display.c_str());
    if (!d) continue;
    restoreScreenGamma(d, g.saved);
    XCloseDisplay(d);
  }
  gammaToRestore.clear();
}

// Puts the canvas's saved tables back on its own connection, once it loaded its own.
void restoreGamma(APICanvasProperties::Impl& s) {
  if (!s.gammaLoaded || !s.display) return;
  restoreScreenGamma(s.display, s.savedGamma);
  s.gammaLoaded = false;
  forgetGammaToRestore(&s);
}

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
    restoreGamma(*s);
    if (s->guarded) ModeGuardian::disengage();
    if (s->gammaGuarded) ModeGuardian::disengage();
    s->guarded = s->gammaGuarded = false;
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

// The depths of the screen's double-buffered RGB GLX visuals, and their bits per channel,
// for an error that says what the display has ("visuals of depth 24 (8 bits per channel)").
std::string visualDepths(::Display* d, int screen) {
  XVisualInfo wanted;
  wanted.screen = screen;
  int count = 0;
  XVisualInfo* all = XGetVisualInfo(d, VisualScreenMask, &wanted, &count);
  std::set<std::pair<int, int>> found;
  for (int i = 0; i < count; ++i) {
    int rgba = 0, doubled = 0, red = 0;
    if (glXGetConfig(d, &all[i], GLX_RGBA, &rgba) != 0 || !rgba) continue;
    glXGetConfig(d, &all[i], GLX_DOUBLEBUFFER, &doubled);
    glXGetConfig(d, &all[i], GLX_RED_SIZE, &red);
    if (doubled) found.insert({all[i].depth, red});
  }
  if (all) XFree(all);
  if (found.empty()) return "no double-buffered RGB visual";
  std::string text = "visuals of depth";
  bool first = true;
  for (const auto& f : found) {
    text += std::string(first ? " " : ", ") + std::to_string(f.first) + " (" + std::to_string(f.second) +
            " bits per channel)";
    first = false;
  }
  return text;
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
  restoreGamma(s);
  XSync(s.display, False);
  // The mode and the gamma tables are back: the guardian stands down.
  if (s.guarded) ModeGuardian::disengage();
  if (s.gammaGuarded) ModeGuardian::disengage();
  s.guarded = s.gammaGuarded = false;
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

  const int bits = s.tenBit ? 10 : 8;
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, bits, GLX_GREEN_SIZE, bits,
                      GLX_BLUE_SIZE, bits, None};
  XVisualInfo* visual = glXChooseVisual(d, s.screen, attributes);
  if (!visual && s.tenBit) fail("No double-buffered OpenGL visual with 10 bits per channel (depth 30) on the X display " +
                                displayName() + "; it has " + visualDepths(d, s.screen) + ".");
  if (!visual) fail("No double-buffered RGB OpenGL visual on the X display " + displayName() + ".");
  s.bitsPerChannel = 8;
  glXGetConfig(d, visual, GLX_RED_SIZE, &s.bitsPerChannel);
  // The gamma tables are read when the program first asks about them: before it loads one,
  // they are what the screen had since the canvas opened. A program that never does makes
  // no CRTC call at all.
  s.savedGamma.clear();
  s.gammaRead = false;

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
  s.modeSwitched = s.guarded = s.gammaLoaded = s.gammaGuarded = false;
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

void APICanvasProperties::requestTenBit(bool on) { impl_->tenBit = on; }
int APICanvasProperties::bitsPerChannel() const { return impl_->bitsPerChannel; }

namespace {
// The screen's tables as they were before the canvas loaded any, read on first use.
const std::vector<CrtcGamma>& savedTables(APICanvasProperties::Impl& s) {
  if (s.created && !s.gammaRead) {
    s.savedGamma = readScreenGamma(s.display, s.screen);
    s.gammaRead = true;
  }
  return s.savedGamma;
}
}  // namespace

int APICanvasProperties::gammaSize() const {
  const std::vector<CrtcGamma>& saved = savedTables(*impl_);
  return impl_->created && !saved.empty() ? static_cast<int>(saved.front().r.size()) : 0;
}

bool APICanvasProperties::setGamma(const std::vector<uint16_t>& r, const std::vector<uint16_t>& g,
                                   const std::vector<uint16_t>& b) {
  Impl& s = *impl_;
  if (!s.created || savedTables(s).empty()) return false;
  if (!s.gammaLoaded) {
    // Before the first table of its own: the guardian and every ending will put the saved
    // tables back.
    if (!s.gammaGuarded) s.gammaGuarded = ModeGuardian::engageGamma(s.display, s.screen);
    static const bool registered = (Ending::atEnding(restoreGammaAtEnding, Ending::DEVICE), true);
    (void)registered;
    {
      std::lock_guard<std::mutex> hold(gammaLock);
      gammaToRestore.push_back({DisplayString(s.display), s.screen, s.savedGamma, &s});
    }
    s.gammaLoaded = true;
  }
  return loadScreenGamma(s.display, s.screen, r, g, b);
}

bool APICanvasProperties::readGamma(std::vector<uint16_t>& r, std::vector<uint16_t>& g,
                                    std::vector<uint16_t>& b) const {
  if (!impl_->created) return false;
  std::vector<CrtcGamma> now = readScreenGamma(impl_->display, impl_->screen);
  if (now.empty()) return false;
  r = now.front().r;
  g = now.front().g;
  b = now.front().b;
  return true;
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
