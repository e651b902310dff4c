// The Windows canvas: a display-mode switch for this process, a topmost borderless window
// over the whole screen and a double-buffered WGL context on it. Main thread only.
#include "platform/canvas_properties.h"

#include "core/exception.h"

#include <windows.h>

#include "application.h"
#include "platform/aux_framebuffer.h"
#include "platform/ending.h"
#include "gl_extensions.h"
#include "swap_pacing.h"

namespace Oculomata {

struct APICanvasProperties::Impl {
  HDC dc_ = nullptr;
  HWND window_ = nullptr;
  HGLRC context_ = nullptr;
  bool created_ = false;
  int width = 0;
  int height = 0;
  int depth = 0;
  double refresh = 0;
  SwapPacer pacer;
  AuxFramebuffer aux;
  Impl* olderOpen = nullptr;  // the canvas opened before this one and still open
  bool tenBit = false;        // asked for; this platform offers 8 bits per channel only
  WORD savedRamp[3][256] = {};  // the gamma ramp found at set-up
  bool rampSaved = false, rampLoaded = false;

  // Frees what a set-up made (all of it, or what it made before it failed); the mode change
  // and the hidden cursor stay. Another canvas's context stays current; when this one's was,
  // the newest canvas still open gets its own back, so drawing goes on there.
  void discardPartial();
};

namespace {
// The most recently opened canvas that is still open; each points at the one opened before
// it. Main thread only.
APICanvasProperties::Impl* newestOpen = nullptr;

void linkOpen(APICanvasProperties::Impl* s) {
  s->olderOpen = newestOpen;
  newestOpen = s;
}

void unlinkOpen(APICanvasProperties::Impl* s) {
  for (APICanvasProperties::Impl** p = &newestOpen; *p; p = &(*p)->olderOpen)
    if (*p == s) {
      *p = s->olderOpen;
      break;
    }
  s->olderOpen = nullptr;
}
}  // namespace

void APICanvasProperties::Impl::discardPartial() {
  pacer.stop();
  unlinkOpen(this);
  if (context_) {
    const bool current = wglGetCurrentContext() == context_;
    if (current) {
      aux.destroy();
      wglMakeCurrent(nullptr, nullptr);
    }
    GLExtensions::forgetContext(context_);
    wglDeleteContext(context_);
    context_ = nullptr;
    // A failed wglMakeCurrent leaves no context current either.
    if ((current || !wglGetCurrentContext()) && newestOpen) {
      wglMakeCurrent(newestOpen->dc_, newestOpen->context_);
      AuxFramebuffer::activate(&newestOpen->aux);
    }
  }
  if (AuxFramebuffer::active() == &aux) AuxFramebuffer::activate(nullptr);
  if (dc_) {
    ReleaseDC(window_, dc_);
    dc_ = nullptr;
  }
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

namespace {
// Double buffer, draw to window, OpenGL, swap by copy, generic acceleration. (Draw to bitmap,
// 0x08, would select a single-buffered format.)
constexpr DWORD kPixelFormatFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                                    PFD_SWAP_COPY | PFD_GENERIC_ACCELERATED;
static_assert(kPixelFormatFlags == 0x1425, "pixel-format flags");

PIXELFORMATDESCRIPTOR pixelFormatRequest(int depth) {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = kPixelFormatFlags;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = static_cast<BYTE>(depth);
  pfd.cDepthBits = 0;
  pfd.cAuxBuffers = 1;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}
}  // namespace

APICanvasProperties::APICanvasProperties() : impl_(new Impl) {}

APICanvasProperties::~APICanvasProperties() {
  destroyCanvasInstance();
  delete impl_;
}

void APICanvasProperties::generateCanvasInstance(int width, int height, int depth,
                                                 double refresh) {
  Impl& s = *impl_;
  if (s.created_) return;

  if (s.tenBit)
    throw Exception(typeid(APICanvasProperties), "API Error",
                    "10 bits per channel are not supported on Windows: its canvas has 8-bit visuals only.");
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmBitsPerPel = static_cast<DWORD>(depth);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmDisplayFrequency = static_cast<DWORD>(refresh);
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
    throw "API Error (Failed to switch display mode)";
  }
  ShowCursor(FALSE);

  s.window_ = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOPMOST, APIApplicationProperties::className,
                              "Oculomata Main Window", WS_POPUP, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                              nullptr, nullptr, APIApplicationProperties::instance, nullptr);
  if (!s.window_) throw "Failed to create the canvas.";

  s.dc_ = GetDC(s.window_);
  const PIXELFORMATDESCRIPTOR request = pixelFormatRequest(depth);
  const int format = s.dc_ ? ChoosePixelFormat(s.dc_, &request) : 0;
  if (format == 0 || !SetPixelFormat(s.dc_, format, &request)) {
    s.discardPartial();
    throw "API Error (Failed to set pixel format).";
  }

