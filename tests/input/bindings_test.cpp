// Key bindings on keyboard mappings made up for the test: a US layout, a Japanese (JIS)
// layout as X describes it, and a French one. The same key positions answer on US and JIS
// although their legends differ; JIS-only keys bind only on JIS.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <utility>
#include <vector>

#include "input/keyboard.h"
#include "key_bindings.h"

using namespace Oculomata;
using LinuxInput::KeysymTable;

namespace {

// Two columns per key (unshifted, shifted), keycodes 8 to 255.
KeysymTable table(const std::vector<std::pair<int, std::pair<KeySym, KeySym>>>& keys) {
  // The result is one flat array, row after row: keycode k has its unshifted symbol at (k - 8) * 2
  // and its shifted one right after. Keycode 38, for example, fills entries 60 and 61.
  KeysymTable t;
  t.minKeycode = 8;
  t.perKeycode = 2;
  // 248 rows cover keycodes 8 to 255 inclusive. Keys that a layout doesn't list keep NoSymbol in
  // both columns, which is how the US case for ESCAPE comes to expect no binding.
  t.syms.assign(248 * 2, NoSymbol);
  for (const auto& k : keys) {
    // Keycodes must lie in 8 to 255: a smaller one would wrap round in the cast to size_t and
    // index outside the array. A keycode listed twice keeps its last pair.
    t.syms[static_cast<size_t>(k.first - 8) * 2] = k.second.first;
    t.syms[static_cast<size_t>(k.first - 8) * 2 + 1] = k.second.second;
  }
  return t;
}

// Keycodes are those of the evdev rules, the same physical keys in all three tables.
const KeysymTable us = table({
    {11, {XK_2, XK_at}}, {15, {XK_6, XK_asciicircum}}, {20, {XK_minus, XK_underscore}},
    {21, {XK_equal, XK_plus}}, {24, {XK_q, XK_Q}}, {34, {XK_bracketleft, XK_braceleft}},
    {35, {XK_bracketright, XK_braceright}}, {38, {XK_a, XK_A}}, {47, {XK_semicolon, XK_colon}},
    {48, {XK_apostrophe, XK_quotedbl}}, {50, {XK_Shift_L, NoSymbol}}, {51, {XK_backslash, XK_bar}},
    {49, {XK_grave, XK_asciitilde}}, {62, {XK_Shift_R, NoSymbol}}, {64, {XK_Alt_L, XK_Meta_L}},
    {90, {XK_KP_Insert, XK_KP_0}}, {91, {XK_KP_Delete, XK_KP_Decimal}}, {129, {XK_KP_Separator, NoSymbol}},
});

// Keycodes 97 and 132 both carry a backslash unshifted, so only the shifted column, underscore or
// bar, tells UNDERSCORE from YEN here.
const KeysymTable jis = table({
    {11, {XK_2, XK_quotedbl}}, {15, {XK_6, XK_ampersand}}, {20, {XK_minus, XK_equal}},
    {21, {XK_asciicircum, XK_asciitilde}}, {24, {XK_q, XK_Q}}, {34, {XK_at, XK_grave}},
    {35, {XK_bracketleft, XK_braceleft}}, {38, {XK_a, XK_A}}, {47, {XK_semicolon, XK_plus}},
    {48, {XK_colon, XK_asterisk}}, {50, {XK_Shift_L, NoSymbol}}, {51, {XK_bracketright, XK_braceright}},
    {62, {XK_Shift_R, NoSymbol}}, {64, {XK_Alt_L, XK_Meta_L}}, {90, {XK_KP_Insert, XK_KP_0}},
    {91, {XK_KP_Delete, XK_KP_Decimal}}, {97, {XK_backslash, XK_underscore}},
    {129, {XK_KP_Separator, NoSymbol}}, {132, {XK_backslash, XK_bar}},
});

// AZERTY: letters follow their legends, digits are shifted.
const KeysymTable french = table({
    {10, {XK_ampersand, XK_1}}, {11, {XK_eacute, XK_2}}, {24, {XK_a, XK_A}}, {38, {XK_q, XK_Q}},
    {47, {XK_m, XK_M}}, {58, {XK_comma, XK_question}},
});

// One expectation: the keycode that a code must get on a layout. 0 can stand for unbound because X
// keycodes start at 8.
struct Case {
  const char* layout;
  const KeysymTable* table;
  Keyboard::KeyCode code;
  unsigned keycode;  // 0: unbound
};

const Case cases[] = {
    {"us", &us, Keyboard::A, 38},          {"us", &us, Keyboard::Q, 24},
    {"us", &us, Keyboard::NUM_2, 11},      {"us", &us, Keyboard::MINUS, 20},
    {"us", &us, Keyboard::CARET, 21},      {"us", &us, Keyboard::AT, 34},
    {"us", &us, Keyboard::LEFT_BRACKET, 35}, {"us", &us, Keyboard::RIGHT_BRACKET, 51},
    {"us", &us, Keyboard::SEMICOLON, 47},  {"us", &us, Keyboard::COLON, 48},
    {"us", &us, Keyboard::YEN, 0},         {"us", &us, Keyboard::UNDERSCORE, 0},
    {"us", &us, Keyboard::PAD_COMMA, 0},   {"us", &us, Keyboard::SHIFT, 50},
    {"us", &us, Keyboard::OPTION, 64},     {"us", &us, Keyboard::PAD_0, 90},
    {"us", &us, Keyboard::PAD_PERIOD, 91}, {"us", &us, Keyboard::UNBOUND, 0},
    {"us", &us, Keyboard::ESCAPE, 0},      // no escape key in this table
    // Named by their unshifted legend, beside the codes named by position.
    {"us", &us, Keyboard::EQUAL, 21},      {"us", &us, Keyboard::QUOTE, 48},
    {"us", &us, Keyboard::BACKSLASH, 51},  {"us", &us, Keyboard::GRAVE, 49},
    {"jis", &jis, Keyboard::EQUAL, 0},     {"jis", &jis, Keyboard::GRAVE, 0},  // shifted only
    {"jis", &jis, Keyboard::QUOTE, 0},     {"jis", &jis, Keyboard::BACKSLASH, 97},

    {"jis", &jis, Keyboard::A, 38},        {"jis", &jis, Keyboard::NUM_2, 11},
    {"jis", &jis, Keyboard::MINUS, 20},    {"jis", &jis, Keyboard::CARET, 21},
    {"jis", &jis, Keyboard::AT, 34},       {"jis", &jis, Keyboard::LEFT_BRACKET, 35},
    {"jis", &jis, Keyboard::RIGHT_BRACKET, 51}, {"jis", &jis, Keyboard::SEMICOLON, 47},
    {"jis", &jis, Keyboard::COLON, 48},    {"jis", &jis, Keyboard::YEN, 132},
    {"jis", &jis, Keyboard::UNDERSCORE, 97}, {"jis", &jis, Keyboard::PAD_COMMA, 129},
    {"jis", &jis, Keyboard::SHIFT, 50},    {"jis", &jis, Keyboard::UNBOUND, 0},

    {"fr", &french, Keyboard::A, 24},      {"fr", &french, Keyboard::Q, 38},
    {"fr", &french, Keyboard::M, 47},      {"fr", &french, Keyboard::NUM_1, 10},
    {"fr", &french, Keyboard::NUM_2, 11},  {"fr", &french, Keyboard::COMMA, 58},
};

TEST(KeyBindings, EachLayoutBindsTheKeyOfTheCode) {
  for (const Case& c : cases) {
    // The bindings are indexed by key code and hold X keycodes, the reverse of the table's
    // direction.
    auto b = LinuxInput::bindingsFor(*c.table);
    EXPECT_EQ(b[c.code], c.keycode) << c.layout << " code " << c.code;
  }
}

TEST(KeyBindings, YenKeysymWinsOverTheBackslashKeyAndCodesPastTheLastKeyStayUnbound) {
  KeysymTable withYen = jis;
  withYen.syms[static_cast<size_t>(132 - 8) * 2] = XK_yen;
  EXPECT_EQ(LinuxInput::bindingsFor(withYen)[Keyboard::YEN], 132u);
  for (const KeysymTable* t : {&us, &jis, &french}) {
    auto b = LinuxInput::bindingsFor(*t);
    for (int code = Keyboard::kKeyCount; code < 128; ++code) EXPECT_EQ(b[static_cast<size_t>(code)], 0u) << code;
  }
  EXPECT_EQ(LinuxInput::bindingsFor(KeysymTable{})[Keyboard::A], 0u);  // an empty mapping
}

}  // namespace
