// XKB notifications of a changed keyboard layout.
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
  return xkb.any.xkb_type == XkbNewKeyboardNotify;
}

}  // namespace LinuxInput
}  // namespace Oculomata
