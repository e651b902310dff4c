#pragma once
// What the X server's desktop offers a full-screen canvas, and which kind of window the
// canvas takes there. With no window manager (a bare Xorg, Xvfb) an override-redirect
// window covers the screen and nobody moves it. Where a window manager or a compositor
// runs (a desktop, XWayland under a Wayland compositor), such a window is not full screen
// to it: panels stay on top. There the canvas is a managed window that asks for full
// screen the way desktops expect (EWMH _NET_WM_STATE_FULLSCREEN). Main thread only.
#include <X11/Xlib.h>

namespace Oculomata {

struct DesktopFacts {
  bool ewmhManager = false;          // an EWMH window manager answers _NET_SUPPORTING_WM_CHECK
  bool fullscreenSupported = false;  // it lists _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED
  bool xwayland = false;             // the server is XWayland (a Wayland compositor shows it)
};

enum class CanvasWindowKind { OVERRIDE_REDIRECT, MANAGED_FULLSCREEN };

// The window kind for a desktop: managed full screen where a window manager that
// supports it runs, override-redirect otherwise.
CanvasWindowKind chooseCanvasWindowKind(const DesktopFacts& facts);

// Reads the facts off the server (root window properties and RandR output names).
DesktopFacts readDesktopFacts(::Display* display, int screen);

}  // namespace Oculomata
