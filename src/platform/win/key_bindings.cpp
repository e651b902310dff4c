// The key bindings: digits, letters and keypad digits by their virtual-key codes, the named
// keys by theirs, and the punctuation keys by position (their scan code), so that each code
// reads the key its name describes whatever the layout says the key's legend is. Keypad enter
// reads a slot of its own (enter_keys.h).
#include "key_bindings.h"

#include <windows.h>

#include "enter_keys.h"
#include "input/keyboard.h"

namespace Oculomata {
namespace KeyBindings {

namespace {
// Filled once by fill(), at input initialisation; read by every key query.
uint8_t table[128] = {};

struct Fixed {
  Keyboard::KeyCode code;
  uint8_t vk;
};

constexpr Fixed kFixed[] = {
    {Keyboard::COMMA, VK_OEM_COMMA},       {Keyboard::PERIOD, VK_OEM_PERIOD},
    {Keyboard::SLASH, VK_OEM_2},           {Keyboard::RETURN, VK_RETURN},
    {Keyboard::SPACE, VK_SPACE},           {Keyboard::ESCAPE, VK_ESCAPE},
    {Keyboard::UP, VK_UP},                 {Keyboard::DOWN, VK_DOWN},
    {Keyboard::LEFT, VK_LEFT},             {Keyboard::RIGHT, VK_RIGHT},
    {Keyboard::SHIFT, VK_SHIFT},           {Keyboard::CONTROL, VK_CONTROL},
    {Keyboard::OPTION, VK_MENU},           {Keyboard::PAD_COMMA, VK_SEPARATOR},
    {Keyboard::PAD_PERIOD, VK_DECIMAL},    {Keyboard::PAD_ENTER, EnterKeys::kPadEnterSlot},
    {Keyboard::PAD_PLUS, VK_ADD},          {Keyboard::PAD_MINUS, VK_SUBTRACT},
    {Keyboard::PAD_MULTIPLY, VK_MULTIPLY}, {Keyboard::PAD_DIVIDE, VK_DIVIDE},
    {Keyboard::PAD_EQUAL, VK_OEM_NEC_EQUAL}, {Keyboard::PAD_CLEAR, VK_CLEAR},
};

// Keys whose virtual-key code depends on the layout: the set-1 scan code of the key's
// position, and the code a Japanese (106/109-key) layout gives it, used where the layout
// in use does not say.
struct Positional {
  Keyboard::KeyCode code;
  UINT scanCode;
  uint8_t japaneseVk;
};

constexpr Positional kPositional[] = {
    {Keyboard::MINUS, 0x0C, VK_OEM_MINUS},       {Keyboard::YEN, 0x7D, VK_OEM_5},
    {Keyboard::CARET, 0x0D, VK_OEM_7},           {Keyboard::UNDERSCORE, 0x73, VK_OEM_102},
    {Keyboard::SEMICOLON, 0x27, VK_OEM_PLUS},    {Keyboard::COLON, 0x28, VK_OEM_1},
    {Keyboard::LEFT_BRACKET, 0x1B, VK_OEM_4},    {Keyboard::RIGHT_BRACKET, 0x2B, VK_OEM_6},
    {Keyboard::AT, 0x1A, VK_OEM_3},
};

bool taken(uint8_t vk) {
  for (uint8_t bound : table) {
    if (bound == vk) return true;
  }
  return false;
}
}  // namespace

void fill() {
  for (uint8_t& vk : table) vk = kNoKey;
  for (int i = 0; i < 9; ++i) table[Keyboard::NUM_1 + i] = static_cast<uint8_t>('1' + i);
  table[Keyboard::NUM_0] = '0';
  for (int i = 0; i < 26; ++i) table[Keyboard::A + i] = static_cast<uint8_t>('A' + i);
  for (int i = 0; i < 10; ++i) table[Keyboard::PAD_0 + i] = static_cast<uint8_t>(VK_NUMPAD0 + i);
  for (const Fixed& f : kFixed) table[f.code] = f.vk;

  // First what the layout says about each position, then the Japanese codes for positions
  // it does not know, unless another key already reads that code (a key the layout lacks
  // then binds nothing rather than a neighbour).
  for (const Positional& p : kPositional) {
    const UINT vk = MapVirtualKeyA(p.scanCode, MAPVK_VSC_TO_VK);
    if (vk > 0 && vk < 256 && !taken(static_cast<uint8_t>(vk))) {
      table[p.code] = static_cast<uint8_t>(vk);
    }
  }
  for (const Positional& p : kPositional) {
    if (table[p.code] == kNoKey && !taken(p.japaneseVk)) table[p.code] = p.japaneseVk;
  }
}

uint8_t of(int code) { return code >= 0 && code < 128 ? table[code] : kNoKey; }

}  // namespace KeyBindings
}  // namespace Oculomata
