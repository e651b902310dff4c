#pragma once
#include <X11/Xlib.h>

#include "platform/aux_framebuffer.h"

// The front buffer of a GLX canvas. On software GLX it is a client-side copy that swaps do
// not update, and a flush after drawing into it shows the whole copy: the canvas's
// AuxFramebuffer then has it refreshed from the window (XGetImage) before drawing into it
// after a swap. One swap, made when the window is attached, tells whether it is a copy.
// Owned by the canvas's platform object beside its AuxFramebuffer. Main thread only.

namespace Oculomata {

class WindowFrontCopy : public FrontCopy {
public:
  // The window whose front buffer FRONT means (the context must be current on it); tells
  // aux whether the front buffer is a copy, and to come here to refresh it.
  void attach(AuxFramebuffer& aux, ::Display* display, Window window);
  // Draws what the window shows into the front copy.
  void load(int width, int height) override;

private:
  ::Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace Oculomata
