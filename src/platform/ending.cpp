// The work run on the program's endings, in its stages (see ending.h).
#include "platform/ending.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Oculomata {
namespace Ending {

namespace {

constexpr int kStages = 2;
constexpr int kSlots = 8;
// How long a second ending waits for the first one's work.
constexpr auto kWaitForOther = std::chrono::seconds(30);

// Written before an ending, read by whichever thread ends the program.
std::atomic<Work> works[kStages][kSlots];

enum State { kNotRun, kRunning, kDone };
std::atomic<int> state{kNotRun};

}  // namespace

void atEnding(Work work, Stage stage) {
  if (stage < 0 || stage >= kStages) return;
  for (auto& slot : works[stage]) {
    Work seen = slot.load();
    if (seen == work) return;
    if (seen == nullptr && slot.compare_exchange_strong(seen, work)) return;
    if (seen == work) return;
  }
}

void runWork(const char* how) {
  int expected = kNotRun;
  if (!state.compare_exchange_strong(expected, kRunning)) {
    const auto until = std::chrono::steady_clock::now() + kWaitForOther;
    while (state.load() != kDone && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  for (auto& stage : works)
    for (auto& slot : stage)
      if (Work work = slot.load()) work(how);
  state.store(kDone);
}

void end(const char* how, const char* message, int status) {
  runWork(how);
  if (message) line(message);
  exitNow(status);
}

}  // namespace Ending
}  // namespace Oculomata
