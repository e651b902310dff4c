// Key rows, button bytes and the pointer slot of the Linux input layer, and the queries on them.
// The listener thread writes through the update steps; queries run on the main thread. All
// row changes are single atomic operations on a word or byte, so no latch is lost.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "input_state.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {

constexpr int kWords = 8;   // 256 X keycodes, 32 per word
constexpr int kCodes = 128;  // Keyboard::KeyCode space
static_assert(Keyboard::kKeyCount <= kCodes, "every key code has a binding slot");

// The current and previous rows by X keycode (indexed by KeyState; the latch rows unused).
std::atomic<uint32_t> keyRows[4][kWords];
// The previous, pushed and released rows by KeyCode (rows 1 to 3; row 0 unused): each code
// keeps latches of its own, so two codes that read one key (on a US layout EQUAL and CARET)
// each see every press, and a query of one never consumes the other's.
constexpr int kCodeWords = kCodes / 32;
std::atomic<uint32_t> codeRows[4][kCodeWords];
// The raw key map the next update step takes as its current row.
std::atomic<uint32_t> keyMap[kWords];
// X keycode per KeyCode; 0 = unbound (X keycodes start at 8).
std::atomic<uint16_t> keyBinding[kCodes];

// Button bytes: rows by ButtonState, columns by ButtonCode; 1 = true.
std::atomic<uint8_t> buttonRows[4][3];
// The raw primary-button state and the state the last step saw. Edges are taken from the
// latter rather than from the current-row byte, which queries consume.
std::atomic<bool> buttonDown{false};
std::atomic<bool> buttonLast{false};

// Pointer slot: x in bits 0-15, y in bits 16-31 (16-bit signed each), generation above.
std::atomic<uint64_t> pointerSlot{0};

uint64_t packPointer(int x, int y, uint32_t generation) {
  auto clamp16 = [](int v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))); };
  return static_cast<uint64_t>(clamp16(x)) | (static_cast<uint64_t>(clamp16(y)) << 16) |
         (static_cast<uint64_t>(generation) << 32);
}

}  // namespace

namespace LinuxInput {

void setKeyDown(unsigned keycode, bool down) {
  if (keycode >= 32u * kWords) return;
  uint32_t mask = 1u << (keycode % 32);
  if (down)
    keyMap[keycode / 32].fetch_or(mask, std::memory_order_relaxed);
  else
    keyMap[keycode / 32].fetch_and(~mask, std::memory_order_relaxed);
}

bool keyDown(unsigned keycode) {
  if (keycode >= 32u * kWords) return false;
  return (keyMap[keycode / 32].load(std::memory_order_relaxed) >> (keycode % 32)) & 1u;
}

void seedKeyMap(const char keys[32]) {
  for (int w = 0; w < kWords; ++w) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= static_cast<uint32_t>(static_cast<unsigned char>(keys[w * 4 + b])) << (8 * b);
    keyMap[w].store(word, std::memory_order_relaxed);
  }
}

void bindKey(int code, unsigned keycode) {
  if (code < 0 || code >= kCodes) return;
  keyBinding[code].store(keycode < 32u * kWords ? static_cast<uint16_t>(keycode) : 0,
                         std::memory_order_release);
}

unsigned boundKeycode(int code) {
  if (code < 0 || code >= kCodes) return 0;
  return keyBinding[code].load(std::memory_order_acquire);
}

void clearBindings() {
  for (auto& b : keyBinding) b.store(0, std::memory_order_release);
}

void setButtonDown(bool down) { buttonDown.store(down, std::memory_order_relaxed); }

bool buttonHeld() { return buttonDown.load(std::memory_order_relaxed); }

void buttonStep() {
  bool down = buttonDown.load(std::memory_order_relaxed);
  bool was = buttonLast.exchange(down, std::memory_order_acq_rel);
  buttonRows[Mouse::PREVIOUS][Mouse::PRIMARY].store(was, std::memory_order_release);
  buttonRows[Mouse::PRESSED][Mouse::PRIMARY].store(down, std::memory_order_release);
  if (down && !was) buttonRows[Mouse::PUSHED][Mouse::PRIMARY].store(1, std::memory_order_release);
  if (!down && was) buttonRows[Mouse::RELEASED][Mouse::PRIMARY].store(1, std::memory_order_release);
}

PointerSlot loadPointer() {
  uint64_t v = pointerSlot.load(std::memory_order_acquire);
  return PointerSlot{static_cast<int16_t>(v & 0xffff), static_cast<int16_t>((v >> 16) & 0xffff),
                     static_cast<uint32_t>(v >> 32)};
}

bool storePointerIf(uint32_t generation, int x, int y) {
  uint64_t expected = pointerSlot.load(std::memory_order_acquire);
  while (static_cast<uint32_t>(expected >> 32) == generation) {
    if (pointerSlot.compare_exchange_weak(expected, packPointer(x, y, generation),
                                          std::memory_order_acq_rel))
      return true;
  }
  return false;
}

uint32_t requestPointer(int x, int y) {
  uint64_t expected = pointerSlot.load(std::memory_order_acquire);
  uint32_t next;
  do {
    next = static_cast<uint32_t>(expected >> 32) + 1;
  } while (!pointerSlot.compare_exchange_weak(expected, packPointer(x, y, next),
                                              std::memory_order_acq_rel));
  return next;
}

