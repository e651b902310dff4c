// Typed text through libxkbcommon: the keymap and state are read from the server's core
// keyboard, then follow the raw key events the listener sees.
#include "typed_text.h"

#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>

namespace Oculomata {
namespace LinuxInput {

namespace {

// Process-wide, listener thread only.
struct Typing {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  xkb_compose_table* composeTable = nullptr;
  xkb_compose_state* compose = nullptr;

  // Leaves the context and compose objects alone, so a layout change replaces only these two. Both
  // unref calls accept null.
  void clearMap() {
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    state = nullptr;
    keymap = nullptr;
  }
};

Typing typing;

// The locale whose compose table applies: the environment's, else a UTF-8 default.
const char* composeLocale() {
  // The first variable that is set and not empty wins: with LC_ALL empty, LC_CTYPE unset and
  // LANG=de_DE.UTF-8 the result is de_DE.UTF-8.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

void loadCompose() {
  // The table depends on the locale, not on the layout, so later keymap loads reuse it.
  if (typing.composeTable) return;
  typing.composeTable = xkb_compose_table_new_from_locale(typing.context, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (!typing.composeTable)
    typing.composeTable = xkb_compose_table_new_from_locale(typing.context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (typing.composeTable) typing.compose = xkb_compose_state_new(typing.composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
}

// Text that types nothing visible (control characters) is dropped: such keys are key events.
bool isControlText(const std::string& s) {
  // Unsigned bytes matter: é is C3 A9 in UTF-8, and 0xC3 as a signed char is -61, which would pass
  // for a control character.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

// The old map goes first, so every failure below leaves no state and typeKey then returns empty
// text.
bool loadTypingKeymap(::Display* d) {
  typing.clearMap();
  xcb_connection_t* c = XGetXCBConnection(d);
  if (!c) return false;
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return false;
  if (!typing.context) typing.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!typing.context) return false;
  const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
  if (device < 0) return false;
  typing.keymap = xkb_x11_keymap_new_from_device(typing.context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (typing.keymap) typing.state = xkb_x11_state_new_from_device(typing.keymap, c, device);
  if (!typing.state) {
    typing.clearMap();
    return false;
  }
  loadCompose();
  if (typing.compose) xkb_compose_state_reset(typing.compose);
  return true;
}

std::string typeKey(unsigned keycode, bool down, bool repeat) {
  if (!typing.state) return {};
  std::string text;
  if (down) {
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(typing.state, keycode);
    xkb_compose_status status = XKB_COMPOSE_NOTHING;
    // The compose state ignores modifiers, so Shift between a dead key and its letter keeps the
    // sequence alive. A dead acute alone gives COMPOSING, which no branch below takes, so the text
    // stays empty.
    if (typing.compose && sym != XKB_KEY_NoSymbol && xkb_compose_state_feed(typing.compose, sym) == XKB_COMPOSE_FEED_ACCEPTED)
      status = xkb_compose_state_get_status(typing.compose);
    if (status == XKB_COMPOSE_COMPOSED) {
      char buffer[64];
      const int n = xkb_compose_state_get_utf8(typing.compose, buffer, sizeof buffer);
      if (n > 0) text.assign(buffer, static_cast<size_t>(n));
      xkb_compose_state_reset(typing.compose);
    } else if (status == XKB_COMPOSE_CANCELLED) {
      xkb_compose_state_reset(typing.compose);
    } else if (status == XKB_COMPOSE_NOTHING) {
      char buffer[64];
      const int n = xkb_state_key_get_utf8(typing.state, keycode, buffer, sizeof buffer);
      // The call returns the full length needed even when the buffer is too small, so 64 or more
      // means cut text, which is dropped.
      if (n > 0 && static_cast<size_t>(n) < sizeof buffer) text.assign(buffer, static_cast<size_t>(n));
    }
    if (isControlText(text)) text.clear();
  }
  // Runs after the lookup, so a key is read under the state before its own press. Repeats are
  // skipped because presses and releases must balance, or a modifier could stay down after its
  // release.
  if (!repeat) xkb_state_update_key(typing.state, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  return text;
}

void unloadTypingKeymap() {
  typing.clearMap();
  xkb_compose_state_unref(typing.compose);
  xkb_compose_table_unref(typing.composeTable);
  xkb_context_unref(typing.context);
  // Nulling these lets a second unload do nothing and a later loadTypingKeymap start afresh.
  typing.compose = nullptr;
  typing.composeTable = nullptr;
  typing.context = nullptr;
}

}  // namespace LinuxInput
}  // namespace Oculomata
