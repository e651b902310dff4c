// An image made at namespace scope, before main: its buffer is sized with the line
// alignment, which must already hold its value during static initialisation.
#include <gtest/gtest.h>

#include "image/image.h"

using namespace Oculomata;

namespace {

// Constructed before main, ahead of the library's own objects in link order.
Image earlyImage(5, 3, Image::RGB, Image::BYTE);
Image earlyRgba(3, 2, Image::RGBA, Image::FLOAT);

TEST(ImageStatic, NamespaceScopeImagesAreSizedAndBlack) {
  ASSERT_TRUE(earlyImage.hasBitmap());
  EXPECT_EQ(earlyImage.getLineBytes(), 16);
  EXPECT_EQ(earlyImage.getBitmapElements(), 48);
  EXPECT_EQ(earlyImage.getPix(4, 2), Color::black);
  earlyImage.pix(4, 2, Color::red);
  EXPECT_EQ(earlyImage.getPix(4, 2), Color::red);

  ASSERT_TRUE(earlyRgba.hasBitmap());
  EXPECT_EQ(earlyRgba.getLineBytes(), 48);
  EXPECT_EQ(earlyRgba.getPix(2, 1), Color::black) << "opaque black, alpha included";
}

}  // namespace
