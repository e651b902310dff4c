#pragma once
// Per-image platform handle and the process-wide registry of regions in the off-screen
// accelerator buffer (a shelf allocator; regions are never returned).

namespace Oculomata {

class APIImageProperties {
public:
  // Number of shelf slots; shelves 1 .. max_reg - 1 are usable.
  static int max_reg;
  // Last used column of each shelf (-1: empty). Drawing thread only, like all images.
  static int rights_[11];
  // Last used row of each shelf; shelf i spans rows bottoms_[i-1] + 1 .. bottoms_[i]; 0: never used.
  static int bottoms_[11];
  // The tables have been set up by the first construction.
  static bool initialized_;

  // Sets up the registry the first time an image is allocated.
  APIImageProperties();
  // Nothing to do on this platform.
  void attach() {}
  void detach() {}

  // Reserves width x height in a display-sized buffer; returns the region's left column and
  // top row through the last two arguments. Throws "Image accelerater failed to allocate VRAM."
  static bool regist(int displayWidth, int displayHeight, int width, int height, int& left, int& top);
};

}  // namespace Oculomata
