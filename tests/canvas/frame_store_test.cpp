// Keeping a frame in memory where the canvas has no auxiliary buffers: the frame survives
// swaps that leave anything in the back buffer, and flipAfter shows and keeps it.
#include <GL/gl.h>

#include <functional>
#include <string>

#include "canvas/frame_store.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "platform/aux_buffers.h"
#include "platform/canvas_properties.h"
// Last: the X headers define names (None, Bool) that the test framework uses.
#include "aux_framebuffer.h"

using namespace Oculomata;
using CanvasTest::RGB;

namespace {
// A frame with colours in every channel, up to the edges and corners of the canvas.
void drawPattern(Canvas& c) {
  c.clear(Color(0.0, 0.0, 0.5), Canvas::BACK);
  Rectangle r;
  r.set(0, 0, 0, 0);
  c.rect(r, Color::red);
  r.set(1023, 767, 1023, 767);
  c.rect(r, Color::green);
  r.set(0, 767, 99, 767);
  c.rect(r, Color::yellow);
  r.set(1023, 0, 1023, 99);
  c.rect(r, Color::cyan);
  r.set(100, 200, 399, 299);
  c.rect(r, Color(0.25, 0.5, 0.75));
}

// Number of pixels where the two snapshots differ.
int differences(const CanvasTest::Snapshot& a, const CanvasTest::Snapshot& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.at(x, y) == b.at(x, y) ? 0 : 1;
  return n;
}

// The canvas without its auxiliary buffers for the life of the object.
struct WithoutAuxBuffers {
  AuxFramebuffer* saved = AuxFramebuffer::active();
  WithoutAuxBuffers() { AuxFramebuffer::activate(nullptr); }
  ~WithoutAuxBuffers() { AuxFramebuffer::activate(saved); }
};
}  // namespace

using FrameStoreTest = CanvasFixture;

TEST_F(FrameStoreTest, HoldsTheFrameAcrossSwapsThatSpoilTheBackBuffer) {
  drawPattern(*canvas);
  const CanvasTest::Snapshot frame = back();
  ASSERT_EQ(frame.at(0, 0), (RGB{255, 0, 0}));
  ASSERT_EQ(frame.at(1023, 767), (RGB{0, 255, 0}));

  GLdouble modelview[16], modelviewAfter[16];
  GLint viewport[4], viewportAfter[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glRasterPos2i(300, 400);
  GLdouble raster[4], rasterAfter[4];
  glGetDoublev(GL_CURRENT_RASTER_POSITION, raster);

  FrameStore store;
  store.reserve(canvas->getWidth(), canvas->getHeight());
  int swaps = 0;
  store.holdAcross(3, [&] {
    canvas->platform()->flip();
    canvas->clear(Color::magenta, Canvas::BACK);  // what a swap may leave behind
    ++swaps;
  });
  EXPECT_EQ(swaps, 3);
  EXPECT_EQ(differences(back(), frame), 0);

  // The state the canvas draws with is as it was.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  GLint drawBuffer = 0, matrixMode = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(drawBuffer, GL_BACK);
  EXPECT_EQ(matrixMode, GL_MODELVIEW);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelviewAfter);
  glGetIntegerv(GL_VIEWPORT, viewportAfter);
  glGetDoublev(GL_CURRENT_RASTER_POSITION, rasterAfter);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelviewAfter[i], modelview[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(viewportAfter[i], viewport[i]) << i;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(rasterAfter[i], raster[i]) << i;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameStoreTest, FlipAfterWithoutAuxBuffersShowsAndKeepsTheFrame) {
  WithoutAuxBuffers noAux;
  ASSERT_FALSE(AuxBuffers::available());
  drawPattern(*canvas);
  const CanvasTest::Snapshot frame = back();
  for (int n : {3, 2}) {
    SCOPED_TRACE(n);
    const int before = canvas->getTotalFrames();
    canvas->flipAfter(n);
    EXPECT_EQ(canvas->getTotalFrames(), before + n);
    EXPECT_EQ(differences(back(), frame), 0);
    EXPECT_EQ(differences(CanvasTest::readScreen(), frame), 0);
  }
  GLint drawBuffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  EXPECT_EQ(drawBuffer, GL_BACK);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Software GLX keeps the front buffer as a client-side copy that a swap leaves behind, so
// drawing into it starts from what the window shows; the canvas found that out by a swap.
TEST_F(FrameStoreTest, TheFrontBufferIsKnownToBeACopyOnSoftwareGlx) {
  ASSERT_NE(AuxFramebuffer::active(), nullptr);
  EXPECT_TRUE(AuxFramebuffer::active()->frontIsCopy);
}

// Without aux buffers, asking for one is a clear error, not drawing into the back buffer.
TEST_F(FrameStoreTest, WithoutAuxBuffersAskingForOneIsAClearError) {
  WithoutAuxBuffers noAux;
  const std::function<void()> asks[] = {
      [] { AuxBuffers::selectDraw(AuxBuffers::AUX0); },
      [] { AuxBuffers::selectRead(AuxBuffers::AUX1); },
  };
  for (const auto& ask : asks) {
    try {
      ask();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.to_s().find("Auxiliary buffers are not available on this display."), std::string::npos)
          << e.to_s();
    }
  }
  GLint drawBuffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  EXPECT_EQ(drawBuffer, GL_BACK);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
