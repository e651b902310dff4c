#pragma once
// Typed text with the time it arrived, in the order it was typed. The platform's input side
// is the one producer, the main thread the one consumer; the queue between them is bounded
// and lock-free, like the key event queue.
#include <string>

#include "platform/clock.h"

namespace Oculomata {

struct TextEvent {
  std::string utf8;              // the characters one key press gave, in UTF-8
  Clock time;                    // when the key press reached the program, on the framework's clock
  unsigned long serverTime = 0;  // the key press's own time stamp from the system, in its milliseconds
};

namespace TextEvents {

// Text events the queue holds at most.
constexpr unsigned long kCapacity = 1024;
// Bytes of UTF-8 one event holds at most; longer text is cut at a character boundary.
constexpr unsigned kMaxBytes = 31;

// Producer side: adds the text of one key press, or counts it as dropped when the queue is
// full. Only the platform's input side calls it, from one thread at a time.
void push(const std::string& utf8, const Clock& time, unsigned long serverTime);
// Consumer side (main thread): the oldest text event, false when there is none.
bool next(TextEvent& e);
// Consumer side (main thread): drops every text event queued so far.
void flush();

}  // namespace TextEvents
}  // namespace Oculomata
