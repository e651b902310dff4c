/*
 * Registers adjustable variables as heap-allocated holders in one list and keeps a cursor, active_
 * with hasActive_, on the item the arrow keys act on. Registration appends a holder, the setters
 * look it up again by the variable's address, and handleKeys() steps the variable or moves the
 * cursor. Whatever changes the list must also repair the cursor, because hasActive_ alone decides
 * whether active_ may be dereferenced.
 */
#include "console/console.h"

#include <iterator>

#include "input/input.h"

namespace Oculomata {

VariableMonitor_Console::List VariableMonitor_Console::variable_list_;
VariableMonitor_Console::List::iterator VariableMonitor_Console::active_;
bool VariableMonitor_Console::hasActive_ = false;
Rectangle VariableMonitor_Console::bgrect_;
Color VariableMonitor_Console::bgcolor_ = Color(0.0, 0.0, 0.0, 0.5);

namespace {

bool askInput(Keyboard::KeyCode code, Keyboard::KeyState state) { return Input::get(code, state); }

// Never null, since setKeySource() swaps null for askInput; handleKeys() therefore calls it
// unchecked.
VariableMonitor_Console::KeySource keySource = askInput;

// Frees the holders still registered when the process ends.
struct HolderReaper {
  // Defined after variable_list_ in the same file, so it is destroyed first and the list still
  // exists when this runs.
  ~HolderReaper() { VariableMonitor_Console::initialize(); }
} reaper;

}  // namespace

template <class T>
void* VariableMonitor_Console::add(T& v) {
  append(new VariableMonitor_Holder_Instance<T>(&v));
  return &v;
}
// The template's body is visible only here, so registrations in other files link against these two
// instantiations.
template void* VariableMonitor_Console::add<int>(int&);
template void* VariableMonitor_Console::add<double>(double&);

std::vector<std::pair<std::string, double>> VariableMonitor_Console::values() {
  std::vector<std::pair<std::string, double>> out;
  for (VariableMonitor_Holder* h : variable_list_) {
    // The base class offers only an untyped ptr(), so the cast finds the real type before the
    // value is read; an int widens to double exactly.
    if (auto* i = dynamic_cast<VariableMonitor_Holder_Instance<int>*>(h)) {
      out.emplace_back(i->label(), *static_cast<int*>(i->ptr()));
    } else if (auto* d = dynamic_cast<VariableMonitor_Holder_Instance<double>*>(h)) {
      out.emplace_back(d->label(), *static_cast<double*>(d->ptr()));
    }
  }
  return out;
}

void VariableMonitor_Console::append(VariableMonitor_Holder* holder) {
  variable_list_.push_back(holder);
  // Every registration puts the cursor back on the first item, wherever the keys had moved it.
  active_ = variable_list_.begin();
  hasActive_ = true;
}

void VariableMonitor_Console::initialize() {
  List old;
  // After the swap the registry is already empty while the holders are deleted; active_ would
  // still point into old, so it is reset first.
  old.swap(variable_list_);
  hasActive_ = false;
  active_ = variable_list_.end();
  for (VariableMonitor_Holder* h : old) delete h;
}

void VariableMonitor_Console::remove(void* key) {
  for (auto it = variable_list_.begin(); it != variable_list_.end();) {
    if ((*it)->ptr() != key) {
      ++it;
      continue;
    }
    // Must be worked out before erase(), which invalidates active_ when both refer to the same
    // node.
    const bool wasActive = hasActive_ && it == active_;
    delete *it;
    it = variable_list_.erase(it);
    // The new first item may share the key: with a, a, b and the first a active, the cursor goes
    // to the second a, then to b when that is erased too.
    if (wasActive) active_ = variable_list_.begin();
  }
  hasActive_ = hasActive_ && !variable_list_.empty();
  if (!hasActive_) active_ = variable_list_.end();
}

VariableMonitor_Console::List::iterator VariableMonitor_Console::find(void* key, bool force) {
  if (!force && key == nullptr) throw false;
  for (auto it = variable_list_.begin(); it != variable_list_.end(); ++it) {
    if ((*it)->ptr() == key) return it;
  }
  throw false;
}

void VariableMonitor_Console::setLabel(void* key, const std::string& label) {
  try {
    (*find(key, false))->setLabel(label);
  } catch (bool) {
  }
}

void VariableMonitor_Console::setRange(void* key, const Range& range) {
  try {
    (*find(key, false))->setRange(range);
  } catch (bool) {
  }
}

void VariableMonitor_Console::setMajorStep_double(void* key, double step) {
  try {
    (*find(key, false))->setMajorStep_double(step);
  } catch (bool) {
  }
}

void VariableMonitor_Console::setMinorStep_double(void* key, double step) {
  try {
    (*find(key, false))->setMinorStep_double(step);
  } catch (bool) {
  }
}

VariableMonitor_Holder* VariableMonitor_Console::activeHolder() {
  return hasActive_ ? *active_ : nullptr;
}

int VariableMonitor_Console::activeIndex() {
  if (!hasActive_) return -1;
  int i = 0;
  for (auto it = variable_list_.begin(); it != active_; ++it) ++i;
  return i;
}

void VariableMonitor_Console::setKeySource(KeySource source) {
  keySource = source ? source : askInput;
}

void VariableMonitor_Console::handleKeys() {
  // Each key is asked exactly once per call, in this order, even when there is no item to
  // act on, so a press made while the console is on always belongs to the console.
  if (keySource(Keyboard::RIGHT, Keyboard::PUSHED)) {
    const bool major = keySource(Keyboard::SHIFT, Keyboard::PRESSED);
    if (hasActive_) (*active_)->increment(major);
  }
  if (keySource(Keyboard::LEFT, Keyboard::PUSHED)) {
    const bool major = keySource(Keyboard::SHIFT, Keyboard::PRESSED);
    if (hasActive_) (*active_)->decrement(major);
  }
  // The key source stands left of && so that the key is asked even with no active item.
  if (keySource(Keyboard::UP, Keyboard::PUSHED) && hasActive_) {
    if (active_ == variable_list_.begin()) {
      // An active item implies a non-empty list, so prev(end()) is valid; with one item the cursor
      // stays put.
      active_ = std::prev(variable_list_.end());
    } else {
      --active_;
    }
  }
  if (keySource(Keyboard::DOWN, Keyboard::PUSHED) && hasActive_) {
    if (std::next(active_) == variable_list_.end()) {
      active_ = variable_list_.begin();
    } else {
      ++active_;
    }
  }
}

}  // namespace Oculomata
