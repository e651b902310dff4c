// The key bindings: digits, letters and keypad digits by their virtual-key codes, the named
// keys by theirs, and the punctuation keys by position (their scan code), so that each code
// reads the key its name describes whatever the layout says the key's legend is; the codes
// named after a legend ("=", "'", "\", "`") read the key that types it. Keypad enter reads a
// slot of its own (enter_keys.h).
#include "key_bindings.h"

#include <windows.h>

#include "enter_keys.h"
#include "input/keyboard.h"

// <winnt.h>'s access-right macro, not the key.
#undef DELETE

namespace Oculomata {
namespace KeyBindings {

namespace {
// Filled once by fill(), at input initialisation; read by every key query.
uint8_t table[128] = {};
static_assert(Keyboard::kKeyCount <= 128, "every key code has a binding slot");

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
    {Keyboard::BACKSPACE, VK_BACK},        {Keyboard::TAB, VK_TAB},
    {Keyboard::DELETE, VK_DELETE},         {Keyboard::HOME, VK_HOME},
    {Keyboard::END, VK_END},               {Keyboard::PAGE_UP, VK_PRIOR},
    {Keyboard::PAGE_DOWN, VK_NEXT},
};

// Keys named by their unshifted legend: whichever virtual key types the character without
// a modifier on the layout in use, even where another code reads that key too (on a US
// layout "=" is also CARET's key). A layout with the character only on a shifted level
// leaves the code unbound.
struct Legend {
  Keyboard::KeyCode code;
  char character;
};

constexpr Legend kLegends[] = {
    {Keyboard::EQUAL, '='}, {Keyboard::QUOTE, '\''}, {Keyboard::BACKSLASH, '\\'}, {Keyboard::GRAVE, '`'},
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
  for (int i = 0; i < 12; ++i) table[Keyboard::F1 + i] = static_cast<uint8_t>(VK_F1 + i);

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
  // Low byte: the virtual key; high byte: the modifiers needed (-1 when none types it).
  for (const Legend& l : kLegends) {
    const SHORT scan = VkKeyScanA(l.character);
    if (scan != -1 && (scan & 0xFF00) == 0 && (scan & 0xFF) != 0) table[l.code] = static_cast<uint8_t>(scan & 0xFF);
  }
}

uint8_t of(int code) { return code >= 0 && code < 128 ? table[code] : kNoKey; }

}  // namespace KeyBindings
}  // namespace Oculomata
