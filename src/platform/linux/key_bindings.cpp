// Key bindings through keysyms, so letters and digits follow the keyboard's layout.
//
// A few punctuation codes name one key position whose legend differs between a Japanese (JIS)
// and a US keyboard (CARET is '^' on JIS and '=' on US, at the same place). For those the key is
// found by its unshifted keysym, with the JIS legend on a JIS layout and the US legend
// otherwise. A layout counts as JIS when '@' is unshifted on some key. Keys that exist only on
// JIS keyboards (yen, underscore, keypad comma) bind only there.
#include "key_bindings.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "input/keyboard.h"
#include "input_state.h"

namespace Oculomata {
namespace LinuxInput {

namespace {

class Lookup {
public:
  explicit Lookup(const KeysymTable& t) : t_(t) {
    count_ = t.perKeycode > 0 ? static_cast<int>(t.syms.size()) / t.perKeycode : 0;
  }
  KeySym at(int keycode, int column) const {
    int i = keycode - t_.minKeycode;
    if (column >= t_.perKeycode || i < 0 || i >= count_) return NoSymbol;
    return t_.syms[static_cast<size_t>(i) * t_.perKeycode + column];
  }
  // The first key with s in the lowest column that has it (as XKeysymToKeycode searches).
  unsigned anyLevel(KeySym s) const {
    if (s == NoSymbol) return 0;
    for (int c = 0; c < t_.perKeycode; ++c)
      for (int k = t_.minKeycode; k < t_.minKeycode + count_; ++k)
        if (at(k, c) == s) return static_cast<unsigned>(k);
    return 0;
  }
  unsigned firstOf(KeySym s, KeySym fallback) const {
    unsigned k = anyLevel(s);
    return k ? k : anyLevel(fallback);
  }
  // The first key whose unshifted keysym is s (and whose shifted one is shifted, if given).
  unsigned findBase(KeySym s, KeySym shifted = NoSymbol) const {
    for (int k = t_.minKeycode; k < t_.minKeycode + count_; ++k)
      if (at(k, 0) == s && (shifted == NoSymbol || at(k, 1) == shifted)) return static_cast<unsigned>(k);
    return 0;
  }

private:
  const KeysymTable& t_;
  int count_ = 0;
};

}  // namespace

namespace {
// The keysyms of the layout (XKB group) group of xkb's keymap, levels 1 to 4 in columns 0
// to 3. A key with fewer groups wraps the number round, as XKB does by default.
KeysymTable groupKeysyms(XkbDescPtr xkb, int group, int min, int max) {
  KeysymTable t;
  t.minKeycode = min;
  t.perKeycode = 4;
  t.syms.assign(static_cast<size_t>(max - min + 1) * 4, NoSymbol);
  for (int k = min; k <= max; ++k) {
    const int groups = XkbKeyNumGroups(xkb, k);
    if (groups <= 0) continue;
    const int g = group % groups;
    const int width = XkbKeyGroupWidth(xkb, k, g);
    for (int level = 0; level < width && level < 4; ++level)
      t.syms[static_cast<size_t>(k - min) * 4 + level] = XkbKeySymEntry(xkb, k, level, g);
  }
  return t;
}
}  // namespace

KeysymTable readKeysyms(::Display* d) {
  KeysymTable t;
  int min = 0, max = -1;
  XDisplayKeycodes(d, &min, &max);
  t.minKeycode = min;
  // A keymap with several layouts switched to another than the first: that layout's keys.
  XkbStateRec state{};
  if (XkbGetState(d, XkbUseCoreKbd, &state) == Success && state.locked_group != 0) {
    if (XkbDescPtr xkb = XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd)) {
      t = groupKeysyms(xkb, state.locked_group, min, max);
      XkbFreeKeyboard(xkb, 0, True);
      return t;
    }
  }
  KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &t.perKeycode);
  if (syms) {
    t.syms.assign(syms, syms + static_cast<size_t>(max - min + 1) * t.perKeycode);
    XFree(syms);
  } else {
    t.perKeycode = 0;
  }
  return t;
}

