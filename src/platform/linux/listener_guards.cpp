// The listener's hooks (see listener_guards.h).
#include "listener_guards.h"

#include <algorithm>

#include "emergency_chord.h"
#include "lost_server.h"
#include "signal_teardown.h"

namespace Oculomata {
namespace ListenerGuards {

int wakeFd() { return SignalTeardown::listenerFd(); }

int timeout(int timeoutMs) {
  timeoutMs = SignalTeardown::listenerTimeout(timeoutMs);
  const int chord = EmergencyChord::check();
  if (chord < 0) return timeoutMs;
  // -1 means no limit, so a plain minimum would wrongly keep it: -1 with a chord value of 40 gives
  // 40, and 100 with 40 also gives 40.
  return timeoutMs < 0 ? chord : std::min(timeoutMs, chord);
}

void step() {
  SignalTeardown::listenerStep();
  // The returned wait is dropped here; timeout() calls check() again to bound the poll.
  EmergencyChord::check();
}

void key(::Display* display, unsigned keycode, bool down) { EmergencyChord::key(display, keycode, down); }

void connectionLost(::Display* display) { LostServer::listenerLost(display); }

}  // namespace ListenerGuards
}  // namespace Oculomata
