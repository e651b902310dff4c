// The Windows canvas on a real (virtual) display: run through with-display.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "application.h"
#include "canvas/canvas.h"
#include "input/mouse.h"
#include "platform/aux_buffers.h"
#include "platform/canvas_properties.h"
#include "platform/clock.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"
#include "swap_pacing.h"

using namespace Oculomata;

namespace {
HWND mainWindow() { return FindWindowA("OculomataWindow", "Oculomata Main Window"); }

// The colour of pixel (x, y) (from the top) of the buffer selected for reading.
unsigned readPixel(int x, int y) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  unsigned char p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
}

// Dispatches what the queue holds (paint messages included, or they would come back for
// ever); true when a quit message was among them.
bool drainQueue() {
  bool quit = false;
  MSG m;
  for (int i = 0; i < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) quit = true;
    DispatchMessageA(&m);
  }
  return quit;
}

// The colour of screen pixel (x, y) as the display shows it.
unsigned screenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return (unsigned(GetRValue(c)) << 16) | (unsigned(GetGValue(c)) << 8) | GetBValue(c);
}

void clearTo(float r, float g, float b) {
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::string thrownText(APICanvasProperties& p, int w, int h) {
  try {
    p.generateCanvasInstance(w, h, 32, 60.0);
  } catch (const char* text) {
    return text;
  }
  return "";
}

class WinCanvas : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static char commandLine[] = "";
    APIApplicationProperties::registerWindowClass(GetModuleHandleA(nullptr), nullptr, commandLine,
                                                  SW_SHOW);
    Clock::prepareTimeBase();
  }
};
}  // namespace

TEST_F(WinCanvas, OpensATopmostDoubleBufferedFullScreenWindow) {
  APICanvasProperties canvas;
  EXPECT_FALSE(canvas.isCreated());
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  ASSERT_TRUE(canvas.isCreated());
  EXPECT_EQ(canvas.getWidth(), 1024);
  EXPECT_EQ(canvas.getHeight(), 768);
  EXPECT_EQ(canvas.getColorDepth(), 32);
  EXPECT_EQ(canvas.getRefreshRate(), 60.0);

  HWND window = mainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 768);

  HDC dc = wglGetCurrentDC();
  ASSERT_NE(wglGetCurrentContext(), nullptr);
  PIXELFORMATDESCRIPTOR pfd = {};
  ASSERT_TRUE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof pfd, &pfd));
  EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_TRUE(pfd.dwFlags & PFD_DRAW_TO_WINDOW);
  EXPECT_TRUE(pfd.dwFlags & PFD_SUPPORT_OPENGL);

  // Drawing goes to the back buffer; the flip shows it.
  glViewport(0, 0, 1024, 768);
  glDrawBuffer(GL_BACK);
  clearTo(0, 0, 1);
  canvas.flip();
  clearTo(1, 0, 0);
  glReadBuffer(GL_BACK);
  EXPECT_EQ(readPixel(10, 10), 0xFF0000u);
  EXPECT_EQ(screenPixel(10, 10), 0x0000FFu);
  canvas.flip();
  EXPECT_EQ(screenPixel(1023, 767), 0xFF0000u);

  canvas.destroyCanvasInstance();
  EXPECT_FALSE(canvas.isCreated());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  canvas.destroyCanvasInstance();  // a second tear-down does nothing
  EXPECT_FALSE(canvas.isCreated());
}

