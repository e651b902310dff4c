// Frame onsets and the frame log of a canvas: the swap that shows a new frame stamps its
// onset, and every flip adds one row to the log while recording.
#include "canvas/canvas.h"
#include "platform/canvas_properties.h"

namespace Oculomata {

void Canvas::startFrameTiming() {
  openTime_ = lastFlip_;
  lastFlipTime_ = previousFlipTime_ = openTime_;
  dueFrom_ = openTime_;
  dueFromStamp_ = true;
  flipCount_ = 0;
  frameLog_.record(false);
  frameLog_.clear();
  environmentLog_ = !FrameLog::environmentPath().empty();
  if (environmentLog_) {
    frameLog_.record(true);
    frameLog_.claimEnvironmentPath();
    frameLog_.writeAtExit(true);
  }
}

void Canvas::finishFrameTiming() {
  if (!environmentLog_) return;
  environmentLog_ = false;
  frameLog_.writeAtExit(false);
  frameLog_.saveToEnvironmentPath();
}

void Canvas::swapBuffers(bool onset) {
  if (!api_) return;
  api_->flip();
  if (!onset) return;
  previousFlipTime_ = lastFlipTime_;
  lastFlipTime_ = api_->lastSwapTime();
}

void Canvas::logFlip(int n) {
  ++flipCount_;
  if (!frameLog_.recording()) return;
  FrameLog::Row row;
  row.onset = static_cast<int64_t>(lastFlipTime_.ticks - openTime_.ticks);
  row.interval = static_cast<int64_t>(lastFlipTime_.ticks - previousFlipTime_.ticks);
  row.frame = static_cast<uint32_t>(flipCount_);
  row.periods = n;
  row.failed = failedFrames_;
  frameLog_.add(row);
}

void Canvas::recordFrames(bool on) { frameLog_.record(on); }

void Canvas::saveFrameLog(const std::string& path) const { frameLog_.save(path); }

}  // namespace Oculomata
