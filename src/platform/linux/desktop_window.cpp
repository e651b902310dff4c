#include "desktop_window.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

#include "x_error_trap.h"

namespace Oculomata {

namespace {
// The window named by a WINDOW property of w, or 0.
Window windowProperty(::Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window result = 0;
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    result = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
  if (data) XFree(data);
  return result;
}

// True when the ATOM list property of w holds atom.
bool atomListHas(::Display* d, Window w, Atom property, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, w, property, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_ATOM && format == 32) {
    const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == atom;
  }
  if (data) XFree(data);
  return found;
}

// XWayland names its RandR outputs "XWAYLAND0", "XWAYLAND1", ... and, from version 21,
// also offers an extension of that name.
bool isXWayland(::Display* d, int screen) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(d, "XWAYLAND", &opcode, &event, &error)) return true;
  int rrEvent = 0, rrError = 0;
  if (!XRRQueryExtension(d, &rrEvent, &rrError)) return false;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, RootWindow(d, screen));
  if (!resources) return false;
  bool found = false;
  for (int i = 0; i < resources->noutput && !found; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(d, resources, resources->outputs[i]);
    if (!output) continue;
    found = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return found;
}
}  // namespace

CanvasWindowKind chooseCanvasWindowKind(const DesktopFacts& facts) {
  return facts.ewmhManager && facts.fullscreenSupported ? CanvasWindowKind::MANAGED_FULLSCREEN
                                                          : CanvasWindowKind::OVERRIDE_REDIRECT;
}

DesktopFacts readDesktopFacts(::Display* d, int screen) {
  DesktopFacts facts;
  const Window root = RootWindow(d, screen);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  {
    // The check window names itself while its manager lives; a stale one may be gone,
    // which is an X error, not a manager.
    XErrorTrap trap(d);
    const Window w = windowProperty(d, root, check);
    facts.ewmhManager = w != 0 && windowProperty(d, w, check) == w && !trap.failed();
  }
  if (facts.ewmhManager)
    facts.fullscreenSupported = atomListHas(d, root, XInternAtom(d, "_NET_SUPPORTED", False),
                                            XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
  facts.xwayland = isXWayland(d, screen);
  return facts;
}

}  // namespace Oculomata
