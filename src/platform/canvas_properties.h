#pragma once
// The platform side of a full-screen canvas: display mode, the window that covers the
// screen, the double-buffered OpenGL context and the buffer swap. One object per open
// canvas, used on the thread that opened it (the main thread). No OS types here.
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace Oculomata {

class APICanvasProperties {
public:
  // Closed; touches nothing.
  APICanvasProperties();
  // Tears down when still open.
  ~APICanvasProperties();
  APICanvasProperties(const APICanvasProperties&) = delete;
  APICanvasProperties& operator=(const APICanvasProperties&) = delete;

  // Switches the display to the best mode for width x height at refresh (compared as an
  // int; a mode rate of 0 counts as 60), takes the screen and makes a context current.
  // Throws Exception(APICanvasProperties, "API Error", ...) with the display untouched
  // when no such mode exists, when there is no display, or no usable visual.
  void generateCanvasInstance(int width, int height, int depth, double refresh);
  // The same at the display's current mode.
  void generateCanvasInstance();
  // Before set-up: asks for a visual of 10 bits per channel (depth 30) instead of 8; the
  // set-up then fails with an "API Error" naming the depths found where there is none.
  void requestTenBit(bool on);
  // Bits per channel of the context's visual (8 or 10).
  int bitsPerChannel() const;
  // The hardware gamma table of the output the canvas shows on: its entries per channel
  // (0 where there is none), loading a table of that size (16-bit entries), and reading the
  // table in force. The table found at set-up is put back at tear-down, on every ending and,
  // through the display guardian, after the program dies.
  int gammaSize() const;
  bool setGamma(const std::vector<uint16_t>& r, const std::vector<uint16_t>& g, const std::vector<uint16_t>& b);
  bool readGamma(std::vector<uint16_t>& r, std::vector<uint16_t>& g, std::vector<uint16_t>& b) const;
  // Swaps front and back buffers, paced by the display's retrace (or a virtual one).
  void flip();
  // Restores mode, cursor and grabs, destroys window and context; once only.
  void destroyCanvasInstance();

  // True from a successful set-up until the tear-down.
  bool isCreated() const;
  // Pixel size, bits per pixel and refresh rate (Hz) of the mode in use.
  int getWidth() const;
  int getHeight() const;
  int getColorDepth() const;
  double getRefreshRate() const;
  // True when swaps are paced by the platform's own virtual retrace clock rather than
  // by the display (no swap control on this display).
  bool usesVirtualRetrace() const;
  // Milliseconds the last flip spent waiting on the virtual retrace clock, asleep and
  // spinning (both 0 when the display paces the swaps); for timing measurements.
  double lastWaitAsleep() const;
  double lastWaitSpinning() const;
  // When the frame of the last swap reached the screen: under the virtual retrace the tick
  // the swap was paced to, where the display paces swaps the time the swap returned.
  Clock lastSwapTime() const;

  struct Impl;

private:
  Impl* impl_;
};

}  // namespace Oculomata
