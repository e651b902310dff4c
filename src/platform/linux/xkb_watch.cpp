// XKB notifications of a changed keyboard layout or of a switch to another of its layouts.
#include "xkb_watch.h"

#include <X11/XKBlib.h>

namespace Oculomata {
namespace LinuxInput {

namespace {
// The XKB event type on the listener's connection; -1 until watched. Listener only.
int xkbEventType = -1;
}  // namespace

bool watchKeyboardLayout(::Display* d) {
  int opcode = 0, eventBase = 0, errorBase = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &eventBase, &errorBase, &major, &minor)) {
    xkbEventType = -1;
    return false;
  }
  const unsigned long mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
  if (!XkbSelectEvents(d, XkbUseCoreKbd, mask, mask)) {
    xkbEventType = -1;
    return false;
  }
  // A switch between the layouts of one keymap (us,ru with a group toggle) changes the locked
  // group, not the map.
  if (!XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbGroupLockMask, XkbGroupLockMask)) {
    xkbEventType = -1;
    return false;
  }
  xkbEventType = eventBase;
  return true;
}

bool isKeyboardLayoutChange(XEvent& ev) {
  if (xkbEventType < 0 || ev.type != xkbEventType) return false;
  auto& xkb = reinterpret_cast<XkbEvent&>(ev);
  if (xkb.any.xkb_type == XkbMapNotify) {
    XkbRefreshKeyboardMapping(&xkb.map);
    return true;
  }
  if (xkb.any.xkb_type == XkbStateNotify) return (xkb.state.changed & XkbGroupLockMask) != 0;
  return xkb.any.xkb_type == XkbNewKeyboardNotify;
}

}  // namespace LinuxInput
}  // namespace Oculomata
