#pragma once
// Reading back what a canvas drew: the current read buffer through glReadPixels, or the
// window's visible contents through XGetImage on a connection of its own.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace CanvasTest {

struct RGB {
  int r, g, b;
  bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A snapshot of width x height pixels in canvas coordinates (row 0 at the top).
class Snapshot {
public:
  Snapshot(int width, int height) : width_(width), height_(height), px_(width * height) {}
  RGB at(int x, int y) const { return px_[y * width_ + x]; }
  RGB& at(int x, int y) { return px_[y * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Number of pixels in the box [x0, x1] x [y0, y1] (inclusive) that differ from bg.
  int countNot(RGB bg, int x0, int y0, int x1, int y1) const;
  // Bounding box of the pixels that differ from bg; false when none do.
  bool bounds(RGB bg, int& x0, int& y0, int& x1, int& y1) const;

private:
  int width_, height_;
  std::vector<RGB> px_;
};

// Keeps the GL driver loaded until the process ends, through a GL context on a
// connection of its own that is never closed. A driver unloaded before the leak check
// at exit leaves blocks whose stacks point nowhere, so they cannot be told apart from
// the program's own leaks. Call after the test's X server started.
void holdDriver();

// The current read buffer of the current context (canvas of the given size).
Snapshot readBuffer(int width, int height);
// The root window of the X display named by DISPLAY.
Snapshot readScreen();

// Polls one pixel of the root window of DISPLAY from a thread and connection of its own,
// stamping each reading with the framework's clock, until stop().
class PixelPoller {
public:
  struct Sample {
    uint64_t at;  // clock ticks
    RGB colour;
  };
  PixelPoller(int x, int y);
  ~PixelPoller();
  PixelPoller(const PixelPoller&) = delete;
  PixelPoller& operator=(const PixelPoller&) = delete;
  // Stops polling and hands over the readings, oldest first.
  std::vector<Sample> stop();

private:
  std::atomic<bool> stop_{false};
  std::vector<Sample> samples_;
  std::thread thread_;
};

}  // namespace CanvasTest
