#pragma once
// A private Xorg server with the dummy video driver, for tests that switch display modes
// (Xvfb has a single mode). Needs root; started with -displayfd, never a fixed number.
// Modes: 1024x768 at 60 and 75 Hz, 800x600 at 60 Hz; starts in 1024x768 at 60 Hz.
#include <string>
#include <sys/types.h>

namespace CanvasTest {

class XorgDummy {
public:
  // Starts the server and points DISPLAY at it; check ok().
  XorgDummy();
  // Stops the server, removes its files and restores DISPLAY (in the process that
  // started it, not in a forked child).
  ~XorgDummy();
  XorgDummy(const XorgDummy&) = delete;
  XorgDummy& operator=(const XorgDummy&) = delete;

  bool ok() const { return pid_ > 0; }
  // Why the server could not be started.
  const std::string& error() const { return error_; }

private:
  pid_t pid_ = -1;
  pid_t owner_;  // the process that started the server; only it stops the server
  std::string dir_;
  std::string previous_;
  bool hadPrevious_ = false;
  std::string error_;
};

// The current size and rate of the screen of the X display named by DISPLAY, read on a
// connection of its own; false when it cannot be read.
bool currentMode(int& width, int& height, int& rate);

}  // namespace CanvasTest
