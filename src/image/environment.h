#pragma once
// Process-wide settings read once during static initialisation.

namespace Oculomata {

class Environment {
public:
  // The alignment both settings start with (the canvas's pixel-transfer alignment).
  static constexpr int DEFAULT_IMAGE_BYTE_ALIGNMENT = 4;
  // Row alignment of image buffers in bytes; copied into Image when the program starts,
  // so changing it later has no effect. Must match the canvas's pixel-transfer alignment.
  static int ImageByteAlignment;
};

}  // namespace Oculomata
