// Responses from the event queue: waitKeys sleeps between looks at the queue until a press
// of a wanted key comes (or the time is up); getKeys takes what the queue holds now.
#include <cmath>
#include <typeinfo>

#include "core/exception.h"
#include "input/input.h"
#include "platform/input_properties.h"

namespace Oculomata {

Clock Input::responsesRead_{0ULL};

namespace {

void checkKeys(const std::vector<Keyboard::KeyCode>& keys) {
  for (Keyboard::KeyCode k : keys)
    if (k < 0 || k >= Keyboard::kKeyCount)
      throw Exception(typeid(Input), "ARGUMENT ERROR",
                      "No key has the code " + std::to_string(static_cast<int>(k)) + ".");
}

// Milliseconds from `from` to `to`, negative when `to` is earlier.
double msBetween(const Clock& from, const Clock& to) {
  return to >= from ? (to - from).toMilliseconds() : -(from - to).toMilliseconds();
}

// The oldest event left in the queue; where no listener fills it, the platform's messages
// are read first.
bool peekEvent(InputEvent& e) {
  if (InputEvents::peek(e)) return true;
  APIInputProperties::pollEvents();
  return InputEvents::peek(e);
}

// Takes the oldest event into first and returns its code; for a key press, also the
// key-downs of the same press queued right behind it (the other codes of its key: one
// event of the system, one stamp), all of whose codes are returned.
std::vector<int> takeNext(InputEvent& first) {
  InputEvents::next(first);
  std::vector<int> codes{first.code};
  InputEvent e;
  while (first.kind == InputEvent::KEY_DOWN && peekEvent(e) && e.kind == InputEvent::KEY_DOWN &&
         e.time == first.time && e.serverTime == first.serverTime && e.code != first.code) {
    InputEvents::next(e);
    codes.push_back(e.code);
  }
  return codes;
}

// The code of a press (codes) that keys asks for, the earliest in keys (the first code with
// keys empty); false when none is asked for.
bool chosen(const std::vector<int>& codes, const std::vector<Keyboard::KeyCode>& keys, int& code) {
  if (keys.empty()) {
    code = codes.front();
    return true;
  }
  for (Keyboard::KeyCode k : keys)
    for (int c : codes)
      if (c == k) {
        code = c;
        return true;
      }
  return false;
}

KeyResponse responseTo(int code, const InputEvent& press, const Clock& since) {
  KeyResponse r;
  r.key = static_cast<Keyboard::KeyCode>(code);
  r.name = Keyboard::keyName(r.key);
  r.time = press.time;
  r.rtMs = msBetween(since, press.time);
  return r;
}

}  // namespace

KeyResponse Input::waitKeys(const std::vector<Keyboard::KeyCode>& keys, double timeoutMs) {
  return waitKeys(keys, timeoutMs, Clock());
}

KeyResponse Input::waitKeys(const std::vector<Keyboard::KeyCode>& keys, double timeoutMs, Clock since) {
  checkKeys(keys);
  if (std::isnan(timeoutMs))
    throw Exception(typeid(Input), "ARGUMENT ERROR", "waitKeys: the time-out is not a number.");
  const bool timed = timeoutMs >= 0 && std::isfinite(timeoutMs);
  if (!timed && !APIInputProperties::keysCanArrive())
    throw Exception(typeid(Input), "INPUT ERROR", "waitKeys: the input listener is not running");
  for (;;) {
    // Read before the look at the queue, so that an event queued after it ends the sleep.
    const unsigned long seen = APIKeyboardProperties::changes();
    const Clock now;
    InputEvent e;
    while (peekEvent(e)) {
      if (timed && msBetween(since, e.time) > timeoutMs) break;  // left for later readers
      const std::vector<int> codes = takeNext(e);
      int code;
      if (e.kind == InputEvent::KEY_DOWN && e.time >= since && chosen(codes, keys, code)) {
        responsesRead_.update();
        return responseTo(code, e, since);
      }
    }
    if (timed && msBetween(since, now) >= timeoutMs) {
      KeyResponse r;
      r.timedOut = true;
      r.time = now;
      r.rtMs = msBetween(since, now);
      responsesRead_.update();
      return r;
    }
    if (!timed && !APIInputProperties::keysCanArrive())
      throw Exception(typeid(Input), "INPUT ERROR", "waitKeys: the input listener stopped");
    APIInputProperties::waitForKeyEvent(seen, timed ? timeoutMs - msBetween(since, now) : -1);
  }
}

std::vector<KeyResponse> Input::getKeys(const std::vector<Keyboard::KeyCode>& keys) {
  checkKeys(keys);
  const Clock since = responsesRead_;
  std::vector<KeyResponse> responses;
  InputEvent e;
  while (peekEvent(e)) {
    const std::vector<int> codes = takeNext(e);
    int code;
    if (e.kind == InputEvent::KEY_DOWN && chosen(codes, keys, code)) responses.push_back(responseTo(code, e, since));
  }
  responsesRead_.update();
  return responses;
}

}  // namespace Oculomata
