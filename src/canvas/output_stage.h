#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The canvas's output stage. In the precision output modes frames are drawn into an
// off-screen framebuffer of the canvas's size instead of the window's back buffer
// (AuxBuffers' BACK is redirected there), and at the flip one GLSL pass, made for the mode
// and the calibration, writes the frame, linearised and encoded, into the window's back
// buffer, before the overlays and the swap. In the 8-bit mode frames go straight into the
// window: with a calibration, each colour is linearised as it is drawn
// (canvas/colour_curve.h), without one nothing changes. Main thread only, with the
// canvas's context current.
#include <memory>
#include <vector>

#include "luminance/calibration.h"
#include "luminance/encoders.h"

namespace Oculomata {

class OutputStage {
public:
  // The modes, numbered as Canvas::OutputMode.
  enum Mode { EIGHT_BIT = 0, TEN_BIT = 1, PSEUDO_GRAY = 2, MONO_PLUS_PLUS = 3, COLOR_PLUS_PLUS = 4 };

  OutputStage();
  ~OutputStage();
  OutputStage(const OutputStage&) = delete;
  OutputStage& operator=(const OutputStage&) = delete;

  // What the stage is to do; kept across closing and opening the canvas.
  void setMode(Mode m) { mode_ = m; }
  Mode mode() const { return mode_; }
  void setCalibration(const Calibration* c);
  const Calibration* calibration() const { return calibration_.get(); }
  // Makes (or remakes) the framebuffer, tables and program for the canvas of that size in
  // the current context (precision modes), or sets the colour curve (8 bits with a
  // calibration). Throws "API Error" where the driver lacks float framebuffers or GLSL
  // 1.30; then the stage is inactive.
  void build(int width, int height);
  // Deletes the GL objects (the context still current).
  void destroy();
  // Forgets the GL objects of a context that is gone.
  void forget();
  // True while frames go to the off-screen framebuffer.
  bool active() const { return framebuffer_ != 0; }

  // At the flip: writes the frame into the window's back buffer and leaves the window's
  // buffers selected (so overlays and the swap reach it), with the GL state as it was.
  void encode();
  // After the swap: frames go off-screen again.
  void resume();
  // Around the overlays: in Mono++ they write the blue channel (the overlay index) alone;
  // colours are not linearised.
  void beginOverlays();
  void endOverlays();

  // The pseudo-grey levels the stage uses (empty outside PSEUDO_GRAY).
  const std::vector<Encoders::Level>& pseudoGrayLevels() const { return levels_; }

private:
  void makeProgram();
  void loadTable();

  Mode mode_ = EIGHT_BIT;
  std::unique_ptr<Calibration> calibration_;
  std::vector<Encoders::Level> levels_;
  int width_ = 0, height_ = 0;
  unsigned int framebuffer_ = 0, frame_ = 0, table_ = 0, bins_ = 0, program_ = 0;
  int curve_ = 0;       // 0 none, 1 power, 2 lookup
  float exponent_[3] = {1, 1, 1};
  int tableSize_ = 0;
  int walk_ = 0;         // pseudo-grey: the levels a bin's start may lie below (0: search)
  bool direct_ = false;  // colours go through the calibration as they are drawn
};

}  // namespace Oculomata