void clearTables() {
  for (auto& row : keyRows)
    for (auto& w : row) w.store(0, std::memory_order_release);
  for (auto& row : codeRows)
    for (auto& w : row) w.store(0, std::memory_order_release);
  for (auto& w : keyMap) w.store(0, std::memory_order_relaxed);
  for (auto& row : buttonRows)
    for (auto& b : row) b.store(0, std::memory_order_release);
  buttonDown.store(false, std::memory_order_relaxed);
  buttonLast.store(false, std::memory_order_relaxed);
}

}  // namespace LinuxInput

// The bindings need an X connection; the listener fills them when it starts.
void APIKeyboardProperties::initialize() {
  for (auto& row : keyRows)
    for (auto& w : row) w.store(0, std::memory_order_release);
  for (auto& row : codeRows)
    for (auto& w : row) w.store(0, std::memory_order_release);
}

void APIKeyboardProperties::update() {
  // The listener is the rows' one writer. The latches are set before the new current row is
  // stored: a query that sees a key down (or up) also sees the press (or release) it made.
  uint32_t now[kWords], before[kWords], down[kWords], up[kWords];
  for (int w = 0; w < kWords; ++w) {
    now[w] = keyMap[w].load(std::memory_order_relaxed);
    before[w] = keyRows[Keyboard::PRESSED][w].load(std::memory_order_acquire);
    down[w] = now[w] & ~before[w];
    up[w] = before[w] & ~now[w];
  }
  // The step for every code, through its binding.
  uint32_t previous[kCodeWords] = {}, pushed[kCodeWords] = {}, released[kCodeWords] = {};
  for (int c = 0; c < kCodes; ++c) {
    const unsigned k = keyBinding[c].load(std::memory_order_relaxed);
    if (k == 0 || k >= 32 * kWords) continue;
    const uint32_t keyBit = 1u << (k % 32), codeBit = 1u << (c % 32);
    if (before[k / 32] & keyBit) previous[c / 32] |= codeBit;
    if (down[k / 32] & keyBit) pushed[c / 32] |= codeBit;
    if (up[k / 32] & keyBit) released[c / 32] |= codeBit;
  }
  for (int w = 0; w < kCodeWords; ++w) {
    codeRows[Keyboard::PREVIOUS][w].store(previous[w], std::memory_order_release);
    if (pushed[w]) codeRows[Keyboard::PUSHED][w].fetch_or(pushed[w], std::memory_order_acq_rel);
    if (released[w]) codeRows[Keyboard::RELEASED][w].fetch_or(released[w], std::memory_order_acq_rel);
  }
  for (int w = 0; w < kWords; ++w) {
    keyRows[Keyboard::PREVIOUS][w].store(before[w], std::memory_order_release);
    keyRows[Keyboard::PRESSED][w].store(now[w], std::memory_order_release);
  }
  LinuxInput::keysStepped();
}

bool APIKeyboardProperties::anyDown() {
  for (int w = 0; w < kWords; ++w)
    if (keyRows[Keyboard::PRESSED][w].load(std::memory_order_acquire) != 0) return true;
  return false;
}

void APIKeyboardProperties::refresh() {
  for (int w = 0; w < kCodeWords; ++w) {
    codeRows[Keyboard::PUSHED][w].store(0, std::memory_order_release);
    codeRows[Keyboard::RELEASED][w].store(0, std::memory_order_release);
  }
}

bool APIKeyboardProperties::get(Keyboard::KeyCode code, Keyboard::KeyState state) {
  int c = static_cast<int>(code), s = static_cast<int>(state);
  if (c < 0 || c >= kCodes || s < 0 || s > 3) return false;
  unsigned keycode = keyBinding[c].load(std::memory_order_relaxed);
  if (keycode == 0) return false;
  if (s == Keyboard::PRESSED)
    return (keyRows[s][keycode / 32].load(std::memory_order_acquire) & (1u << (keycode % 32))) != 0;
  // The code's own latch: reading it clears it, and no other code's.
  std::atomic<uint32_t>& word = codeRows[s][c / 32];
  const uint32_t mask = 1u << (c % 32);
  if (!(word.load(std::memory_order_acquire) & mask)) return false;
  return (word.fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0;
}

bool APIMouseProperties::get(Mouse::ButtonCode button, Mouse::ButtonState state) {
  int b = static_cast<int>(button), s = static_cast<int>(state);
  if (b < 0 || b > 2 || s < 0 || s > 3) return false;
  std::atomic<uint8_t>& byte = buttonRows[s][b];
  if (byte.load(std::memory_order_acquire) == 0) return false;
  return byte.exchange(0, std::memory_order_acq_rel) != 0;
}

void APIMouseProperties::refresh() {
  for (auto& row : buttonRows)
    for (auto& b : row) b.store(0, std::memory_order_release);
}

bool APIMouseProperties::hasPointer() { return true; }

void APIMouseProperties::getPosition(int& x, int& y) {
  LinuxInput::PointerSlot p = LinuxInput::loadPointer();
  x = p.x;
  y = p.y;
}

}  // namespace Oculomata
