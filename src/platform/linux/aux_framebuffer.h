#pragma once
#include <X11/Xlib.h>

// The extra colour buffers of a canvas context on drivers without auxiliary buffers:
// one framebuffer object of the display's size with two RGBA8 colour renderbuffers
// (attachment 0 is AUX0, attachment 1 is AUX1). Owned by the canvas's platform object;
// the one whose context is current is the one AuxBuffers works on. Main thread only.

namespace Oculomata {

class AuxFramebuffer {
public:
  // Makes the framebuffer for the current context; false when it is not complete.
  bool create(int width, int height);
  // Deletes it (the context must still be current).
  void destroy();
  // Makes this the framebuffer that AuxBuffers uses; null for none.
  static void activate(AuxFramebuffer* fb);
  static AuxFramebuffer* active();

  // The window whose front buffer FRONT means (the context must be current on it). On
  // software GLX the front buffer is a client-side copy that swaps do not update, and a
  // flush after drawing into it shows the whole copy: it is refreshed from the window
  // before drawing into it after a swap. One swap, made here, tells whether it is a copy.
  void attachWindow(::Display* display, Window window);
  // Called after every swap: a front copy no longer matches the window.
  void swapped() { frontStale = frontIsCopy; }
  // Loads what the window shows into a front copy when a swap made it stale.
  void refreshFront();

  ::Display* display = nullptr;
  Window window = 0;
  bool frontIsCopy = true;  // the front buffer is a client-side copy (software GLX)
  bool frontStale = true;
  unsigned int framebuffer = 0;
  unsigned int renderbuffers[2] = {0, 0};
  int width = 0, height = 0;
  bool complete = false;
};

}  // namespace Oculomata
