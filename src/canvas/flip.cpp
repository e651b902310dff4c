// Frame flipping: overlays, the swap, the wait for whole refresh periods, the counting
// of missed periods, and the frame-rate readout.
#include <climits>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/flip_hooks.h"
#include "canvas/frame_count.h"
#include "canvas/output_stage.h"
#include "canvas/overlays.h"
#include "core/exception.h"
#include "platform/aux_buffers.h"
#include "platform/canvas_properties.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {
// Milliseconds since start, at the clock's full resolution.
double msecSince(const Clock& start) {
  Clock now;
  return (now - start).toMilliseconds();
}
}  // namespace

Clock Canvas::nextOnsetDue() const {
  const double periods = dueFromStamp_ ? 1.0 : duePeriods_;
  return dueFrom_ + Clock::fromMilliseconds(periods * frameDuration_);
}

void Canvas::checkFrameCount(int n) {
  if (n < 0) throw Exception(typeid(Canvas), "ARGUMENT ERROR", "flip-delay frames must be positive number.");
}

void Canvas::flip(float) {
  throw Exception(typeid(Canvas), "Specification Error", "Canvas::flip can not accept float point number.");
}

void Canvas::flip(double) {
  throw Exception(typeid(Canvas), "Specification Error", "Canvas::flip can not accept float point number.");
}

void Canvas::displayFrameWithWait(double) {
  throw Exception(typeid(Canvas), "Specification Error", "Canvas::flip can not accept float point number.");
}

void Canvas::drawOverlays() {
  // Where frames are encoded, the overlays go over the encoded frame as they are.
  stage_.beginOverlays();
  Overlays::draw(Overlays::CONSOLE);
  if (fpsDisplaying_) displayFPS();
  Overlays::draw(Overlays::POINTER);
  stage_.endOverlays();
}

// Counts the flip whose onset is lastFlipTime_: the periods by which that onset came after
// the one due, one more for a frame asked to stay no period at all (it stays one), and the
// onset-to-onset interval. The next onset is due once this frame has stayed its periods.
void Canvas::countFrames(int n) {
  const double T = frameDuration_;
  lastInterval_ = (lastFlipTime_ - dueFrom_).toMilliseconds();
  failedFrames_ = dueFromStamp_ ? missedAfterStamp(lastInterval_, T, frameTolerance_)
                                : missedPeriods(lastInterval_, duePeriods_, T);
  lastLateness_ = dueFromStamp_ ? 0.0 : lastInterval_ - duePeriods_ * T;
  if (n == 0 && failedFrames_ < INT_MAX) ++failedFrames_;
  dueFrom_ = lastFlipTime_;
  duePeriods_ = n > 1 ? n : 1;
  dueFromStamp_ = false;
  lastFlip_.update();
  totalFailedFrames_ += failedFrames_;
  totalFrames_ += n;
  logFlip(n);
  FlipHooks::run(FlipHooks::AFTER_FLIP, *this);
}

void Canvas::flip(int n) {
  checkFrameCount(n);
  if (!created_) return;  // a closed canvas has no frame period to wait for
  stage_.encode();
  drawOverlays();
  FlipHooks::run(FlipHooks::BEFORE_SWAP, *this);
  glFlush();
  swapBuffers(true);
  stage_.resume();
  if (n > 1) {
    // Held from its own onset: the next swap, made after n - 0.5 periods, lands on the
    // retrace n periods after this frame's.
    const double threshold = (n - 0.5) * frameDuration_;
    while (!(msecSince(lastFlipTime_) > threshold)) {
    }
  } else if (n == 1) {
    // One period: the swap has waited for its retrace; a swap that returned early is held
    // half a period from the flip before, as it always was.
    const double threshold = 0.5 * frameDuration_;
    while (!(msecSince(lastFlip_) > threshold)) {
    }
  }
  countFrames(n);
}

void Canvas::flipAfter(int n) {
  checkFrameCount(n);
  if (!created_) return;
  stage_.encode();
  drawOverlays();
  FlipHooks::run(FlipHooks::BEFORE_SWAP, *this);
  glFlush();
  if (n > 1 && stage_.active()) {
    // The frame stays in the off-screen framebuffer: it is encoded again for every swap.
    for (int i = 0; i < n - 1; ++i) {
      swapBuffers(i == 0);
      stage_.encode();
      drawOverlays();
      glFlush();
    }
  } else if (n > 1 && AuxBuffers::available()) {
    // Keep the new frame in AUX0 and put it back before every swap, so each of the n
    // swaps shows it whatever a swap leaves in the back buffer.
    AuxBuffers::copyWhole(AuxBuffers::BACK, AuxBuffers::AUX0);
    for (int i = 0; i < n - 1; ++i) {
      swapBuffers(i == 0);
      AuxBuffers::copyWhole(AuxBuffers::AUX0, AuxBuffers::BACK);
    }
  } else if (n > 1) {
    // No auxiliary buffer: keep the frame in memory and draw it back after every swap.
    frameStore_.reserve(width_, height_);
    bool first = true;
    frameStore_.holdAcross(n - 1, [this, &first] {
      swapBuffers(first);
      first = false;
    });
  }
  swapBuffers(n <= 1);
  stage_.resume();
  countFrames(n);
}

void Canvas::initFPS() {
  totalFrames_ = 0;
  totalFailedFrames_ = 0;
}

void Canvas::watchFPS() {
  fpsChecking_ = true;
  lastFlip_.update();
  dueFrom_ = lastFlip_;
  dueFromStamp_ = true;
}

void Canvas::displayFPS() {
  const int h = font_LCD_height + 3;
  const Rectangle box(width_ - 100, 1, width_ - 2, std::trunc(h * 3.5));
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  rect(box, Color(0.0, 0.0, 0.0, 0.5));
  glPopAttrib();
  const double x = box.right - 10;
  var<long>(totalFailedFrames_, x, box.top + 20, Color::red, false);
  var<long>(static_cast<long>(totalFailedFrames_) + totalFrames_, x, box.top + h + 20, Color::white, false);
  // Red for a missed frame; cyan for one on time but later than the tolerance allows.
  const Color third = failedFrames_ > 0                  ? Color::red
                      : lastLateness_ > frameTolerance_ ? Color::cyan
                                                        : Color::white;
  var<int>(static_cast<int>(lastInterval_), x, box.top + 2 * h + 20, third, false);
}

}  // namespace Oculomata
