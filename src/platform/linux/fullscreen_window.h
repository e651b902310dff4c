#pragma once
// The window of a full-screen canvas: override-redirect (no window manager moves it),
// covering the screen, with keyboard and pointer grabbed and the cursor hidden.
// Main thread only.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Oculomata {

struct FullscreenWindow {
  // Creates, maps and raises the window for visual at (0, 0), width x height, then grabs
  // keyboard and pointer (briefly retried while another client holds them).
  void open(::Display* display, int screen, const XVisualInfo& visual, int width, int height);
  // Releases the grabs, shows the cursor again and destroys the window; safe when
  // partly open or closed.
  void close(::Display* display);
  // Releases the grabs and shows the cursor again; the window stays.
  void giveBack(::Display* display);

  Window window = 0;
  Colormap colormap = 0;
  Cursor blankCursor = 0;
  bool keyboardGrabbed = false;
  bool pointerGrabbed = false;
};

}  // namespace Oculomata
