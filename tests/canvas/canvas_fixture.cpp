/*
 * Suite setup starts the server before the canvas that opens on it, and notes the canvas's frame
 * counters straight after opening. Each test then stops early if there is no usable canvas.
 */
#include "canvas_fixture.h"

#include "canvas/display.h"
#include "core/color.h"

using namespace Oculomata;

std::unique_ptr<OculomataTest::VirtualX> CanvasFixture::server;
std::unique_ptr<Canvas> CanvasFixture::canvas;
int CanvasFixture::framesAfterOpening = -1;
int CanvasFixture::failedAfterOpening = -1;

void CanvasFixture::SetUpTestSuite() {
  server = std::make_unique<OculomataTest::VirtualX>(1024, 768, 24);
  ASSERT_TRUE(server->ok()) << server->error();
  CanvasTest::holdDriver();
  canvas = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  framesAfterOpening = canvas->getTotalFrames();
  failedAfterOpening = canvas->getTotalFailedFrames();
}

void CanvasFixture::TearDownTestSuite() {
  // The canvas goes first, while the display it was opened on still exists.
  canvas.reset();
  server.reset();
}

void CanvasFixture::SetUp() {
  ASSERT_TRUE(canvas && canvas->isCreated());
  canvas->clear(Color::black, Canvas::BACK);
}

CanvasTest::Snapshot CanvasFixture::back() const {
  return CanvasTest::readBuffer(canvas->getWidth(), canvas->getHeight());
}
