#pragma once
// Key and button events with the time they arrived, in the order they arrived. The
// platform's input side (the listener thread, or the key pump where there is none) is the
// one producer; the main thread is the one consumer. The queue between them is bounded and
// lock-free; an event that finds it full is dropped and counted.
#include "platform/clock.h"

namespace Oculomata {

struct InputEvent {
  // What changed: a key or a button, pressed or released.
  enum Kind { KEY_DOWN, KEY_UP, BUTTON_DOWN, BUTTON_UP };
  // The event's kind.
  Kind kind;
  int code;          // the Keyboard::KeyCode for keys, the button number for buttons (1 left,
                     // 2 middle, 3 right, 4 to 7 the wheel) after the user's button mapping:
                     // 1 is the primary button
  Clock time;        // when the event reached the program, on the framework's clock
  unsigned long serverTime = 0;  // the event's own time stamp from the system, in its
                                 // milliseconds (X server time; Windows message time)
};

namespace InputEvents {

// Events the queue holds at most.
constexpr unsigned long kCapacity = 8192;

// Producer side: adds one event, or counts it as dropped when the queue is full. Only the
// platform's input side calls it, from one thread at a time.
void push(InputEvent::Kind kind, int code, const Clock& time, unsigned long serverTime);
// Consumer side (main thread): the oldest event, false when there is none.
bool next(InputEvent& e);
// Consumer side (main thread): the oldest event, left in the queue; false when there is none.
bool peek(InputEvent& e);
// Consumer side (main thread): drops every event queued so far.
void flush();
// Events lost to a full queue since the program started.
unsigned long dropped();

}  // namespace InputEvents
}  // namespace Oculomata
