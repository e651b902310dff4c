/*
 * Reads, looks up and sets screen modes through RandR's size-list calls. Each operation fetches
 * its own screen configuration and copies plain numbers out, so a ScreenMode stays usable after
 * that configuration is freed. A mode found for a request and a mode saved before it both go
 * through switchScreenMode, which uses the size index, rotation and rate and ignores width and
 * height.
 */
#include "randr_mode.h"

#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <chrono>

namespace Oculomata {

namespace {
short effectiveRate(short rate) { return rate == 0 ? 60 : rate; }

// Screen configuration of the root window, freed on scope exit.
struct ConfigHandle {
  XRRScreenConfiguration* config;
  ConfigHandle(::Display* d, int screen) : config(XRRGetScreenInfo(d, RootWindow(d, screen))) {}
  ~ConfigHandle() {
    if (config) XRRFreeScreenConfigInfo(config);
  }
};

bool hasRandr(::Display* display) {
  int eventBase = 0, errorBase = 0;
  return XRRQueryExtension(display, &eventBase, &errorBase);
}
}  // namespace

double reportedRate(const ScreenMode& mode) { return effectiveRate(mode.rate); }

// out is written only on success; a failed call leaves the caller's values as they were.
bool currentScreenMode(::Display* display, int screen, ScreenMode& out) {
  if (!hasRandr(display)) return false;
  ConfigHandle h(display, screen);
  if (!h.config) return false;
  Rotation rotation = 0;
  SizeID index = XRRConfigCurrentConfiguration(h.config, &rotation);
  int count = 0;
  XRRScreenSize* sizes = XRRConfigSizes(h.config, &count);
  // Guards the sizes[index] reads below, also when the list is empty.
  if (index >= count) return false;
  out.sizeIndex = index;
  out.rotation = rotation;
  out.rate = XRRConfigCurrentRate(h.config);
  out.width = sizes[index].width;
  out.height = sizes[index].height;
  return true;
}

bool findScreenMode(::Display* display, int screen, int width, int height, double refresh,
                    ScreenMode& out) {
  if (!hasRandr(display)) return false;
  ConfigHandle h(display, screen);
  if (!h.config) return false;
  // The fraction is dropped, not rounded: 59.94 becomes 59 and does not match a rate of 60.
  const long wanted = static_cast<long>(refresh);
  Rotation rotation = 0;
  // The current rotation goes into the result, so a later switch keeps the screen's orientation.
  XRRConfigCurrentConfiguration(h.config, &rotation);
  int count = 0;
  XRRScreenSize* sizes = XRRConfigSizes(h.config, &count);
  for (int i = 0; i < count; ++i) {
    if (sizes[i].width != width || sizes[i].height != height) continue;
    int nrates = 0;
    short* rates = XRRConfigRates(h.config, i, &nrates);
    if (nrates == 0 && wanted == 60) {  // a size without rates counts as 60 Hz
      out = ScreenMode{i, static_cast<unsigned short>(rotation), 0, width, height};
      return true;
    }
    for (int r = 0; r < nrates; ++r) {
      if (effectiveRate(rates[r]) == wanted) {
        out = ScreenMode{i, static_cast<unsigned short>(rotation), rates[r], width, height};
        return true;
      }
    }
  }
  return false;
}

bool switchScreenMode(::Display* display, int screen, const ScreenMode& mode) {
  ScreenMode now;
  if (!currentScreenMode(display, screen, now)) return false;
  // Rate 0 accepts whatever rate is running. Width and height stay out of the test because the
  // guardian fills in only the other three fields.
  if (now.sizeIndex == mode.sizeIndex && now.rotation == mode.rotation &&
      (mode.rate == 0 || now.rate == mode.rate))
    return true;  // already there: nothing to switch, nothing to wait for

  Window root = RootWindow(display, screen);
  // Selected before the request, so the notify cannot slip past between the switch and the wait.
  XRRSelectInput(display, root, RRScreenChangeNotifyMask);
  Status status;
  {
    // Fetched anew for its configuration time: the server refuses a request that carries an
    // outdated one.
    ConfigHandle h(display, screen);
    if (!h.config) return false;
    Time configTime = 0;
    XRRConfigTimes(h.config, &configTime);
    status = mode.rate != 0
                 ? XRRSetScreenConfigAndRate(display, h.config, root, mode.sizeIndex, mode.rotation,
                                             mode.rate, configTime)
                 : XRRSetScreenConfig(display, h.config, root, mode.sizeIndex, mode.rotation,
                                      configTime);
  }
  if (status != RRSetConfigSuccess) {
    XRRSelectInput(display, root, 0);
    return false;
  }

  // The connection's idea of the screen size changes only when it sees the notify.
  int eventBase = 0, errorBase = 0;
  XRRQueryExtension(display, &eventBase, &errorBase);
  // False keeps the queued events; discarding them could lose the notify awaited below.
  XSync(display, False);
  // When the two seconds pass without a notify the result is still true, since the server accepted
  // the switch.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    XEvent ev;
    // Takes out only this event type, leaving the program's other events queued.
    while (XCheckTypedEvent(display, eventBase + RRScreenChangeNotify, &ev)) {
      XRRUpdateConfiguration(&ev);
      seen = true;
    }
    if (!seen) {
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      // Sleeps at most 20 ms at a time, so the deadline is checked even on a silent connection.
      poll(&p, 1, 20);
      XEventsQueued(display, QueuedAfterReading);
    }
  }
  XRRSelectInput(display, root, 0);
  return true;
}

}  // namespace Oculomata
