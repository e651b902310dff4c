#include "fullscreen_window.h"

#include <X11/Xatom.h>
#include <time.h>

#include "x_error_trap.h"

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

Atom atom(::Display* d, const char* name) { return XInternAtom(d, name, False); }

// What a managed window says before it is mapped: full screen at the origin, no
// decorations, and a request to compositors to show it unredirected.
void setManagedHints(::Display* d, Window w, int width, int height) {
  const Atom fullscreen = atom(d, "_NET_WM_STATE_FULLSCREEN");
  XChangeProperty(d, w, atom(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  const long bypass = 1;
  XChangeProperty(d, w, atom(d, "_NET_WM_BYPASS_COMPOSITOR"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypass), 1);
  const long motif[5] = {2, 0, 0, 0, 0};  // the decorations field is set: none
  const Atom motifHints = atom(d, "_MOTIF_WM_HINTS");
  XChangeProperty(d, w, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.width = width;
  size.height = height;
  XSetWMNormalHints(d, w, &size);
  XWMHints wm{};
  wm.flags = InputHint;
  wm.input = True;
  XSetWMHints(d, w, &wm);
}

// The EWMH request a mapped window sends to have its manager make it full screen.
void requestFullscreen(::Display* d, Window root, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atom(d, "_NET_WM_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(atom(d, "_NET_WM_STATE_FULLSCREEN"));
  e.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

// True when w, as the server sees it now, is viewable and covers root's width x height
// from the origin.
bool coversScreen(::Display* d, Window root, Window w, int width, int height) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
  return x == 0 && y == 0 && a.width == width && a.height == height;
}

// Waits a bounded while for the window manager to map the window over the screen; a
// manager that never does leaves the window where it put it.
void awaitPlacement(::Display* d, Window root, Window w, int width, int height) {
  for (int i = 0; i < 400; ++i) {  // 2 s
    if (coversScreen(d, root, w, width, height)) return;
    if (i == 20) requestFullscreen(d, root, w);  // a manager that missed the initial state
    pause(5000);
  }
}
}  // namespace

void FullscreenWindow::open(::Display* d, int screen, const XVisualInfo& visual, int width, int height,
                            CanvasWindowKind kind) {
  const bool managed = kind == CanvasWindowKind::MANAGED_FULLSCREEN;
  Window root = RootWindow(d, screen);
  colormap = XCreateColormap(d, root, visual.visual, AllocNone);
  XSetWindowAttributes wa{};
  wa.override_redirect = managed ? False : True;
  wa.colormap = colormap;
  wa.background_pixel = BlackPixel(d, screen);
  wa.border_pixel = 0;
  wa.event_mask = StructureNotifyMask;
  window = XCreateWindow(d, root, 0, 0, width, height, 0, visual.depth, InputOutput, visual.visual,
                         CWOverrideRedirect | CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &wa);
  XStoreName(d, window, "Oculomata Main Window");
  if (managed) setManagedHints(d, window, width, height);
  blankCursor = makeBlankCursor(d, window);
  XDefineCursor(d, window, blankCursor);
  XMapRaised(d, window);
  if (managed) {
    awaitPlacement(d, root, window, width, height);
    XRaiseWindow(d, window);
  } else {
    XEvent ev;
    XIfEvent(
        d, &ev,
        [](::Display*, XEvent* e, XPointer w) {
          return Bool(e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(w));
        },
        reinterpret_cast<XPointer>(&window));
  }

  for (int i = 0; i < 20 && !keyboardGrabbed; ++i) {
    keyboardGrabbed = XGrabKeyboard(d, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!keyboardGrabbed) pause(10000);
  }
  for (int i = 0; i < 20 && !pointerGrabbed; ++i) {
    pointerGrabbed = XGrabPointer(d, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, window, blankCursor, CurrentTime) == GrabSuccess;
    if (!pointerGrabbed) pause(10000);
  }
  if (managed) {
    // A window the manager has not yet shown cannot take the focus: an X error, not a fault.
    XErrorTrap trap(d);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
  } else {
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
  }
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
