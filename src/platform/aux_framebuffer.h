#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The extra colour buffers of a canvas (platform/aux_buffers.h) on drivers without auxiliary
// buffers: one framebuffer object of the display's size with two RGBA8 colour renderbuffers
// (attachment 0 is AUX0, attachment 1 is AUX1), made through the context's framebuffer entry
// points (platform/gl_programs.h). Each platform canvas owns one and activates it while its
// context is current; AuxBuffers works on the active one. Main thread only.

namespace Oculomata {

// Where the platform's front buffer is a client-side copy that swaps do not update
// (software GLX), what loads the window's pixels into that copy. A flush after drawing into
// such a front buffer shows the whole copy, so it is refreshed before drawing into it after
// a swap.
class FrontCopy {
public:
  // Draws what the window shows, width x height pixels, into GL_FRONT of the current context.
  virtual void load(int width, int height) = 0;
  virtual ~FrontCopy() = default;
};

class AuxFramebuffer {
public:
  // Makes the framebuffer for the current context; false when it is not complete.
  bool create(int width, int height);
  // Deletes it (the context must still be current).
  void destroy();
  // Makes this the framebuffer that AuxBuffers uses; null for none.
  static void activate(AuxFramebuffer* fb);
  static AuxFramebuffer* active();
  // Sends what AuxBuffers calls BACK to attachment 0 of framebuffer instead of the window's
  // back buffer (0: the window's again). The canvas's output stage draws frames off-screen
  // this way and encodes them into the window's back buffer at the flip.
  static void redirectBack(unsigned int framebuffer);
  static unsigned int redirectedBack();

  // Called after every swap: a front copy no longer matches the window.
  void swapped() { frontStale = frontIsCopy; }
  // Loads what the window shows into a front copy when a swap made it stale.
  void refreshFront();

  bool frontIsCopy = false;  // the front buffer is a client-side copy that frontCopy loads
  bool frontStale = false;
  FrontCopy* frontCopy = nullptr;  // set by the platform where the front buffer is a copy
  unsigned int framebuffer = 0;
  unsigned int renderbuffers[2] = {0, 0};
  int width = 0, height = 0;
  bool complete = false;  // whether the framebuffer was made whole and may be drawn into
};

}  // namespace Oculomata
