#pragma once
// The window of a full-screen canvas, covering the screen, with keyboard and pointer
// grabbed and the cursor hidden: override-redirect where no window manager runs, or a
// managed window in the desktop's full-screen state (desktop_window). Main thread only.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "desktop_window.h"

namespace Oculomata {

struct FullscreenWindow {
  // Creates, maps and raises the window for visual at (0, 0), width x height, then grabs
  // keyboard and pointer (briefly retried while another client holds them). A managed
  // window asks for full screen before it is mapped and waits (a bounded while) until
  // the window manager has placed it over the screen.
  void open(::Display* display, int screen, const XVisualInfo& visual, int width, int height,
            CanvasWindowKind kind = CanvasWindowKind::OVERRIDE_REDIRECT);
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
