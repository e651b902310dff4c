// The event queue: a ring of kCapacity slots, written only by the producer at `tail` and read
// only by the consumer at `head`. Each index is published with release order after its slot
// is written (or read), so neither side ever sees a slot half done.
#include "input/input_events.h"

#include <atomic>

#include "input/input.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {

struct Queue {
  InputEvent slots[InputEvents::kCapacity];
  std::atomic<unsigned long> head{0};     // next slot to read; written by the consumer only
  std::atomic<unsigned long> tail{0};     // next slot to write; written by the producer only
  std::atomic<unsigned long> dropped{0};  // written by the producer only
};

// Process-wide: the producer is the platform's input side, the consumer the main thread.
Queue queue;

}  // namespace

namespace InputEvents {

void push(InputEvent::Kind kind, int code, const Clock& time, unsigned long serverTime) {
  const unsigned long tail = queue.tail.load(std::memory_order_relaxed);
  if (tail - queue.head.load(std::memory_order_acquire) >= kCapacity) {
    queue.dropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  InputEvent& slot = queue.slots[tail % kCapacity];
  slot.kind = kind;
  slot.code = code;
  slot.time = time;
  slot.serverTime = serverTime;
  queue.tail.store(tail + 1, std::memory_order_release);
}

bool next(InputEvent& e) {
  const unsigned long head = queue.head.load(std::memory_order_relaxed);
  if (head == queue.tail.load(std::memory_order_acquire)) return false;
  e = queue.slots[head % kCapacity];
  queue.head.store(head + 1, std::memory_order_release);
  return true;
}

bool peek(InputEvent& e) {
  const unsigned long head = queue.head.load(std::memory_order_relaxed);
  if (head == queue.tail.load(std::memory_order_acquire)) return false;
  e = queue.slots[head % kCapacity];
  return true;
}

void flush() { queue.head.store(queue.tail.load(std::memory_order_acquire), std::memory_order_release); }

unsigned long dropped() { return queue.dropped.load(std::memory_order_relaxed); }

}  // namespace InputEvents

bool Input::nextEvent(InputEvent& e) {
  if (InputEvents::next(e)) return true;
  // Where no listener fills the queue, the platform reads its pending messages now.
  APIInputProperties::pollEvents();
  return InputEvents::next(e);
}

void Input::flushEvents() {
  APIInputProperties::pollEvents();
  InputEvents::flush();
}

unsigned long Input::droppedEvents() { return InputEvents::dropped(); }

}  // namespace Oculomata