  s.context_ = wglCreateContext(s.dc_);
  if (!s.context_ || !wglMakeCurrent(s.dc_, s.context_)) {
    s.discardPartial();
    throw "API Error (Failed to set OpenGL context).";
  }

  s.width = GetSystemMetrics(SM_CXSCREEN);
  s.height = GetSystemMetrics(SM_CYSCREEN);
  s.depth = depth;
  s.refresh = refresh;
  s.aux.create(s.width, s.height);
  AuxFramebuffer::activate(&s.aux);
  s.rampSaved = GetDeviceGammaRamp(s.dc_, s.savedRamp) != FALSE;
  s.rampLoaded = false;
  s.pacer.start(s.dc_, refresh);
  s.created_ = true;
  linkOpen(&s);
  BringWindowToTop(s.window_);
  // Always shown normally: a program started minimized (its shortcut set to "Run: Minimized")
  // would otherwise switch the mode and show nothing.
  ShowWindow(s.window_, SW_SHOW);
}

void APICanvasProperties::generateCanvasInstance() {
  DEVMODEA current = {};
  current.dmSize = sizeof current;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current)) {
    throw "API Error (Failed to switch display mode)";
  }
  const double refresh = current.dmDisplayFrequency > 1 ? current.dmDisplayFrequency : 60.0;
  generateCanvasInstance(static_cast<int>(current.dmPelsWidth),
                         static_cast<int>(current.dmPelsHeight),
                         static_cast<int>(current.dmBitsPerPel), refresh);
}

void APICanvasProperties::flip() {
  if (impl_->created_) impl_->pacer.swap();
}

void APICanvasProperties::destroyCanvasInstance() {
  Impl& s = *impl_;
  if (!s.created_) return;
  if (s.rampLoaded && s.dc_) SetDeviceGammaRamp(s.dc_, s.savedRamp);
  s.rampLoaded = false;
  s.discardPartial();
  s.created_ = false;
}

namespace {
// Every ending puts back the ramps the open canvases found (Escape's exit, an error).
void restoreRampsAtEnding(const char*) {
  for (APICanvasProperties::Impl* s = newestOpen; s; s = s->olderOpen)
    if (s->rampLoaded && s->dc_) {
      SetDeviceGammaRamp(s->dc_, s->savedRamp);
      s->rampLoaded = false;
    }
}
}  // namespace

void APICanvasProperties::requestTenBit(bool on) { impl_->tenBit = on; }
int APICanvasProperties::bitsPerChannel() const { return 8; }
int APICanvasProperties::gammaSize() const { return impl_->created_ && impl_->rampSaved ? 256 : 0; }

bool APICanvasProperties::setGamma(const std::vector<uint16_t>& r, const std::vector<uint16_t>& g,
                                   const std::vector<uint16_t>& b) {
  Impl& s = *impl_;
  if (!s.created_ || !s.rampSaved || r.size() != 256 || g.size() != 256 || b.size() != 256) return false;
  WORD ramp[3][256];
  for (int i = 0; i < 256; ++i) {
    ramp[0][i] = r[i];
    ramp[1][i] = g[i];
    ramp[2][i] = b[i];
  }
  static const bool registered = (Ending::atEnding(restoreRampsAtEnding, Ending::DEVICE), true);
  (void)registered;
  s.rampLoaded = true;
  return SetDeviceGammaRamp(s.dc_, ramp) != FALSE;
}

bool APICanvasProperties::readGamma(std::vector<uint16_t>& r, std::vector<uint16_t>& g,
                                    std::vector<uint16_t>& b) const {
  WORD ramp[3][256];
  if (!impl_->created_ || !GetDeviceGammaRamp(impl_->dc_, ramp)) return false;
  r.assign(ramp[0], ramp[0] + 256);
  g.assign(ramp[1], ramp[1] + 256);
  b.assign(ramp[2], ramp[2] + 256);
  return true;
}

bool APICanvasProperties::isCreated() const { return impl_->created_; }
int APICanvasProperties::getWidth() const { return impl_->width; }
int APICanvasProperties::getHeight() const { return impl_->height; }
int APICanvasProperties::getColorDepth() const { return impl_->depth; }
double APICanvasProperties::getRefreshRate() const { return impl_->refresh; }
bool APICanvasProperties::usesVirtualRetrace() const { return impl_->pacer.virtualRetrace(); }
Clock APICanvasProperties::lastSwapTime() const {
  return Clock(static_cast<unsigned long long>(impl_->pacer.lastTick()));
}
double APICanvasProperties::lastWaitAsleep() const { return impl_->pacer.lastSleep() / 1e6; }
double APICanvasProperties::lastWaitSpinning() const { return impl_->pacer.lastSpin() / 1e6; }

}  // namespace Oculomata
