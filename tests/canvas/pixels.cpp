/*
 * Turns what a canvas drew into snapshots with row 0 at the top, so tests can compare exact
 * pixels. One path reads the current GL context and so depends on which canvas is current; the
 * others ask the X server over separate connections and see what is on the screen. The poller
 * fills its samples on its own thread, and they may be read only after that thread has been
 * joined.
 */
#include "pixels.h"

#include "platform/clock.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace CanvasTest {

int Snapshot::countNot(RGB bg, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!(at(x, y) == bg)) ++n;
  return n;
}

// The first differing pixel seeds all four edges and later ones widen them. When nothing differs,
// the outputs keep the caller's values.
bool Snapshot::bounds(RGB bg, int& x0, int& y0, int& x1, int& y1) const {
  bool any = false;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      if (at(x, y) == bg) continue;
      if (!any) {
        x0 = x1 = x;
        y0 = y1 = y;
        any = true;
      }
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  return any;
}

namespace {
// The held connection and context: reachable until exit, closed by the process's end.
Display* heldDisplay = nullptr;
GLXContext heldContext = nullptr;
}  // namespace

void holdDriver() {
  // One held context serves the whole process. If the connection failed, the pointer is still null
  // and a later call tries again.
  if (heldDisplay) return;
  heldDisplay = XOpenDisplay(nullptr);
  if (!heldDisplay) return;
  int attributes[] = {GLX_RGBA, None};
  if (XVisualInfo* v = glXChooseVisual(heldDisplay, DefaultScreen(heldDisplay), attributes)) {
    heldContext = glXCreateContext(heldDisplay, v, nullptr, True);
    XFree(v);
  }
}

Snapshot readBuffer(int width, int height) {
  std::vector<unsigned char> raw(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  Snapshot s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // GL delivers the bottom row first, so rows are flipped: at height 768, canvas row 0 comes
      // from raw row 767.
      const unsigned char* p = &raw[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      s.at(x, y) = RGB{p[0], p[1], p[2]};
    }
  return s;
}

Snapshot readScreen() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return Snapshot(0, 0);
  const int screen = DefaultScreen(d);
  const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
  XSync(d, False);
  XImage* img = XGetImage(d, RootWindow(d, screen), 0, 0, w, h, AllPlanes, ZPixmap);
  Snapshot s(w, h);
  // Without an image the snapshot keeps its zeroed pixels and reads as black.
  if (img) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned long p = XGetPixel(img, x, y);
        s.at(x, y) = RGB{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
      }
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return s;
}

PixelPoller::PixelPoller(int x, int y) {
  // The loop ends at this capacity, so push_back never reallocates while polling.
  samples_.reserve(1u << 18);
  thread_ = std::thread([this, x, y] {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    const Window root = RootWindow(d, DefaultScreen(d));
    while (!stop_.load() && samples_.size() < samples_.capacity()) {
      XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
      // Stamped after the reply arrived, so the time is never earlier than the reading.
      const Oculomata::Clock now;
      if (!img) break;
      const unsigned long p = XGetPixel(img, 0, 0);
      XDestroyImage(img);
      samples_.push_back({now.ticks, RGB{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)}});
    }
    XCloseDisplay(d);
  });
}

PixelPoller::~PixelPoller() { stop(); }

std::vector<PixelPoller::Sample> PixelPoller::stop() {
  stop_ = true;
  // The join must come before the move, as the thread writes samples_ until it ends. The
  // destructor may call this again: the thread is then no longer joinable.
  if (thread_.joinable()) thread_.join();
  return std::move(samples_);
}

}  // namespace CanvasTest
