// The text queue: a ring of fixed slots written only by the producer at `tail` and read only
// by the consumer at `head`, each index published with release order after its slot is done.
#include "input/text_events.h"

#include <atomic>
#include <cstring>

#include "input/input.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {

struct Slot {
  char bytes[TextEvents::kMaxBytes];
  unsigned char length;
  Clock time;
  unsigned long serverTime;
};

struct Queue {
  Slot slots[TextEvents::kCapacity];
  std::atomic<unsigned long> head{0};     // next slot to read; written by the consumer only
  std::atomic<unsigned long> tail{0};     // next slot to write; written by the producer only
};

// Process-wide: the producer is the platform's input side, the consumer the main thread.
Queue queue;

// The length of utf8's longest prefix of whole characters that fits in limit bytes.
size_t cutAtCharacter(const std::string& utf8, size_t limit) {
  if (utf8.size() <= limit) return utf8.size();
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

namespace TextEvents {

void push(const std::string& utf8, const Clock& time, unsigned long serverTime) {
  if (utf8.empty()) return;
  const unsigned long tail = queue.tail.load(std::memory_order_relaxed);
  if (tail - queue.head.load(std::memory_order_acquire) >= kCapacity) return;
  Slot& slot = queue.slots[tail % kCapacity];
  const size_t n = cutAtCharacter(utf8, kMaxBytes);
  std::memcpy(slot.bytes, utf8.data(), n);
  slot.length = static_cast<unsigned char>(n);
  slot.time = time;
  slot.serverTime = serverTime;
  queue.tail.store(tail + 1, std::memory_order_release);
}

bool next(TextEvent& e) {
  const unsigned long head = queue.head.load(std::memory_order_relaxed);
  if (head == queue.tail.load(std::memory_order_acquire)) return false;
  const Slot& slot = queue.slots[head % kCapacity];
  e.utf8.assign(slot.bytes, slot.length);
  e.time = slot.time;
  e.serverTime = slot.serverTime;
  queue.head.store(head + 1, std::memory_order_release);
  return true;
}

void flush() { queue.head.store(queue.tail.load(std::memory_order_acquire), std::memory_order_release); }

}  // namespace TextEvents

bool Input::nextText(TextEvent& e) {
  if (TextEvents::next(e)) return true;
  APIInputProperties::pollEvents();
  return TextEvents::next(e);
}

bool Input::nextText(std::string& utf8) {
  TextEvent e;
  if (!nextText(e)) return false;
  utf8 = std::move(e.utf8);
  return true;
}

void Input::flushText() {
  APIInputProperties::pollEvents();
  TextEvents::flush();
}

}  // namespace Oculomata
