#include "fullscreen_window.h"

#include <time.h>

namespace Oculomata {

namespace {
void pause(long microseconds) {
  timespec ts{0, microseconds * 1000};
  nanosleep(&ts, nullptr);
}

Cursor makeBlankCursor(::Display* display, Window window) {
  static const char empty[8] = {0};
  Pixmap pixmap = XCreateBitmapFromData(display, window, empty, 8, 8);
  XColor black{};
  Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
  XFreePixmap(display, pixmap);
  return cursor;
}
}  // namespace

void FullscreenWindow::open(::Display* d, int screen, const XVisualInfo& visual, int width, int height) {
  Window root = RootWindow(d, screen);
  colormap = XCreateColormap(d, root, visual.visual, AllocNone);
  XSetWindowAttributes wa{};
  wa.override_redirect = True;
  wa.colormap = colormap;
  wa.background_pixel = BlackPixel(d, screen);
  wa.border_pixel = 0;
  wa.event_mask = StructureNotifyMask;
  window = XCreateWindow(d, root, 0, 0, width, height, 0, visual.depth, InputOutput, visual.visual,
                         CWOverrideRedirect | CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &wa);
  XStoreName(d, window, "Oculomata Main Window");
  blankCursor = makeBlankCursor(d, window);
  XDefineCursor(d, window, blankCursor);
  XMapRaised(d, window);
  XEvent ev;
  XIfEvent(
      d, &ev,
      [](::Display*, XEvent* e, XPointer w) {
        return Bool(e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(w));
      },
      reinterpret_cast<XPointer>(&window));

  for (int i = 0; i < 20 && !keyboardGrabbed; ++i) {
    keyboardGrabbed = XGrabKeyboard(d, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!keyboardGrabbed) pause(10000);
  }
  for (int i = 0; i < 20 && !pointerGrabbed; ++i) {
    pointerGrabbed = XGrabPointer(d, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, window, blankCursor, CurrentTime) == GrabSuccess;
    if (!pointerGrabbed) pause(10000);
  }
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
}

void FullscreenWindow::giveBack(::Display* d) {
  if (pointerGrabbed) XUngrabPointer(d, CurrentTime);
  if (keyboardGrabbed) XUngrabKeyboard(d, CurrentTime);
  pointerGrabbed = keyboardGrabbed = false;
  if (window) XUndefineCursor(d, window);
}

void FullscreenWindow::close(::Display* d) {
  giveBack(d);
  if (window) {
    XUnmapWindow(d, window);
    XDestroyWindow(d, window);
    window = 0;
  }
  if (blankCursor) XFreeCursor(d, blankCursor);
  blankCursor = 0;
  if (colormap) XFreeColormap(d, colormap);
  colormap = 0;
}

}  // namespace Oculomata
