#pragma once
// Extra colour buffers of the current canvas, beside its back and front buffers.
// Drawing and image code selects them by name without knowing how the platform makes
// them (an offscreen framebuffer of the display's size where the driver has no
// auxiliary buffers). Main thread only, with a canvas context current.

namespace Oculomata {

class AuxBuffers {
public:
  // The buffers drawing and reading can go to.
  enum Buffer { BACK, FRONT, AUX0, AUX1 };

  // Makes b the buffer that drawing goes to.
  static void selectDraw(Buffer b);
  // Makes b the buffer that pixel reads and copies come from.
  static void selectRead(Buffer b);
  // Selects BACK for both drawing and reading (the canvas's normal state).
  static void selectDefault();
  // Copies the whole of from into to, pixel for pixel, whatever the current matrices and
  // raster position; leaves BACK selected for drawing and reading.
  static void copyWhole(Buffer from, Buffer to);
  // True when AUX0 and AUX1 exist for the current canvas.
  static bool available();
};

}  // namespace Oculomata
