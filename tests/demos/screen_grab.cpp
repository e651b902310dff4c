/*
 * Copies the root window into a ScreenShot, answers questions about its pixels, and injects key,
 * pointer and button events through XTest. Each grab or injection opens its own connection and
 * closes it before returning, so no state passes between calls here. Failure shows only in the
 * result: a shot whose width stays 0, or false.
 */
#include "screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace VantorelTest {

std::vector<std::pair<int, int>> ScreenShot::runs(int y, int x0, int x1) const {
  std::vector<std::pair<int, int>> out;
  int start = -1;
  // The scan goes one step past the range, where lit is false without a pixel being read, so that
  // a run touching the end is closed too: pixels 3 to 5 lit with x1 = 6 give (3, 3).
  for (int x = x0; x <= x1; ++x) {
    const bool lit = x < x1 && !(at(x, y) == Rgb{});
    if (lit && start < 0) start = x;
    if (!lit && start >= 0) {
      out.emplace_back(start, x - start);
      start = -1;
    }
  }
  return out;
}

int ScreenShot::brightest(int x0, int y0, int x1, int y1) const {
  int best = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Rgb& p = at(x, y);
      best = std::max({best, p.r, p.g, p.b});
    }
  }
  return best;
}

ScreenShot grabScreen() {
  ScreenShot shot;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return shot;
  const int screen = DefaultScreen(d);
  const int w = DisplayWidth(d, screen);
  const int h = DisplayHeight(d, screen);
  XImage* img = XGetImage(d, RootWindow(d, screen), 0, 0, w, h, AllPlanes, ZPixmap);
  if (img) {
    shot.width = w;
    shot.height = h;
    shot.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        Rgb& out = shot.pixels[static_cast<size_t>(y) * w + x];
        // The shifts fit red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xff8040 gives
        // 255, 128, 64.
        out.r = static_cast<int>((p & img->red_mask) >> 16);
        out.g = static_cast<int>((p & img->green_mask) >> 8);
        out.b = static_cast<int>(p & img->blue_mask);
      }
    }
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return shot;
}

bool setKey(const std::string& keysym, bool down) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  // A name that maps to no keycode gives 0, and then no event is sent.
  bool ok = code != 0 && XTestFakeKeyEvent(d, code, down ? True : False, 0);
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

bool tapKey(const std::string& keysym) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  // The release carries a delay of 40 ms, which keeps the key down for that long.
  bool ok = code != 0 && XTestFakeKeyEvent(d, code, True, 0) && XTestFakeKeyEvent(d, code, False, 40);
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

bool movePointer(int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const bool ok = XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

bool clickButton(int button) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const unsigned int b = static_cast<unsigned int>(button);
  const bool ok = XTestFakeButtonEvent(d, b, True, 0) && XTestFakeButtonEvent(d, b, False, 40);
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

}  // namespace VantorelTest