std::array<unsigned, 128> bindingsFor(const KeysymTable& table) {
  std::array<unsigned, 128> b{};
  Lookup map(table);
  const bool jis = map.findBase(XK_at) != 0;

  static const KeySym digits[10] = {XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9, XK_0};
  for (int i = 0; i < 10; ++i) b[Keyboard::NUM_1 + i] = map.anyLevel(digits[i]);
  for (int i = 0; i < 26; ++i) b[Keyboard::A + i] = map.anyLevel(XK_a + i);
  static const KeySym pad[10][2] = {{XK_KP_0, XK_KP_Insert}, {XK_KP_1, XK_KP_End},  {XK_KP_2, XK_KP_Down},
                                    {XK_KP_3, XK_KP_Next},   {XK_KP_4, XK_KP_Left}, {XK_KP_5, XK_KP_Begin},
                                    {XK_KP_6, XK_KP_Right},  {XK_KP_7, XK_KP_Home}, {XK_KP_8, XK_KP_Up},
                                    {XK_KP_9, XK_KP_Prior}};
  for (int i = 0; i < 10; ++i) b[Keyboard::PAD_0 + i] = map.firstOf(pad[i][0], pad[i][1]);

  struct Fixed { Keyboard::KeyCode code; KeySym sym, fallback; };
  static const Fixed fixed[] = {
      {Keyboard::COMMA, XK_comma, NoSymbol},        {Keyboard::PERIOD, XK_period, NoSymbol},
      {Keyboard::SLASH, XK_slash, NoSymbol},        {Keyboard::RETURN, XK_Return, NoSymbol},
      {Keyboard::SPACE, XK_space, NoSymbol},        {Keyboard::ESCAPE, XK_Escape, NoSymbol},
      {Keyboard::UP, XK_Up, NoSymbol},              {Keyboard::DOWN, XK_Down, NoSymbol},
      {Keyboard::LEFT, XK_Left, NoSymbol},          {Keyboard::RIGHT, XK_Right, NoSymbol},
      {Keyboard::SHIFT, XK_Shift_L, NoSymbol},      {Keyboard::CONTROL, XK_Control_L, NoSymbol},
      {Keyboard::OPTION, XK_Alt_L, XK_Meta_L},      {Keyboard::MINUS, XK_minus, NoSymbol},
      {Keyboard::SEMICOLON, XK_semicolon, NoSymbol}, {Keyboard::PAD_PERIOD, XK_KP_Decimal, XK_KP_Delete},
      {Keyboard::PAD_ENTER, XK_KP_Enter, NoSymbol}, {Keyboard::PAD_PLUS, XK_KP_Add, NoSymbol},
      {Keyboard::PAD_MINUS, XK_KP_Subtract, NoSymbol}, {Keyboard::PAD_MULTIPLY, XK_KP_Multiply, NoSymbol},
      {Keyboard::PAD_DIVIDE, XK_KP_Divide, NoSymbol}, {Keyboard::PAD_EQUAL, XK_KP_Equal, NoSymbol},
      {Keyboard::PAD_CLEAR, XK_Clear, NoSymbol},      {Keyboard::BACKSPACE, XK_BackSpace, NoSymbol},
      {Keyboard::TAB, XK_Tab, NoSymbol},              {Keyboard::DELETE, XK_Delete, NoSymbol},
      {Keyboard::HOME, XK_Home, NoSymbol},            {Keyboard::END, XK_End, NoSymbol},
      {Keyboard::PAGE_UP, XK_Prior, NoSymbol},        {Keyboard::PAGE_DOWN, XK_Next, NoSymbol},
  };
  for (const Fixed& f : fixed) b[f.code] = map.firstOf(f.sym, f.fallback);
  for (int i = 0; i < 12; ++i) b[Keyboard::F1 + i] = map.anyLevel(XK_F1 + i);
  // These name the key whose unshifted legend they are, whichever other code names it too;
  // a layout with the character only on a shifted level leaves the code unbound.
  static const Fixed unshifted[] = {{Keyboard::EQUAL, XK_equal, NoSymbol},
                                    {Keyboard::QUOTE, XK_apostrophe, NoSymbol},
                                    {Keyboard::BACKSLASH, XK_backslash, NoSymbol},
                                    {Keyboard::GRAVE, XK_grave, NoSymbol}};
  for (const Fixed& f : unshifted) b[f.code] = map.findBase(f.sym);

  // One key position, two legends: unshifted keysym on a JIS layout, on a US layout.
  struct Placed { Keyboard::KeyCode code; KeySym jisSym, usSym; };
  static const Placed placed[] = {
      {Keyboard::CARET, XK_asciicircum, XK_equal},        {Keyboard::COLON, XK_colon, XK_apostrophe},
      {Keyboard::LEFT_BRACKET, XK_bracketleft, XK_bracketright},
      {Keyboard::RIGHT_BRACKET, XK_bracketright, XK_backslash},
      {Keyboard::AT, XK_at, XK_bracketleft},
  };
  for (const Placed& p : placed) b[p.code] = map.findBase(jis ? p.jisSym : p.usSym);

  if (jis) {
    // The yen key carries backslash and bar on X's JIS layouts; underscore sits beside right shift.
    unsigned yen = map.anyLevel(XK_yen);
    b[Keyboard::YEN] = yen ? yen : map.findBase(XK_backslash, XK_bar);
    b[Keyboard::UNDERSCORE] = map.findBase(XK_backslash, XK_underscore);
    b[Keyboard::PAD_COMMA] = map.anyLevel(XK_KP_Separator);
  }
  b[Keyboard::UNBOUND] = 0;
  return b;
}

static_assert(Keyboard::kKeyCount <= 128, "the binding table holds codes 0 to 127");

void bindKeys(::Display* d) {
  std::array<unsigned, 128> b = bindingsFor(readKeysyms(d));
  for (int code = 0; code < 128; ++code) bindKey(code, b[static_cast<size_t>(code)]);
}

}  // namespace LinuxInput
}  // namespace Oculomata
