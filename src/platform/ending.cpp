// The work run on the endings that skip exit() (see ending.h).
#include "platform/ending.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Oculomata {
namespace Ending {

namespace {

constexpr int kSlots = 8;
// How long a second ending waits for the first one's work.
constexpr auto kWaitForOther = std::chrono::seconds(30);

// Written on the main thread, read by whichever thread ends the program.
std::atomic<void (*)()> works[kSlots];

enum State { kNotRun, kRunning, kDone };
std::atomic<int> state{kNotRun};

}  // namespace

void atEnding(void (*work)()) {
  for (auto& slot : works) {
    void (*seen)() = slot.load();
    if (seen == work) return;
    if (seen == nullptr && slot.compare_exchange_strong(seen, work)) return;
    if (seen == work) return;
  }
}

void runWork() {
  int expected = kNotRun;
  if (!state.compare_exchange_strong(expected, kRunning)) {
    const auto until = std::chrono::steady_clock::now() + kWaitForOther;
    while (state.load() != kDone && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  for (auto& slot : works)
    if (void (*work)() = slot.load()) work();
  state.store(kDone);
}

}  // namespace Ending
}  // namespace Oculomata