// Round dots at random centres in one call cover exactly the pixels of their rule here too,
// whichever way the driver lets them be drawn.
TEST_F(WinCanvas, RoundDotsCoverThePixelsOfTheirRule) {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  // Where the driver has OpenGL 3.0, the program's entry points are there to be fetched.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  if (version[0] >= '3' && version[0] <= '9') {
    EXPECT_TRUE(glProgramCalls().complete()) << version;
  }
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> x(-5, 1029), y(-5, 773);
  for (double d : {1.5, 4.0, 6.9, 9.0}) {
    std::vector<Point> ps;
    for (int k = 0; k < 2000; ++k) ps.emplace_back(x(rng), y(rng));
    canvas.clear(Color::black, Canvas::BACK);
    canvas.dots(ps, d, Color::white);
    std::vector<unsigned char> got(1024 * 768 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
    std::vector<char> want(1024 * 768, 0);
    const double r = d / 2;
    for (const Point& p : ps)
      for (int j = std::max(0, int(p.y - d)); j <= std::min(767, int(p.y + d)); ++j)
        for (int i = std::max(0, int(p.x - d)); i <= std::min(1023, int(p.x + d)); ++i)
          if ((i - p.x) * (i - p.x) + (j - p.y) * (j - p.y) <= r * r) want[j * 1024 + i] = 1;
    int wrong = 0;
    for (int j = 0; j < 768; ++j)
      for (int i = 0; i < 1024; ++i) {
        const unsigned char* px = &got[((767 - j) * 1024 + i) * 4];
        const bool lit = px[0] == 255 && px[1] == 255 && px[2] == 255;
        const bool dark = px[0] == 0 && px[1] == 0 && px[2] == 0;
        if (want[j * 1024 + i] ? !lit : !dark) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "diameter " << d;
  }
}

TEST_F(WinCanvas, AModeTheDisplayLacksFailsWithItsText) {
  APICanvasProperties canvas;
  EXPECT_EQ(thrownText(canvas, 800, 600), "API Error (Failed to switch display mode)");
  EXPECT_FALSE(canvas.isCreated());
  EXPECT_EQ(mainWindow(), nullptr);
  // The same object can still open a mode that exists.
  EXPECT_EQ(thrownText(canvas, 1024, 768), "");
  EXPECT_TRUE(canvas.isCreated());
}

TEST_F(WinCanvas, ClosingTheMainWindowPostsQuitAndTheCanvasStays) {
  APICanvasProperties canvas;
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  HWND window = mainWindow();
  ASSERT_NE(window, nullptr);
  drainQueue();  // windows of earlier tests posted quit messages when they were destroyed
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(drainQueue());
  EXPECT_TRUE(canvas.isCreated());
  clearTo(0, 1, 0);
  glReadBuffer(GL_BACK);
  EXPECT_EQ(readPixel(5, 5), 0x00FF00u);
}

TEST_F(WinCanvas, AuxiliaryBuffersHoldTheirOwnPicturesAndCopyWhole) {
  APICanvasProperties canvas;
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  glViewport(0, 0, 1024, 768);
  ASSERT_TRUE(AuxBuffers::available());

  // A new buffer starts black.
  AuxBuffers::selectRead(AuxBuffers::AUX1);
  EXPECT_EQ(readPixel(100, 100), 0x000000u);

  AuxBuffers::selectDraw(AuxBuffers::AUX0);
  clearTo(0, 1, 0);
  AuxBuffers::selectDraw(AuxBuffers::AUX1);
  clearTo(0, 0, 1);
  AuxBuffers::selectDefault();
  clearTo(1, 1, 1);

  struct Case {
    AuxBuffers::Buffer buffer;
    unsigned colour;
  } cases[] = {{AuxBuffers::AUX0, 0x00FF00u}, {AuxBuffers::AUX1, 0x0000FFu},
               {AuxBuffers::BACK, 0xFFFFFFu}};
  for (const Case& c : cases) {
    AuxBuffers::selectRead(c.buffer);
    EXPECT_EQ(readPixel(0, 0), c.colour) << c.buffer;
    EXPECT_EQ(readPixel(1023, 767), c.colour) << c.buffer;
  }

  // A whole copy ignores the matrices and the scissor box and leaves BACK selected.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 10, 10);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 10, 0, 10, -1, 1);
  AuxBuffers::copyWhole(AuxBuffers::AUX0, AuxBuffers::BACK);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  glDisable(GL_SCISSOR_TEST);
  GLint drawBuffer = 0, readBuffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  EXPECT_EQ(drawBuffer, GL_BACK);
  EXPECT_EQ(readBuffer, GL_BACK);
  EXPECT_EQ(readPixel(512, 384), 0x00FF00u);
  EXPECT_EQ(readPixel(1023, 767), 0x00FF00u);

  AuxBuffers::copyWhole(AuxBuffers::BACK, AuxBuffers::AUX1);
  AuxBuffers::selectRead(AuxBuffers::AUX1);
  EXPECT_EQ(readPixel(700, 20), 0x00FF00u);
  AuxBuffers::selectDefault();

  // A canvas opened later gets fresh buffers of its own.
  canvas.destroyCanvasInstance();
  APICanvasProperties second;
  second.generateCanvasInstance(1024, 768, 32, 60.0);
  glViewport(0, 0, 1024, 768);
  AuxBuffers::selectRead(AuxBuffers::AUX0);
  EXPECT_EQ(readPixel(512, 384), 0x000000u);
  AuxBuffers::selectDefault();
}

TEST_F(WinCanvas, SwapsArePacedByTheRetraceOrItsVirtualClock) {
  APICanvasProperties canvas;
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  // Ten swaps cover at least nine retrace periods, whichever clock paces them.
  canvas.flip();
  Clock start;
  for (int i = 0; i < 10; ++i) canvas.flip();
  Clock end;
  EXPECT_GE((end - start).at_msec(), 9 * 1000.0 / 60.0 - 1) << "virtual retrace "
                                                              << canvas.usesVirtualRetrace();
}

TEST_F(WinCanvas, OpensAtTheCurrentModeWithoutArguments) {
  APICanvasProperties canvas;
  canvas.generateCanvasInstance();
  ASSERT_TRUE(canvas.isCreated());
  EXPECT_EQ(canvas.getWidth(), 1024);
  EXPECT_EQ(canvas.getHeight(), 768);
  EXPECT_GT(canvas.getRefreshRate(), 0);
  EXPECT_NE(mainWindow(), nullptr);
}

// Each canvas draws through its own context: closing one leaves the other's current, or
// makes it current again when the closed one's was.
TEST_F(WinCanvas, ClosingOneOfTwoCanvasesKeepsDrawingOnTheOther) {
  struct Case {
    const char* name;
    bool closeNewest;
  } cases[] = {{"older closed", false}, {"newest closed", true}};
  for (const Case& c : cases) {
    APICanvasProperties older, newer;
    older.generateCanvasInstance(1024, 768, 32, 60.0);
    const HGLRC olderContext = wglGetCurrentContext();
    newer.generateCanvasInstance(1024, 768, 32, 60.0);
    const HGLRC newerContext = wglGetCurrentContext();
    ASSERT_NE(olderContext, newerContext) << c.name;
    const HGLRC remaining = c.closeNewest ? olderContext : newerContext;
    (c.closeNewest ? newer : older).destroyCanvasInstance();
    EXPECT_EQ(wglGetCurrentContext(), remaining) << c.name;
    glViewport(0, 0, 1024, 768);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    clearTo(1, 0, 1);
    EXPECT_EQ(readPixel(300, 200), 0xFF00FFu) << c.name;
  }
}

TEST_F(WinCanvas, ShownNormallyWhenTheProgramWasStartedMinimized) {
  const int saved = APIApplicationProperties::showCommand;
  for (int show : {SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE, SW_HIDE}) {
    APIApplicationProperties::showCommand = show;
    APICanvasProperties canvas;
    canvas.generateCanvasInstance(1024, 768, 32, 60.0);
    HWND window = WindowFromDC(wglGetCurrentDC());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window)) << show;
    EXPECT_FALSE(IsIconic(window)) << show;
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 1024) << show;
    EXPECT_EQ(r.bottom - r.top, 768) << show;
  }
  APIApplicationProperties::showCommand = saved;
}

