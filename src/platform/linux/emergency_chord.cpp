// The emergency key chord (see emergency_chord.h).
#include "emergency_chord.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <atomic>
#include <bitset>
#include <chrono>

#include "platform/ending.h"
#include "platform/input_properties.h"

namespace Oculomata {
namespace EmergencyChord {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kHold = std::chrono::seconds(1);

std::atomic<bool> enabled{true};

// Listener only: the chord's keys held now, by X keycode, and since when all three kinds are.
std::bitset<256> control, shift, escape;
bool held = false;
SteadyClock::time_point heldSince;

[[noreturn]] void endProgram() {
  // The data and the mode, then the line past stdio (the stuck main thread may hold stdout's
  // lock, writing into a full pipe), then straight out: the main thread is busy with
  // something of its own, and atexit work would meet it half-way. The X server takes back
  // the grabs and the cursor with the connection.
  Ending::end("escape", "Ended by the emergency key chord.", 130);
}

}  // namespace

void setEnabled(bool on) { enabled.store(on); }

void key(::Display* display, unsigned keycode, bool down) {
  if (keycode >= 256) return;
  if (!enabled.load()) {
    // Switched off: nothing is watched, and a chord needs fresh presses once it is back on.
    control.reset();
    shift.reset();
    escape.reset();
    held = false;
    return;
  }
  // Level 0 of the key's first group names the key whatever modifiers are held.
  switch (XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0)) {
    case XK_Control_L:
    case XK_Control_R:
      control[keycode] = down;
      break;
    case XK_Shift_L:
    case XK_Shift_R:
      shift[keycode] = down;
      break;
    case XK_Escape:
      escape[keycode] = down;
      break;
    default:
      return;
  }
  const bool now = control.any() && shift.any() && escape.any();
  if (now && !held) heldSince = SteadyClock::now();
  held = now;
}

int check() {
  if (!held || !enabled.load()) return -1;
  const auto since = SteadyClock::now() - heldSince;
  if (since >= kHold) endProgram();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kHold - since).count()) + 1;
}

}  // namespace EmergencyChord

void APIInputProperties::setEmergencyChord(bool on) { EmergencyChord::setEnabled(on); }

}  // namespace Oculomata
