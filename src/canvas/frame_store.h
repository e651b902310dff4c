#pragma once
// A copy of the whole back buffer in memory, for canvases that have no auxiliary buffer
// to keep a frame in while the previous one stays on screen (flipAfter). The memory is
// reserved once for the canvas's size, so keeping and restoring a frame allocates
// nothing. Main thread only, with the canvas's context current.
#include <vector>

namespace Oculomata {

class FrameStore {
public:
  // Makes room for a width x height frame; allocates only when the size changes.
  void reserve(int width, int height);
  // Copies the back buffer into memory.
  void keep();
  // Draws the kept frame back into the back buffer pixel for pixel (no blending, whatever
  // the matrices and raster position); restores the GL state it changes.
  void restore() const;
  // Keeps the back buffer, then calls swap() `swaps` times and puts the frame back after
  // each, so whatever a swap leaves in the back buffer, it holds the frame afterwards.
  template <class Swap>
  void holdAcross(int swaps, Swap swap) {
    keep();
    for (int i = 0; i < swaps; ++i) {
      swap();
      restore();
    }
  }

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned char> pixels_;  // RGBA rows, bottom row first
};

}  // namespace Oculomata
