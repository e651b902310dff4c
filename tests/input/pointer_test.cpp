// The pointer cross: exact pixels in the back buffer of an open canvas.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "core/color.h"
#include "input/input.h"
#include "canvas/pixels.h"
#include "support/virtual_x.h"

using namespace Oculomata;

namespace {

struct RGB {
  int r, g, b;
  bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The virtual server and the fullscreen canvas are made once and shared by the suite's tests, so
// each test starts by clearing the back buffer and resetting the mouse state instead of opening a
// new window.
class PointerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    server = std::make_unique<OculomataTest::VirtualX>(1024, 768, 24);
    ASSERT_TRUE(server->ok()) << server->error();
    CanvasTest::holdDriver();
    canvas = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  }
  static void TearDownTestSuite() {
    // The canvas goes first because it was opened on this server and still needs it while closing.
    canvas.reset();
    server.reset();
  }
  void SetUp() override {
    // A fatal failure in SetUpTestSuite can leave canvas null; checking here makes the test fail
    // before the pointer is used.
    ASSERT_TRUE(canvas && canvas->isCreated());
    canvas->clear(Color::black, Canvas::BACK);
    Input::stopListener();  // the position comes from the test, not the server
    Mouse::initialize();
  }
  void TearDown() override { Mouse::hide(); }

  // The back buffer, row 0 at the top.
  static std::vector<RGB> back() {
    const int w = 1024, h = 768;
    std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<RGB> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // OpenGL returns the bottom row first, so the rows are turned over here: y = 0 reads raw
        // row 767, and y = 767 reads raw row 0. The factor 4 steps over RGBA pixels, whose alpha
        // is then dropped.
        const unsigned char* p = &raw[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        px[static_cast<size_t>(y) * w + x] = RGB{p[0], p[1], p[2]};
      }
    return px;
  }

  static std::unique_ptr<OculomataTest::VirtualX> server;
  static std::unique_ptr<Canvas> canvas;
};

std::unique_ptr<OculomataTest::VirtualX> PointerTest::server;
std::unique_ptr<Canvas> PointerTest::canvas;

const RGB kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{128, 128, 128};

// What the cross should leave at (x, y) for a pointer at (cx, cy) over a grey background.
RGB expectedAt(int x, int y, int cx, int cy) {
  int dx = x - cx, dy = y - cy;
  // White is tested first because its arms lie inside the black outline. For a pointer at (100,
  // 80), pixel (96, 80) has dx = -4 and is white, while (95, 80) has dx = -5, fails here and is
  // black by the next test.
  if ((dy == 0 && dx >= -4 && dx <= 4) || (dx == 0 && dy >= -4 && dy <= 4)) return kWhite;
  if ((dy >= -1 && dy <= 1 && dx >= -5 && dx <= 5) || (dx >= -1 && dx <= 1 && dy >= -5 && dy <= 5))
    return kBlack;
  return kGrey;
}

TEST_F(PointerTest, CrossCoversExactlyItsPixels) {
  // The last centre is 3 pixels from the left edge, so its arm would reach x = -2 and has to be
  // clipped.
  struct Case { int x, y; } cases[] = {{100, 80}, {512, 384}, {3, 700}};
  for (const Case& c : cases) {
    canvas->clear(Color::gray, Canvas::BACK);
    Mouse::position = Point(c.x, c.y);
    Mouse::show();
    Mouse::drawPointer();
    std::vector<RGB> px = back();
    ASSERT_EQ(px[0], kGrey);  // the grey background reads back as 128
    int wrong = 0;
    // The window reaches 20 pixels each way, well past the cross's 5, so stray pixels around it
    // count as wrong too. Only the first four mismatches are printed, but all of them are counted.
    for (int y = std::max(0, c.y - 20); y <= std::min(767, c.y + 20); ++y)
      for (int x = std::max(0, c.x - 20); x <= std::min(1023, c.x + 20); ++x)
        if (!(px[static_cast<size_t>(y) * 1024 + x] == expectedAt(x, y, c.x, c.y)) && ++wrong < 5)
          ADD_FAILURE() << "pointer at (" << c.x << "," << c.y << "): pixel (" << x << "," << y << ")";
    EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
  }
  // The documented example: black bars x 95..105 on rows 79..81, white x 96..104 on row 80.
  canvas->clear(Color::gray, Canvas::BACK);
  Mouse::position = Point(100, 80);
  Mouse::drawPointer();
  std::vector<RGB> px = back();
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 1024 + x]; };
  EXPECT_EQ(at(95, 79), kBlack);
  EXPECT_EQ(at(105, 81), kBlack);
  EXPECT_EQ(at(94, 80), kGrey);
  EXPECT_EQ(at(106, 80), kGrey);
  EXPECT_EQ(at(96, 80), kWhite);
  EXPECT_EQ(at(95, 80), kBlack);
  EXPECT_EQ(at(100, 76), kWhite);
  EXPECT_EQ(at(100, 75), kBlack);
  EXPECT_EQ(at(100, 74), kGrey);
}

// The screen after a swap, through XGetImage on a connection of the test's own.
RGB screenAt(int x, int y) {
  ::Display* d = XOpenDisplay(nullptr);
  // No real channel is negative, so a failed connection or capture shows up as a mismatch with any
  // expected colour.
  if (!d) return RGB{-1, -1, -1};
  XSync(d, False);
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  RGB c{-1, -1, -1};
  if (img) {
    unsigned long p = XGetPixel(img, 0, 0);
    // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0x808080 gives 128
    // in each channel.
    c = RGB{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return c;
}

TEST_F(PointerTest, FlipsDrawThePointerOnlyWhenShown) {
  Mouse::position = Point(200, 200);
  struct Case { bool shown; RGB centre, outline; } cases[] = {
      {false, kGrey, kGrey},
      {true, kWhite, kBlack},
  };
  for (const Case& c : cases) {
    if (c.shown) Mouse::show(); else Mouse::hide();
    canvas->clear(Color::gray, Canvas::BACK);
    // Nothing here calls drawPointer, so a cross on the screen can only come from the flip itself.
    canvas->flip();
    EXPECT_EQ(screenAt(200, 200), c.centre) << c.shown;
    // x = 205 is 5 right of the centre, the outline's outermost column; x = 210 below lies outside
    // the cross and stays grey in both cases.
    EXPECT_EQ(screenAt(205, 200), c.outline) << c.shown;
    EXPECT_EQ(screenAt(210, 200), kGrey) << c.shown;
  }
}

}  // namespace
