// Opening and closing canvases, the default canvas behind Display, and what happens
// without a display or without a canvas.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "canvas/display.h"
#include "console/console.h"
#include "core/exception.h"
#include "platform/canvas_properties.h"
#include "pixels.h"
#include "support/virtual_x.h"

using namespace Oculomata;
using CanvasTest::RGB;

// Two ways of having no display are tried: a name no server answers to, and no name at all. Both
// must fail the same way and leave neither a created canvas nor a default one behind.
TEST(CanvasWithoutDisplay, FailsWithAnApiErrorNamingTheDisplay) {
  const char* previous = std::getenv("DISPLAY");
  // Copied because setenv and unsetenv may invalidate what getenv returned. From here on previous
  // only tells whether the variable was set, and its text is not read again.
  const std::string saved = previous ? previous : "";
  struct Case {
    const char* display;  // null: unset
    const char* named;
  } cases[] = {{":54321", "\":54321\""}, {nullptr, "DISPLAY"}};
  for (const Case& c : cases) {
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    Canvas canvas;
    try {
      canvas.set(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
      ADD_FAILURE() << "opened without a display";
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(APICanvasProperties));
      EXPECT_EQ(e.title(), "API Error");
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
    // The opening constructor must report the failure by throwing too, since it has no later call
    // that could.
    EXPECT_THROW(Canvas(Canvas::FULLSCREEN), Exception);
    EXPECT_FALSE(canvas.isCreated());
    EXPECT_EQ(Display::the_canvas, nullptr);
    EXPECT_EQ(Display::target(), nullptr);
  }
  if (previous)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

// With no default canvas, each drawing and timing call on Display must return quietly, including
// flip(-1), and the queries must answer zero. The assertion on target() comes first because a
// canvas left open elsewhere would make the rest meaningless.
TEST(DisplayWithoutCanvas, DoesNothingAndAnswersZero) {
  ASSERT_EQ(Display::target(), nullptr);
  Rectangle r;
  r.set(0, 0, 9, 9);
  Display::clear(Color::red, Canvas::BOTH);
  Display::rect(r, Color::red);
  Display::oval(r, Color::red);
  Display::msg("text", 1, 1, Color::red);
  Display::var(5, 1, 1, Color::red, true);
  Display::flip();
  Display::flip(-1);
  Display::flipAfter(2);
  Display::progressbar(0.5);
  r.draw();
  EXPECT_EQ(Display::getWidth(), 0);
  EXPECT_EQ(Display::getRefreshRate(), 0.0);
  EXPECT_EQ(static_cast<double>(Display::RefreshRate), 0.0);
  EXPECT_EQ(static_cast<Point>(Display::center).x, 0.0);
  EXPECT_EQ(Display::lastFailedFrames(), 0);
}

// The expected pixels agree with 2 * 57 * tan(degrees / 2) * 1024 / 40, cut towards zero: 10
// degrees give 255.3, so 255, and -1 degree gives -25.47, so -25. Vertically 768 / 30 is the same
// 25.6 pixels per unit, hence equal columns. None of this needs an open canvas.
TEST(CanvasPhysicalSettings, ConvertVisualAngleToPixels) {
  Canvas canvas;
  EXPECT_EQ(canvas.horizontalArcdegToPixel(1.0), 0);  // no physical settings yet
  EXPECT_EQ(canvas.varticalArcdegToPixel(1.0), 0);
  canvas.setPhysicalSettings(40, 30, 57, 1024, 768);
  EXPECT_EQ(canvas.getDisplayHorizontalPixelNumber(), 1024);
  EXPECT_EQ(canvas.getDisplayVerticalPixelNumber(), 768);
  struct Case {
    double degrees;
    int horizontal, vertical;
  } cases[] = {{0, 0, 0}, {1, 25, 25}, {10, 255, 255}, {-1, -25, -25}, {0.01, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(canvas.horizontalArcdegToPixel(c.degrees), c.horizontal) << c.degrees;
    EXPECT_EQ(canvas.varticalArcdegToPixel(c.degrees), c.vertical) << c.degrees;
  }
  EXPECT_EQ(canvas.horizontalArcdegToPixel(180.0), 0);  // tan overflows the int range
}

// Follows one canvas through opening, a second canvas beside it, release, reopening and
// destruction. The default pointer changes only when the default canvas is destroyed, not when it
// is released.
TEST(CanvasLifecycle, TheFirstOpenCanvasIsTheDefaultUntilItIsDestroyed) {
  // Declared before the canvases so that it is destroyed after them; they still need a live server
  // to close.
  OculomataTest::VirtualX server;
  ASSERT_TRUE(server.ok()) << server.error();
  CanvasTest::holdDriver();
  ASSERT_EQ(Display::the_canvas, nullptr);
  {
    Canvas first(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    EXPECT_EQ(Display::the_canvas, &first);
    EXPECT_EQ(Display::getWidth(), 1024);
    EXPECT_EQ(static_cast<double>(Display::RefreshRate), 60.0);
    EXPECT_EQ(static_cast<Point>(Display::center).x, 512);
    EXPECT_EQ(static_cast<double>(Display::READ_ONLY_Y_()), 384);
    Point p;
    p.centering();
    EXPECT_EQ(p.x, 512);
    EXPECT_EQ(p.y, 384);
    // Centring uses integer halves of the size: left is 512 - 11 / 2 = 507 and top is 384 - 3 / 2
    // = 383.
    Rectangle r(11, 3);
    r.centering();
    EXPECT_EQ(r.left, 507);
    EXPECT_EQ(r.top, 383);
    {
      Canvas second(Canvas::FULLSCREEN);
      EXPECT_EQ(Display::the_canvas, &first);
      // Opening performs two start-up flips, and they count as frames.
      EXPECT_EQ(second.getTotalFrames(), 2);
    }
    // The first canvas draws again once the second is gone.
    EXPECT_EQ(Display::the_canvas, &first);
    // Opening second made another GL context current. This clear and the read-back succeed only if
    // the context of first is current again after second is destroyed.
    Display::clear(Color::green, Canvas::BACK);
    EXPECT_EQ(CanvasTest::readBuffer(1024, 768).at(7, 7), (RGB{0, 255, 0}));

    first.release();
    // A repeated release must be harmless.
    first.release();
    EXPECT_FALSE(first.isCreated());
    EXPECT_EQ(Display::the_canvas, &first);  // released, not destroyed
    first.set(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    EXPECT_TRUE(first.isCreated());
    // The frame count starts afresh on reopening: only the two new start-up flips are counted.
    EXPECT_EQ(first.getTotalFrames(), 2);
  }
  EXPECT_EQ(Display::the_canvas, nullptr);
  // With the default pointer null again, the next canvas to open takes the role.
  Canvas next(Canvas::FULLSCREEN);
  EXPECT_EQ(Display::the_canvas, &next);
}

// Destroying the default canvas hands Display to the newest canvas still open, which
// then draws; a released canvas is passed over.
TEST(CanvasLifecycle, DestroyingTheDefaultCanvasHandsOverToTheNewestOpenOne) {
  OculomataTest::VirtualX server;
  ASSERT_TRUE(server.ok()) << server.error();
  CanvasTest::holdDriver();
  ASSERT_EQ(Display::the_canvas, nullptr);
  // Held by pointer so that the canvases can be destroyed in an order of the test's choosing, here
  // the oldest first.
  auto first = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  auto second = std::make_unique<Canvas>(Canvas::FULLSCREEN);
  auto third = std::make_unique<Canvas>(Canvas::FULLSCREEN);
  EXPECT_EQ(Display::the_canvas, first.get());
  // Third is the newest but no longer open, so the handover below must go to second.
  third->release();

  first.reset();
  EXPECT_EQ(Display::the_canvas, second.get());
  // Checks that the handover also switched the GL context, not just the pointer: the clear goes
  // through Display and is read from the current context.
  Display::clear(Color::green, Canvas::BACK);
  EXPECT_EQ(CanvasTest::readBuffer(1024, 768).at(7, 7), (RGB{0, 255, 0}));
  EXPECT_EQ(Display::getWidth(), 1024);

  second.reset();  // no canvas is open now
  EXPECT_EQ(Display::the_canvas, nullptr);
  // The released canvas did not become the default while it was closed; opening it again with no
  // default present makes it one.
  third->set(Canvas::FULLSCREEN);
  EXPECT_EQ(Display::the_canvas, third.get());
  third.reset();
  EXPECT_EQ(Display::the_canvas, nullptr);
}

// An odd screen size separates the two kinds of centre: 1025 / 2 is 512 as an integer and 512.5 as
// a real number. The area's right and bottom are inclusive, so they are one less than the size.
TEST(CanvasLifecycle, CentreKeepsHalvesWhereGetCenterTakesIntegerHalves) {
  OculomataTest::VirtualX server(1025, 769, 24);
  ASSERT_TRUE(server.ok()) << server.error();
  CanvasTest::holdDriver();
  Canvas canvas(Canvas::FULLSCREEN);
  EXPECT_EQ(canvas.getWidth(), 1025);
  EXPECT_EQ(canvas.getHcenter(), 512);
  EXPECT_EQ(canvas.getVcenter(), 384);
  EXPECT_EQ(static_cast<Point>(canvas.center).x, 512.5);
  EXPECT_EQ(static_cast<Point>(canvas.center).y, 384.5);
  EXPECT_EQ(canvas.getArea().right, 1024);
  EXPECT_EQ(canvas.getArea().bottom, 768);
  EXPECT_DOUBLE_EQ(canvas.getRefreshRate(), 60.0);  // Xvfb's mode has no rate
}

// The console draws during the two start-up flips, before the canvas is the default
// canvas: its Display calls reach the canvas being opened, and nothing dereferences a
// null default canvas.
TEST(CanvasLifecycle, TheConsoleDrawsDuringTheStartUpFlips) {
  OculomataTest::VirtualX server;
  ASSERT_TRUE(server.ok()) << server.error();
  CanvasTest::holdDriver();
  int value = 7;
  VariableMonitor_Console::add(value);
  // The console's settings are static and outlive this test, so the background is saved here and
  // put back at the end.
  const Color savedBackground = VariableMonitor_Console::bgcolor_;
  VariableMonitor_Console::bgcolor_ = Color::red;
  // Must be switched on before the canvas is constructed, because the flips under test happen
  // inside the constructor.
  VariableMonitor_Console::switchdrawing(true);
  {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    auto shown = CanvasTest::readScreen();  // the second start-up frame
    EXPECT_EQ(shown.at(0, 0), (RGB{255, 0, 0}));
    // The red box is 200 by 50 pixels from the top-left corner: (199, 49) is its last pixel, and
    // the next column and the next row are black.
    EXPECT_EQ(shown.at(199, 49), (RGB{255, 0, 0}));
    EXPECT_EQ(shown.at(200, 49), (RGB{0, 0, 0}));
    EXPECT_EQ(shown.at(0, 50), (RGB{0, 0, 0}));
  }
  VariableMonitor_Console::switchdrawing(false);
  VariableMonitor_Console::bgcolor_ = savedBackground;
  VariableMonitor_Console::initialize();
}
