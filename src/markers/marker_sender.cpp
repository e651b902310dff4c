// The sender thread of one marker output.
#include <chrono>
#include <cstdio>

#include "markers/marker_output.h"

namespace Oculomata {

// A capacity of 0 becomes 1, because the ring's index arithmetic takes remainders by its size.
MarkerSender::MarkerSender(std::unique_ptr<MarkerOutput> output, size_t capacity)
    : output_(std::move(output)), ring_(capacity ? capacity : 1) {
  thread_ = std::thread([this] { run(); });
}

MarkerSender::~MarkerSender() { stop(1000); }

// Waits for lock_ but not for a device, since run() releases the lock around its output calls. A
// full ring or a stopping sender counts the marker as dropped.
bool MarkerSender::push(Marker& m) {
  std::lock_guard<std::mutex> guard(lock_);
  if (stopping_ || count_ == ring_.size()) {
    ++dropped_;
    return false;
  }
  // Comes after the full check, so a marker dropped here takes no number, and before the copy, so
  // the slot gets what it sets in m.
  output_->number(m);
  // With 4 slots, head_ 3 and count_ 2, the new marker goes to slot (3 + 2) % 4 = 1.
  Marker& slot = ring_[(head_ + count_) % ring_.size()];
  // Assigned member by member, so each slot's label keeps its room from one use to the next.
  slot.code = m.code;
  slot.label.assign(m.label);
  slot.onset = m.onset;
  slot.duration = m.duration;
  slot.sample = m.sample;
  slot.file = m.file;
  ++count_;
  wake_.notify_one();
  return true;
}

// Each pass does one thing, by priority: a queued marker, due timed work, the idle call, then
// sleep.
void MarkerSender::run() {
  std::unique_lock<std::mutex> guard(lock_);
  Marker m;
  for (;;) {
    if (count_ > 0) {
      Marker& slot = ring_[head_];
      m.code = slot.code;
      m.label.swap(slot.label);
      m.onset = slot.onset;
      m.duration = slot.duration;
      m.sample = slot.sample;
      m.file.swap(slot.file);
      slot.file.reset();
      head_ = (head_ + 1) % ring_.size();
      --count_;
      // Set before unlocking, so flush() does not take an empty ring for a finished write.
      busy_ = true;
      guard.unlock();
      std::string reason;
      const bool ok = output_->write(m, reason);
      m.file.reset();
      guard.lock();
      busy_ = false;
      needIdle_ = true;
      timed_ = output_->due(dueAt_);
      if (!ok) {
        ++failed_;
        // Only the first failure is spoken; later ones are just counted.
        const bool say = !said_;
        said_ = true;
        guard.unlock();
        MarkerRecord::failure(output_->name(), reason, say);
        guard.lock();
      }
      continue;
    }
    const bool timed = timed_;
    const Clock when = dueAt_;
    if (timed) {
      const Clock now;
      if (when <= now) {
        busy_ = true;
        guard.unlock();
        std::string reason;
        const bool ok = output_->runDue(reason);
        guard.lock();
        busy_ = false;
        timed_ = output_->due(dueAt_);
        if (!ok) {
          ++failed_;
          const bool say = !said_;
          said_ = true;
          guard.unlock();
          MarkerRecord::failure(output_->name(), reason, say);
          guard.lock();
        }
        continue;
      }
    }
    // Stopping waits for an empty ring and no timed work, so a pulse still gets its end.
    if (stopping_ && !timed) break;
    if (needIdle_) {
      needIdle_ = false;
      busy_ = true;
      guard.unlock();
      output_->idle();
      guard.lock();
      busy_ = false;
      continue;
    }
    idle_.notify_all();
    if (timed) {
      const double ms = (when - Clock()).toMilliseconds();
      // The cast truncates, so 1 is added to avoid waking early: 2.5 ms waits 2501 microseconds.
      wake_.wait_for(guard, std::chrono::microseconds(static_cast<long long>(ms * 1000) + 1));
    } else {
      wake_.wait(guard);
    }
  }
  guard.unlock();
  output_->finish();
  guard.lock();
  ended_ = true;
  idle_.notify_all();
}

bool MarkerSender::flush(double timeoutMs) {
  std::unique_lock<std::mutex> guard(lock_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000));
  // Written, with no pulse still to end.
  return idle_.wait_until(guard, until, [&] { return ended_ || (count_ == 0 && !busy_ && !timed_); });
}

// After false the thread still runs and uses this object, so it must stay alive; stopping_ stays
// set and stop() may be called again.
bool MarkerSender::stop(double timeoutMs) {
  {
    std::unique_lock<std::mutex> guard(lock_);
    if (!thread_.joinable()) return true;
    stopping_ = true;
    wake_.notify_one();
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000));
    if (!idle_.wait_until(guard, until, [&] { return ended_; })) return false;
  }
  thread_.join();
  return true;
}

long MarkerSender::dropped() const {
  std::lock_guard<std::mutex> guard(lock_);
  return dropped_;
}

// Counts failed timed work as well as failed marker writes.
long MarkerSender::failed() const {
  std::lock_guard<std::mutex> guard(lock_);
  return failed_;
}

}  // namespace Oculomata
