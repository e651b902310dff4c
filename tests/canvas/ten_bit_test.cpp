// The 10-bit output on a depth-30 server: a ramp of 1024 levels reaches the window as all
// 1024 levels.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "core/color.h"
#include "core/exception.h"
#include "output_readback.h"
#include "pixels.h"
#include "support/virtual_x.h"

using namespace Oculomata;

TEST(TenBitOutput, ARampOf1024LevelsReadsBackAsEveryLevel) {
  OculomataTest::VirtualX server(1024, 768, 30);
  ASSERT_TRUE(server.ok()) << server.error();
  CanvasTest::holdDriver();
  Canvas canvas;
  canvas.setOutput(Canvas::TEN_BIT);
  try {
    canvas.set(Canvas::FULLSCREEN);
  } catch (const Exception& e) {
    FAIL() << e.to_s();
  }
  ASSERT_TRUE(canvas.isCreated());
  EXPECT_EQ(canvas.output(), Canvas::TEN_BIT);
  canvas.clear(Color::black, Canvas::BACK);
  // One column for each ten-bit code, x / 1023 being code x exactly. Blue runs the other way, so
  // column 0 is (0, 0, 1023) and swapped red and blue would show.
  for (int x = 0; x < 1024; ++x) canvas.pix(x, 1, Color(x / 1023.0, x / 1023.0, (1023 - x) / 1023.0));
  // The last argument asks for ten-bit codes; an 8-bit reading has 256 values and could not tell
  // 1024 levels apart.
  const CanvasTest::Output out = CanvasTest::flipAndRead(canvas, 1, 1, true);
  int wrong = 0;
  for (int x = 0; x < 1024; ++x)
    if (out.at(out.r, x, 0) != x || out.at(out.g, x, 0) != x || out.at(out.b, x, 0) != 1023 - x) ++wrong;
  EXPECT_EQ(wrong, 0) << "first: " << out.r[0] << " " << out.r[1] << " " << out.r[512] << " " << out.r[1023];
}