// The virtual retrace sleeps on a high-resolution timer, or with the system timer period
// raised, only while pacing runs.
TEST_F(WinCanvas, VirtualRetraceSleepsFinelyWhilePacing) {
  APICanvasProperties canvas;
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  SwapPacer pacer;
  EXPECT_EQ(pacer.sleepMode(), SwapPacer::NOT_SLEEPING);
  pacer.start(wglGetCurrentDC(), 60.0);
  if (!pacer.virtualRetrace()) GTEST_SKIP() << "the display paces the swaps";
  EXPECT_TRUE(pacer.sleepMode() == SwapPacer::HIGH_RESOLUTION_TIMER ||
              pacer.sleepMode() == SwapPacer::RAISED_TIMER_PERIOD)
      << pacer.sleepMode();
  for (int i = 0; i < 3; ++i) pacer.swap();
  pacer.stop();
  EXPECT_EQ(pacer.sleepMode(), SwapPacer::NOT_SLEEPING);
}

// This build follows no pointer, so a shown pointer cross would sit at (0, 0) for ever.
TEST_F(WinCanvas, FlipsDrawNoPointerCross) {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  Mouse::show();
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  canvas.flip();
  Mouse::hide();
  // The cross would cover x -5 to 5 by y -1 to 1 and x -1 to 1 by y -5 to 5.
  for (int x : {0, 1, 4, 5})
    for (int y : {0, 1}) EXPECT_EQ(screenPixel(x, y), 0x0000FFu) << x << "," << y;
  for (int y : {2, 4, 5}) EXPECT_EQ(screenPixel(0, y), 0x0000FFu) << "0," << y;
}
