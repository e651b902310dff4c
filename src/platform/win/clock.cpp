// The Windows time base: the performance counter, in its own ticks.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "core/exception.h"
#include "platform/clock.h"

namespace Oculomata {

namespace {
// Counter ticks per whole millisecond, truncated. Written by prepareTimeBase() on the main
// thread during start-up; read by at_msec() on any thread.
std::atomic<int64_t> ticksPerMillisecond{0};
// Counter ticks per second, exactly; written and read like the value above.
std::atomic<int64_t> ticksPerSecond{0};

int64_t counterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int64_t millisecondRate() {
  int64_t rate = ticksPerMillisecond.load(std::memory_order_acquire);
  if (rate == 0) {
    Clock::prepareTimeBase();
    rate = ticksPerMillisecond.load(std::memory_order_acquire);
  }
  return rate;
}

int64_t secondRate() {
  if (ticksPerSecond.load(std::memory_order_acquire) == 0) Clock::prepareTimeBase();
  return ticksPerSecond.load(std::memory_order_acquire);
}
}  // namespace

Clock& Clock::update() {
  ticks = static_cast<uint64_t>(counterNow());
  return *this;
}

double Clock::at_msec() const {
  return static_cast<double>(static_cast<int64_t>(ticks) / millisecondRate());
}

double Clock::toMilliseconds() const {
  return static_cast<double>(static_cast<int64_t>(ticks)) * 1000.0 / static_cast<double>(secondRate());
}

Clock Clock::fromMilliseconds(double ms) {
  return Clock(static_cast<uint64_t>(std::llround(ms * static_cast<double>(secondRate()) / 1000.0)));
}

void Clock::prepareTimeBase() {
  LARGE_INTEGER frequency;
  // A counter slower than 1 kHz cannot give whole milliseconds either, so it is refused too.
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart / 1000 <= 0) {
    throw Exception(typeid(Clock), "HARDWARE NOT SUPPORTED",
                    "This computer does not support high-resolution performance counter.");
  }
  ticksPerSecond.store(frequency.QuadPart, std::memory_order_release);
  ticksPerMillisecond.store(frequency.QuadPart / 1000, std::memory_order_release);
}

long long Gettime_ms() { return static_cast<long long>(counterNow() / millisecondRate()); }

}  // namespace Oculomata
