#pragma once
// The on-screen variable console: a switch, the registry of adjustable variables, and the
// per-flip key handling and drawing. Everything here is touched by the main thread only
// (the thread that flips); the registry is the one process-wide owner of the holders.
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "console/holder.h"
#include "core/color.h"
#include "core/range.h"
#include "core/rectangle.h"
#include "input/keyboard.h"

namespace Oculomata {

class VariableMonitor_Console {
public:
  // The registered variables, in the order they were registered.
  using List = std::list<VariableMonitor_Holder*>;
  // How the console asks about a key; Input::get unless a test puts a script in its place.
  using KeySource = bool (*)(Keyboard::KeyCode, Keyboard::KeyState);

  // Turns the console's drawing (and key handling) on or off.
  static void switchdrawing(bool on) { does_draw_ = on; }
  // Whether the console is on.
  static bool isDrawing() { return does_draw_; }
  // Handles the console keys, then draws the console; does nothing while it is off.
  static void process();
  // Asks the four arrow keys once each (right, left, up, down; Shift only as held) and acts
  // on the active item. Part of process(); the console switch is not looked at.
  static void handleKeys();
  // Draws the background and the items on the default canvas. Part of process().
  static void draw();
  // Empties the registry (freeing its holders); the arrow keys then act on nothing.
  static void initialize();

  // Unregisters every holder of key (freeing it); the active item moves to the first
  // remaining one when its own holder goes. Unknown keys are ignored.
  static void remove(void* key);

  // Registers v (int or double): appends a holder, makes the first item active, returns &v.
  template <class T>
  static void* add(T& v);
  // The first holder whose key is key. Throws the bool false when none is (at once when
  // key is null and force is false).
  static List::iterator find(void* key, bool force);
  // The holder's setters, found by key; a key never registered is ignored.
  static void setLabel(void* key, const std::string& label);
  static void setRange(void* key, const Range& range);
  static void setMajorStep_double(void* key, double step);
  static void setMinorStep_double(void* key, double step);

  // The holder the arrow keys act on, or null when there is none.
  static VariableMonitor_Holder* activeHolder();
  // Each registered variable's label and current value, in the order they were registered.
  static std::vector<std::pair<std::string, double>> values();
  // The active item's position in the list, or -1 when there is none.
  static int activeIndex();
  // Replaces the key source (null restores Input::get).
  static void setKeySource(KeySource source);

  // Whether flips draw the console, and the registered variables.
  static bool does_draw_;
  static List variable_list_;
  // Valid only while hasActive_ is true; never refers to a removed item.
  static List::iterator active_;
  static bool hasActive_;
  static Rectangle bgrect_;
  static Color bgcolor_;

private:
  static void append(VariableMonitor_Holder* holder);
};

}  // namespace Oculomata
