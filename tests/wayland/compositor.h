#pragma once
// A private Wayland compositor for one test program: weston with its headless backend,
// the GL renderer (Mesa's llvmpipe) and XWayland, in a runtime folder of its own, so X
// programs run as they do on a Wayland desktop, with weston's shell and panel around them.
#include <sys/types.h>

#include <string>

#include "pixels.h"

namespace WaylandTest {

class Compositor {
public:
  // Starts weston with one output of width x height and waits for its X display.
  Compositor(int width = 1024, int height = 768);
  // Stops weston (and so its XWayland) and removes the runtime folder.
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // False when weston could not be started (the reason is in error()).
  bool ok() const { return !xDisplay_.empty(); }
  const std::string& error() const { return error_; }
  // XWayland's display, ":N".
  const std::string& xDisplay() const { return xDisplay_; }
  // What the output shows, through weston-screenshooter; false with the reason in why.
  bool screenshot(CanvasTest::Snapshot& out, std::string& why) const;

private:
  pid_t pid_ = -1;
  std::string runtimeDir_;
  std::string xDisplay_;
  std::string error_;
};

}  // namespace WaylandTest
