/*
 * Copies gamma tables between vectors and the CRTCs of an X screen. Loading first reads the
 * current tables, only to learn which CRTCs show a mode; restoring goes by the saved CRTC ids
 * instead. Both write through one helper that refuses a table of another size, then sync once, so
 * the server has handled the requests on return.
 */
#include "crtc_gamma.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace Oculomata {

namespace {
bool hasCrtcGamma(::Display* d) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  return XRRQueryExtension(d, &eventBase, &errorBase) && XRRQueryVersion(d, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 2));
}

bool setTable(::Display* d, RRCrtc crtc, const std::vector<uint16_t>& r, const std::vector<uint16_t>& g,
              const std::vector<uint16_t>& b) {
  const int size = XRRGetCrtcGammaSize(d, crtc);
  // The copies below run for each vector's own length into arrays of size entries, so a longer
  // vector would write past them.
  if (size <= 0 || static_cast<size_t>(size) != r.size() || g.size() != r.size() || b.size() != r.size()) return false;
  XRRCrtcGamma* gamma = XRRAllocGamma(size);
  if (!gamma) return false;
  std::memcpy(gamma->red, r.data(), r.size() * sizeof(uint16_t));
  std::memcpy(gamma->green, g.data(), g.size() * sizeof(uint16_t));
  std::memcpy(gamma->blue, b.data(), b.size() * sizeof(uint16_t));
  XRRSetCrtcGamma(d, crtc, gamma);
  XRRFreeGamma(gamma);
  return true;
}
}  // namespace

std::vector<CrtcGamma> readScreenGamma(::Display* d, int screen) {
  std::vector<CrtcGamma> out;
  if (!hasCrtcGamma(d)) return out;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, RootWindow(d, screen));
  if (!res) return out;
  for (int i = 0; i < res->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(d, res, res->crtcs[i]);
    // Kept in a bool because info is freed before the test; a CRTC without a mode is switched off.
    const bool showing = info && info->mode != None;
    if (info) XRRFreeCrtcInfo(info);
    if (!showing) continue;
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(d, res->crtcs[i]);
    if (!gamma) continue;
    if (gamma->size > 0) {
      CrtcGamma g;
      g.crtc = res->crtcs[i];
      g.r.assign(gamma->red, gamma->red + gamma->size);
      g.g.assign(gamma->green, gamma->green + gamma->size);
      g.b.assign(gamma->blue, gamma->blue + gamma->size);
      out.push_back(std::move(g));
    }
    XRRFreeGamma(gamma);
  }
  XRRFreeScreenResources(res);
  return out;
}

bool loadScreenGamma(::Display* d, int screen, const std::vector<uint16_t>& r, const std::vector<uint16_t>& g,
                     const std::vector<uint16_t>& b) {
  bool any = false;
  // setTable stands left of the ||, so it still runs after an earlier CRTC has succeeded; the
  // other way round, loading would stop at the first success.
  for (const CrtcGamma& c : readScreenGamma(d, screen)) any = setTable(d, c.crtc, r, g, b) || any;
  XSync(d, False);
  return any;
}

void restoreScreenGamma(::Display* d, const std::vector<CrtcGamma>& saved) {
  if (saved.empty() || !hasCrtcGamma(d)) return;
  for (const CrtcGamma& c : saved) setTable(d, c.crtc, c.r, c.g, c.b);
  XSync(d, False);
}

}  // namespace Oculomata
