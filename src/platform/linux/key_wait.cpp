// Waking a main thread that waits for a key: the listener counts its key steps (and the key
// events it queues) and signals a condition variable after each, so the waiter sleeps until
// something changed.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "input_state.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {
// The key steps so far and the condition variable that announces them. Written (under the
// mutex) by the listener thread after each key step; read by the main thread in changes()
// and waited on by it in waitForChange(). No other thread touches them.
struct KeyWake {
  std::mutex mutex;
  std::condition_variable stepped;
  unsigned long steps = 0;
};

KeyWake& keyWake() {
  // Never destroyed: a listener still running while the program's statics go away may
  // still signal it.
  static KeyWake* wake = new KeyWake;
  return *wake;
}

// How long one sleep lasts at most, so that a listener that ended is noticed.
constexpr std::chrono::milliseconds kLongestSleep{100};
}  // namespace

namespace LinuxInput {
void keysStepped() {
  KeyWake& wake = keyWake();
  {
    std::lock_guard<std::mutex> lock(wake.mutex);
    ++wake.steps;
  }
  wake.stepped.notify_all();
}
}  // namespace LinuxInput

unsigned long APIKeyboardProperties::changes() {
  KeyWake& wake = keyWake();
  std::lock_guard<std::mutex> lock(wake.mutex);
  return wake.steps;
}

bool APIKeyboardProperties::waitForChange(unsigned long seen) {
  if (!APIInputProperties::isListening()) return false;
  KeyWake& wake = keyWake();
  std::unique_lock<std::mutex> lock(wake.mutex);
  wake.stepped.wait_for(lock, kLongestSleep, [&] { return wake.steps != seen; });
  return true;
}

bool APIInputProperties::keysCanArrive() { return isListening(); }

void APIInputProperties::waitForKeyEvent(unsigned long seen, double maxMs) {
  std::chrono::duration<double, std::milli> sleep = kLongestSleep;
  if (maxMs >= 0 && maxMs < sleep.count()) sleep = std::chrono::duration<double, std::milli>(maxMs);
  KeyWake& wake = keyWake();
  std::unique_lock<std::mutex> lock(wake.mutex);
  wake.stepped.wait_for(lock, sleep, [&] { return wake.steps != seen; });
}

}  // namespace Oculomata
