#pragma once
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

  unsigned int framebuffer = 0;
  unsigned int renderbuffers[2] = {0, 0};
  int width = 0, height = 0;
  bool complete = false;
};

}  // namespace Oculomata
