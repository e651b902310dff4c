#pragma once
// Catches X errors raised by a stretch of Xlib/GLX calls instead of letting the default
// handler end the process. Main thread only; the handler is process-wide while a trap
// is alive, and the previous handler is put back when it ends.
#include <X11/Xlib.h>

namespace Oculomata {

class XErrorTrap {
public:
  explicit XErrorTrap(::Display* display);
  // Syncs, then restores the previous handler.
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Syncs with the server and tells whether any error arrived since the trap began.
  bool failed();

private:
  ::Display* display_;
  int (*previous_)(::Display*, XErrorEvent*);
};

}  // namespace Oculomata
